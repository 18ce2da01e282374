// The window program: quenara EMPRESA [four more arguments, ignored].
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <filesystem>

#include "Startup.h"
#include "Texts.h"
#include "WindowNotifier.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QString::fromUtf8(quenara::texts::kMainCaption));
    auto* area = new QMdiArea(&window);
    window.setCentralWidget(area);

    quenara::WindowNotifier notifier(&window);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    std::error_code ec;
    auto start = quenara::startUp(args, std::filesystem::current_path(ec), notifier);
    if (start.outcome != quenara::Outcome::Done) return static_cast<int>(start.outcome);
    window.showMaximized();
    return app.exec();
}
