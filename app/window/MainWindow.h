#pragma once
// The main window: the main menu, a status bar for the menu's messages, and
// the area in which the screens open as child windows.
#include <QMainWindow>
#include <memory>

#include "GeneratorRunner.h"
#include "MainMenu.h"
#include "Screen.h"
#include "WindowNotifier.h"
#include "Workspace.h"

class QMdiArea;

namespace quenara {

class MainWindow : public QMainWindow, public MenuHandler {
    Q_OBJECT
public:
    MainWindow(const Workspace& workspace, WindowNotifier& notifier, QWidget* parent = nullptr);
    ~MainWindow() override;

    QMdiArea* area() const { return area_; }
    GeneratorRunner& runner() { return runner_; }
    const ScreenContext& context() const { return context_; }

    // Shows a modeless screen as a child window, beside those already open.
    void addScreen(QWidget* screen);

    void openHeaderEditor(int format) override;
    void openParameterEditor(int format) override;
    void openMinimumAmountPrompt(const QString& format, const QString& concept1, const QString& concept2) override;
    void runGenerator(int format) override;
    void openValidation(int format) override;
    void quit() override;

protected:
    // Closing the main window ends the program at once.
    void closeEvent(QCloseEvent* event) override;

private:
    const Workspace& workspace_;
    WindowNotifier& notifier_;
    GeneratorRunner runner_;
    ScreenContext context_;
    QMdiArea* area_;
};

}  // namespace quenara
