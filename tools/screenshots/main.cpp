// The pictures of the documentation (tools/screenshots.sh runs it under a
// virtual X server): quenara-screenshots FOLDER EMPRESA [four more arguments],
// started from the installation folder as the window program is. It starts
// the company as the window program does, opens the same main window, walks
// through the main screens saving a picture into FOLDER at each step, and ends.
#include <QApplication>
#include <cstdio>
#include <filesystem>

#include "MainWindow.h"
#include "ScreenshotTour.h"
#include "StandardTexts.h"
#include "Startup.h"
#include "WindowNotifier.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quenara"));
    quenara::installStandardTexts();
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: quenara-screenshots FOLDER EMPRESA [four more arguments]\n");
        return 2;
    }
    const QString folder = arguments[1];

    quenara::WindowNotifier notifier;
    // In UTF-8, as the window program takes them.
    std::vector<std::string> args;
    for (qsizetype i = 2; i < arguments.size(); ++i) args.push_back(arguments[i].toStdString());
    std::error_code ec;
    auto start = quenara::startUp(args, std::filesystem::current_path(ec), notifier);
    if (start.outcome != quenara::Outcome::Done) return static_cast<int>(start.outcome);
    const quenara::Workspace& ws = *start.workspace;
    std::filesystem::current_path(ws.companyFolder, ec);

    quenara::MainWindow window(ws, notifier);
    notifier.setWindow(&window);
    window.showMaximized();
    quenara::startScreenshotTour(window, folder);
    return app.exec();
}
