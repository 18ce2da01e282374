// The header editor on a fixture company: its three states, both save paths
// with the copy in the output folder, the number-from-text rule, the date
// boxes, and the total and count a generator stores meanwhile.
#include <QApplication>
#include <QButtonGroup>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>

#include "CodePage.h"
#include "DateBox.h"
#include "DbfReader.h"
#include "DbfWriter.h"
#include "FileNames.h"
#include "HeaderEditor.h"
#include "Layouts.h"
#include "MinimumAmountPrompt.h"
#include "WindowTest.h"

using namespace quenara;
using namespace quenara::test;

namespace {

Date ymd(int y, int m, int d) { return Date::fromYmd(y, m, d); }

// The members stand in the column order of the header table, and tests fill them by position. A
// date left as {} is stored empty. The total is text so that it is parsed as a decimal and never
// passes through a floating-point number.
struct HeaderRow {
    long long ano = 0, codcpt = 0, formato = 0, version = 0, numenvio = 0;
    Date fecenvio, fecinicial, fecfinal;
    std::string valortotal = "0";
    long long cantreg = 0;
};

// The result of the search is dereferenced unchecked, so the fixture company must already hold the
// header table of this format.
std::filesystem::path headerFile(const WindowTest& t, int format) {
    return *findFile(t.company.company(), headerTableName(format));
}

// Replaces all rows of a header table, as a generator would from outside the editor. The file is
// loaded first and only its rows are exchanged, so its columns need not be described here. The
// deletion data is cleared together with the rows, so that nothing of the old rows carries over to
// the new ones.
void writeHeader(const WindowTest& t, int format, const std::vector<HeaderRow>& rows) {
    StoredTable stored = StoredTable::load(headerFile(t, format));
    stored.rows().clearRows();
    stored.deleted().clear();
    for (const HeaderRow& r : rows)
        stored.append(
            {Value::number(r.ano), Value::number(r.codcpt), Value::number(r.formato), Value::number(r.version),
             Value::number(r.numenvio), Value::dateTime(DateTime{r.fecenvio.julianDay, 0}), Value::date(r.fecinicial),
             Value::date(r.fecfinal), Value::number(*Decimal::parse(r.valortotal)), Value::number(r.cantreg)});
    stored.save();
}

// Each row as "ano|codcpt|formato|version|numenvio|fecenvio|fecinicial|fecfinal|valortotal|cantreg".
std::vector<std::string> rowsOf(const std::filesystem::path& file) {
    // Read afresh from disk on every call. An empty date shows as nothing between its bars, so a
    // row without its three dates has four bars in a row, as in "0|1|1004|0|0||||0|0".
    Table t = readTable(file);
    std::vector<std::string> out;
    for (size_t r = 0; r < t.rowCount(); ++r) {
        std::string line;
        for (size_t c = 0; c < 10; ++c) line += (c ? "|" : "") + t.at(r, c).display();
        out.push_back(line);
    }
    return out;
}

// The name is built here by hand, for example enca1004.dbf, so the tests do not lean on the
// program's own function for it.
std::filesystem::path copyOf(const WindowTest& t, int format) {
    return t.company.output() / ("enca" + std::to_string(format) + ".dbf");
}

HeaderEditor* openEditor(WindowTest& t, int format) {
    // A screen closed before is deleted first, so the one found is the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Editors are told apart by object name, "encab" and the format number. One that is closed but
    // not yet deleted would carry the same name as its successor.
    t.window->openHeaderEditor(format);
    return t.window->findChild<HeaderEditor*>("encab" + QString::number(format));
}

// Finds a child by class and object name, and gives null when either does not match. Most callers
// use the result unchecked, so a renamed control crashes the test instead of failing it.
template <class W>
W* part(QWidget* editor, const char* name) {
    return editor->findChild<W*>(name);
}

// Names what the user can change now: text boxes that are not read-only, then radio buttons that
// are enabled. The order is fixed, so results compare directly with kSevenInputs. The format,
// total and count are asked about too, so that a test notices if they ever open.
QStringList openInputs(QWidget* editor) {
    QStringList out;
    for (const char* name :
         {"ano", "formato", "version", "numenvio", "fecenvio", "fecinicial", "fecfinal", "valortotal", "cantreg"})
        if (!part<QLineEdit>(editor, name)->isReadOnly()) out << name;
    if (part<QRadioButton>(editor, "insercion")->isEnabled()) out << "insercion";
    if (part<QRadioButton>(editor, "reemplazo")->isEnabled()) out << "reemplazo";
    return out;
}

// Eight names for seven inputs, because the two radio buttons are one choice, the concept.
const QStringList kSevenInputs = {"ano",        "version",  "numenvio",  "fecenvio",
                                  "fecinicial", "fecfinal", "insercion", "reemplazo"};

// Goes through key presses instead of setText, so the box's own rules on what may be typed apply
// as they do for a user. Backspace removes the whole selection first.
void retype(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

}  // namespace

// Qt Test runs a slot once for each row of the slot with the same name ending in _data. Each run
// builds its own WindowTest, so no test sees tables left by another.
class TestHeaderEditor : public QObject {
    Q_OBJECT
private slots:
    void numberFromText_data();
    void numberFromText();
    void emptyTableOpensInEntryStateAndSavesDefaults();
    void entryStateTakesTypedTextAndCompleteDates();
    void rowOpensLockedEditUnlocksSevenAndSaveOverwritesEveryRow();
    void unknownConceptShowsNeitherAndIsKept();
    void rowAppearedAfterOpeningIsOverwrittenKeepingTheGeneratorsFigures();
    void closeBoxStoresNothing();
    void enterPressesTheFocusedButton();
    void escapeClosesAskingWhenChanged();
    void tableInCodePage850KeepsItsMark();
    void figuresFollowTheFormatsGenerator();
    void tabFollowsTheScreen();
    void whatIsNotADateRefusesTheSave_data();
    void whatIsNotADateRefusesTheSave();
    void clickIntoAnEmptyDateBoxTypesFromItsStart_data();
    void clickIntoAnEmptyDateBoxTypesFromItsStart();
    void captionsOfTheTwelve();
};

// The rows spell out the rule: leading blanks are skipped, a sign and one decimal point are
// allowed, and reading stops at the first character that does not fit. Text that has no number at
// its start gives 0, never an error.
void TestHeaderEditor::numberFromText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("number");
    QTest::newRow("year") << "2012"
                          << "2012";
    QTest::newRow("leading blanks") << "   7"
                                    << "7";
    QTest::newRow("stops at a letter") << "12a"
                                       << "12";
    QTest::newRow("empty") << ""
                           << "0";
    QTest::newRow("letter first") << "x1"
                                  << "0";
    QTest::newRow("sign") << "-3"
                          << "-3";
    QTest::newRow("plus") << "+4"
                          << "4";
    // The second point ends the number, so "1.5.2" gives 1.5 and the rest is ignored.
    QTest::newRow("one point only") << "1.5.2"
                                    << "1.5";
    QTest::newRow("point alone") << " ."
                                 << "0";
    QTest::newRow("inner blank stops") << "1 2"
                                       << "1";
}

void TestHeaderEditor::numberFromText() {
    QFETCH(QString, text);
    QFETCH(QString, number);
    // The qualifier is needed: inside the class the plain name means this test slot, which hides
    // the function being tested.
    QCOMPARE(QString::fromStdString(quenara::numberFromText(text).toString()), number);
}

void TestHeaderEditor::emptyTableOpensInEntryStateAndSavesDefaults() {
    WindowTest t;
    // The header table of this format has no rows in the fixture, and that is what makes the
    // editor open in the entry state.
    HeaderEditor* editor = openEditor(t, 1004);
    QVERIFY(editor);
    QCOMPARE(editor->state(), HeaderEditor::State::Entry);
    QCOMPARE(openInputs(editor), kSevenInputs);
    QCOMPARE(part<QLineEdit>(editor, "formato")->text(), QStringLiteral("1004"));
    QVERIFY(part<QRadioButton>(editor, "insercion")->isChecked());
    // An empty date box still reports the dashes of its mask, so they are removed before asking
    // whether the box is empty.
    for (const char* name : {"ano", "version", "numenvio", "valortotal", "cantreg", "fecenvio"})
        QVERIFY2(part<QLineEdit>(editor, name)->text().remove('-').isEmpty(), name);
    QVERIFY(!part<QPushButton>(editor, "editar")->isEnabled());
    QVERIFY(part<QPushButton>(editor, "guardar")->isEnabled());

    QTest::mouseClick(part<QPushButton>(editor, "guardar"), Qt::LeftButton);
    // Saved untouched, blank boxes become 0 and blank dates stay empty. The 1 in the second column
    // is the preselected "insercion", and 1004 is the format the editor filled in.
    const std::vector<std::string> expected{"0|1|1004|0|0||||0|0"};
    QCOMPARE(rowsOf(headerFile(t, 1004)), expected);
    QCOMPARE(rowsOf(copyOf(t, 1004)), expected);
    // The window leaves the list through the event loop, so the check is repeated for a while
    // instead of made once.
    QTRY_COMPARE(t.window->area()->subWindowList().size(), 0);
    QVERIFY(t.shown.empty());

    // Opened again it views the saved row; a second save replaces the copy.
    editor = openEditor(t, 1004);
    // The state depends on the table: the row just saved makes the same format open for viewing,
    // and nothing can be typed until "editar" is pressed.
    QCOMPARE(editor->state(), HeaderEditor::State::Viewing);
    QTest::mouseClick(part<QPushButton>(editor, "editar"), Qt::LeftButton);
    retype(part<QLineEdit>(editor, "ano"), "2012");
    QTest::mouseClick(part<QPushButton>(editor, "guardar"), Qt::LeftButton);
    QCOMPARE(rowsOf(copyOf(t, 1004)), std::vector<std::string>{"2012|1|1004|0|0||||0|0"});
}

void TestHeaderEditor::entryStateTakesTypedTextAndCompleteDates() {
    WindowTest t;
    HeaderEditor* editor = openEditor(t, 1010);
    QTest::keyClicks(part<QLineEdit>(editor, "ano"), "2012");
    QTest::keyClicks(part<QLineEdit>(editor, "version"), "   7");
    // The text goes through the number rule on saving, so "12a" is stored as 12, and the "   7"
    // typed before it as 7.
    QTest::keyClicks(part<QLineEdit>(editor, "numenvio"), "12a");
    QTest::mouseClick(part<QRadioButton>(editor, "reemplazo"), Qt::LeftButton);
    auto* fecenvio = part<DateBox>(editor, "fecenvio");
    fecenvio->setFocus();
    QTest::keyClicks(fecenvio, "20120315");  // the separators are part of the box
    QCOMPARE(fecenvio->text(), QStringLiteral("2012-03-15"));
    auto* fecinicial = part<DateBox>(editor, "fecinicial");
    fecinicial->setFocus();
    QTest::keyClicks(fecinicial, "20120101");

    QTest::mouseClick(part<QPushButton>(editor, "guardar"), Qt::LeftButton);
    // "reemplazo" is stored as concept 2, where "insercion" is 1. The final date was never typed
    // and stays empty, which gives the two bars after 2012-01-01.
    QCOMPARE(rowsOf(headerFile(t, 1010)),
             std::vector<std::string>{"2012|2|1010|7|12|2012-03-15 00:00:00|2012-01-01||0|0"});
    Table stored = readTable(headerFile(t, 1010));
    // Column 5, the sending date, is a date with a time, unlike the two dates after it. The box
    // holds only a date, so the time must be stored as midnight.
    QCOMPARE(stored.at(0, 5).asDateTime().millis, 0);
    QCOMPARE(rowsOf(copyOf(t, 1010)), rowsOf(headerFile(t, 1010)));

    // Shown again as the same date.
    editor = openEditor(t, 1010);
    QCOMPARE(part<DateBox>(editor, "fecenvio")->text(), QStringLiteral("2012-03-15"));
    QVERIFY(part<QRadioButton>(editor, "reemplazo")->isChecked());
}

void TestHeaderEditor::rowOpensLockedEditUnlocksSevenAndSaveOverwritesEveryRow() {
    WindowTest t;
    HeaderRow first{2011, 2, 1002, 1, 3, ymd(2012, 2, 1), ymd(2011, 1, 1), ymd(2011, 12, 31), "1234.5", 7};
    // The second row differs from the first in nearly every column, so the check after saving can
    // tell whether it was really overwritten.
    HeaderRow other{1999, 1, 1002, 9, 9, {}, {}, {}, "5", 1};
    writeHeader(t, 1002, {first, other});
    HeaderEditor* editor = openEditor(t, 1002);
    QCOMPARE(editor->state(), HeaderEditor::State::Viewing);
    // While viewing, no input is open at all; only "editar" opens them.
    QCOMPARE(openInputs(editor), QStringList());
    QVERIFY(part<QPushButton>(editor, "editar")->isEnabled());
    QVERIFY(!part<QPushButton>(editor, "guardar")->isEnabled());
    QCOMPARE(part<QLineEdit>(editor, "ano")->text(), QStringLiteral("2011"));
    QVERIFY(part<QRadioButton>(editor, "reemplazo")->isChecked());
    // Totals are shown grouped by thousands and with two decimals: a stored 1234.5 appears as
    // 1,234.50.
    QCOMPARE(part<QLineEdit>(editor, "valortotal")->text(), QStringLiteral("1,234.50"));
    QCOMPARE(part<QLineEdit>(editor, "cantreg")->text(), QStringLiteral("7"));
    QCOMPARE(part<DateBox>(editor, "fecfinal")->text(), QStringLiteral("2011-12-31"));
    // Guardar does nothing while viewing.
    QTest::mouseClick(part<QPushButton>(editor, "guardar"), Qt::LeftButton);
    QCOMPARE(t.window->area()->subWindowList().size(), 1);

    QTest::mouseClick(part<QPushButton>(editor, "editar"), Qt::LeftButton);
    QCOMPARE(editor->state(), HeaderEditor::State::Editing);
    QCOMPARE(openInputs(editor), kSevenInputs);
    QVERIFY(!part<QPushButton>(editor, "editar")->isEnabled());
    QVERIFY(part<QPushButton>(editor, "guardar")->isEnabled());
    // The boxes are edited as numbers now.
    retype(part<QLineEdit>(editor, "ano"), "20x12");
    // The letter is dropped as it is typed. Had the box kept "20x12", the number rule would have
    // stopped at the x and given 20.
    QCOMPARE(part<QLineEdit>(editor, "ano")->text(), QStringLiteral("2012"));

    // Meanwhile the generator stores a newer total and count.
    HeaderRow generated = first;
    generated.valortotal = "999.25";
    generated.cantreg = 42;
    // Written straight to the file, behind the open editor, which still shows the old total of
    // 1234.5 and the count of 7.
    writeHeader(t, 1002, {generated, other});

    QTest::mouseClick(part<QPushButton>(editor, "guardar"), Qt::LeftButton);
    // The year comes from the box, but the total and count come from the file as it stands at the
    // moment of saving. Storing the figures on the screen would undo what the generator has just
    // written.
    const std::string saved = "2012|2|1002|1|3|2012-02-01 00:00:00|2011-01-01|2011-12-31|999.25|42";
    // Both rows end up identical: the second loses its year 1999 and also takes the first row's
    // total and count in place of its own 5 and 1.
    QCOMPARE(rowsOf(headerFile(t, 1002)), (std::vector<std::string>{saved, saved}));
    QCOMPARE(rowsOf(copyOf(t, 1002)), (std::vector<std::string>{saved, saved}));
    QTRY_COMPARE(t.window->area()->subWindowList().size(), 0);
}

void TestHeaderEditor::unknownConceptShowsNeitherAndIsKept() {
    WindowTest t;
    // As a generator leaves it: its own format number, the rest empty or 0.
    writeHeader(t, 1008, {HeaderRow{0, 3, 1008, 0, 0, {}, {}, {}, "10", 1}});
    HeaderEditor* editor = openEditor(t, 1008);
    // Concept 3 is neither 1 nor 2, so no button may be checked; a default here would change the
    // stored value at the next save.
    QVERIFY(!part<QRadioButton>(editor, "insercion")->isChecked());
    QVERIFY(!part<QRadioButton>(editor, "reemplazo")->isChecked());
    QTest::mouseClick(part<QPushButton>(editor, "editar"), Qt::LeftButton);
    QTest::mouseClick(part<QPushButton>(editor, "guardar"), Qt::LeftButton);
    // Editing and saving without choosing a concept must write the 3 back.
    QCOMPARE(rowsOf(headerFile(t, 1008)), std::vector<std::string>{"0|3|1008|0|0||||10|1"});
}

void TestHeaderEditor::rowAppearedAfterOpeningIsOverwrittenKeepingTheGeneratorsFigures() {
    WindowTest t;
    HeaderEditor* editor = openEditor(t, 1011);
    QCOMPARE(editor->state(), HeaderEditor::State::Entry);
    QTest::keyClicks(part<QLineEdit>(editor, "ano"), "2012");
    // The editor was opened on an empty table and is still in the entry state when this row turns
    // up in the file.
    writeHeader(t, 1011, {HeaderRow{0, 0, 0, 0, 0, {}, {}, {}, "77", 3}});
    QTest::mouseClick(part<QPushButton>(editor, "guardar"), Qt::LeftButton);
    // There is one row, not two: the save checks the table again instead of simply appending.
    // Year, concept and format come from the editor, replacing the zeros in the row, while 77 and
    // 3 are the figures found in the file.
    QCOMPARE(rowsOf(headerFile(t, 1011)), std::vector<std::string>{"2012|1|1011|0|0||||77|3"});
}

void TestHeaderEditor::closeBoxStoresNothing() {
    WindowTest t;
    HeaderEditor* editor = openEditor(t, 1012);
    QTest::keyClicks(part<QLineEdit>(editor, "ano"), "2012");
    // Closes the frame around the editor, as its close box does, rather than the editor itself.
    t.window->area()->subWindowList()[0]->close();
    QTRY_VERIFY(!t.window->findChild<HeaderEditor*>());
    // The typed year must reach neither the table nor the output folder, where no copy may appear.
    QCOMPARE(rowsOf(headerFile(t, 1012)), std::vector<std::string>{});
    QVERIFY(!std::filesystem::exists(copyOf(t, 1012)));
}

void TestHeaderEditor::enterPressesTheFocusedButton() {
    WindowTest t;
    writeHeader(t, 1003, {HeaderRow{2011, 1, 1003, 1, 3, {}, {}, {}, "0", 0}});
    HeaderEditor* editor = openEditor(t, 1003);
    auto* editar = part<QPushButton>(editor, "editar");
    // With a stored row the focus starts on "editar". In the entry state, where that button is
    // disabled, it starts in the year box.
    QVERIFY(editar->hasFocus());
    QTest::keyClick(editar, Qt::Key_Return);
    QCOMPARE(editor->state(), HeaderEditor::State::Editing);
    retype(part<QLineEdit>(editor, "ano"), "2013");
    // Enter in a box presses nothing.
    QTest::keyClick(part<QLineEdit>(editor, "ano"), Qt::Key_Return);
    // The first four characters of a row are its year. Still 2011 on disk, so Enter in the box did
    // not save the 2013 already typed there.
    QCOMPARE(rowsOf(headerFile(t, 1003)).front().substr(0, 4), std::string("2011"));
    auto* guardar = part<QPushButton>(editor, "guardar");
    guardar->setFocus();
    // The Enter key of the number pad is a different key code from Return, used above, and must
    // press the button too.
    QTest::keyClick(guardar, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(rowsOf(headerFile(t, 1003)).front().substr(0, 4), std::string("2013"));
    QTRY_COMPARE(t.window->area()->subWindowList().size(), 0);
}

// Esc is the close box, which stores nothing; over boxes changed since the
// state began it asks first.
void TestHeaderEditor::escapeClosesAskingWhenChanged() {
    WindowTest t;
    writeHeader(t, 1004, {HeaderRow{2011, 1, 1004, 1, 3, {}, {}, {}, "0", 0}});
    const auto before = rowsOf(headerFile(t, 1004));
    const QString question = QString::fromUtf8(HeaderEditor::kCloseUnsaved);

    // Viewing, and editing without a change: closed at once.
    HeaderEditor* editor = openEditor(t, 1004);
    QTest::keyClick(part<QPushButton>(editor, "editar"), Qt::Key_Escape);
    QTRY_VERIFY(!t.window->findChild<HeaderEditor*>());
    editor = openEditor(t, 1004);
    QTest::mouseClick(part<QPushButton>(editor, "editar"), Qt::LeftButton);
    // The editor is in the editing state but no box differs from what it held when that state
    // began, so there is nothing to ask about.
    QTest::keyClick(part<QLineEdit>(editor, "version"), Qt::Key_Escape);
    QTRY_VERIFY(!t.window->findChild<HeaderEditor*>());
    QVERIFY(t.shown.empty());

    // Changed: "No" keeps it open with what was typed, "Sí" closes it.
    editor = openEditor(t, 1004);
    QTest::mouseClick(part<QPushButton>(editor, "editar"), Qt::LeftButton);
    retype(part<QLineEdit>(editor, "ano"), "2015");
    // The handler below holds this variable by reference, so assigning to it later changes the
    // reply to the next question without installing a new handler.
    QMessageBox::StandardButton answer = QMessageBox::No;
    QStringList buttons;
    // Runs while the message is open. The button texts must be collected here, because the box may
    // be gone by the time the test checks them. The click then ends the message with the chosen
    // answer.
    t.onMessage = [&](QMessageBox& box) {
        buttons.clear();
        for (QAbstractButton* b : box.buttons()) buttons << b->text();
        box.button(answer)->click();
    };
    QTest::keyClick(part<QLineEdit>(editor, "ano"), Qt::Key_Escape);
    QCOMPARE(t.messageTexts(), QStringList{question});
    QCOMPARE(t.shown[0].icon, QMessageBox::Question);
    QCOMPARE(buttons.size(), 2);
    QVERIFY(buttons.contains(QString::fromUtf8("&Sí")) && buttons.contains(QStringLiteral("&No")));
    // Carries out any pending deletion first. Without it, an editor wrongly closed by "No" could
    // still be found by the next line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(t.window->findChild<HeaderEditor*>(), editor);
    QCOMPARE(part<QLineEdit>(editor, "ano")->text(), QStringLiteral("2015"));
    answer = QMessageBox::Yes;
    QTest::keyClick(part<QLineEdit>(editor, "ano"), Qt::Key_Escape);
    QTRY_VERIFY(!t.window->findChild<HeaderEditor*>());
    // "Sí" means closing without saving, so the 2015 that was typed never reaches the table.
    QCOMPARE(rowsOf(headerFile(t, 1004)), before);
}

void TestHeaderEditor::tableInCodePage850KeepsItsMark() {
    WindowTest t;
    {
        StoredTable stored = StoredTable::load(headerFile(t, 1009));
        // Changes only the code page mark in the file's header, the byte 0x02 that stands for code
        // page 850 in a DBF file.
        stored.rows().setLanguageDriver(languageDriverOf(CodePage::Cp850));
        stored.save();
    }
    HeaderEditor* editor = openEditor(t, 1009);
    QTest::keyClicks(part<QLineEdit>(editor, "ano"), "2012");
    QTest::mouseClick(part<QPushButton>(editor, "guardar"), Qt::LeftButton);
    // The save rewrites the table and makes the copy, so the mark could be lost in either place; a
    // wrong mark would make other programs misread accented letters.
    QCOMPARE(readTable(headerFile(t, 1009)).languageDriver(), uint8_t(0x02));
    QCOMPARE(readTable(copyOf(t, 1009)).languageDriver(), uint8_t(0x02));
}

void TestHeaderEditor::figuresFollowTheFormatsGenerator() {
    WindowTest t;
    writeHeader(t, 1002, {HeaderRow{2011, 1, 1002, 1, 1, {}, {}, {}, "10", 1}});
    writeHeader(t, 1004, {HeaderRow{2011, 1, 1004, 1, 1, {}, {}, {}, "20", 2}});
    // The generator stores its count and total in the header of the format it runs.
    const ScopedGenerator generator([&t](int format, const Workspace&, Notifier&) {
        // Stands in for the real generators and writes to whichever format it is called with. Its
        // year 2011 differs from the 2013 typed below, so a refresh that took over more than the
        // figures would show.
        writeHeader(t, format, {HeaderRow{2011, 1, format, 1, 1, {}, {}, {}, "1234.5", 42}});
        return Outcome::Done;
    });
    // Three editors are open at once, each in another state: 1002 being edited, 1004 viewing its
    // row and 1008 waiting for a first entry.
    HeaderEditor* e1002 = openEditor(t, 1002);
    QTest::mouseClick(part<QPushButton>(e1002, "editar"), Qt::LeftButton);
    retype(part<QLineEdit>(e1002, "ano"), "2013");
    HeaderEditor* e1004 = openEditor(t, 1004);
    HeaderEditor* e1008 = openEditor(t, 1008);
    QCOMPARE(e1008->state(), HeaderEditor::State::Entry);

    // From the menu: the open editor of that format shows the new figures,
    // keeping what was typed; another format's editor is left alone.
    t.window->runGenerator(1002);
    QCOMPARE(part<QLineEdit>(e1002, "valortotal")->text(), QStringLiteral("1,234.50"));
    QCOMPARE(part<QLineEdit>(e1002, "cantreg")->text(), QStringLiteral("42"));
    // Only the total and count may be refreshed. Loading the whole row again would put 2011 over
    // the unsaved 2013.
    QCOMPARE(part<QLineEdit>(e1002, "ano")->text(), QStringLiteral("2013"));
    QCOMPARE(e1002->state(), HeaderEditor::State::Editing);
    QCOMPARE(part<QLineEdit>(e1004, "valortotal")->text(), QStringLiteral("20.00"));

    // Through the minimum-amount prompt, onto an editor opened on an empty table.
    t.window->openMinimumAmountPrompt("1008", "", "");
    auto* prompt = t.window->findChild<MinimumAmountPrompt*>();
    QVERIFY(prompt);
    QTest::mouseClick(part<QPushButton>(prompt, "aceptar"), Qt::LeftButton);
    // This editor found no row when it opened, so the refresh has to read the table again and
    // cannot rely on what was loaded then.
    QCOMPARE(part<QLineEdit>(e1008, "cantreg")->text(), QStringLiteral("42"));
    QCOMPARE(part<QLineEdit>(e1008, "valortotal")->text(), QStringLiteral("1,234.50"));
}

void TestHeaderEditor::tabFollowsTheScreen() {
    WindowTest t;
    HeaderEditor* editor = openEditor(t, 1004);
    QCOMPARE(QApplication::focusWidget(), part<QLineEdit>(editor, "ano"));
    QStringList order;
    // The name is noted before Tab is pressed, so the list starts with the box that has the focus
    // on opening.
    for (int i = 0; i < 8; ++i) {
        order << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // "reemplazo" is absent because a group of radio buttons is a single stop, at the checked one.
    // The read-only format, total and count are passed over, as is the disabled "editar".
    QCOMPARE(order,
             (QStringList{"ano", "insercion", "version", "numenvio", "fecenvio", "fecinicial", "fecfinal", "guardar"}));
}

void TestHeaderEditor::whatIsNotADateRefusesTheSave_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // The mask takes the digits in the order typed: 15042012 fills the year with 1504, then 20 and
    // 12. The box thus looks complete, but there is no month 20.
    QTest::newRow("day first") << "15/04/2012"
                               << "1504-20-12";
    // One digit short: the underscore marks the place in the day that is still empty.
    QTest::newRow("incomplete") << "2012013"
                                << "2012-01-3_";
    // Every place is filled, so only a check against the calendar can find that there is no month
    // 13.
    QTest::newRow("impossible") << "20121340"
                                << "2012-13-40";
}

void TestHeaderEditor::whatIsNotADateRefusesTheSave() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    WindowTest t;
    HeaderEditor* editor = openEditor(t, 1010);
    QTest::keyClicks(part<QLineEdit>(editor, "ano"), "2012");
    auto* fecfinal = part<DateBox>(editor, "fecfinal");
    fecfinal->setFocus();
    QTest::keyClicks(fecfinal, typed);
    // Moving the focus away gives the box its chance to clear or correct the text, which it must
    // not do.
    part<QLineEdit>(editor, "ano")->setFocus();
    // Left, the box keeps what was typed; "Guardar" refuses it, naming it,
    // stores nothing and puts the focus back into the box.
    QCOMPARE(fecfinal->displayText(), shown);
    QTest::mouseClick(part<QPushButton>(editor, "guardar"), Qt::LeftButton);
    QCOMPARE(
        t.messageTexts(),
        QStringList{QString::fromUtf8("Fecha Final: «") + shown +
                    QString::fromUtf8("» no es una fecha válida; digítela como año-mes-día, por ejemplo 2012-04-15")});
    QCOMPARE(t.shown[0].icon, QMessageBox::Critical);
    // The year typed was valid, but one bad date refuses the whole save, not just its own column.
    QCOMPARE(rowsOf(headerFile(t, 1010)), std::vector<std::string>{});
    QCOMPARE(t.window->area()->subWindowList().size(), 1);
    QVERIFY(fecfinal->hasFocus());
    QCOMPARE(fecfinal->displayText(), shown);

    // Typed again year first, it is taken and saved.
    t.shown.clear();
    retype(fecfinal, "20120415");
    QTest::mouseClick(part<QPushButton>(editor, "guardar"), Qt::LeftButton);
    // The earlier refusal was cleared from the list, so this speaks for the second save alone.
    QVERIFY(t.shown.empty());
    QCOMPARE(rowsOf(headerFile(t, 1010)), std::vector<std::string>{"2012|1|1010|0|0|||2012-04-15|0|0"});
}

void TestHeaderEditor::clickIntoAnEmptyDateBoxTypesFromItsStart_data() {
    QTest::addColumn<double>("where");  // across the box, 0 its left edge and 1 its right
    QTest::newRow("past the mask") << 0.95;
    QTest::newRow("on the month") << 0.45;
    QTest::newRow("on the first digit") << 0.05;
}

void TestHeaderEditor::clickIntoAnEmptyDateBoxTypesFromItsStart() {
    QFETCH(double, where);
    WindowTest t;
    HeaderEditor* editor = openEditor(t, 1004);
    auto* box = part<DateBox>(editor, "fecinicial");
    // The click point is a fraction of the box's real width, so the test does not depend on the
    // font or the size of the window.
    const QPoint at(int(box->width() * where), box->height() / 2);
    QTest::mouseClick(box, Qt::LeftButton, {}, at);
    QTest::keyClicks(box, "20120315");
    // Typing starts wherever the cursor stands, so a click that left it on the month would put the
    // year's digits in the wrong places. The full date shows that it went to the start.
    QCOMPARE(box->text(), QStringLiteral("2012-03-15"));
    // In a box that holds a date the click leaves the cursor where it falls.
    part<QLineEdit>(editor, "ano")->setFocus();
    QTest::mouseClick(box, Qt::LeftButton, {}, at);
    // With a date in the box, only the click at 0.05 lands before the first digit and gives
    // position 0; those at 0.45 and 0.95 must stay further along. The 0.1 merely separates these
    // cases.
    QCOMPARE(box->cursorPosition() > 0, where > 0.1);
}

void TestHeaderEditor::captionsOfTheTwelve() {
    // The inner blanks are part of the captions.
    QCOMPARE(headerMembers().size(), size_t(12));
    QCOMPARE(QString::fromUtf8(headerMember(1006)->caption),
             QString::fromUtf8("ENCABEZADO 1006  Impuestos a las Ventas por Pagar -  Generado"));
    QCOMPARE(QString::fromUtf8(headerMember(1012)->caption),
             QString::fromUtf8("ENCABEZADO 1012   Información de las Declaraciones Tributarias"));
    // Two blanks are the least that follow the number. The caption of 1012 has three and still
    // passes, as only the beginning is compared.
    for (const HeaderMember& m : headerMembers())
        QVERIFY(QString::fromUtf8(m.caption).startsWith("ENCABEZADO " + QString::number(m.format) + "  "));
    // Fixes the exact spelling of the copy's name, in small letters, which the helper at the top
    // builds separately.
    QCOMPARE(headerCopyName(1003), std::string("enca1003.dbf"));
}

// Supplies main() with a QApplication, which the widgets need. The include after it brings in the
// generated meta-object code, required because the Q_OBJECT class is declared in a source file and
// not in a header.
QTEST_MAIN(TestHeaderEditor)
#include "TestHeaderEditor.moc"
