// The window program: quenara EMPRESA [four more arguments, ignored],
// started from the accounting system's installation folder.
#include <QApplication>
#include <filesystem>

#include "MainWindow.h"
#include "ScreenshotTour.h"
#include "Startup.h"
#include "WindowNotifier.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quenara"));

    quenara::WindowNotifier notifier;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    std::error_code ec;
    auto start = quenara::startUp(args, std::filesystem::current_path(ec), notifier);
    if (start.outcome != quenara::Outcome::Done) return static_cast<int>(start.outcome);
    const quenara::Workspace& ws = *start.workspace;
    // The company folder is the current folder for the whole run.
    std::filesystem::current_path(ws.companyFolder, ec);

    quenara::MainWindow window(ws, notifier);
    notifier.setWindow(&window);
    window.showMaximized();
    quenara::startScreenshotTour(window);
    return app.exec();
}
