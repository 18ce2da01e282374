// The account picker opened by F4 from a parameter editor: its window and
// full list, positioning by typing and by "BUSCAR" on the column chosen by a
// header click, the filters, and where the chosen code goes for each routing
// code and each way out.
#include <QHeaderView>
#include <QScreen>

#include "EditorDriver.h"
#include "FormatRegistry.h"
#include "Layouts.h"

using namespace quenara;
using namespace quenara::test;

namespace {

void chart(const WindowTest& t) {
    writeChart(t.company, {{"5.1.05", "GASTOS DE PERSONAL", ""},
                           {"1.1.05", "CAJA GENERAL", ""},
                           {"1.1.10", "BANCOS", ""},
                           {"2.3.65", "RETENCION EN LA FUENTE", ""},
                           {"2.4.08", "IVA POR PAGAR", ""},
                           {"2.4.10", "caja menor", ""},
                           {"5.1.10", "PERSONAL GASTO", ""},
                           {"5.2.05", "GASTO PERSONAL", ""},
                           {"9.9", "CUENTA MARCADA", "X"}});
}

const QStringList kAllCodes = {"1.1.05", "1.1.10", "2.3.65", "2.4.08", "2.4.10", "5.1.05", "5.1.10", "5.2.05"};

// An editor of `format` with one row holding `code`, and its picker opened by F4.
struct Opened {
    ParameterEditor* editor = nullptr;
    AccountPicker* picker = nullptr;
};

Opened openFrom(WindowTest& t, int format, const QString& code = "2.3.65") {
    const ParameterFields f = parameterFields(format);
    t.company.writeParameters(format, {{{f.codeField, code.toStdString()}, {f.conceptField, "1"}}});
    Opened o;
    o.editor = openEditor(t, format);
    if (!o.editor) return o;
    enterCell(o.editor, 0, 0);
    o.picker = pressF4(o.editor);
    return o;
}

QLineEdit* searchBox(AccountPicker* p) { return p->findChild<QLineEdit*>("buscarf4"); }
QTableView* list(AccountPicker* p) { return p->findChild<QTableView*>("grid"); }

QStringList codes(AccountPicker* p) {
    QStringList out;
    for (int r = 0; r < list(p)->model()->rowCount(); ++r) out << list(p)->model()->index(r, 0).data().toString();
    return out;
}

// The code of the current row, or "" when none is.
QString current(AccountPicker* p) {
    const int r = p->position();
    return r < 0 ? QString() : list(p)->model()->index(r, 0).data().toString();
}

void retype(AccountPicker* p, const QString& text) {
    searchBox(p)->clear();
    QTest::keyClicks(searchBox(p), text);
}

void clickHeader(AccountPicker* p, int section) {
    QHeaderView* header = list(p)->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(section) + 10, header->height() / 2));
}

// The account cell of the editor's first row: the open cell editor's text, else the stored one.
QString accountCell(ParameterEditor* editor) {
    if (QLineEdit* box = cellBox(editor)) return box->text();
    return editor->grid()->model()->index(0, 0).data().toString();
}

}  // namespace

class TestAccountPicker : public QObject {
    Q_OBJECT
private slots:
    void opensModalOverTheFullList();
    void typingPositionsAndNothingMatchedHandsBackEmpty();
    void headerClickChoosesTheColumnForBuscar();
    void filtersInUpperCase_data();
    void filtersInUpperCase();
    void severalPlusSignsReuseThePreviousFilter();
    void routingCodes_data();
    void routingCodes();
    void enterInTheSearchBoxHandsBackAndStays();
    void enterInTheListAndTheCloseBox();
    void eachOpeningReadsTheChartAnew();
    void chartInCodePage850();
};

void TestAccountPicker::opensModalOverTheFullList() {
    WindowTest t;
    chart(t);
    Opened o = openFrom(t, 1002);
    AccountPicker* p = o.picker;
    QVERIFY(p && p->isVisible());
    QCOMPARE(p->windowTitle(), QStringLiteral("Directorio de Cuentas"));
    QCOMPARE(p->windowModality(), Qt::ApplicationModal);
    QVERIFY(p->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!(p->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(p->windowFlags() & Qt::WindowCloseButtonHint);
    // Centred over the program's window.
    QVERIFY((p->frameGeometry().center() - t.window->frameGeometry().center()).manhattanLength() < 40);

    QCOMPARE(list(p)->model()->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("Código"));
    QCOMPARE(list(p)->model()->headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("Descripción"));
    // The accounts with a blank aplica, by code.
    QCOMPARE(codes(p), kAllCodes);
    QCOMPARE(list(p)->model()->index(0, 1).data().toString(), QStringLiteral("CAJA GENERAL"));
    QCOMPARE(current(p), QStringLiteral("1.1.05"));
    QCOMPARE(p->searchField(), AccountPicker::SearchField::Codigo);
    QCOMPARE(p->focusWidget(), searchBox(p));
    QCOMPARE(list(p)->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list(p)->editTriggers(), QAbstractItemView::NoEditTriggers);
    QTest::keyClick(searchBox(p), Qt::Key_Escape);
    QTRY_VERIFY(!o.editor->findChild<AccountPicker*>());
    QCOMPARE(accountCell(o.editor), QStringLiteral("2.3.65"));
}

void TestAccountPicker::typingPositionsAndNothingMatchedHandsBackEmpty() {
    WindowTest t;
    chart(t);
    Opened o = openFrom(t, 1002);
    AccountPicker* p = o.picker;
    QTest::keyClicks(searchBox(p), "2.4");
    QCOMPARE(current(p), QStringLiteral("2.4.08"));
    QCOMPARE(list(p)->selectionModel()->selectedRows().size(), 1);
    QTest::keyClicks(searchBox(p), "9");
    QCOMPARE(p->position(), -1);
    QVERIFY(list(p)->selectionModel()->selectedRows().isEmpty());
    // Surrounding blanks do not count; an empty text is the first row.
    retype(p, "  2.3 ");
    QCOMPARE(current(p), QStringLiteral("2.3.65"));
    retype(p, "");
    QCOMPARE(current(p), QStringLiteral("1.1.05"));
    retype(p, "2.49");
    QTest::mouseClick(button(p, "aceptar"), Qt::LeftButton);
    QTRY_VERIFY(!o.editor->findChild<AccountPicker*>());
    // The empty code empties the editor's account cell once it is left.
    QCOMPARE(accountCell(o.editor), QString());
    tabOut(o.editor);
    QCOMPARE(visibleRows(workingCopy(t, 1002), {"codvret"}), QStringList{""});
    QVERIFY(t.shown.empty());
}

void TestAccountPicker::headerClickChoosesTheColumnForBuscar() {
    WindowTest t;
    chart(t);
    Opened o = openFrom(t, 1002);
    AccountPicker* p = o.picker;
    QTest::keyClicks(searchBox(p), "CAJA");
    QCOMPARE(p->position(), -1);
    clickHeader(p, 1);
    QCOMPARE(p->searchField(), AccountPicker::SearchField::Nombre);
    // The position waits for typing or "BUSCAR"; the header neither sorts nor selects.
    QCOMPARE(p->position(), -1);
    QCOMPARE(codes(p), kAllCodes);
    QTest::mouseClick(button(p, "buscar"), Qt::LeftButton);
    QCOMPARE(current(p), QStringLiteral("1.1.05"));
    // Letter case counts: "caja" finds the name stored in lower case only.
    retype(p, "caja");
    QCOMPARE(current(p), QStringLiteral("2.4.10"));
    retype(p, "Caja");
    QCOMPARE(p->position(), -1);
    // "BUSCAR" with a blank text does nothing.
    list(p)->setCurrentIndex(list(p)->model()->index(3, 0));
    searchBox(p)->setText("   ");
    QCOMPARE(p->position(), 0);
    list(p)->setCurrentIndex(list(p)->model()->index(3, 0));
    QTest::mouseClick(button(p, "buscar"), Qt::LeftButton);
    QCOMPARE(p->position(), 3);
    clickHeader(p, 0);
    QCOMPARE(p->searchField(), AccountPicker::SearchField::Codigo);
}

void TestAccountPicker::filtersInUpperCase_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("name in upper case") << "caja" << QStringList{"1.1.05", "2.4.10"};
    QTest::newRow("two terms, either order") << "gasto+personal" << QStringList{"5.1.05", "5.1.10", "5.2.05"};
    QTest::newRow("blanks inside the terms") << "gasto + personal" << QStringList{"5.2.05"};
    QTest::newRow("one in the code, one in the name") << "2.4+iva" << QStringList{"2.4.08"};
    QTest::newRow("LIKE wildcards") << "g_sto%personal" << QStringList{"5.1.05", "5.2.05"};
    QTest::newRow("anywhere in the code") << "1.1" << QStringList{"1.1.05", "1.1.10", "5.1.10"};
    QTest::newRow("nothing") << "zzz" << QStringList{};
    QTest::newRow("an empty term is everywhere") << "banco+" << QStringList{"1.1.10"};
    QTest::newRow("blank: the full list") << "   " << kAllCodes;
}

void TestAccountPicker::filtersInUpperCase() {
    QFETCH(QString, text);
    QFETCH(QStringList, shown);
    WindowTest t;
    chart(t);
    Opened o = openFrom(t, 1002);
    AccountPicker* p = o.picker;
    // A filter before: each "FILTRAR" builds from the full list.
    retype(p, "5.1");
    QTest::mouseClick(button(p, "filtrar"), Qt::LeftButton);
    QCOMPARE(codes(p), (QStringList{"5.1.05", "5.1.10"}));
    retype(p, text);
    QTest::mouseClick(button(p, "filtrar"), Qt::LeftButton);
    QCOMPARE(codes(p), shown);
    QCOMPARE(current(p), shown.value(0));
    QCOMPARE(p->focusWidget(), list(p));
}

void TestAccountPicker::severalPlusSignsReuseThePreviousFilter() {
    WindowTest t;
    chart(t);
    Opened o = openFrom(t, 1002);
    AccountPicker* p = o.picker;
    // Before any filter the list stays as it is.
    list(p)->setCurrentIndex(list(p)->model()->index(2, 0));
    searchBox(p)->blockSignals(true);
    searchBox(p)->setText("a+b+c");
    searchBox(p)->blockSignals(false);
    QTest::mouseClick(button(p, "filtrar"), Qt::LeftButton);
    QCOMPARE(codes(p), kAllCodes);
    QCOMPARE(current(p), QStringLiteral("2.3.65"));
    QVERIFY(!p->showingFiltered());

    retype(p, "gasto");
    QTest::mouseClick(button(p, "filtrar"), Qt::LeftButton);
    const QStringList gasto{"5.1.05", "5.1.10", "5.2.05"};
    QCOMPARE(codes(p), gasto);
    // Emptying the box positions the filtered list too; a click picks row 1.
    retype(p, "");
    QTest::mouseClick(list(p)->viewport(), Qt::LeftButton, {},
                      list(p)->visualRect(list(p)->model()->index(1, 1)).center());
    QCOMPARE(current(p), QStringLiteral("5.1.10"));
    // Back to the full list at its first row...
    QTest::mouseClick(button(p, "filtrar"), Qt::LeftButton);
    QCOMPARE(codes(p), kAllCodes);
    QCOMPARE(current(p), QStringLiteral("1.1.05"));
    // ... and "a+b+c" shows the gasto result again where it was left.
    retype(p, "a+b+c");
    QTest::mouseClick(button(p, "filtrar"), Qt::LeftButton);
    QCOMPARE(codes(p), gasto);
    QCOMPARE(current(p), QStringLiteral("5.1.10"));
    QTest::mouseClick(button(p, "aceptar"), Qt::LeftButton);
    QTRY_COMPARE(accountCell(o.editor), QStringLiteral("5.1.10"));
}

void TestAccountPicker::routingCodes_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("routing");
    QTest::addColumn<QString>("cell");
    QTest::newRow("1002") << 1002 << "1002VAB"
                          << "1.1.10";
    QTest::newRow("1007") << 1007 << "1007ING"
                          << "1.1.10";
    QTest::newRow("1043") << 1043 << "1043COD"
                          << "1.1.10";
    // The picker does not know 1013's code: the cell keeps its value.
    QTest::newRow("1013") << 1013 << "1013VIMP"
                          << "2.3.65";
}

void TestAccountPicker::routingCodes() {
    QFETCH(int, format);
    QFETCH(QString, routing);
    QFETCH(QString, cell);
    WindowTest t;
    chart(t);
    // Another editor open beside it does not receive the code.
    ParameterEditor* beside = openEditor(t, 1012);
    Opened o = openFrom(t, format);
    AccountPicker* p = o.picker;
    QVERIFY(p);
    QCOMPARE(p->routingCode(), routing);
    QTest::keyClicks(searchBox(p), "1.1.1");
    QTest::mouseClick(button(p, "aceptar"), Qt::LeftButton);
    QTRY_VERIFY(!o.editor->findChild<AccountPicker*>());
    QCOMPARE(accountCell(o.editor), cell);
    QCOMPARE(beside->rowCount(), 0);
    for (const char* code : {"1001COD", "1003VRET", "1004VPAG", "1005VIMP", "1006VIMP", "1008SAL", "1009SAL", "1010VAL",
                             "1011SAL", "1012VAL"})
        QCOMPARE(AccountPicker::routedFormat(code), QString(code).left(4).toInt());
    QCOMPARE(AccountPicker::routedFormat("1013VIMP"), 0);
}

void TestAccountPicker::enterInTheSearchBoxHandsBackAndStays() {
    WindowTest t;
    chart(t);
    Opened o = openFrom(t, 1001);
    AccountPicker* p = o.picker;
    QTest::keyClicks(searchBox(p), "2.4.1");
    QTest::keyClick(searchBox(p), Qt::Key_Return);
    QVERIFY(p->isVisible());
    QCOMPARE(accountCell(o.editor), QStringLiteral("2.4.10"));
    QTest::keyClicks(searchBox(p), "9");
    QTest::keyClick(list(p), Qt::Key_Escape);
    QTRY_VERIFY(!o.editor->findChild<AccountPicker*>());
    // Esc hands nothing back: the cell keeps the code Enter put there.
    QCOMPARE(accountCell(o.editor), QStringLiteral("2.4.10"));
    tabOut(o.editor);
    QCOMPARE(visibleRows(workingCopy(t, 1001), {"codval"}), QStringList{"2.4.10"});
}

void TestAccountPicker::enterInTheListAndTheCloseBox() {
    WindowTest t;
    chart(t);
    Opened o = openFrom(t, 1002);
    QTest::keyClicks(searchBox(o.picker), "5.2");
    list(o.picker)->setFocus();
    QTest::keyClick(list(o.picker), Qt::Key_Enter);
    QTRY_VERIFY(!o.editor->findChild<AccountPicker*>());
    QCOMPARE(accountCell(o.editor), QStringLiteral("5.2.05"));

    enterCell(o.editor, 0, 0);
    AccountPicker* again = pressF4(o.editor);
    QVERIFY(again);
    QTest::keyClicks(searchBox(again), "1.1");
    again->close();
    QTRY_VERIFY(!o.editor->findChild<AccountPicker*>());
    QCOMPARE(accountCell(o.editor), QStringLiteral("5.2.05"));
}

void TestAccountPicker::eachOpeningReadsTheChartAnew() {
    WindowTest t;
    chart(t);
    Opened o = openFrom(t, 1002);
    o.picker->close();
    QTRY_VERIFY(!o.editor->findChild<AccountPicker*>());
    writeChart(t.company, {{"3.1.05", "CAPITAL", ""}});
    enterCell(o.editor, 0, 0);
    AccountPicker* again = pressF4(o.editor);
    QVERIFY(again);
    QCOMPARE(codes(again), QStringList{"3.1.05"});
    again->close();
}

void TestAccountPicker::chartInCodePage850() {
    WindowTest t;
    writeChart(t.company,
               {{"1.1.05", "CAJA PEQUEÑA", ""},
                {"1.1.10", "BANCOS", ""},
                {"5.1.05", "GASTOS DE ÁREA", ""},
                {"5.1.10", "OTROS ?", ""}},
               languageDriverOf(CodePage::Cp850));
    markCodePage(formTable(t, 1002), CodePage::Cp850);
    Opened o = openFrom(t, 1002);
    AccountPicker* p = o.picker;
    QVERIFY(p);
    QCOMPARE(list(p)->model()->index(0, 1).data().toString(), QString::fromUtf8("CAJA PEQUEÑA"));
    QCOMPARE(list(p)->model()->index(2, 1).data().toString(), QString::fromUtf8("GASTOS DE ÁREA"));
    // Typed letters are looked for as the chart stores them; "FILTRAR"
    // puts ñ in upper case too.
    clickHeader(p, 1);
    typeText(searchBox(p), QString::fromUtf8("GASTOS DE Á"));
    QCOMPARE(current(p), QStringLiteral("5.1.05"));
    searchBox(p)->clear();
    typeText(searchBox(p), QString::fromUtf8("pequeña"));
    QTest::mouseClick(button(p, "filtrar"), Qt::LeftButton);
    QCOMPARE(codes(p), QStringList{"1.1.05"});
    // A character the chart's code page lacks is in no name, not even in
    // one holding a "?".
    searchBox(p)->clear();
    typeText(searchBox(p), QString::fromUtf8("€"));
    QCOMPARE(p->position(), -1);
    QTest::mouseClick(button(p, "filtrar"), Qt::LeftButton);
    QCOMPARE(codes(p), QStringList{});
    p->close();
}

QTEST_MAIN(TestAccountPicker)
#include "TestAccountPicker.moc"
