// The consolidation screen on a fixture company: its lists and button, a
// refused range and a missing table that keep it open with its choices, the
// completed run that closes it, and closing it first, which writes nothing.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "ConsolidationScreen.h"
#include "ConsolidationTables.h"
#include "Texts.h"
#include "WindowTest.h"

using namespace quenara;
using namespace quenara::test;

namespace {

// The QPointer turns null once the screen is deleted, which is how the tests see that it has
// closed. The three child pointers are raw and die with the screen, so use them only while
// `screen` is still set.
struct Opened {
    QPointer<ConsolidationScreen> screen;
    QComboBox* first;
    QComboBox* last;
    QPushButton* generar;
};

// Opens the screen as the program does with `--consolidar`.
Opened openScreen(WindowTest& t, Workspace& ws) {
    auto* screen = new ConsolidationScreen(t.window->context(), ws);
    t.window->addScreen(screen);
    return {screen, screen->findChild<QComboBox*>("Combo1"), screen->findChild<QComboBox*>("Combo2"),
            screen->findChild<QPushButton*>("Aceptar")};
}

// Takes months as 1 to 12, while the lists count from 0: choose(o, 1, 4) sets indexes 0 and 3. A 0
// would give index -1, which is a list with nothing chosen.
void choose(const Opened& o, int first, int last) {
    o.first->setCurrentIndex(first - 1);
    o.last->setCurrentIndex(last - 1);
}

// Reads the result table back from disk, one entry per row in stored order, so comparing the
// vector checks the number of rows and their order as well as the values.
std::vector<std::string> comprobas(const CompanyFixture& c) {
    Table t = c.readCompany("ALLTRACON");
    std::vector<std::string> out;
    for (size_t r = 0; r < t.rowCount(); ++r) out.push_back(t.at(r, t.column("comproba")).display());
    return out;
}

}  // namespace

class TestConsolidationScreen : public QObject {
    Q_OBJECT
private slots:
    void opensWithTwoEmptyListsAndGenerar();
    void staysOpenUntilARunCompletes();
    void closingFirstWritesNothing();
    void enterGeneratesAndEscapeCloses();
};

void TestConsolidationScreen::opensWithTwoEmptyListsAndGenerar() {
    WindowTest t;
    Workspace ws = t.company.ws();
    Opened o = openScreen(t, ws);
    QVERIFY(o.screen && o.screen->isVisible());
    QCOMPARE(o.screen->windowTitle(), QStringLiteral("GENERAR ALLTRACON"));
    const QStringList months = {"Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                                "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};
    for (QComboBox* list : {o.first, o.last}) {
        QVERIFY(list);
        QStringList items;
        for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
        QCOMPARE(items, months);
        // Index -1 means nothing is chosen yet; Enter on the untouched lists is therefore answered
        // with the range message in a later test.
        QCOMPARE(list->currentIndex(), -1);
        QVERIFY(!list->isEditable());  // only its items
    }
    QVERIFY(o.generar && o.generar->isEnabled());
    QCOMPARE(o.generar->text(), QStringLiteral("Generar"));
    // No other control.
    QCOMPARE(o.screen->findChildren<QComboBox*>().size(), 2);
    // The search is recursive and by base class, so a check box or radio button added anywhere in
    // the screen would also raise this count.
    QCOMPARE(o.screen->findChildren<QAbstractButton*>().size(), 1);
    QCOMPARE(o.screen->findChildren<QLineEdit*>().size(), 0);
}

void TestConsolidationScreen::staysOpenUntilARunCompletes() {
    WindowTest t;
    writeConsolidationTables(t.company, true);
    // March goes missing, so a run from 1 to 4 has good tables on both sides of the gap.
    std::filesystem::remove(t.company.company() / "TRACON03.DBF");
    Workspace ws = t.company.ws();
    QVERIFY(!ws.windowsLayout);  // the tables came after start-up
    Opened o = openScreen(t, ws);
    const auto before = CompanyFixture::snapshot(t.company.launch());
    const QString caption = QString::fromUtf8(texts::kMainCaption);

    // A range of one month is refused: both lists stand at index 2, and the checks below want them
    // left there.
    choose(o, 3, 3);
    QTest::mouseClick(o.generar, Qt::LeftButton);
    QCOMPARE(t.messageTexts(), QStringList{"Debe Escojer Un Rango Correcto"});
    QCOMPARE(t.shown.back().icon, QMessageBox::Information);
    QCOMPARE(t.shown.back().title, caption);
    QVERIFY(o.screen && o.screen->isVisible());
    QCOMPARE(o.first->currentIndex(), 2);
    QCOMPARE(o.last->currentIndex(), 2);
    QVERIFY(ws.windowsLayout);  // detected before the range check

    choose(o, 1, 4);
    QTest::mouseClick(o.generar, Qt::LeftButton);
    QCOMPARE(t.messageTexts().last(), QStringLiteral("El archivo TRACON03.DBF no existe"));
    QCOMPARE(t.shown.back().icon, QMessageBox::NoIcon);
    QVERIFY(o.screen && o.screen->isVisible() && o.screen->isEnabled());
    // January and February could be read, yet nothing in the launch folder has changed: a run that
    // fails part way must leave no partial result.
    QCOMPARE(CompanyFixture::snapshot(t.company.launch()), before);

    // With the table supplied, the same choices go through and the screen closes.
    writeMonth(t.company, true, 3, {{monthRow(3)}});
    // The lists are not set again, so this run works only if the failed one kept 1 and 4 chosen.
    QTest::mouseClick(o.generar, Qt::LeftButton);
    QCOMPARE(t.messageTexts().last(), QStringLiteral("ALLTRACON GENERADO CON EXITO"));
    QCOMPARE(t.shown.back().icon, QMessageBox::Information);
    QCOMPARE(t.shown.back().title, caption);
    // Deletion is deferred to the event loop, which does not run between the lines of a test.
    // Without this flush the pointer could still be set after the screen has closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(o.screen.isNull());
    QVERIFY(t.window->area()->subWindowList().isEmpty());
    QCOMPARE(comprobas(t.company), (std::vector<std::string>{"M01", "M02", "M03", "M04"}));
}

void TestConsolidationScreen::closingFirstWritesNothing() {
    WindowTest t;
    writeConsolidationTables(t.company, false);
    Workspace ws = t.company.ws();
    Opened o = openScreen(t, ws);
    const auto before = CompanyFixture::snapshot(t.company.launch());
    // A full, valid range is chosen first, so a run started by mistake on closing would have
    // something to write.
    choose(o, 1, 12);
    o.screen->closeScreen();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(o.screen.isNull());
    QVERIFY(t.shown.empty());
    QCOMPARE(CompanyFixture::snapshot(t.company.launch()), before);
}

// "Generar" is drawn as the default: Enter on a list presses it. Esc closes
// the screen as its close box does.
void TestConsolidationScreen::enterGeneratesAndEscapeCloses() {
    WindowTest t;
    writeConsolidationTables(t.company, false);
    Workspace ws = t.company.ws();
    Opened o = openScreen(t, ws);
    QVERIFY(o.generar->isDefault());
    o.first->setFocus();
    // Nothing is chosen yet, so the range message proves that the key reached the button, without
    // a run changing any table.
    QTest::keyClick(o.first, Qt::Key_Return);
    QCOMPARE(t.messageTexts(), QStringList{"Debe Escojer Un Rango Correcto"});
    QVERIFY(o.screen && o.screen->isVisible());

    const auto before = CompanyFixture::snapshot(t.company.launch());
    choose(o, 1, 12);
    QTest::keyClick(o.last, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(o.screen.isNull());
    QVERIFY(t.window->area()->subWindowList().isEmpty());
    // The one message is the earlier refusal: Esc neither asked anything nor started a run over
    // the valid range.
    QCOMPARE(t.shown.size(), size_t(1));
    QCOMPARE(CompanyFixture::snapshot(t.company.launch()), before);
}

QTEST_MAIN(TestConsolidationScreen)
#include "TestConsolidationScreen.moc"
