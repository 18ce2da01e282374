#include "ScreenshotTour.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "AccountPicker.h"
#include "ColumnParameters.h"
#include "ExportScreen.h"
#include "Generators.h"
#include "MainWindow.h"
#include "ParameterEditor.h"
#include "ParameterEditors.h"
#include "PrintPreview.h"
#include "SetOpening.h"

namespace quenara {
namespace {

template <class W>
W* found(MainWindow& window, const QString& name) {
    return window.findChild<W*>(name);
}

void pressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::activePopupWidget();
    if (!target) target = QApplication::focusWidget();
    if (!target) target = QApplication::activeWindow();
    if (!target) return;
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(target, &release);
}

QAction* pad(MainWindow& window, const QString& prompt) {
    for (QAction* a : window.menuBar()->actions())
        if (a->text() == QStringLiteral("&") + prompt) return a;
    return nullptr;
}

// The formats are generated for the export's picture without their messages.
struct QuietNotifier : Notifier {
    void notice(const std::string&) override {}
    void message(const std::string&, Icon, Title) override {}
};

struct Tour {
    MainWindow& window;
    QDir folder;
    std::vector<std::pair<int, std::function<void()>>> steps;  // delay before each
    size_t next = 0;
    // The company in tax year 2025, for the set's screens.
    std::unique_ptr<Workspace> setWorkspace = {};
    std::unique_ptr<ScreenContext> setContext = {};

    void shoot(const QString& name) {
        QScreen* screen = QGuiApplication::primaryScreen();
        screen->grabWindow(0).save(folder.filePath(name));
    }
    // Accepts the message boxes of a run, one after another, until it ends.
    void answerBoxesWhileBusy() {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
        if (window.runner().busy() || QApplication::activeModalWidget())
            QTimer::singleShot(300, &window, [this] { answerBoxesWhileBusy(); });
    }
    // The next step is set off before this one runs: a step that opens a
    // message box or runs a generator returns only when that has ended.
    void run() {
        if (next >= steps.size()) return;
        QTimer::singleShot(steps[next].first, &window, [this] {
            auto step = steps[next++].second;
            run();
            step();
        });
    }
};

}  // namespace

void startScreenshotTour(MainWindow& window, const QString& folder) {
    auto tour = std::make_shared<Tour>(Tour{window, QDir(folder), {}});
    QDir().mkpath(tour->folder.path());
    Tour& t = *tour;
    t.steps = {
        // The "Carita " pad with its header list open.
        {1500, [&t] { t.window.menuBar()->setActiveAction(pad(t.window, QStringLiteral("Carita "))); }},
        {300, [] { pressKey(Qt::Key_Down); }},
        {300, [] { pressKey(Qt::Key_Right); }},
        {600, [&t] { t.shoot(QStringLiteral("main-menu.png")); }},
        {100,
         [] {
             pressKey(Qt::Key_Escape);
             pressKey(Qt::Key_Escape);
             pressKey(Qt::Key_Escape);
         }},
        // The "Formatos " pad.
        {300, [&t] { t.window.menuBar()->setActiveAction(pad(t.window, QStringLiteral("Formatos "))); }},
        {600, [&t] { t.shoot(QStringLiteral("formats-menu.png")); }},
        {100,
         [] {
             pressKey(Qt::Key_Escape);
             pressKey(Qt::Key_Escape);
         }},
        // Two header editors side by side: one filled, one new.
        {300,
         [&t] {
             t.window.openHeaderEditor(1001);
             t.window.openHeaderEditor(1002);
         }},
        {800, [&t] { t.shoot(QStringLiteral("header-editor.png")); }},
        // The minimum-amount prompt of 1001, left with "Cancelar".
        {200,
         [&t] {
             t.window.openMinimumAmountPrompt(QStringLiteral("1001"), QStringLiteral("5001"), QStringLiteral("5002"));
         }},
        {800, [&t] { t.shoot(QStringLiteral("minimum-amount-prompt.png")); }},
        // "Aceptar": the confirmation, then the run and its closing message.
        {100,
         [] {
             if (auto* w = QApplication::activeModalWidget())
                 if (auto* c = w->findChild<QPushButton*>(QStringLiteral("aceptar"))) c->click();
         }},
        {800, [] { pressKey(Qt::Key_Return); }},
        {4000, [&t] { t.shoot(QStringLiteral("format-1001-done.png")); }},
        {100, [] { pressKey(Qt::Key_Return); }},
        // The check of 1001: its count, then the screen of its problems.
        {500,
         [&t] {
             t.window.area()->closeAllSubWindows();
             t.window.openValidation(1001);
         }},
        {2500, [] { pressKey(Qt::Key_Return); }},
        {800, [&t] { t.shoot(QStringLiteral("validation-1001.png")); }},
        // The parameter editor of 1001 and, over it, the account picker
        // opened by F4 and filtered.
        {500,
         [&t] {
             t.window.area()->closeAllSubWindows();
             t.window.openParameterEditor(1001);
         }},
        {800, [&t] { t.shoot(QStringLiteral("parameter-editor-1001.png")); }},
        {100,
         [&t] {
             if (auto* e = found<ParameterEditor>(t.window, ParameterEditor::referenceName(1001))) {
                 e->grid()->setFocus();
                 e->grid()->edit(e->grid()->currentIndex());
             }
         }},
        {300, [] { pressKey(Qt::Key_F4); }},
        {500,
         [] {
             if (auto* picker = qobject_cast<AccountPicker*>(QApplication::activeModalWidget())) {
                 picker->findChild<QLineEdit*>(QStringLiteral("buscarf4"))->setText(QStringLiteral("gasto"));
                 picker->findChild<QPushButton*>(QStringLiteral("filtrar"))->click();
             }
         }},
        {800, [&t] { t.shoot(QStringLiteral("account-picker.png")); }},
        {100, [] { pressKey(Qt::Key_Escape); }},
        // The editor of 1043 beside it, then the print of 1001, the one the
        // manual follows.
        {400, [&t] { t.window.openParameterEditor(1043); }},
        {800, [&t] { t.shoot(QStringLiteral("parameter-editor-1043.png")); }},
        {100,
         [&t] {
             if (auto* e = found<ParameterEditor>(t.window, ParameterEditor::referenceName(1001)))
                 if (auto* b = e->findChild<QPushButton*>(QStringLiteral("cmdImprimir"))) b->click();
         }},
        {800, [] { pressKey(Qt::Key_Return); }},
        {1000, [&t] { t.shoot(QStringLiteral("parameter-print.png")); }},
        {100,
         [&t] {
             if (auto* preview = t.window.findChild<PrintPreview*>()) preview->close();
         }},
        // The first opening of tax year 2025: its question, then the set's
        // 1001 editor over the rows proposed with its default answer.
        {400,
         [&t] {
             // The first edition's editors leave only by "Salir": out of sight.
             for (QMdiSubWindow* sub : t.window.area()->subWindowList()) sub->hide();
             auto* question = new SetOpeningDialog(*findSet("ag2025"), &t.window);
             question->setAttribute(Qt::WA_DeleteOnClose);
             question->show();
         }},
        {800, [&t] { t.shoot(QStringLiteral("set-opening.png")); }},
        {100,
         [&t] {
             if (auto* question = t.window.findChild<SetOpeningDialog*>()) question->close();
             t.setWorkspace = std::make_unique<Workspace>(t.window.context().workspace);
             t.setWorkspace->taxYear = 2025;
             t.setWorkspace->formatSet = "ag2025";
             proposeSetParameters(*t.setWorkspace, DeductibleSide::Pag);
             t.setContext = std::make_unique<ScreenContext>(
                 ScreenContext{*t.setWorkspace, t.window.context().notifier, {}, {}, t.window.context().run});
             if (Screen* editor = createParameterEditor(1001, *t.setContext)) t.window.addScreen(editor);
         }},
        // Down to the withholding accounts, some of them to review.
        {300,
         [&t] {
             if (auto* e = found<ParameterEditor>(t.window, ParameterEditor::referenceName("1001_ag2025"))) {
                 QAbstractItemModel* rows = e->grid()->model();
                 e->grid()->setCurrentIndex(rows->index(rows->rowCount() - 1, 0));
                 e->grid()->scrollToBottom();
             }
         }},
        {800, [&t] { t.shoot(QStringLiteral("parameter-editor-1001-ag2025.png")); }},
        // Tax year 2025: the "Formatos " pad of its formats, then the year's
        // dialog over the window.
        {500,
         [&t] {
             // The parameter editors are left by their "Salir".
             for (auto* e : t.window.findChildren<ParameterEditor*>())
                 if (auto* b = e->findChild<QPushButton*>(QStringLiteral("cmdSalir"))) b->click();
             t.window.area()->closeAllSubWindows();
         }},
        {300, [&t] { t.window.applyTaxYear(2025); }},
        {300, [&t] { t.window.menuBar()->setActiveAction(pad(t.window, QStringLiteral("Formatos "))); }},
        {600, [&t] { t.shoot(QStringLiteral("tax-year-2025-formats.png")); }},
        {100,
         [] {
             pressKey(Qt::Key_Escape);
             pressKey(Qt::Key_Escape);
         }},
        {300, [&t] { t.window.openTaxYearDialog(); }},
        {800, [&t] { t.shoot(QStringLiteral("tax-year-2025.png")); }},
        {100,
         [] {
             if (auto* w = QApplication::activeModalWidget())
                 if (auto* c = w->findChild<QPushButton*>(QStringLiteral("cancelar"))) c->click();
         }},
        {500, [] { QCoreApplication::exit(0); }},
    };
    // The tour lives as long as the window.
    QObject::connect(&window, &QObject::destroyed, [tour] {});
    t.run();
}

void startExportScreenshot(MainWindow& window, const QString& folder) {
    auto tour = std::make_shared<Tour>(Tour{window, QDir(folder), {}});
    QDir().mkpath(tour->folder.path());
    Tour& t = *tour;
    t.steps = {
        // Every format of the year generated, then exported: the summary of
        // the files, once the export's closing message is answered.
        {1500,
         [&t] {
             QuietNotifier quiet;
             const Workspace& ws = t.window.context().workspace;
             for (const FormatEntry* e : formatsOf(ws.formatSet))
                 if (e->developed()) generate(*e, ws, quiet);
             t.window.openExport();
         }},
        {500,
         [&t] {
             if (auto* screen = found<ExportScreen>(t.window, ExportScreen::name()))
                 if (auto* b = screen->findChild<QPushButton*>(QStringLiteral("exportar"))) b->click();
         }},
        {1500, [&t] { t.answerBoxesWhileBusy(); }},
        {4000, [&t] { t.shoot(QStringLiteral("export-summary.png")); }},
        {500, [] { QCoreApplication::exit(0); }},
    };
    QObject::connect(&window, &QObject::destroyed, [tour] {});
    t.run();
}

}  // namespace quenara
