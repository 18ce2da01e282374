// The window's notifier: the icon and title of message boxes, the one-second
// notice, and a generator run off the window's thread whose messages the
// window's thread shows in order while the run waits for each.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <mutex>
#include <stdexcept>

#include "Texts.h"
#include "WindowTest.h"

using namespace quenara;
using namespace quenara::test;

// Drives the window's notifier through a real main window and checks what the user would see. A
// slot builds its own WindowTest, sends text through the notifier or the runner, and reads the
// result back from the recorded boxes in `shown`, from the live widgets, or from the `onMessage`
// hook, which sees a box before it is recorded. Slots ending in `_data` feed rows to the slot of
// the same name. The two macros make the enums usable as column types for those rows.
Q_DECLARE_METATYPE(quenara::Icon)
Q_DECLARE_METATYPE(quenara::Title)

namespace {

// Searches by object name among the application's top-level widgets, so it finds a notice
// whichever test opened it. Hidden ones are skipped; null means none is showing. The caller does
// not own the label.
QLabel* visibleNotice() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "notice" && w->isVisible()) return qobject_cast<QLabel*>(w);
    return nullptr;
}

}  // namespace

class TestWindowNotifier : public QObject {
    Q_OBJECT
private slots:
    void boxesCarryIconAndTitle_data();
    void boxesCarryIconAndTitle();
    void noticeClosesAfterOneSecondWithoutBlocking();
    void runOffTheWindowThreadShowsItsMessagesInOrder();
    void aFailureEscapingARunIsTold();
    void controlCharactersAreWrittenOut_data();
    void controlCharactersAreWrittenOut();
    void theProgramsOwnLineBreakBreaksTheLine();
    void aLongMessageTakesTheScreensWidth();
    void qtsOwnTextsAreSpanish();
};

void TestWindowNotifier::boxesCarryIconAndTitle_data() {
    QTest::addColumn<Icon>("icon");
    QTest::addColumn<Title>("title");
    QTest::addColumn<int>("shownIcon");
    QTest::addColumn<QString>("shownTitle");
    const QString caption = QString::fromUtf8(texts::kMainCaption);
    // The int column holds Qt's icon value, matched against the recorded box's icon cast the same
    // way.
    QTest::newRow("information, application")
        << Icon::Information << Title::Application << int(QMessageBox::Information) << "Quenara";
    QTest::newRow("stop, caption") << Icon::Stop << Title::MainCaption << int(QMessageBox::Critical) << caption;
    QTest::newRow("no icon") << Icon::None << Title::MainCaption << int(QMessageBox::NoIcon) << caption;
}

void TestWindowNotifier::boxesCarryIconAndTitle() {
    QFETCH(Icon, icon);
    QFETCH(Title, title);
    QFETCH(int, shownIcon);
    QFETCH(QString, shownTitle);
    WindowTest t;
    t.notifier.message("Formato No Desarrollado", icon, title);
    // QCOMPARE leaves the function on failure, so this count must come before `shown[0]` is read.
    QCOMPARE(t.shown.size(), size_t(1));
    QCOMPARE(t.shown[0].text, QStringLiteral("Formato No Desarrollado"));
    QCOMPARE(int(t.shown[0].icon), shownIcon);
    QCOMPARE(t.shown[0].title, shownTitle);
}

void TestWindowNotifier::noticeClosesAfterOneSecondWithoutBlocking() {
    WindowTest t;
    QElapsedTimer clock;
    clock.start();
    t.notifier.notice("Las Tablas de los reportes se guardaran En /x/");
    // A notice that held the caller for its whole second would fail here.
    QVERIFY(clock.elapsed() < 200);
    QLabel* notice = visibleNotice();
    QVERIFY(notice);
    QCOMPARE(notice->text(), QStringLiteral("Las Tablas de los reportes se guardaran En /x/"));
    // qWait keeps the event loop turning, which timers need in order to fire; a plain sleep would
    // not show whether the notice closes by itself.
    QTest::qWait(700);
    QVERIFY(visibleNotice());
    QTRY_VERIFY_WITH_TIMEOUT(!visibleNotice(), 1500);
    // The clock was started before the notice opened. Together with the wait above, the notice
    // must be up at about 700 ms and gone by roughly 2200 ms, with no less than 1000 ms elapsed.
    QVERIFY(clock.elapsed() >= 1000);
}

void TestWindowNotifier::runOffTheWindowThreadShowsItsMessagesInOrder() {
    WindowTest t;
    // The generator and the box hook both append to `log` from different threads, hence the lock
    // in `note`.
    std::mutex m;
    std::vector<std::string> log;
    auto note = [&](const std::string& s) {
        std::lock_guard lock(m);
        log.push_back(s);
    };
    const auto windowThread = std::this_thread::get_id();
    bool ranOffTheWindowThread = false;
    const ScopedGenerator generator([&](int, const Workspace&, Notifier& n) {
        ranOffTheWindowThread = std::this_thread::get_id() != windowThread;
        n.notice("Generando form1002 ...");
        n.progress(5, 10);
        n.message("uno", Icon::Information);
        note("run after uno");
        n.message("dos", Icon::Stop);
        note("run after dos");
        return Outcome::Done;
    });
    QString progressText, progressRows;
    bool progressModal = false;
    t.onMessage = [&](QMessageBox& box) {
        note("box " + box.text().toStdString());
        QWidget* modal = QApplication::activeModalWidget();
        // Overwritten for each box, so after the run it tells about "dos". The case of "uno" is
        // covered by the progress texts, which stay empty if no progress window was modal then.
        progressModal = modal && modal->objectName() == "progress";
        if (progressModal && box.text() == "uno") {
            // Retries while events are processed, since the row count may reach the label after
            // the box does. On failure the macro leaves only this lambda, though the test is still
            // marked as failed.
            QTRY_COMPARE(modal->findChild<QLabel*>("progressRows")->text(), QStringLiteral("5 de 10 registros"));
            progressText = modal->findChild<QLabel*>("progressText")->text();
            progressRows = modal->findChild<QLabel*>("progressRows")->text();
        }
    };
    const Outcome outcome = t.window->runner().run(1002);
    QCOMPARE(outcome, Outcome::Done);
    QVERIFY(ranOffTheWindowThread);
    // "run after uno" standing between the two boxes shows that message() returns only once its
    // box has been answered, and that the second box waits for the run to go on.
    QCOMPARE(log, (std::vector<std::string>{"box uno", "run after uno", "box dos", "run after dos"}));
    QVERIFY(progressModal);
    QCOMPARE(progressText, QStringLiteral("Generando form1002 ..."));
    QCOMPARE(progressRows, QStringLiteral("5 de 10 registros"));
    QCOMPARE(t.shown[1].icon, QMessageBox::Critical);
    // Gone once the run ends; the window takes input again.
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!t.window->runner().busy());
}

void TestWindowNotifier::aFailureEscapingARunIsTold() {
    WindowTest t;
    const ScopedGenerator generator([](int, const Workspace&, Notifier&) -> Outcome {
        throw std::runtime_error("/x/todos.dbf: registro 3 dañado");
    });
    // The exception must not reach the caller of run(): it comes back as an outcome plus one stop
    // box carrying the exception's text.
    QCOMPARE(t.window->runner().run(1004), Outcome::Failed);
    QCOMPARE(t.shown.size(), size_t(1));
    QVERIFY(t.shown[0].text.contains(QString::fromUtf8("/x/todos.dbf: registro 3 dañado")));
    QCOMPARE(t.shown[0].icon, QMessageBox::Critical);
}

void TestWindowNotifier::controlCharactersAreWrittenOut_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("shown");
    // Expected texts hold a literal backslash: the single line feed byte becomes the two
    // characters `\n`, and byte 0x1b the four characters `\x1b`. Printable text such as `[2J`,
    // quotes and accented letters stays as it is.
    QTest::newRow("a company code with a line feed and an escape sequence")
        << QByteArray("No existe la carpeta de la empresa /x/EMP\n01\x1b[2J")
        << "No existe la carpeta de la empresa /x/EMP\\n01\\x1b[2J";
    QTest::newRow("carriage return, tab, delete and other control bytes")
        << QByteArray("valor inválido: \"1\r2\t3\x7f\x01\x1f\"")
        << QString::fromUtf8("valor inválido: \"1\\r2\\t3\\x7f\\x01\\x1f\"");
}

void TestWindowNotifier::controlCharactersAreWrittenOut() {
    QFETCH(QByteArray, text);
    QFETCH(QString, shown);
    WindowTest t;
    t.notifier.message(text.toStdString(), Icon::Stop);
    QCOMPARE(t.shown.size(), size_t(1));
    QCOMPARE(t.shown[0].text, shown);
    // visibleNotice() would otherwise return the older label and the comparison would read its
    // text.
    QTRY_VERIFY_WITH_TIMEOUT(!visibleNotice(), 3000);  // one of an earlier test
    t.notifier.notice(text.toStdString());
    QLabel* notice = visibleNotice();
    QVERIFY(notice);
    QCOMPARE(notice->text(), shown);
}

// A line break of the program's own still breaks the line of the box.
void TestWindowNotifier::theProgramsOwnLineBreakBreaksTheLine() {
    WindowTest t;
    int oneLine = 0, twoLines = 0;
    // The first box fills `oneLine` and the second `twoLines`, told apart by `oneLine` still being
    // zero, so the order of the two messages below matters.
    t.onMessage = [&](QMessageBox& box) {
        auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        (oneLine ? twoLines : oneLine) = label->sizeHint().height();
    };
    t.notifier.message("Revisar la columna", Icon::Stop);
    t.notifier.message(std::string("Revisar") + kLineBreak + "la columna", Icon::Stop);
    // Half a line of margin: if one line is 16 high, the second label must exceed 24.
    QVERIFY2(twoLines > oneLine * 3 / 2, qPrintable(QStringLiteral("%1 against %2").arg(twoLines).arg(oneLine)));
}

// A message of one long line (a file's path and its failure) is as wide as
// the box may be on the screen before it wraps, and is shown whole.
void TestWindowNotifier::aLongMessageTakesTheScreensWidth() {
    WindowTest t;
    const std::string text =
        "Error en el archivo /home/contabilidad/empresas/EMP01/exogena/alltracon1001.dbf: el "
        "archivo está en uso por otro programa o no se puede leer; ciérrelo en la hoja de "
        "cálculo y vuelva a generar el formato 1001 desde el menú Formatos";
    // Counts UTF-8 bytes, so an accented letter counts twice. It keeps the sample long enough for
    // the line limit below to mean something.
    QVERIFY(text.size() >= 230);
    int lines = 0;
    bool whole = false;
    t.onMessage = [&](QMessageBox& box) {
        // The label has its final geometry only once the box is laid out on screen, so it is
        // shown, measured and hidden again.
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        lines = label->height() / label->fontMetrics().lineSpacing();
        // Whole means the label lies inside the box and is at least as high as its text needs at
        // that width.
        whole = box.rect().contains(label->geometry()) && label->heightForWidth(label->width()) <= label->height();
        box.hide();
    };
    t.notifier.message(text, Icon::Stop);
    // Also catches a hook that never ran or left early; `lines` would then still be 0 and pass the
    // next check.
    QVERIFY(whole);
    QVERIFY2(lines <= 3, qPrintable(QString::number(lines)));
}

// Qt's own texts in Spanish: the buttons of the boxes and the text boxes' menu.
void TestWindowNotifier::qtsOwnTextsAreSpanish() {
    // Building the fixture installs Qt's Spanish texts, so it must come before the text box and
    // its menu.
    WindowTest t;
    QStringList buttons;
    t.onMessage = [&](QMessageBox& box) {
        for (QAbstractButton* b : box.buttons()) buttons << b->text().remove(QLatin1Char('&'));
        // Only the question has a No button; clicking it is what makes ask() return false below.
        if (box.button(QMessageBox::No)) box.button(QMessageBox::No)->click();
    };
    t.notifier.message("Formato No Desarrollado", Icon::Information);
    QCOMPARE(buttons, QStringList{"Aceptar"});
    buttons.clear();
    QVERIFY(!t.notifier.ask("¿Cerrar?"));
    // Button order varies by platform, so it is sorted away.
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"No", QString::fromUtf8("Sí")}));

    QLineEdit box;
    box.setText("texto");
    // The caller owns the menu that createStandardContextMenu() returns.
    std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    QStringList items;
    // Drops the mnemonic mark and whatever follows the tab, the shortcut: `&Copiar`, tab, `Ctrl+C`
    // gives `Copiar`.
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) items << a->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
    QCOMPARE(items, (QStringList{"Deshacer", "Rehacer", "Cortar", "Copiar", "Pegar", "Borrar", "Seleccionar todo"}));
}

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included here after
// it.
QTEST_MAIN(TestWindowNotifier)
#include "TestWindowNotifier.moc"
