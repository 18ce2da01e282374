/*
 * Brings the window program up in a fixed order: application settings, company start-up, main
 * window, event loop. The notifier is made first because startUp() already needs it, and it gets
 * its window later. The notifier and the workspace are declared before the window, so they outlive
 * it.
 */
#include "WindowStart.h"

#include <QApplication>
#include <filesystem>

#include "ApplicationIcon.h"
#include "MainWindow.h"
#include "StandardTexts.h"
#include "Startup.h"
#include "WindowNotifier.h"

namespace quenara {

std::vector<std::string> programArguments() {
    const QStringList arguments = QCoreApplication::arguments();
    std::vector<std::string> out;
    for (qsizetype i = 1; i < arguments.size(); ++i) out.push_back(arguments[i].toStdString());
    return out;
}

int runWindowProgram(const std::vector<std::string>& arguments,
                     const std::function<void(MainWindow& window, Workspace& workspace)>& opened) {
    QApplication::setApplicationName(QStringLiteral("Quenara"));
    QApplication::setWindowIcon(applicationIcon());
    installStandardTexts();

    WindowNotifier notifier;
    std::error_code ec;
    auto start = startUp(arguments, std::filesystem::current_path(ec), notifier, installedTemplateFolder());
    if (start.outcome != Outcome::Done) return static_cast<int>(start.outcome);
    Workspace& ws = *start.workspace;
    // Only after startUp(), which is given the folder the program was started from; from here on
    // relative paths resolve inside the company folder.
    std::filesystem::current_path(ws.companyFolder, ec);

    MainWindow window(ws, notifier);
    notifier.setWindow(&window);
    window.showMaximized();
    window.openStartingSet();
    if (opened) opened(window, ws);
    return QApplication::exec();
}

}  // namespace quenara
