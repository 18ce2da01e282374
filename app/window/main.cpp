// The window program: quenara EMPRESA [four more arguments, ignored],
// started from the accounting system's installation folder.
#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "ApplicationIcon.h"
#include "ConsolidationScreen.h"
#include "MainWindow.h"
#include "Platform.h"
#include "StandardTexts.h"
#include "Startup.h"
#include "Version.h"
#include "WindowNotifier.h"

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
    QApplication::setApplicationName(QStringLiteral("Quenara"));
    QApplication::setWindowIcon(quenara::applicationIcon());
    quenara::installStandardTexts();

    quenara::WindowNotifier notifier;
    // Qt's arguments, in UTF-8: on Windows they come from the UTF-16 command
    // line, which argv (in the ANSI code page) does not keep whole.
    // `--consolidar` after the company code opens the consolidation screen,
    // which no menu entry opens.
    const QStringList arguments = QCoreApplication::arguments();
    std::vector<std::string> args;
    bool consolidation = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (i > 1 && arguments[i] == QLatin1String("--consolidar")) consolidation = true;
        else args.push_back(arguments[i].toStdString());
    }
    std::error_code ec;
    auto start = quenara::startUp(args, std::filesystem::current_path(ec), notifier,
                                  quenara::installedTemplateFolder());
    if (start.outcome != quenara::Outcome::Done) return static_cast<int>(start.outcome);
    const quenara::Workspace& ws = *start.workspace;
    // The company folder is the current folder for the whole run.
    std::filesystem::current_path(ws.companyFolder, ec);

    quenara::MainWindow window(ws, notifier);
    notifier.setWindow(&window);
    window.showMaximized();
    if (consolidation) window.addScreen(new quenara::ConsolidationScreen(window.context(), *start.workspace));
    return app.exec();
}
