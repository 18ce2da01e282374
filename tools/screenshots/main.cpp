// The pictures of the documentation (tools/screenshots.sh runs it under a
// virtual X server): quenara-screenshots [--exportar] FOLDER EMPRESA [four
// more arguments] (--exportar: only the export's picture, on closed books),
// started from the installation folder as the window program is. It starts
// the company as the window program does, opens the same main window, walks
// through the main screens saving a picture into FOLDER at each step, and ends.
#include <QApplication>
#include <QString>
#include <cstdio>

#include "ScreenshotTour.h"
#include "WindowStart.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::vector<std::string> args = quenara::programArguments();
    const bool exportOnly = !args.empty() && args.front() == "--exportar";
    if (exportOnly) args.erase(args.begin());
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: quenara-screenshots [--exportar] FOLDER EMPRESA [four more arguments]\n");
        return 2;
    }
    const QString folder = QString::fromStdString(args.front());
    args.erase(args.begin());
    return quenara::runWindowProgram(args, [&folder, exportOnly](quenara::MainWindow& window, quenara::Workspace&) {
        if (exportOnly) quenara::startExportScreenshot(window, folder);
        else quenara::startScreenshotTour(window, folder);
    });
}
