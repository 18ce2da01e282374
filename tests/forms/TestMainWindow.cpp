// The main window and its menu: pads, lists and year gating, the keys that
// open them, what each kind of entry does, and the two ways the run ends.
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include "ApplicationIcon.h"
#include "FormatRegistry.h"
#include "HeaderEditor.h"
#include "MinimumAmountPrompt.h"
#include "Texts.h"
#include "WindowTest.h"

using namespace quenara;
using namespace quenara::test;

namespace {

// Builds the expected menu texts in the order of the numbers given: "&Formato " with 1001 and 1002
// gives "&Formato 1001", "&Formato 1002". The & is Qt's mnemonic marker and belongs to the text
// compared, so it has to be in the prefix. An empty list gives an empty list.
QStringList prefixed(const QString& prefix, const QList<int>& formats) {
    QStringList out;
    for (int f : formats) out << prefix + QString::number(f);
    return out;
}

// The registry's formats that pass `keep`, in its order: the menus list them so.
QList<int> registryFormats(const std::function<bool(const FormatEntry&)>& keep) {
    QList<int> out;
    // The registry is read anew on each call, so a change to it reaches the expected lists as well
    // as the menus.
    for (const FormatEntry& e : formats())
        if (keep(e)) out << e.number;
    return out;
}

// Takes in the formats that are not developed yet, since the menus list them too. The validation
// list does not, so its expected entries are filtered separately.
QList<int> otherFormats() {
    return registryFormats([](const FormatEntry& e) { return e.menu == MenuGroup::Other; });
}

// Runs the application's event loop until it ends or `limitMs` passes (99).
int runLoop(std::function<void()> first, int limitMs = 5000) {
    // A zero-delay timer fires only once exec() is running. Called directly, `first` could ask the
    // application to quit before there was a loop to end.
    QTimer::singleShot(0, first);
    QTimer guard;
    guard.setSingleShot(true);
    // A loop that nobody ends comes back with 99 instead of hanging the test run, so a caller
    // expecting 0 fails after `limitMs`.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(limitMs);
    return QApplication::exec();
}

}  // namespace

// Qt Test runs the private slots one after another, and a slot ending in _data supplies the rows
// for its namesake. Every test except the icon one builds its own WindowTest, so no open window or
// recorded message passes from one to the next.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void captionAndPads();
    void listsFollowTheStartYear_data();
    void listsFollowTheStartYear();
    void altKeysOpenThePads_data();
    void altKeysOpenThePads();
    void headerEditorsOpenSideBySideFromTheKeyboard();
    void formatEntriesRunOrPromptFirst();
    void parameterEntriesOpenTheirEditors();
    void undevelopedFormatAnswersThroughTheRealGenerator();
    void aRegisteredFormatHasItsEntriesAndScreens();
    void salirEndsTheLoop();
    void closingTheWindowEndsTheLoop();
    void theProgramsIconIsDrawn();
};

void TestMainWindow::captionAndPads() {
    WindowTest t;
    // The comparison is exact, with the runs of spaces and the trailing space in the caption. The
    // same holds for the pad texts below, which end in a space and are looked up with it.
    QCOMPARE(t.window->windowTitle(), QString::fromUtf8("Quenara    Version 13.9   29-May-2012 "));
    QMenuBar* bar = t.window->menuBar();
    QCOMPARE(actionTexts(bar->actions()),
             (QStringList{"&Carita ", "&Formatos ", "&Otros Formatos ", "&Validar ", "&Salir "}));
    // A pad's status message belongs to the action that stands for its menu in the bar, hence
    // menuAction() and not the menu itself.
    QCOMPARE(pad(bar, "&Carita ")->menuAction()->statusTip(),
             QString::fromUtf8("Llenar la información del encabezado del informe"));
    QCOMPARE(pad(bar, "&Formatos ")->menuAction()->statusTip(), QString::fromUtf8("Realización de los informes"));
    QVERIFY(pad(bar, "&Otros Formatos ")->menuAction()->statusTip().isEmpty());
    QCOMPARE(pad(bar, "&Validar ")->menuAction()->statusTip(), QStringLiteral("Validar los formatos generados"));
    QVERIFY(pad(bar, "&Salir ")->menuAction()->statusTip().isEmpty());
    QCOMPARE(actionTexts(pad(bar, "&Carita ")->actions()),
             (QStringList{"&Encabezado", "&Parametrizar Formatos 1001 - 1012", "Parametrizar &Otros Formatos"}));
    QCOMPARE(actionTexts(pad(bar, "&Salir ")->actions()), QStringList{"Salir"});
}

// The expected lists come from the registry's own flags and not from written-out numbers, so a new
// format needs no change here. What the rows fix is the rule: which flags count for which start
// year.
void TestMainWindow::listsFollowTheStartYear_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<QList<int>>("first");
    QTest::addColumn<QList<int>>("validated");
    // Formats still to be developed have nothing to validate, so only the developed ones of the
    // other group join the validation list.
    const QList<int> developedOthers = registryFormats(
        [](const FormatEntry& e) { return e.menu == MenuGroup::Other && e.developed(); });
    const QList<int> all = registryFormats([](const FormatEntry& e) { return e.menu == MenuGroup::First; });
    const QList<int> ungated = registryFormats(
        [](const FormatEntry& e) { return e.menu == MenuGroup::First && !e.gatedByYear; });
    // In 2010 the year gate is open and the whole first group is listed. In 2011 and 2012 the
    // gated formats drop out and the rest close up. Order counts: in the validation list the first
    // group comes before the others.
    QTest::newRow("2010: all twelve") << 2010 << all << all + developedOthers;
    QTest::newRow("2011: six, no gaps") << 2011 << ungated << ungated + developedOthers;
    QTest::newRow("2012: six, no gaps") << 2012 << ungated << ungated + developedOthers;
}

void TestMainWindow::listsFollowTheStartYear() {
    QFETCH(int, year);
    QFETCH(QList<int>, first);
    QFETCH(QList<int>, validated);
    WindowTest t(year);
    // Checks that the fixture really started in the row's year. Otherwise a menu built for another
    // year would be reported as a gating error.
    QCOMPARE(t.company.ws().startYear, year);
    QMenuBar* bar = t.window->menuBar();
    QMenu* carita = pad(bar, "&Carita ");
    // Three menus must follow the same gated list: the header entries, the parameter entries and
    // the pad that runs the formats. Only the prefix differs, and the parameter entries write
    // "formato" in lower case.
    QCOMPARE(actionTexts(submenu(carita, "&Encabezado")->actions()), prefixed("&Encabezado ", first));
    QCOMPARE(actionTexts(submenu(carita, "&Parametrizar Formatos 1001 - 1012")->actions()),
             prefixed("&formato ", first));
    // The other formats are compared with their full list in each of the three years: the year
    // gate does not touch them.
    QCOMPARE(actionTexts(submenu(carita, "Parametrizar &Otros Formatos")->actions()),
             prefixed("&formato ", otherFormats()));
    QCOMPARE(actionTexts(pad(bar, "&Formatos ")->actions()), prefixed("&Formato ", first));
    QCOMPARE(actionTexts(pad(bar, "&Otros Formatos ")->actions()), prefixed("&Formato ", otherFormats()));
    QCOMPARE(actionTexts(pad(bar, "&Validar ")->actions()), prefixed("&Formato ", validated));
}

// An empty status stands for a pad without a message. The test then expects an empty status bar,
// not one left unchecked.
void TestMainWindow::altKeysOpenThePads_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("pad");
    QTest::addColumn<QString>("status");
    QTest::newRow("Alt+C") << int(Qt::Key_C) << "&Carita "
                           << QString::fromUtf8("Llenar la información del encabezado del informe");
    QTest::newRow("Alt+F") << int(Qt::Key_F) << "&Formatos " << QString::fromUtf8("Realización de los informes");
    QTest::newRow("Alt+O") << int(Qt::Key_O) << "&Otros Formatos " << QString();
    QTest::newRow("Alt+V") << int(Qt::Key_V) << "&Validar " << QStringLiteral("Validar los formatos generados");
    QTest::newRow("Alt+S") << int(Qt::Key_S) << "&Salir " << QString();
}

void TestMainWindow::altKeysOpenThePads() {
    QFETCH(int, key);
    // This local name hides the pad() helper for the rest of the function, so the menu is found
    // through the popup that opens and not by looking it up.
    QFETCH(QString, pad);
    QFETCH(QString, status);
    WindowTest t;
    QTest::keyClick(t.window.get(), Qt::Key(key), Qt::AltModifier);
    // The popup may need a few turns of the event loop to appear, so this retries instead of
    // checking once.
    QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
    auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // QVERIFY leaves the test when it fails, so the lines below never work on a null menu.
    QVERIFY(open);
    QCOMPARE(open->menuAction()->text(), pad);
    // The pad's message stays while its list is walked.
    QTest::keyClick(open, Qt::Key_Down);
    QCOMPARE(t.window->statusBar()->currentMessage(), status);
    // Closes the list again, so that no popup is still holding the keyboard when the window is
    // destroyed.
    QTest::keyClick(open, Qt::Key_Escape);
}

void TestMainWindow::headerEditorsOpenSideBySideFromTheKeyboard() {
    // 2010 is the start year that lists the whole first group, so the entries for 1002 and 1012
    // are both present whether or not they are gated.
    WindowTest t(2010);
    // Alt+C, Enter on "Encabezado", Down to "Encabezado 1002", Enter.
    QTest::keyClick(t.window.get(), Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
    // The first menu stays the active popup until its submenu takes over. The expression is
    // evaluated afresh at each try, so the test waits for the change of title and only then keeps
    // the pointer.
    QTRY_COMPARE(qobject_cast<QMenu*>(QApplication::activePopupWidget())->title(), QStringLiteral("&Encabezado"));
    QMenu* headers = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QTest::keyClick(headers, Qt::Key_Down);
    // The submenu opens with its first entry current, so one Down reaches the second. Checking
    // this before Enter separates a fault in the key handling from one in opening the screen.
    QCOMPARE(headers->activeAction()->text(), QStringLiteral("&Encabezado 1002"));
    QTest::keyClick(headers, Qt::Key_Return);
    QTRY_COMPARE(t.window->area()->subWindowList().size(), 1);
    QMdiSubWindow* first = t.window->area()->subWindowList()[0];
    QCOMPARE(first->windowTitle(), QString::fromUtf8("ENCABEZADO 1002  Retenciones en la Fuente Practicadas"));

    // A second screen opens beside the first, and the menu stays usable.
    entry(submenu(pad(t.window->menuBar(), "&Carita "), "&Encabezado"), "&Encabezado 1012")->trigger();
    QCOMPARE(t.window->area()->subWindowList().size(), 2);
    // subWindowList() gives the windows in order of creation by default, so index 1 is the newer
    // one whichever is active.
    QMdiSubWindow* second = t.window->area()->subWindowList()[1];
    QCOMPARE(second->windowTitle(),
             QString::fromUtf8("ENCABEZADO 1012   Información de las Declaraciones Tributarias"));
    QVERIFY(second->isVisible());
    // Both rectangles are in the coordinates of the area's viewport, so they can be compared
    // directly. On failure the message prints both and the area's size, because the layout depends
    // on the screen the test runs on.
    QVERIFY2(!first->geometry().intersects(second->geometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4 and %5,%6 %7x%8 in %9x%10")
                            .arg(first->x())
                            .arg(first->y())
                            .arg(first->width())
                            .arg(first->height())
                            .arg(second->x())
                            .arg(second->y())
                            .arg(second->width())
                            .arg(second->height())
                            .arg(t.window->area()->width())
                            .arg(t.window->area()->height())));
    // Not overlapping is not enough: the second screen must also lie wholly inside the visible
    // part, or the user would have to scroll to it.
    QVERIFY(t.window->area()->viewport()->rect().contains(second->geometry()));
}

void TestMainWindow::formatEntriesRunOrPromptFirst() {
    WindowTest t(2010);
    // With the fake in place a run only records its number and thread and shows "generado" with
    // the number. The test can then tell which entry ran without producing a report.
    t.useFakeGenerator();
    QMenu* formats = pad(t.window->menuBar(), "&Formatos ");
    entry(formats, "&Formato 1002")->trigger();
    QCOMPARE(t.generated, std::vector<int>{1002});
    // The generator runs on a thread of its own, not on the one that draws the window. The checks
    // need no waiting all the same, because trigger() returns only when the run is over.
    QVERIFY(t.generatedOn[0] != std::this_thread::get_id());
    QCOMPARE(t.messageTexts(), QStringList{"generado 1002"});

    // 1007 asks for its minimum first: one amount, no concept.
    entry(formats, "&Formato 1007")->trigger();
    auto* prompt = t.window->findChild<MinimumAmountPrompt*>();
    QVERIFY(prompt && prompt->isVisible());
    QCOMPARE(prompt->windowTitle(), QString::fromUtf8("Monto Mínimo para Formato1007"));
    // Without a concept the label is the bare "CPT". With one, the number follows, as for 1043
    // below.
    QCOMPARE(prompt->findChild<QLabel*>("lblCpt1")->text(), QStringLiteral("CPT"));
    // Still the single run of 1002: choosing 1007 opened the prompt and generated nothing.
    QCOMPARE(t.generated.size(), size_t(1));
    QTest::mouseClick(prompt->findChild<QPushButton*>("cancelar"), Qt::LeftButton);
    // A dismissed prompt is deleted later, from the event loop. Without this wait the next
    // findChild could return the old prompt for 1007 in place of the new one for 1043.
    QTRY_VERIFY(!t.window->findChild<MinimumAmountPrompt*>());

    // 1043 from the other list, with its two concepts.
    entry(pad(t.window->menuBar(), "&Otros Formatos "), "&Formato 1043")->trigger();
    prompt = t.window->findChild<MinimumAmountPrompt*>();
    QVERIFY(prompt && prompt->isVisible());
    QCOMPARE(prompt->findChild<QLabel*>("lblCpt1")->text(), QStringLiteral("CPT 5001"));
    QCOMPARE(prompt->findChild<QLabel*>("lblCpt2")->text(), QStringLiteral("CPT 5002..."));
    QTest::mouseClick(prompt->findChild<QPushButton*>("cancelar"), Qt::LeftButton);
    // Both prompts were cancelled, so the count has not moved from the one run of 1002.
    QCOMPARE(t.generated.size(), size_t(1));
}

void TestMainWindow::parameterEntriesOpenTheirEditors() {
    WindowTest t;
    QMenu* carita = pad(t.window->menuBar(), "&Carita ");
    entry(submenu(carita, "&Parametrizar Formatos 1001 - 1012"), "&formato 1001")->trigger();
    entry(submenu(carita, "Parametrizar &Otros Formatos"), "&formato 1055")->trigger();
    // Neither editor may raise a message on opening. A missing or unreadable parameter table would
    // otherwise go unnoticed behind an open window.
    QVERIFY(t.shown.empty());
    QCOMPARE(t.window->area()->subWindowList().size(), 2);
    // The editors are told apart by object name, "param" and the format's number, so each entry is
    // shown to open its own and not the same one twice.
    QVERIFY(t.window->findChild<QWidget*>("param1001"));
    QVERIFY(t.window->findChild<QWidget*>("param1055"));
}

// A format added to the registry alone: its menu entries, its editor, its
// header screen and its generator's entry, with no other file touched.
void TestMainWindow::aRegisteredFormatHasItsEntriesAndScreens() {
    FormatEntry e;
    e.number = 1099;
    e.name = "Formato de prueba";
    e.menu = MenuGroup::First;
    e.generator = [](const Workspace&, Notifier&) { return Outcome::Done; };
    e.parameters = {"codval", "cptval", "tipoval"};
    e.editor = {1099,
                "FORMATO 1099 - Prueba",
                EditorKind::Plain,
                {"codval", "cptval", "tipoval"},
                {"Codigo", "CPT", "Tipo"},
                false,
                nullptr,
                {},
                {}};
    e.headerCaption = "ENCABEZADO 1099  Prueba";
    // Registration has to come before the window is built, since the menus and the company's
    // tables are made from the registry at start-up.
    registerFormat(e);
    // A failing check returns from the test at once, and this destructor still takes 1099 out, so
    // the tests that follow see the usual registry. Being declared before the window, it is
    // destroyed after it, and the format stays registered as long as the window lives.
    struct Unregister {
        ~Unregister() { unregisterFormat(1099); }
    } unregister;

    WindowTest t;  // its start-up provisions FORM1099 and ENCA1099
    t.useFakeGenerator();
    QMenu* carita = pad(t.window->menuBar(), "&Carita ");
    QAction* editor = entry(submenu(carita, "&Parametrizar Formatos 1001 - 1012"), "&formato 1099");
    QAction* header = entry(submenu(carita, "&Encabezado"), "&Encabezado 1099");
    QAction* run = entry(pad(t.window->menuBar(), "&Formatos "), "&Formato 1099");
    // Confirms that all three entries exist before any is triggered, since each would be used
    // through a null pointer otherwise.
    QVERIFY(editor && header && run);
    editor->trigger();
    QWidget* opened = t.window->findChild<QWidget*>("param1099");
    QVERIFY(opened);
    QCOMPARE(opened->windowTitle(), QStringLiteral("FORMATO 1099 - Prueba"));
    header->trigger();
    auto* headerEditor = t.window->findChild<HeaderEditor*>();
    QVERIFY(headerEditor);
    QCOMPARE(headerEditor->windowTitle(), QStringLiteral("ENCABEZADO 1099  Prueba"));
    run->trigger();
    QCOMPARE(t.generated, std::vector<int>{1099});
}

void TestMainWindow::undevelopedFormatAnswersThroughTheRealGenerator() {
    // No fake generator here: the answer has to come from the program's own path for a format that
    // is listed but not developed.
    WindowTest t;
    entry(pad(t.window->menuBar(), "&Otros Formatos "), "&Formato 1013")->trigger();
    QCOMPARE(t.messageTexts(), QStringList{"Formato No Desarrollado"});
    QCOMPARE(t.shown[0].icon, QMessageBox::Information);
    QCOMPARE(t.shown[0].title, QString::fromUtf8(texts::kMainCaption));
}

void TestMainWindow::salirEndsTheLoop() {
    WindowTest t;
    // The keys are sent from inside the running loop, because leaving the program can only end a
    // loop that has started.
    const int rc = runLoop([&] {
        QTest::keyClick(t.window.get(), Qt::Key_S, Qt::AltModifier);
        auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // With no menu open there is nothing to press. The loop then runs on until the guard ends
        // it with 99, and the comparison below fails.
        if (!open) return;
        // A menu opened by key may or may not have its first entry current. Down is sent only when
        // none is, so that Enter has an entry to act on.
        if (!open->activeAction()) QTest::keyClick(open, Qt::Key_Down);
        QTest::keyClick(open, Qt::Key_Return);
    });
    QCOMPARE(rc, 0);
}

void TestMainWindow::closingTheWindowEndsTheLoop() {
    WindowTest t;
    // close() goes through the window's close event just as its title bar button does. The loop
    // must end by itself with 0, not by the guard with 99.
    const int rc = runLoop([&] { t.window->close(); });
    QCOMPARE(rc, 0);
}

// The icon comes from the program's resources and is drawn by the SVG
// plugins the package depends on: a missing resource or plugin gives an
// empty picture.
void TestMainWindow::theProgramsIconIsDrawn() {
    const QIcon icon = applicationIcon();
    // A weak check by itself: an icon can be non-null and still paint nothing, which is why the
    // pixels are counted below.
    QVERIFY(!icon.isNull());
    for (int side : {48, 256}) {
        const QImage image = icon.pixmap(side, side).toImage();
        // QIcon may hand back a picture smaller than the one asked for, so the size is checked
        // before the pixels are read.
        QCOMPARE(image.size(), QSize(side, side));
        int opaque = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) opaque += qAlpha(image.pixel(x, y)) == 255;
        // More than a third of the pixels must be fully opaque: over 768 of the 2304 at side 48,
        // over 21845 of the 65536 at side 256. An empty picture counts 0, and the margin leaves
        // room for transparent corners and soft edges.
        QVERIFY2(opaque > side * side / 3, qPrintable(QString::number(opaque)));
    }
}

// The macro supplies main() with a QApplication, which widgets need. The .moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
