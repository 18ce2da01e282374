#pragma once
// The main window: the main menu, a status bar for the menu's messages and
// the tax year the company works on, and the area in which the screens open
// as child windows.
#include <QMainWindow>
#include <memory>

#include "GeneratorRunner.h"
#include "MainMenu.h"
#include "Screen.h"
#include "WindowNotifier.h"
#include "Workspace.h"

class QLabel;
class QMdiArea;

namespace quenara {

class MainWindow : public QMainWindow, public MenuHandler {
    Q_OBJECT
public:
    // The company starts on its default tax year (remembered, else its
    // headers'); a year no set serves leaves the first edition's formats.
    MainWindow(Workspace& workspace, WindowNotifier& notifier, QWidget* parent = nullptr);
    ~MainWindow() override;

    QMdiArea* area() const { return area_; }
    GeneratorRunner& runner() { return runner_; }
    const ScreenContext& context() const { return context_; }

    // Shows a modeless screen as a child window, beside those already open.
    void addScreen(QWidget* screen);

    // Works on `taxYear` from now on: its set's first opening where the
    // company has not opened it, the choice remembered for the next session,
    // the menus rebuilt and the status bar told. False, the year left as it
    // was, when no set serves it, the first opening is left, or screens of
    // another set are still open.
    bool applyTaxYear(int taxYear);
    // At the program's start, with the window shown: the first opening of
    // the default year's set where the company lacks its parameter tables;
    // left, the session works on the first edition's formats.
    void openStartingSet();
    // The status bar's text of the tax year.
    QString taxYearText() const;

    void openHeaderEditor(int format) override;
    void openParameterEditor(int format) override;
    void openMinimumAmountPrompt(const QString& format, const QString& concept1, const QString& concept2) override;
    void openThresholdPrompt(int format) override;
    void runGenerator(int format) override;
    void openValidation(int format) override;
    void openExport() override;
    void openTaxYearDialog() override;
    void openCorrespondenceEditor() override;
    void quit() override;

protected:
    // Closing the main window ends the program at once.
    void closeEvent(QCloseEvent* event) override;

private:
    // The set's first opening where its parameter tables are missing.
    bool openSetIfNew();
    // The menus and the status bar of the workspace's year.
    void showTaxYear();

    Workspace& workspace_;
    WindowNotifier& notifier_;
    GeneratorRunner runner_;
    ScreenContext context_;
    QMdiArea* area_;
    QLabel* taxYear_;
};

}  // namespace quenara
