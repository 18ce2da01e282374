// The window program: quenara EMPRESA [four more arguments, ignored],
// started from the accounting system's installation folder.
#include <QApplication>
#include <filesystem>
#include <string_view>

#include "ConsolidationScreen.h"
#include "MainWindow.h"
#include "RecordRuns.h"
#include "Startup.h"
#include "WindowNotifier.h"

int main(int argc, char** argv) {
    quenara::giveLargeBlocksBack();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quenara"));

    quenara::WindowNotifier notifier;
    // `--consolidar` after the company code opens the consolidation screen,
    // which no menu entry opens.
    std::vector<std::string> args;
    bool consolidation = false;
    for (int i = 1; i < argc; ++i) {
        if (i > 1 && std::string_view(argv[i]) == "--consolidar") consolidation = true;
        else args.emplace_back(argv[i]);
    }
    std::error_code ec;
    auto start = quenara::startUp(args, std::filesystem::current_path(ec), notifier);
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
