// The window program: quenara EMPRESA [four more arguments, ignored],
// started from the accounting system's installation folder.
#include <QApplication>
#include <cstdio>
#include <string_view>

#include "ConsolidationScreen.h"
#include "MainWindow.h"
#include "Platform.h"
#include "Version.h"
#include "WindowStart.h"

namespace {

const char* const kWindowUsage =
    "Uso:\n"
    "  quenara EMPRESA [cuatro argumentos más, que no se usan] [--consolidar]\n"
    "  quenara --version    (escribe la versión del programa)\n"
    "  quenara --help       (escribe este uso)\n"
    "\n"
    "Se ejecuta desde la carpeta de instalación (la que tiene TMCTL.ORG); EMPRESA es\n"
    "el código de la empresa y el nombre de su carpeta. --consolidar abre la pantalla\n"
    "\"GENERAR ALLTRACON\".\n";

}  // namespace

int main(int argc, char** argv) {
    // Answered before the window system is asked for, so that they work
    // without a display. Only the first argument: the accounting system's
    // four trailing arguments are never options.
    if (argc > 1) {
        const std::string_view first(argv[1]);
        if (first == "--version") {
            std::printf("quenara %.*s\n", static_cast<int>(quenara::kVersion.size()), quenara::kVersion.data());
            return 0;
        }
        if (first == "--help" || first == "-h") {
            std::fputs(kWindowUsage, stdout);
            return 0;
        }
    }
    quenara::platform::giveLargeBlocksBack();
    QApplication app(argc, argv);
    // `--consolidar` after the company code opens the consolidation screen,
    // which no menu entry opens.
    std::vector<std::string> args;
    bool consolidation = false;
    for (std::string& a : quenara::programArguments()) {
        if (!args.empty() && a == "--consolidar") consolidation = true;
        else args.push_back(std::move(a));
    }
    return quenara::runWindowProgram(args, [consolidation](quenara::MainWindow& window, quenara::Workspace& ws) {
        if (consolidation) window.addScreen(new quenara::ConsolidationScreen(window.context(), ws));
    });
}
