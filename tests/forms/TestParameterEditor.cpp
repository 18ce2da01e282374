// The parameter editors on a fixture company, driven through their grid and
// buttons: what FORMnnnn and TmpFormatonnnn hold after each step, the
// account test, the must-save state after "Eliminar", the checks of each
// kind of editor (1002 family, 1001, 1043, 1044, the plain ones), the run-wide
// "Continuar" shared with the minimum-amount prompt, the prints, a second
// opening, and format 1001 kept and generated end to end.
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QUrl>
#include <fstream>

#include "AmountBox.h"
#include "CodePage.h"
#include "EditorDriver.h"
#include "FailingFileSystem.h"
#include "FakeDesktop.h"
#include "FileOps.h"
#include "FormatRegistry.h"
#include "Layouts.h"
#include "MinimumAmountPrompt.h"
#include "PrintPreview.h"
#include "TableError.h"

using namespace quenara;
using namespace quenara::test;

namespace {

// The order of these names is the order in which records() and visibleRows() join a row's fields
// with "|", so "2.3.65|1301|A" reads as code, CPT and type. A name moved here breaks each expected
// string written with this list.
const std::vector<std::string> k1002 = {"codvret", "cptvret", "tipovret"};
const std::vector<std::string> kPlain = {"codval", "cptval", "tipoval"};
// Used for formats 1001 and 1043. Read from a table the percentage comes out as stored ("100"),
// while gridRows() gives it with two decimals ("100.00"), so the expected strings of the two
// differ on purpose.
const std::vector<std::string> kDeduction = {"codval", "cptval", "deducion", "porcenta"};

const QString kNoAccount = QStringLiteral("NO Existe este Codigo Contable");
// The closing blank belongs to the expected text. QCOMPARE matches the whole string, so trimming
// it here would fail the tests that wait for this message.
const QString kBlankCodes = QString::fromUtf8("Algunos Registros que NO tienen Asignado Código Contable ");
const QString kBlankDeductions = QString::fromUtf8(
    "Algunos Códigos Contables NO Tienen Asignado Ningún Tipo de Deducción ");
const QString kBlankDeductionCell = QString::fromUtf8("Esta Columna NO Tiene un Nombre Válido");
// U+2028 is Unicode's line separator: the message is one string that must be laid out as two
// lines, which format1001RefusesBlankDeductionsAndLeavingWithoutThem() measures with shownLines().
const QString kCannotLeave1001 = QString::fromUtf8(
    "Por Favor Revisar que la columna MONTO BASE Contenga un ÚNICO VALOR para cada CPT\u2028"
    "            ó Algunos Códigos NO tienen Asignado el Tipo de DEDUCCIÓN");

void chart(const WindowTest& t) {
    writeChart(t.company, {{"2.3.65", "RETENCION EN LA FUENTE", ""},
                           {"2.3.65.01", "RETENCION SALARIOS", ""},
                           {"5.1.05", "GASTOS DE PERSONAL", ""},
                           {"1.1.05", "CAJA", "S"}});
}

// Tells whether the editor object is gone, not merely hidden. Callers wrap it in QTRY_VERIFY,
// which calls it again until it holds or the time runs out, so it must stay harmless to repeat.
bool closed(WindowTest& t, int format) {
    // An object given to deleteLater() remains a child of its parent until its deferred delete is
    // delivered. Without this line findChild() could still find an editor that has already been
    // closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !t.window->findChild<ParameterEditor*>(ParameterEditor::referenceName(format));
}

// The lines a message box shows its text in, as it lays itself out when shown.
int shownLines(QMessageBox& box) {
    // The label gets its final size, wrapped lines included, when the box is laid out for showing,
    // so measuring before show() would tell nothing about wrapping.
    box.show();
    auto* label = box.findChild<QLabel*>("qt_msgbox_label");
    // Whole-number division drops a margin smaller than a line: with a line spacing of 17, a label
    // 40 high counts as 2 lines. If Qt's label is not found the result is 0, which fails the
    // comparison instead of crashing.
    const int lines = label ? label->height() / label->fontMetrics().lineSpacing() : 0;
    box.hide();
    return lines;
}

// The sheet's rows as Python writes them, non-ASCII letters escaped.
QString sheetRows(const std::filesystem::path& file) {
    std::string out;
    // The sheet is read back by a separate program, Python's xlrd, so the check does not lean on
    // the code that wrote it. ascii() keeps the output the same whatever encoding Python's output
    // has. A failed command returns a text that matches no expected sheet, so the failure shows up
    // in the comparison.
    if (runCommand(systemPython() +
                       " -c \"import sys, xlrd; s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0);"
                       " print(ascii([s.row_values(r) for r in range(s.nrows)]))\" '" +
                       file.string() + "'",
                   &out) != 0)
        return "(unreadable)";
    return QString::fromStdString(out).trimmed();
}

// The cast gives null when the editor's parent is not an MDI subwindow, so check the result before
// using it.
QMdiSubWindow* holder(ParameterEditor* editor) { return qobject_cast<QMdiSubWindow*>(editor->parentWidget()); }

// Walks three levels: the "&Carita " menu, the list in it, the entry in that list. Texts are
// matched exactly as the actions hold them, with the "&" of the shortcut letter and closing
// blanks. A text that matches nothing gives null, which a caller would go on to trigger.
QAction* menuEntry(WindowTest& t, const QString& list, const QString& text) {
    for (QAction* a : t.window->menuBar()->actions())
        if (a->text() == "&Carita ")
            for (QAction* l : a->menu()->actions())
                if (l->text() == list)
                    for (QAction* e : l->menu()->actions())
                        if (e->text() == text) return e;
    return nullptr;
}

}  // namespace

// Each test slot builds its own WindowTest, so none depends on what another left behind or on
// their order. Qt Test calls a slot ending in _data first and then runs the slot of the same name
// once per row. A new test has to be a private slot here to be run at all.
class TestParameterEditor : public QObject {
    Q_OBJECT
private slots:
    void theMembers_data();
    void theMembers();
    void closeBoxIsDisabled();
    void family1002KeepsItsTableThroughTheWorkingCopy();
    void accountTestWhenTheCellIsLeft();
    void eliminarTakesExactlyThatCodeAndAsksForASave();
    void navigationGoesPastTheLastRow();
    void f4FillsTheAccountCellThroughThePicker();
    void format1001RefusesBlankDeductionsAndLeavingWithoutThem();
    void blankDeductionIsRefusedOnLeavingNotOnEntering();
    void tabStopsAtTheEndsOfTheGrid();
    void format1043WarnsOnceAndLeavesAnyway();
    void continuarIsSharedWithThePromptAndTheOtherEditor();
    void plainEditorTakesAnyTextAndKeepsBlankRowsInItsCopy();
    void format1044DeletesExactlyAndSavesWithoutTests();
    void printsWriteTheColumnsAndShowThemUnderTheCaptions_data();
    void printsWriteTheColumnsAndShowThemUnderTheCaptions();
    void printThatCannotBeWrittenNamesTheFile();
    void secondOpeningBringsTheOpenEditorToTheFront();
    void textIsShownAndStoredInTheTablesCodePage();
    void company850KeepsItsLettersThroughSavePrintAndReopening();
    void textTheTableCannotHoldIsRefusedAndKeptAsTyped_data();
    void textTheTableCannotHoldIsRefusedAndKeptAsTyped();
    void percentageOutsideZeroToHundredIsRefused_data();
    void percentageOutsideZeroToHundredIsRefused();
    void unreadableTablesAreNamed();
    void format1001EndToEndFromTheMenu();
};

// One row per kind of window. Captions are compared to the letter, so the double blanks in 1043 to
// 1045 and the closing blank of 1055 count. Formats 1013, 1045 and 1055 have eight buttons, the
// other rows nine.
void TestParameterEditor::theMembers_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<int>("buttons");
    const QStringList three{"Codigo", "CPT", "Tipo"};
    const QStringList four{"Codigo", "CPT", QString::fromUtf8("Deducción"), "Porcentaje (%)"};
    // Differs from the list above only in the accent of "Código"; merging the two would fail
    // either 1001 or 1043.
    const QStringList four1043{QString::fromUtf8("Código"), "CPT", QString::fromUtf8("Deducción"), "Porcentaje (%)"};
    QTest::newRow("1001") << 1001 << "FORMATO 1001 - Pagos o Abonos en Cuentas a Terceros" << four << 9;
    QTest::newRow("1002") << 1002 << "FORMATO 1002 - Retenciones en la Fuente Practicadas" << three << 9;
    QTest::newRow("1005") << 1005 << "FORMATO 1005 - Impuestos a las Ventas por Pagar - Descontable" << three << 9;
    QTest::newRow("1010") << 1010 << QString::fromUtf8("FORMATO 1010 - Información de Socios y Accionistas") << three
                          << 9;
    QTest::newRow("1012") << 1012 << QString::fromUtf8("FORMATO 1012 - Información de las Declaraciones Tributarias")
                          << three << 9;
    QTest::newRow("1013") << 1013 << "FORMATO 1013" << three << 8;
    QTest::newRow("1043") << 1043 << "FORMATO 1043  -  Pagos o Abonos en Cuenta para Consorcios o Asociados" << four1043
                          << 9;
    QTest::newRow("1044") << 1044
                          << QString::fromUtf8(
                                 "FORMATO 1044  -  Retenciones en la Fuente Practicadas a través de Consorcios")
                          << three << 9;
    QTest::newRow("1045") << 1045 << "FORMATO 1045  -  Ingresos Consorcios y Uniones Temporales" << three << 8;
    QTest::newRow("1055") << 1055 << "FORMATO 1055 " << three << 8;
}

void TestParameterEditor::theMembers() {
    QFETCH(int, format);
    QFETCH(QString, caption);
    QFETCH(QStringList, headers);
    QFETCH(int, buttons);
    WindowTest t;
    ParameterEditor* editor = openEditor(t, format);
    QVERIFY(editor);
    QCOMPARE(editor->windowTitle(), caption);
    QStringList shownHeaders;
    for (int c = 0; c < editor->grid()->model()->columnCount(); ++c)
        shownHeaders << editor->grid()->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(shownHeaders, headers);
    // findChildren() searches the whole widget tree below the editor, so a button put inside a
    // nested panel is counted as well.
    const QList<QPushButton*> all = editor->findChildren<QPushButton*>();
    QCOMPARE(all.size(), buttons);
    for (QPushButton* b : all) {
        // The buttons carry an icon and no text, which is why the tests find them by object name.
        QVERIFY(b->text().isEmpty());
        QVERIFY(!b->icon().isNull());
        // Only the 1001 editor names its buttons.
        QCOMPARE(b->toolTip().isEmpty(), format != 1001);
    }
    if (format == 1001) QCOMPARE(button(editor, "cmdGuardar")->toolTip(), QStringLiteral("Guardar"));
    // Every format of the two lists has its editor.
    if (format == 1001)
        for (int f : parameterFormats()) QVERIFY2(parameterMember(f), qPrintable(QString::number(f)));
}

void TestParameterEditor::closeBoxIsDisabled() {
    WindowTest t;
    ParameterEditor* editor = openEditor(t, 1002);
    QMdiSubWindow* sub = holder(editor);
    QVERIFY(sub);
    // The mask joins both hints, so the result is zero only when neither the close button nor the
    // system menu is there.
    QVERIFY(!(sub->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint)));
    // Calls close() directly, so the refusal is tested on its own and not just through the missing
    // box. "Salir" below is then shown to be a way out that works.
    sub->close();
    QVERIFY(!closed(t, 1002));
    QVERIFY(sub->isVisible());
    click(editor, "cmdSalir");
    QTRY_VERIFY(closed(t, 1002));
}

void TestParameterEditor::family1002KeepsItsTableThroughTheWorkingCopy() {
    WindowTest t;
    chart(t);
    // Three stored records, of which the middle one is marked as deleted below, so that loading
    // can be seen to pass over it: two rows must appear in the grid and in the working copy.
    t.company.writeParameters(1002, {{{"codvret", "2.3.65"}, {"cptvret", "1301"}, {"tipovret", "A"}},
                                     {{"codvret", "gone"}, {"cptvret", "9"}},
                                     {{"codvret", "5.1.05"}, {"cptvret", "1302"}}});
    {
        StoredTable form = StoredTable::load(formTable(t, 1002));
        // Index 1 is the "gone" record. The mark is written to disk before the editor opens, so
        // the editor meets it as it would a row deleted earlier.
        form.deleted()[1] = true;
        form.save();
    }
    ParameterEditor* editor = openEditor(t, 1002);
    QVERIFY(editor);
    QCOMPARE(gridRows(editor), (QStringList{"2.3.65|1301|A", "5.1.05|1302|"}));
    QCOMPARE(records(workingCopy(t, 1002), k1002), (QStringList{"2.3.65|1301|A", "5.1.05|1302|"}));
    QCOMPARE(editor->currentRow(), 0);

    // "Nuevo" is expected to do four things at once: add a row at the end, make it current, open
    // its code cell with the focus, and write a blank record to the working copy. The parameter
    // table is untouched until "Guardar".
    click(editor, "cmdNuevo");
    QCOMPARE(editor->rowCount(), 3);
    QCOMPARE(editor->currentRow(), 2);
    QVERIFY(cellBox(editor) && cellBox(editor)->hasFocus());
    QCOMPARE(editor->grid()->currentIndex().column(), 0);
    QCOMPARE(records(workingCopy(t, 1002), k1002).last(), QStringLiteral("||"));

    // Saving with the new row's code still blank is refused.
    click(editor, "cmdGuardar");
    QCOMPARE(t.messageTexts(), QStringList{kBlankCodes});
    QCOMPARE(t.shown[0].title, QStringLiteral("Quenara"));
    QCOMPARE(t.shown[0].icon, QMessageBox::Critical);
    // The refusal comes before anything is written: FORM1002 still holds its two visible rows
    // although the working copy already has three.
    QCOMPARE(visibleRows(formTable(t, 1002), k1002), (QStringList{"2.3.65|1301|A", "5.1.05|1302|"}));

    fillCell(editor, 2, 0, "2.3.65.01");
    QVERIFY(t.shown.size() == 1);
    fillCell(editor, 2, 1, "1303");
    fillCell(editor, 2, 2, "tipo");
    QCOMPARE(records(workingCopy(t, 1002), k1002).last(), QStringLiteral("2.3.65.01|1303|tipo"));
    // Moving down from the last row adds none.
    enterCell(editor, 2, 1);
    // The key goes to the widget with the focus, which is the open cell's box and not the grid,
    // just as it would from a keyboard.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(editor->rowCount(), 3);

    // A save replaces by marking and appending. The three old records, "gone" among them, end up
    // marked (shown by "*" in records()), and three new ones follow, six in all. visibleRows()
    // leaves marked rows out, and closing brings the six down to three.
    click(editor, "cmdGuardar");
    QCOMPARE(t.shown.size(), size_t(1));
    // Every earlier row marked, the working copy's rows appended in order.
    QCOMPARE(records(formTable(t, 1002), k1002), (QStringList{"*2.3.65|1301|A", "*gone|9|", "*5.1.05|1302|",
                                                              "2.3.65|1301|A", "5.1.05|1302|", "2.3.65.01|1303|tipo"}));
    click(editor, "cmdSalir");
    QTRY_VERIFY(closed(t, 1002));
    // Closing compacts both tables.
    QCOMPARE(records(formTable(t, 1002), k1002), (QStringList{"2.3.65|1301|A", "5.1.05|1302|", "2.3.65.01|1303|tipo"}));
    QCOMPARE(records(workingCopy(t, 1002), k1002), records(formTable(t, 1002), k1002));
}

void TestParameterEditor::accountTestWhenTheCellIsLeft() {
    WindowTest t;
    chart(t);
    ParameterEditor* editor = openEditor(t, 1003);
    // An empty table shows an empty grid; "Nuevo" adds the first row.
    QCOMPARE(editor->rowCount(), 0);
    QCOMPARE(editor->currentRow(), -1);
    click(editor, "cmdNuevo");

    // One text typed in the code cell, and whether leaving the cell must accept it.
    struct Case {
        QString typed;
        bool accepted;
    };
    // 2.3.6 is the beginning of a code in the chart, so whole codes must match; a blank inside a
    // code is refused, blanks around it are not; 1.1.05 passes in spite of its "S" in the chart.
    // An empty cell may be left, as a blank code is stopped only by "Guardar". The refused texts
    // come first, while the stored code is still blank.
    for (const Case& c : {Case{"2.3.6", false}, Case{"2.3.65 01", false}, Case{"2.3.65", true},
                          Case{"  2.3.65.01  ", true}, Case{"1.1.05", true}, Case{"", true}}) {
        // The messages of the case before are dropped, so the count below is 0 or 1 for this case
        // alone.
        t.shown.clear();
        fillCell(editor, 0, 0, c.typed);
        QTRY_COMPARE(t.shown.size(), size_t(c.accepted ? 0 : 1));
        const QString stored = records(workingCopy(t, 1003), {"codret"}).value(0);
        if (c.accepted) {
            // Stored as typed (the trailing blanks are the field's padding).
            QCOMPARE(stored, QString(c.typed).remove(QRegularExpression(" +$")));
        } else {
            QCOMPARE(t.shown[0].text, kNoAccount);
            // The message carries the main window's caption, not the title.
            QCOMPARE(t.shown[0].title, QString::fromUtf8("Quenara    Version 13.9   29-May-2012 "));
            QCOMPARE(t.shown[0].icon, QMessageBox::Critical);
            QCOMPARE(stored, QString());
            QCOMPARE(editor->rowCount(), 1);
        }
    }
}

void TestParameterEditor::eliminarTakesExactlyThatCodeAndAsksForASave() {
    WindowTest t;
    chart(t);
    // Three codes that a loose comparison would mix up: the code itself, a longer one that begins
    // with it, and the same code with a blank in front.
    t.company.writeParameters(1002, {{{"codvret", "2.3.65"}, {"cptvret", "1"}},
                                     {{"codvret", "2.3.65.01"}, {"cptvret", "2"}},
                                     {{"codvret", " 2.3.65"}, {"cptvret", "3"}}});
    ParameterEditor* editor = openEditor(t, 1002);
    QVERIFY(editor);
    click(editor, "cmdEliminar");
    // The grid loses only the current row, but the parameter table loses the third one too,
    // because " 2.3.65" trimmed is the same code. From here the two disagree until a save writes
    // the working copy back, and for that time "Nuevo" and "Salir" are off.
    QCOMPARE(gridRows(editor), (QStringList{"2.3.65.01|2|", " 2.3.65|3|"}));
    // At once in the parameter table: the rows whose trimmed code is 2.3.65.
    QCOMPARE(visibleRows(formTable(t, 1002), k1002), (QStringList{"2.3.65.01|2|"}));
    QCOMPARE(editor->grid()->currentIndex().column(), 0);
    QVERIFY(!button(editor, "cmdNuevo")->isEnabled());
    QVERIFY(!button(editor, "cmdSalir")->isEnabled());

    // A refused save keeps them disabled; one that saves enables them and
    // leaves the table equal to the working copy.
    enterCell(editor, 0, 0);
    typeInCell(editor, 0, 0, "");
    // Leaving the emptied code cell brings no message. The one expected below comes from
    // "Guardar".
    tabOut(editor);
    click(editor, "cmdGuardar");
    QCOMPARE(t.messageTexts(), QStringList{kBlankCodes});
    QVERIFY(!button(editor, "cmdNuevo")->isEnabled());
    fillCell(editor, 0, 0, "5.1.05");
    click(editor, "cmdGuardar");
    QVERIFY(button(editor, "cmdNuevo")->isEnabled());
    QVERIFY(button(editor, "cmdSalir")->isEnabled());
    // The save writes back the row " 2.3.65" that the deletion had taken from FORM1002, so the
    // table follows the working copy again.
    QCOMPARE(visibleRows(formTable(t, 1002), k1002), visibleRows(workingCopy(t, 1002), k1002));

    // Deleting every row and saving leaves the table empty.
    click(editor, "cmdEliminar");
    click(editor, "cmdEliminar");
    // With no rows left there is no blank code to refuse, so the save goes through and marks what
    // remains. The records themselves go when the editor closes.
    QCOMPARE(editor->rowCount(), 0);
    click(editor, "cmdGuardar");
    QVERIFY(visibleRows(formTable(t, 1002), k1002).isEmpty());
    click(editor, "cmdSalir");
    QTRY_VERIFY(closed(t, 1002));
    QVERIFY(records(formTable(t, 1002), k1002).isEmpty());
}

void TestParameterEditor::navigationGoesPastTheLastRow() {
    WindowTest t;
    t.company.writeParameters(1017, {{{"codval", "a"}}, {{"codval", "b"}}, {{"codval", "c"}}});
    ParameterEditor* editor = openEditor(t, 1017);
    // A button and the row that must be current after it. The steps run one after another on the
    // same editor, so each starts where the last one ended.
    struct Step {
        const char* button;
        int row;
    };
    // With rows 0 to 2, "Siguiente" on row 2 goes to -1, the place past the end, and stays there;
    // "Anterior" from there returns to 2 and not to the row before it. At the front "Anterior"
    // stays on 0, so the two ends do not behave alike.
    for (const Step& s :
         {Step{"cmdUltimo", 2}, Step{"cmdSiguiente", -1}, Step{"cmdSiguiente", -1}, Step{"cmdAnterior", 2},
          Step{"cmdPrimero", 0}, Step{"cmdAnterior", 0}, Step{"cmdSiguiente", 1}}) {
        click(editor, s.button);
        QCOMPARE(editor->currentRow(), s.row);
        // Past the last row nothing is highlighted.
        QCOMPARE(editor->grid()->selectionModel()->selectedRows().size(), s.row < 0 ? 0 : 1);
    }
    // The row stays highlighted while the buttons have the focus.
    const QPalette pal = editor->grid()->palette();
    // Qt paints a view without focus with the Inactive colours. Were they different, the current
    // row would fade as soon as a navigation button took the focus.
    QCOMPARE(pal.color(QPalette::Inactive, QPalette::Highlight), pal.color(QPalette::Active, QPalette::Highlight));
}

void TestParameterEditor::f4FillsTheAccountCellThroughThePicker() {
    WindowTest t;
    chart(t);
    t.company.writeParameters(1001,
                              {{{"codval", "2.3.65"}, {"cptval", "5002"}, {"deducion", "PAG"}, {"porcenta", "100"}}});
    ParameterEditor* editor = openEditor(t, 1001);
    // F4 in the CPT cell also opens the picker; the code goes to the account cell.
    typeInCell(editor, 0, 1, "5003");
    AccountPicker* picker = pressF4(editor);
    QVERIFY(picker);
    // The routing code names the format and the cell that the chosen account goes back to.
    QCOMPARE(picker->routingCode(), QStringLiteral("1001COD"));
    QTest::keyClicks(picker->findChild<QLineEdit*>("buscarf4"), "5.1");
    QTest::mouseClick(button(picker, "aceptar"), Qt::LeftButton);
    // The picker closes through the event loop, so its disappearance is awaited. The checks that
    // follow need the focus to be back in the editor.
    QTRY_VERIFY(!editor->findChild<AccountPicker*>());
    // F4 was pressed in column 1; the current cell is now column 0, opened with the chosen code in
    // it but not yet left. The tab that follows is what stores it.
    QCOMPARE(editor->grid()->currentIndex().column(), 0);
    QVERIFY(cellBox(editor));
    QCOMPARE(cellBox(editor)->text(), QStringLiteral("5.1.05"));
    tabOut(editor);
    // 5003 was typed and its cell never left by a key: opening the code cell for the picker stored
    // it too.
    QCOMPARE(records(workingCopy(t, 1001), kDeduction), (QStringList{"5.1.05|5003|PAG|100"}));
    QVERIFY(t.shown.empty());

    // An editor without F4 gives the key no meaning.
    ParameterEditor* other = openEditor(t, 1044);
    click(other, "cmdNuevo");
    // pressF4() gives null when no picker opens, which is what 1044 must show.
    QVERIFY(!pressF4(other));
}

void TestParameterEditor::format1001RefusesBlankDeductionsAndLeavingWithoutThem() {
    WindowTest t;
    chart(t);
    // tipoval and montoval have no column in the 1001 grid. They are filled here so that a save
    // which drops hidden fields is noticed further down.
    t.company.writeParameters(1001, {{{"codval", "2.3.65"},
                                      {"cptval", "5002"},
                                      {"tipoval", "RETENCION EN LA FUENTE"},
                                      {"montoval", "7"},
                                      {"deducion", "PAG"},
                                      {"porcenta", "100"}}});
    ParameterEditor* editor = openEditor(t, 1001);
    QVERIFY(editor);
    QCOMPARE(gridRows(editor), QStringList{"2.3.65|5002|PAG|100.00"});
    click(editor, "cmdNuevo");
    // A new row: deduction blank, percentage 0.
    QCOMPARE(gridRows(editor).last(), QStringLiteral("|||0.00"));
    fillCell(editor, 1, 0, "5.1.05");
    fillCell(editor, 1, 1, "5001");
    // Leaving the CPT cell has opened the deduction cell beside it, so the box is there without a
    // click.
    QVERIFY(deductionBox(editor));
    QCOMPARE(deductionBox(editor)->currentText(), QString());
    QStringList offered;
    for (int i = 0; i < deductionBox(editor)->count(); ++i) offered << deductionBox(editor)->itemText(i);
    // The list offers no blank entry. An unset deduction is a box with nothing selected, and once
    // a value is picked the list gives no way back to blank.
    QCOMPARE(offered, (QStringList{"PAG", "DED"}));

    // Leaving the deduction cell blank is refused: Tab, a click on another
    // cell, a move by a button.
    tabOut(editor);
    QTRY_COMPARE(t.messageTexts(), QStringList{kBlankDeductionCell});
    QCOMPARE(t.shown[0].title, QStringLiteral("Quenara"));
    // The focus comes back after the message is dismissed, so it is awaited. The next attempts are
    // only meaningful if they start from this cell.
    QTRY_VERIFY(deductionBox(editor) && deductionBox(editor)->hasFocus());
    QCOMPARE(editor->grid()->currentIndex(), editor->grid()->model()->index(1, 2));
    enterCell(editor, 0, 0);
    QTRY_COMPARE(t.shown.size(), size_t(2));
    // The click had already asked for cell (0, 2 columns away) and the refusal undid it: the
    // current cell is again row 1, column 2.
    QCOMPARE(editor->grid()->currentIndex(), editor->grid()->model()->index(1, 2));
    click(editor, "cmdPrimero");
    QTRY_COMPARE(t.shown.size(), size_t(3));
    QCOMPARE(editor->currentRow(), 1);

    // "Guardar" with the deduction missing saves every row, the blank code
    // too, and tells it; "Salir" then removes the blank code and stays.
    click(editor, "cmdNuevo");  // refused: still in the blank cell
    QTRY_COMPARE(t.shown.size(), size_t(4));
    QCOMPARE(editor->rowCount(), 2);
    t.shown.clear();
    // Index 1 is "DED". With a value in the cell it can be left again, and the steps that were
    // refused above now work.
    deductionBox(editor)->setCurrentIndex(1);
    fillCell(editor, 1, 3, "40");
    click(editor, "cmdNuevo");
    QCOMPARE(editor->rowCount(), 3);
    // Only the CPT is filled, so this row lacks both code and deduction and serves two checks:
    // "Guardar" warns about the deduction, and "Salir" removes the row for its blank code.
    fillCell(editor, 2, 1, "5005");
    click(editor, "cmdGuardar");
    // One message only: "Guardar" gives its own warning about the table and does not add the
    // refusal of the blank cell. Unlike the 1002 family, 1001 does not stop at the blank code.
    QCOMPARE(t.messageTexts(), QStringList{kBlankDeductions});
    QCOMPARE(visibleRows(formTable(t, 1001), kDeduction),
             (QStringList{"2.3.65|5002|PAG|100", "5.1.05|5001|DED|40", "|5005||0"}));
    // The fields the editor does not show: the loaded row keeps its own,
    // the new rows hold blanks and zeros.
    QCOMPARE(visibleRows(formTable(t, 1001), {"tipoval", "montoval"}),
             (QStringList{"RETENCION EN LA FUENTE|7", "|0", "|0"}));
    t.shown.clear();
    // Its two lines are shown as two, not wrapped into more.
    int lines = 0;
    t.onMessage = [&](QMessageBox& box) { lines = shownLines(box); };
    click(editor, "cmdSalir");
    // The function holds a reference to the local variable and would measure later boxes as well,
    // so it is taken off once this one has been seen.
    t.onMessage = nullptr;
    QCOMPARE(t.messageTexts(), QStringList{kCannotLeave1001});
    QCOMPARE(lines, 2);
    // Removing the row without a code leaves two complete rows, yet the editor stays open: the
    // failed save still counts against it until a new "Guardar" finds every deduction.
    QVERIFY(!closed(t, 1001));
    QCOMPARE(gridRows(editor), (QStringList{"2.3.65|5002|PAG|100.00", "5.1.05|5001|DED|40.00"}));
    QCOMPARE(visibleRows(formTable(t, 1001), kDeduction), (QStringList{"2.3.65|5002|PAG|100", "5.1.05|5001|DED|40"}));

    // A save that finds them all lets the editor close; both tables compacted.
    t.shown.clear();
    click(editor, "cmdGuardar");
    QVERIFY(t.shown.empty());
    click(editor, "cmdSalir");
    QTRY_VERIFY(closed(t, 1001));
    QCOMPARE(records(formTable(t, 1001), kDeduction), (QStringList{"2.3.65|5002|PAG|100", "5.1.05|5001|DED|40"}));
    QCOMPARE(records(workingCopy(t, 1001), kDeduction), records(formTable(t, 1001), kDeduction));
}

void TestParameterEditor::blankDeductionIsRefusedOnLeavingNotOnEntering() {
    WindowTest t;
    chart(t);
    // Rows 1 and 2 have no deduction, so the test can reach one blank cell by a button and the
    // other by a click.
    t.company.writeParameters(1001, {{{"codval", "2.3.65"}, {"cptval", "5001"}, {"deducion", "PAG"}},
                                     {{"codval", "5.1.05"}, {"cptval", "5002"}},
                                     {{"codval", "2.3.65.01"}, {"cptval", "5003"}}});
    ParameterEditor* editor = openEditor(t, 1001);
    // A button moves onto a blank deduction: that cell was never entered,
    // so a click into another one is no leaving of it.
    enterCell(editor, 0, 2);
    // The move keeps the column, so it lands on the blank deduction of row 1.
    click(editor, "cmdSiguiente");
    QCOMPARE(editor->grid()->currentIndex(), editor->grid()->model()->index(1, 2));
    enterCell(editor, 2, 2);
    // Lets the event loop run once. A refusal that was only queued would otherwise come after the
    // check and go unseen.
    QTest::qWait(1);
    QVERIFY(t.shown.empty());
    QCOMPARE(editor->grid()->currentIndex(), editor->grid()->model()->index(2, 2));
    QVERIFY(deductionBox(editor) && deductionBox(editor)->hasFocus());
    // Entered, it is refused when left blank, and the focus stays.
    enterCell(editor, 2, 1);
    QTRY_COMPARE(t.messageTexts(), QStringList{kBlankDeductionCell});
    QTRY_VERIFY(deductionBox(editor) && deductionBox(editor)->hasFocus());
    QCOMPARE(editor->grid()->currentIndex(), editor->grid()->model()->index(2, 2));
}

void TestParameterEditor::tabStopsAtTheEndsOfTheGrid() {
    WindowTest t;
    std::vector<std::map<std::string, std::string>> rows;
    // Two hundred rows, c0 to c199, are more than the grid can show, so the last row can be
    // reached only by scrolling.
    for (int i = 0; i < 200; ++i) rows.push_back({{"codval", "c" + std::to_string(i)}});
    t.company.writeParameters(1017, rows);
    ParameterEditor* editor = openEditor(t, 1017);
    QScrollBar* scroll = editor->grid()->verticalScrollBar();
    // Tab from the last cell stays on the last row, where the grid is
    // scrolled; a further Tab goes on to the buttons.
    typeInCell(editor, 199, 2, "fin");
    QVERIFY(scroll->value() > 0);
    const int scrolled = scroll->value();
    tabOut(editor);
    QCOMPARE(editor->grid()->currentIndex(), editor->grid()->model()->index(199, 2));
    // The first tab stores "fin" and leaves both the cell and the scroll position alone. A jump
    // back to the first cell would show here as a changed value.
    QCOMPARE(scroll->value(), scrolled);
    QCOMPARE(records(workingCopy(t, 1017), kPlain).last(), QStringLiteral("c199||fin"));
    tabOut(editor);
    QVERIFY(qobject_cast<QPushButton*>(QApplication::focusWidget()));
    QCOMPARE(editor->currentRow(), 199);
    QCOMPARE(scroll->value(), scrolled);
    // Backtab from the first cell goes no further back.
    enterCell(editor, 0, 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(editor->grid()->currentIndex(), editor->grid()->model()->index(0, 0));
    QCOMPARE(scroll->value(), 0);
}

void TestParameterEditor::format1043WarnsOnceAndLeavesAnyway() {
    WindowTest t;
    ParameterEditor* editor = openEditor(t, 1043);
    click(editor, "cmdNuevo");
    // No account test: any text is a code.
    fillCell(editor, 0, 0, "NO.EXISTE");
    // Adds a second row that stays wholly blank, so the save meets two missing deductions and one
    // missing code, and still gives a single warning.
    click(editor, "cmdNuevo");
    click(editor, "cmdGuardar");
    QCOMPARE(t.messageTexts(), QStringList{kBlankDeductions});
    // Saved anyway, the blank code too.
    QCOMPARE(visibleRows(formTable(t, 1043), kDeduction), (QStringList{"NO.EXISTE|||0", "|||0"}));
    t.shown.clear();
    // Nothing was corrected, and still no warning comes: the first one put the shared "Continuar"
    // down, and 1043 does not warn while it is down.
    click(editor, "cmdGuardar");
    QVERIFY(t.shown.empty());
    // For 1043 the flag being down does not keep the editor open, as it does for 1001. The row
    // without a code is dropped on the way out.
    click(editor, "cmdSalir");
    QTRY_VERIFY(closed(t, 1043));
    QVERIFY(t.shown.empty());
    // The blank code is gone from both; only FORM1043 is compacted.
    QCOMPARE(records(formTable(t, 1043), kDeduction), QStringList{"NO.EXISTE|||0"});
    QCOMPARE(records(workingCopy(t, 1043), kDeduction), (QStringList{"NO.EXISTE|||0", "*|||0"}));
}

// Follows one flag through three windows. "Cancelar" in the prompt lowers it, a complete save in
// 1001 raises it, a warning in 1043 lowers it again, and 1001 closes only while it is up. The
// order of the clicks is the test: each result depends on the one before.
void TestParameterEditor::continuarIsSharedWithThePromptAndTheOtherEditor() {
    WindowTest t;
    t.useFakeGenerator();
    chart(t);
    t.company.writeParameters(1001,
                              {{{"codval", "2.3.65"}, {"cptval", "5002"}, {"deducion", "PAG"}, {"porcenta", "100"}}});
    // This row has no deduction, so 1043 has a reason to warn each time it is saved; whether it
    // does depends on the flag alone.
    t.company.writeParameters(1043, {{{"codval", "2.3.65"}, {"cptval", "5002"}}});
    ParameterEditor* e1043 = openEditor(t, 1043);
    ParameterEditor* e1001 = openEditor(t, 1001);
    QVERIFY(e1043 && e1001);
    // The prompt's "Cancelar" puts the flag down: the 1001 editor does not close.
    t.window->openMinimumAmountPrompt("1001", "5001", "5002");
    auto* prompt = t.window->findChild<MinimumAmountPrompt*>();
    QVERIFY(prompt);
    QTest::mouseClick(button(prompt, "cancelar"), Qt::LeftButton);
    // The 1001 table is complete, so the refusal can only come from the flag that the prompt
    // lowered.
    click(e1001, "cmdSalir");
    QCOMPARE(t.messageTexts(), QStringList{kCannotLeave1001});
    // 1043's warning is skipped while the flag is down.
    t.shown.clear();
    click(e1043, "cmdGuardar");
    QVERIFY(t.shown.empty());
    // A save of 1001 that finds every deduction raises it for both.
    click(e1001, "cmdGuardar");
    click(e1043, "cmdGuardar");
    QCOMPARE(t.messageTexts(), QStringList{kBlankDeductions});
    // ... and 1043's warning puts it down again for 1001.
    click(e1001, "cmdSalir");
    QCOMPARE(t.messageTexts(), (QStringList{kBlankDeductions, kCannotLeave1001}));
    click(e1043, "cmdSalir");
    QTRY_VERIFY(closed(t, 1043));
    // The warning of 1043 left the flag down, so 1001 has to be saved once more before "Salir"
    // works.
    click(e1001, "cmdGuardar");
    click(e1001, "cmdSalir");
    QTRY_VERIFY(closed(t, 1001));
    // The prompt was cancelled and no editor starts a generation, so the fake generator must have
    // received nothing.
    QVERIFY(t.generated.empty());
}

void TestParameterEditor::plainEditorTakesAnyTextAndKeepsBlankRowsInItsCopy() {
    WindowTest t;
    chart(t);
    ParameterEditor* editor = openEditor(t, 1017);
    click(editor, "cmdNuevo");
    fillCell(editor, 0, 0, "NO.ESTA.EN.TMMAE");
    click(editor, "cmdNuevo");
    // A row with a CPT and no code: this editor saves it without a word, then drops it from
    // FORM1017 on closing.
    fillCell(editor, 1, 1, "9999");
    click(editor, "cmdGuardar");
    QVERIFY(t.shown.empty());
    QCOMPARE(visibleRows(formTable(t, 1017), kPlain), (QStringList{"NO.ESTA.EN.TMMAE||", "|9999|"}));
    click(editor, "cmdSalir");
    QTRY_VERIFY(closed(t, 1017));
    QCOMPARE(records(formTable(t, 1017), kPlain), QStringList{"NO.ESTA.EN.TMMAE||"});
    // The working copy keeps the blank row; the next opening does not show it.
    QCOMPARE(records(workingCopy(t, 1017), kPlain), (QStringList{"NO.ESTA.EN.TMMAE||", "|9999|"}));
    // Opening builds the working copy anew from FORM1017, which no longer has the row without a
    // code.
    editor = openEditor(t, 1017);
    QCOMPARE(gridRows(editor), QStringList{"NO.ESTA.EN.TMMAE||"});

    // 1013 tests the code against the chart; its F4 shows the accounts but
    // never fills the cell.
    ParameterEditor* e1013 = openEditor(t, 1013);
    click(e1013, "cmdNuevo");
    fillCell(e1013, 0, 0, "9.9.9");
    QTRY_COMPARE(t.messageTexts(), QStringList{kNoAccount});
    fillCell(e1013, 0, 0, "2.3.65");
    // The code cell has to be open again, since F4 is taken by the cell that has the focus.
    enterCell(e1013, 0, 0);
    AccountPicker* picker = pressF4(e1013);
    QVERIFY(picker);
    QTest::keyClicks(picker->findChild<QLineEdit*>("buscarf4"), "5.1");
    QTest::mouseClick(button(picker, "aceptar"), Qt::LeftButton);
    // The code may be in an open box or already back in the grid after the picker closes. Both are
    // read, so the check does not depend on which one it is: 2.3.65 must stay, not 5.1.05.
    QCOMPARE(cellBox(e1013) ? cellBox(e1013)->text() : gridRows(e1013)[0].section('|', 0, 0), QStringLiteral("2.3.65"));
}

void TestParameterEditor::format1044DeletesExactlyAndSavesWithoutTests() {
    WindowTest t;
    t.company.writeParameters(1044, {{{"codvret", "2.3.65"}, {"cptvret", "1"}},
                                     {{"codvret", "2.3.65.01"}, {"cptvret", "2"}},
                                     {{"codvret", "x"}, {"cptvret", "3"}}});
    ParameterEditor* editor = openEditor(t, 1044);
    click(editor, "cmdEliminar");
    QCOMPARE(visibleRows(formTable(t, 1044), k1002), (QStringList{"2.3.65.01|2|", "x|3|"}));
    QVERIFY(!button(editor, "cmdNuevo")->isEnabled());
    QVERIFY(!button(editor, "cmdSalir")->isEnabled());
    // Row 0 is now what was 2.3.65.01. With its code blanked, the 1002 family would refuse the
    // save; 1044 stores it and closing removes it.
    fillCell(editor, 0, 0, "");
    click(editor, "cmdGuardar");
    QVERIFY(t.shown.empty());
    QVERIFY(button(editor, "cmdSalir")->isEnabled());
    QCOMPARE(visibleRows(formTable(t, 1044), k1002), (QStringList{"|2|", "x|3|"}));
    click(editor, "cmdSalir");
    QTRY_VERIFY(closed(t, 1044));
    QCOMPARE(records(formTable(t, 1044), k1002), QStringList{"x|3|"});
    // Closing 1044 cleans only FORM1044. The working copy still holds the deleted row with its
    // mark and the row without a code, so the two tables differ after closing, unlike in the 1002
    // family.
    QCOMPARE(records(workingCopy(t, 1044), k1002), (QStringList{"*2.3.65|1|", "|2|", "x|3|"}));
}

// The sheet is given as Python prints its rows: field names first, numbers as floats, so a
// percentage of 100 reads 100.0. The captions are a separate list because the sheet carries the
// field names and only the preview shows captions.
void TestParameterEditor::printsWriteTheColumnsAndShowThemUnderTheCaptions_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("sheet");
    QTest::newRow("1004: the code alone") << 1004 << QStringList{"Codigo"} << "[['codvdes'], ['2.3.65'], ['5.1.05']]";
    QTest::newRow("1043: four columns") << 1043 << QStringList{"Codigo", "CPT", "deducion", "Porcenta"}
                                        << "[['codval', 'cptval', 'deducion', 'porcenta'], "
                                           "['2.3.65', '5002', 'PAG', 100.0], ['5.1.05', '5001', 'DED', 12.5]]";
    QTest::newRow("1044: two columns") << 1044 << QStringList{"Codigo", "CPT"}
                                       << "[['codvret', 'cptvret'], ['2.3.65', '5002'], ['5.1.05', '5001']]";
}

void TestParameterEditor::printsWriteTheColumnsAndShowThemUnderTheCaptions() {
    QFETCH(int, format);
    QFETCH(QStringList, captions);
    QFETCH(QString, sheet);
    WindowTest t;
    // Formats name their code, CPT and type fields differently (codval, codvret, codvdes), so the
    // names are asked for and the same records serve all the rows of data.
    const ParameterFields f = parameterFields(format);
    t.company.writeParameters(
        format, {{{f.codeField, "2.3.65"}, {f.conceptField, "5002"}, {f.typeField, "PAG"}, {"porcenta", "100"}},
                 {{f.codeField, "5.1.05"}, {f.conceptField, "5001"}, {f.typeField, "DED"}, {"porcenta", "12.5"}},
                 {{f.codeField, "9"}}});
    ParameterEditor* editor = openEditor(t, format);
    click(editor, "cmdUltimo");
    // The third record is deleted and not saved, so the print must be seen to leave it out: two
    // rows are expected, not three.
    click(editor, "cmdEliminar");
    const QString name = QString::fromUtf8("Parametrización") + QString::number(format) + ".XLS";
    click(editor, "cmdImprimir");
    QCOMPARE(t.messageTexts(), QStringList{QString::fromUtf8("Se Generó el Reporte en Excel llamado ") + name});
    QCOMPARE(t.shown[0].icon, QMessageBox::Information);
    QCOMPARE(t.shown[0].title, QStringLiteral("Quenara"));

    const std::filesystem::path file = t.company.company() / name.toStdString();
    QVERIFY(std::filesystem::exists(file));
    std::string out;
    QCOMPARE(runCommand(systemPython() +
                            " -c \"import sys, xlrd; s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0);"
                            " print([s.row_values(r) for r in range(s.nrows)])\" '" +
                            file.string() + "'",
                        &out),
             0);
    QCOMPARE(QString::fromStdString(out).trimmed(), sheet);

    // The preview carries the captions over the written rows.
    auto* preview = t.window->findChild<PrintPreview*>();
    QVERIFY(preview && preview->isVisible());
    QCOMPARE(preview->windowTitle(), name);
    auto* hoja = preview->findChild<QTableWidget*>("hoja");
    QStringList headers;
    for (int c = 0; c < hoja->columnCount(); ++c) headers << hoja->horizontalHeaderItem(c)->text();
    QCOMPARE(headers, captions);
    // The sheet has three rows here, but its first holds the field names, which the preview
    // replaces by the captions.
    QCOMPARE(hoja->rowCount(), 2);
    QCOMPARE(hoja->item(1, 0)->text(), QStringLiteral("5.1.05"));
    QCOMPARE(hoja->editTriggers(), QAbstractItemView::NoEditTriggers);

    // Its button hands the file to the desktop.
    UrlCatcher catcher;
    // While the handler is set, Qt gives file addresses to the catcher instead of starting a
    // program. It is taken off right after the click because the catcher is a local object that Qt
    // would otherwise still call.
    QDesktopServices::setUrlHandler("file", &catcher, "take");
    QTest::mouseClick(button(preview, "abrir"), Qt::LeftButton);
    QDesktopServices::unsetUrlHandler("file");
    QCOMPARE(catcher.url, QUrl::fromLocalFile(QString::fromStdString(file.string())));

    // A second print replaces the preview.
    t.shown.clear();
    click(editor, "cmdEliminar");
    click(editor, "cmdImprimir");
    // The old preview may still be waiting for its deferred delete. Delivering it first makes the
    // count below the number of previews that really remain.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(t.window->findChildren<PrintPreview*>().size(), 1);
    // One of the two rows was deleted before the second print, so a single row shows that this is
    // the new preview and not the old one brought forward.
    QCOMPARE(t.window->findChild<PrintPreview*>()->findChild<QTableWidget*>("hoja")->rowCount(), 1);
}

void TestParameterEditor::printThatCannotBeWrittenNamesTheFile() {
    WindowTest t;
    ParameterEditor* editor = openEditor(t, 1004);
    {
        // Only the renaming of an .XLS file fails, so the editor's own tables go on working. The
        // block ends the failure right after the print.
        FailingFileSystem disk([](std::string_view op, const std::filesystem::path& f) {
            if (op == "rename" && f.extension() == ".XLS") throw TableError(f, "el archivo está abierto");
        });
        click(editor, "cmdImprimir");
    }
    QCOMPARE(t.shown.size(), size_t(1));
    QVERIFY2(t.shown[0].text.contains(QString::fromUtf8("Parametrización1004.XLS")), qPrintable(t.shown[0].text));
    QCOMPARE(t.shown[0].icon, QMessageBox::Critical);
    // No preview may open for a print that did not reach the disk.
    QVERIFY(!t.window->findChild<PrintPreview*>());
}

void TestParameterEditor::secondOpeningBringsTheOpenEditorToTheFront() {
    WindowTest t;
    t.company.writeParameters(1018, {{{"codval", "a"}}});
    QAction* entry1018 = menuEntry(t, "Parametrizar &Otros Formatos", "&formato 1018");
    QVERIFY(entry1018);
    entry1018->trigger();
    ParameterEditor* first = t.window->findChild<ParameterEditor*>("param1018");
    QVERIFY(first);
    // An edit that is in the working copy but not saved. Had the second opening rebuilt the copy
    // from FORM1018, it would read "a||" again.
    fillCell(first, 0, 0, "edited");
    // Editors of other formats open beside it.
    menuEntry(t, "&Parametrizar Formatos 1001 - 1012", "&formato 1002")->trigger();
    menuEntry(t, "Parametrizar &Otros Formatos", "&formato 1027")->trigger();
    // Editors of different formats each have a subwindow; the last one opened is in front, so the
    // second call for 1018 has something to bring forward.
    QCOMPARE(t.window->area()->subWindowList().size(), 3);
    QCOMPARE(t.window->area()->activeSubWindow(), holder(t.window->findChild<ParameterEditor*>("param1027")));

    entry1018->trigger();
    QCOMPARE(t.window->area()->subWindowList().size(), 3);
    QCOMPARE(t.window->area()->activeSubWindow(), holder(first));
    QVERIFY(t.shown.empty());
    // The working copy was not rebuilt under it.
    QCOMPARE(records(workingCopy(t, 1018), kPlain), QStringList{"edited||"});
    QCOMPARE(gridRows(first), QStringList{"edited||"});
}

void TestParameterEditor::textIsShownAndStoredInTheTablesCodePage() {
    WindowTest t;
    {
        StoredTable form = StoredTable::load(formTable(t, 1001));
        form.rows().setLanguageDriver(languageDriverOf(CodePage::Cp850));
        // Rows and deletion marks are kept side by side, so both are emptied before the new record
        // is appended.
        form.rows().clearRows();
        form.deleted().clear();
        // The values go in the order of the table's columns, the two fields hidden from the grid
        // included: the deduction is the fifth. "pag" in small letters is on purpose, as the list
        // offers only "PAG" and "DED".
        form.append({Value::text(fromUtf8("CAÑA", CodePage::Cp850)), Value::text("5001"), Value::text(""),
                     Value::number(0), Value::text("pag"), Value::number(100)});
        form.save();
    }
    ParameterEditor* editor = openEditor(t, 1001);
    QCOMPARE(gridRows(editor), QStringList{QString::fromUtf8("CAÑA|5001|pag|100.00")});
    // A stored deduction outside the list survives a pass through its cell.
    enterCell(editor, 0, 2);
    QVERIFY(deductionBox(editor));
    QCOMPARE(deductionBox(editor)->currentText(), QStringLiteral("pag"));
    tabOut(editor);
    QVERIFY(t.shown.empty());
    fillCell(editor, 0, 1, QString::fromUtf8("AÑO"));
    Table copy = readTable(workingCopy(t, 1001));
    QCOMPARE(copy.languageDriver(), languageDriverOf(CodePage::Cp850));
    // Compares the stored bytes and not the decoded text, so a value written in the wrong code
    // page cannot pass. In the working copy the deduction is column 2, while the parameter table
    // has it fifth.
    QCOMPARE(std::string(copy.at(0, 1).asText()), fromUtf8("AÑO", CodePage::Cp850));
    QCOMPARE(std::string(copy.at(0, 2).asText()), std::string("pag"));
}

void TestParameterEditor::company850KeepsItsLettersThroughSavePrintAndReopening() {
    WindowTest t;
    // The chart is marked as code page 850 too, so the account test runs with a chart and a
    // parameter table of the same code page.
    writeChart(t.company, {{"2.3.65", "RETENCIÓN EN LA FUENTE", ""}}, languageDriverOf(CodePage::Cp850));
    // Must come before the editor opens, because the working copy takes its code page from the
    // parameter table.
    markCodePage(formTable(t, 1002), CodePage::Cp850);
    ParameterEditor* editor = openEditor(t, 1002);
    click(editor, "cmdNuevo");
    fillCell(editor, 0, 0, "2.3.65");
    fillCell(editor, 0, 1, QString::fromUtf8("AÑO"));
    fillCell(editor, 0, 2, QString::fromUtf8("PEÑA ÚNICA"));
    click(editor, "cmdGuardar");
    QVERIFY(t.shown.empty());
    // Stored as the table's own bytes: Ñ is 0xA5 and Ú 0xE9 in code page 850.
    Table form = readTable(formTable(t, 1002));
    QCOMPARE(form.languageDriver(), uint8_t(0x02));
    QCOMPARE(std::string(form.at(0, form.column("cptvret")).asText()), std::string("A\xA5O"));
    // The literal is split after \xA5 because a hex escape takes in every hex digit that follows,
    // and the "A" of "PEÑA" is one. In "A\xA5O" and "\xE9N" the next letter is no hex digit, so no
    // split is needed.
    QCOMPARE(std::string(form.at(0, form.column("tipovret")).asText()), std::string("PE\xA5"
                                                                                    "A \xE9NICA"));

    // The print carries the same letters, in the sheet and in its preview.
    click(editor, "cmdImprimir");
    // The sheet is expected to give Ñ as U+00D1 and not as the table's byte 0xA5, so the print has
    // to decode the text. The type column is not part of the 1002 print.
    QCOMPARE(sheetRows(t.company.company() / (parameterPrintName(1002) + ".XLS")),
             QStringLiteral("[['codvret', 'cptvret'], ['2.3.65', 'A\\xd1O']]"));
    auto* hoja = t.window->findChild<PrintPreview*>()->findChild<QTableWidget*>("hoja");
    QCOMPARE(hoja->item(0, 1)->text(), QString::fromUtf8("AÑO"));

    click(editor, "cmdSalir");
    QTRY_VERIFY(closed(t, 1002));
    editor = openEditor(t, 1002);
    QCOMPARE(gridRows(editor), QStringList{QString::fromUtf8("2.3.65|AÑO|PEÑA ÚNICA")});
}

void TestParameterEditor::textTheTableCannotHoldIsRefusedAndKeptAsTyped_data() {
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("stored");  // empty: refused
    // The same text is refused here and accepted in the 1252 row below, where the euro sign is the
    // byte 0x80: the limit is the table's code page, not a fixed set of letters.
    QTest::newRow("euro in 850") << int(CodePage::Cp850) << QString::fromUtf8("€ 2012") << QByteArray();
    QTest::newRow("CJK in 850") << int(CodePage::Cp850) << QString::fromUtf8("会计") << QByteArray();
    QTest::newRow("CJK in 1252") << int(CodePage::Cp1252) << QString::fromUtf8("año 会计") << QByteArray();
    QTest::newRow("euro in 1252") << int(CodePage::Cp1252) << QString::fromUtf8("€ 2012") << QByteArray("\x80 2012");
    QTest::newRow("question marks in 850")
        << int(CodePage::Cp850) << QString::fromUtf8("¿Qué?") << QByteArray("\xA8Qu\x82?");
    // An accent typed as a combining mark is the letter the code page holds.
    QTest::newRow("combining tilde in 850")
        << int(CodePage::Cp850) << QString::fromUtf8("N\u0303") << QByteArray("\xA5");
}

void TestParameterEditor::textTheTableCannotHoldIsRefusedAndKeptAsTyped() {
    QFETCH(int, codePage);
    QFETCH(QString, typed);
    QFETCH(QByteArray, stored);
    WindowTest t;
    t.company.writeParameters(1017, {{{"codval", "a"}, {"tipoval", "viejo"}}, {{"codval", "b"}}});
    // The code page travels as an int in the test data and is turned back here. The table is
    // marked before the editor opens, as the editor works in the code page it finds.
    markCodePage(formTable(t, 1017), CodePage(codePage));
    ParameterEditor* editor = openEditor(t, 1017);
    const QModelIndex cell = editor->grid()->model()->index(0, 2);
    fillCell(editor, 0, 2, typed);
    if (!stored.isEmpty()) {
        QVERIFY(t.shown.empty());
        QCOMPARE(readTable(workingCopy(t, 1017)).at(0, 2).asText(), stored.toStdString());
        return;
    }
    // Refused, naming the text; the cell keeps it as typed, and the focus.
    const QString refusal = QString::fromUtf8("El texto «") + typed +
                            QString::fromUtf8("» tiene caracteres que la tabla no puede guardar");
    QTRY_COMPARE(t.messageTexts(), QStringList{refusal});
    QCOMPARE(t.shown[0].title, QStringLiteral("Quenara"));
    QCOMPARE(t.shown[0].icon, QMessageBox::Critical);
    QCOMPARE(editor->grid()->currentIndex(), cell);
    QTRY_VERIFY(cellBox(editor) && cellBox(editor)->hasFocus());
    QCOMPARE(cellBox(editor)->text(), typed);
    // "viejo" is still stored, so the refused text did not even reach the working copy, where
    // accepted cells are written at once.
    QCOMPARE(records(workingCopy(t, 1017), kPlain), (QStringList{"a||viejo", "b||"}));

    // However the cell is left, the same: a click on another cell, a move,
    // "Guardar", "Salir". Nothing is stored, the editor stays open.
    const auto before = CompanyFixture::snapshot(t.company.company());
    // Each attempt must give one message and leave the same cell open with the typed text, which
    // is also the starting point of the next attempt.
    for (const char* way : {"click", "cmdSiguiente", "cmdGuardar", "cmdSalir"}) {
        t.shown.clear();
        if (QByteArray(way) == "click") enterCell(editor, 1, 0);
        else click(editor, way);
        QTRY_COMPARE(t.messageTexts(), QStringList{refusal});
        QTRY_VERIFY2(cellBox(editor) && cellBox(editor)->hasFocus(), way);
        QCOMPARE(editor->grid()->currentIndex(), cell);
        QCOMPARE(cellBox(editor)->text(), typed);
    }
    QVERIFY(!closed(t, 1017));
    QVERIFY(CompanyFixture::snapshot(t.company.company()) == before);

    // Esc gives the cell back its stored text; corrected, it is stored.
    t.shown.clear();
    // Esc is the way out without correcting the text. It gives up the typing, and the cell can
    // then be left.
    QTest::keyClick(cellBox(editor), Qt::Key_Escape);
    QCOMPARE(gridRows(editor).first(), QStringLiteral("a||viejo"));
    fillCell(editor, 0, 2, QString::fromUtf8("AÑO 2012"));
    click(editor, "cmdGuardar");
    QVERIFY(t.shown.empty());
    QCOMPARE(readTable(formTable(t, 1017)).at(0, 2).asText(), fromUtf8("AÑO 2012", CodePage(codePage)));
}

// Both limits belong to the range: 0 and 100 are stored, 100.01 and -5 are refused. 1001 and 1043
// are the formats with a percentage column.
void TestParameterEditor::percentageOutsideZeroToHundredIsRefused_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");  // empty: refused
    QTest::newRow("150 in 1001") << 1001 << "150" << QString();
    QTest::newRow("100.01 in 1001") << 1001 << "100.01" << QString();
    QTest::newRow("-5 in 1043") << 1043 << "-5" << QString();
    QTest::newRow("100 in 1001") << 1001 << "100"
                                 << "100";
    QTest::newRow("0 in 1043") << 1043 << "0"
                               << "0";
    QTest::newRow("12.5 in 1001") << 1001 << "12.5"
                                  << "12.5";
}

void TestParameterEditor::percentageOutsideZeroToHundredIsRefused() {
    QFETCH(int, format);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    WindowTest t;
    // The stored 30 lies within the range and differs from each typed value, so a refused entry
    // that got through would be seen in either table.
    t.company.writeParameters(format, {{{"codval", "a"}, {"cptval", "1"}, {"deducion", "DED"}, {"porcenta", "30"}}});
    ParameterEditor* editor = openEditor(t, format);
    fillCell(editor, 0, 3, typed);
    if (!stored.isEmpty()) {
        click(editor, "cmdGuardar");
        QVERIFY(t.shown.empty());
        QCOMPARE(visibleRows(formTable(t, format), kDeduction), QStringList{"a|1|DED|" + stored});
        return;
    }
    // Refused as a text the table cannot hold is: the cell keeps it and the
    // focus, and neither table takes it, whichever way the cell is left.
    const QString refusal = "El porcentaje " + typed + QString::fromUtf8(" no está entre 0 y 100");
    QTRY_COMPARE(t.messageTexts(), QStringList{refusal});
    QCOMPARE(t.shown[0].icon, QMessageBox::Critical);
    // A move and a save both have to leave the cell first, so each repeats the refusal and goes no
    // further.
    for (const char* way : {"cmdPrimero", "cmdGuardar"}) {
        t.shown.clear();
        click(editor, way);
        QTRY_COMPARE(t.messageTexts(), QStringList{refusal});
        QTRY_VERIFY2(cellBox(editor) && cellBox(editor)->hasFocus(), way);
        QCOMPARE(cellBox(editor)->text(), typed);
    }
    QCOMPARE(records(workingCopy(t, format), kDeduction), QStringList{"a|1|DED|30"});
    QCOMPARE(records(formTable(t, format), kDeduction), QStringList{"a|1|DED|30"});
}

void TestParameterEditor::unreadableTablesAreNamed() {
    WindowTest t;
    // A parameter table that cannot be read: one message naming it, no window.
    { std::ofstream(formTable(t, 1017), std::ios::binary | std::ios::trunc) << "not a table"; }
    // Opens the editor directly and not through openEditor(), as no editor is expected to come of
    // it.
    t.window->openParameterEditor(1017);
    QCOMPARE(t.shown.size(), size_t(1));
    QVERIFY2(t.shown[0].text.contains("FORM1017", Qt::CaseInsensitive), qPrintable(t.shown[0].text));
    QCOMPARE(t.shown[0].icon, QMessageBox::Critical);
    QCOMPARE(t.window->area()->subWindowList().size(), 0);

    // Without a chart of accounts a typed code cannot be accepted: the
    // message names tmmae and the cell is emptied.
    t.shown.clear();
    // This fixture never called chart(). The editor itself opens without the accounts; the need
    // for them comes up when a code is typed and its cell left.
    ParameterEditor* editor = openEditor(t, 1002);
    click(editor, "cmdNuevo");
    fillCell(editor, 0, 0, "2.3.65");
    QTRY_COMPARE(t.shown.size(), size_t(1));
    QVERIFY2(t.shown[0].text.contains("tmmae", Qt::CaseInsensitive), qPrintable(t.shown[0].text));
    QCOMPARE(gridRows(editor), QStringList{"||"});
}

void TestParameterEditor::format1001EndToEndFromTheMenu() {
    WindowTest t;
    chart(t);
    Movement m;
    m.codigo = "5.1.05.03";
    m.grupo = "01";
    m.cpt["01"] = "5001";
    m.nid = "900";
    m.monto = "250.00";
    m.raz = "PROVEEDOR";
    t.company.writeMovements({m});
    // Both minimum amounts are zero, so the movement of 250.00 is not held back for being too
    // small.
    t.company.setMinimum(1001, "0", "0");

    menuEntry(t, "&Parametrizar Formatos 1001 - 1012", "&formato 1001")->trigger();
    ParameterEditor* editor = t.window->findChild<ParameterEditor*>("param1001");
    QVERIFY(editor);
    click(editor, "cmdNuevo");
    AccountPicker* picker = pressF4(editor);
    QVERIFY(picker);
    // Searches by name and in small letters, where the other F4 tests type the start of a code.
    // "GASTOS DE PERSONAL" is the only match, so Return on the grid picks 5.1.05.
    QTest::keyClicks(picker->findChild<QLineEdit*>("buscarf4"), "personal");
    QTest::mouseClick(button(picker, "filtrar"), Qt::LeftButton);
    QCOMPARE(picker->currentList().rowCount(), size_t(1));
    QTest::keyClick(picker->findChild<QTableView*>("grid"), Qt::Key_Return);
    QTRY_VERIFY(!editor->findChild<AccountPicker*>());
    tabOut(editor);
    fillCell(editor, 0, 1, "5001");
    chooseDeduction(editor, 0, "PAG");
    tabOut(editor);
    fillCell(editor, 0, 3, "100");
    click(editor, "cmdGuardar");
    click(editor, "cmdSalir");
    QTRY_VERIFY(closed(t, 1001));
    // The whole parameter part must pass without a message. The save found every deduction, which
    // is also what lets "Salir" close the 1001 editor.
    QVERIFY(t.shown.empty());
    QCOMPARE(records(formTable(t, 1001), kDeduction), QStringList{"5.1.05|5001|PAG|100"});

    for (QAction* a : t.window->menuBar()->actions())
        if (a->text() == "&Formatos ")
            for (QAction* e : a->menu()->actions())
                if (e->text() == "&Formato 1001") e->trigger();
    auto* prompt = t.window->findChild<MinimumAmountPrompt*>();
    QVERIFY(prompt);
    QTest::mouseClick(button(prompt, "aceptar"), Qt::LeftButton);
    // The order counts: the first message confirms the amounts of the prompt, the second reports
    // the finished generation.
    QCOMPARE(t.messageTexts(), (QStringList{QString::fromUtf8("Con Este Monto Base se generará el Formato 1001"),
                                            QString::fromUtf8("Transacción Realizada Con Exito Para Formato 1001 ")}));
    Table out = t.company.readOutput("alltracon1001");
    // One movement gives one row, and its CPT is the 5001 that was entered in the editor, so the
    // saved table is what the generator worked from.
    QCOMPARE(out.rowCount(), size_t(1));
    QCOMPARE(out.at(0, out.column("cpt")).display(), std::string("5001"));
    QVERIFY(std::filesystem::exists(t.company.output() / "form1001.xls"));
}

// Provides main() with the application object that widgets need. The class with Q_OBJECT is
// declared in this .cpp, so the .moc made from it has to be included after it, or its slots would
// not link.
QTEST_MAIN(TestParameterEditor)
#include "TestParameterEditor.moc"
