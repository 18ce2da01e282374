// The parameter editor of a format of the tax year 2025 set and the editor
// of its correspondence of concepts, driven through their grid and buttons:
// the pick lists of the column, the sign and the review mark, the save and
// its checks (nothing saved while a row is wrong), F4 handing the account
// back to a format the first edition does not have, and the correspondence
// kept by the user.
#include <QComboBox>

#include "ColumnParameters.h"
#include "EditorDriver.h"
#include "FileOps.h"
#include "FormatRegistry.h"
#include "Layouts.h"
#include "SetWorkspace.h"
#include "ParameterEditors.h"

using namespace quenara;
using namespace quenara::test;

namespace {

// The window's company working on tax year 2025, with a context of its own
// for the screens opened on it.
struct SetCompany {
    explicit SetCompany(WindowTest& test)
        : t(test), ws(setWorkspace(test.company)), context{ws, test.notifier, {}, {}, test.window->context().run} {
        writeChart(
            t.company,
            {{"5.1.10", "HONORARIOS", ""}, {"5.1.35", "SERVICIOS", ""}, {"2.3.65.15", "RETENCION HONORARIOS", ""}});
    }
    std::filesystem::path table(int format) const {
        return resolveTable(ws.companyFolder, parameterTableName(findFormat("ag2025", format)->stem()));
    }
    // FORMnnnn_ag2025 with rows {codigo, cpt, columna, signo, porcenta, revisar, nota}.
    void writeRows(int format, const std::vector<std::array<std::string, 7>>& rows) const {
        Table t(columnParameterSchema(), 0x03);
        for (const auto& r : rows)
            t.appendRow({Value::text(r[0]), Value::text(r[1]), Value::text(r[2]), Value::text(r[3]),
                         Value::number(*Decimal::parse(r[4])), Value::text(r[5]),
                         Value::text(fromUtf8(r[6], codePageOf(0x03)))});
        writeDbf(table(format), t);
    }
    ParameterEditor* open(int format) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* editor = static_cast<ParameterEditor*>(createParameterEditor(format, context));
        if (editor) t.window->addScreen(editor);
        return editor;
    }

    WindowTest& t;
    Workspace ws;
    ScreenContext context;
};

// The drop-down open in the grid under `name`.
QComboBox* openList(ParameterEditor* editor, const char* name) {
    for (auto* combo : editor->grid()->viewport()->findChildren<QComboBox*>(name))
        if (combo->isVisible()) return combo;
    return nullptr;
}

QStringList items(QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

void choose(ParameterEditor* editor, int row, int column, const char* list, const QString& value) {
    enterCell(editor, row, column);
    QComboBox* box = openList(editor, list);
    QVERIFY2(box, list);
    box->setCurrentIndex(box->findText(value));
    tabOut(editor);
}

const std::vector<std::string> kShown = {"codigo", "cpt", "columna", "signo", "porcenta", "revisar"};

}  // namespace

class TestSetParameterEditor : public QObject {
    Q_OBJECT
private slots:
    void pickListsAndSave();
    void saveRefusesWrongRowsNamingThem();
    void f4HandsTheAccountToTheSetsEditor();
    void correspondenceKeptByTheUser();
    void deleteTakesOnlyTheRowOfAnAccountOnSeveral();
};

void TestSetParameterEditor::pickListsAndSave() {
    WindowTest t;
    SetCompany c(t);
    c.writeRows(1001, {{"5.1.10", "", "pago", "D", "100", "S", "FORM1001 no decía PAG ni DED: escoja pago o pnded"}});
    ParameterEditor* editor = c.open(1001);
    QVERIFY(editor);
    QCOMPARE(editor->objectName(), QStringLiteral("param1001_ag2025"));
    QStringList headers;
    for (int col = 0; col < editor->grid()->model()->columnCount(); ++col)
        headers << editor->grid()->model()->headerData(col, Qt::Horizontal).toString();
    QCOMPARE(headers, QStringList({QString::fromUtf8("Código"), "CPT", "Columna", "Signo", "Porcentaje (%)", "Revisar",
                                   "Nota"}));
    QCOMPARE(
        gridRows(editor),
        QStringList{QString::fromUtf8("5.1.10||pago|D|100.00|S|FORM1001 no decía PAG ni DED: escoja pago o pnded")});

    // The column is one of the format's; the sign D, C or the format's own.
    enterCell(editor, 0, 2);
    QComboBox* columns = openList(editor, "cboColumna");
    QVERIFY(columns);
    QCOMPARE(items(columns), QStringList({"pago", "pnded", "ided", "inded", "retp", "reta", "comun", "ndom"}));
    tabOut(editor);
    choose(editor, 0, 2, "cboColumna", "pnded");
    enterCell(editor, 0, 3);
    QVERIFY(openList(editor, "cboSigno"));
    QCOMPARE(items(openList(editor, "cboSigno")), QStringList({"D", "C", ""}));
    tabOut(editor);
    choose(editor, 0, 3, "cboSigno", "C");
    // Reviewed: the mark goes.
    choose(editor, 0, 5, "cboRevisar", "");
    fillCell(editor, 0, 1, "5004");
    click(editor, "cmdGuardar");
    QCOMPARE(t.messageTexts(), QStringList());
    QCOMPARE(visibleRows(c.table(1001), kShown), QStringList{"5.1.10|5004|pnded|C|100|"});
}

void TestSetParameterEditor::saveRefusesWrongRowsNamingThem() {
    WindowTest t;
    SetCompany c(t);
    c.writeRows(1001, {{"5.1.10", "5002", "pago", "D", "100", "", ""}, {"5.9.99", "", "sal", "D", "100", "S", ""}});
    const std::string before = fileops::readFile(c.table(1001));
    ParameterEditor* editor = c.open(1001);
    QVERIFY(editor);

    // A typed concept that is no code stays in its cell, unsaved.
    fillCell(editor, 0, 1, "5A");
    QCOMPARE(t.messageTexts(),
             QStringList{QString::fromUtf8("El concepto «5A» no es un número de hasta cuatro cifras")});
    QCOMPARE(visibleRows(resolveTable(c.ws.companyFolder, "TmpFormato1001_ag2025"), {"cpt"}).first(),
             QStringLiteral("5002"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    t.shown.clear();

    click(editor, "cmdGuardar");
    QCOMPARE(t.messageTexts(),
             QStringList{QString::fromUtf8("No se guardaron los parámetros:\u2028"
                                           "Fila 2: la cuenta 5.9.99 no está en el plan de cuentas tmmae\u2028"
                                           "Fila 2: La columna «sal» no es del formato 1001 (son pago, pnded, ided, "
                                           "inded, retp, reta, comun, ndom)")});
    QCOMPARE(fileops::readFile(c.table(1001)), before);
    // The rows stay as they were, for the accountant to correct.
    QCOMPARE(editor->rowCount(), 2);
    choose(editor, 1, 2, "cboColumna", "retp");
    fillCell(editor, 1, 0, "2.3.65.15");
    t.shown.clear();
    click(editor, "cmdGuardar");
    QCOMPARE(t.messageTexts(), QStringList());
    QCOMPARE(visibleRows(c.table(1001), {"codigo", "columna"}), QStringList({"5.1.10|pago", "2.3.65.15|retp"}));
}

// An account split between two columns stands on two rows: Eliminar takes
// the chosen one from the table at once, and the other stays.
void TestSetParameterEditor::deleteTakesOnlyTheRowOfAnAccountOnSeveral() {
    WindowTest t;
    SetCompany c(t);
    c.writeRows(1001, {{"5.1.10", "", "pago", "D", "70", "", ""},
                       {"5.1.10", "", "pnded", "D", "30", "", ""},
                       {"5.1.35", "", "pago", "D", "100", "", ""}});
    ParameterEditor* editor = c.open(1001);
    QVERIFY(editor);
    enterCell(editor, 1, 0);
    click(editor, "cmdEliminar");
    QCOMPARE(visibleRows(c.table(1001), {"codigo", "columna", "porcenta"}),
             QStringList({"5.1.10|pago|70", "5.1.35|pago|100"}));
    QCOMPARE(editor->rowCount(), 2);
}

void TestSetParameterEditor::f4HandsTheAccountToTheSetsEditor() {
    WindowTest t;
    SetCompany c(t);
    // 2276 has no editor in the first edition: the picker finds it by its table.
    c.writeRows(2276, {{"5.1.35", "", "pasa", "D", "100", "S", ""}});
    ParameterEditor* editor = c.open(2276);
    QVERIFY(editor);
    enterCell(editor, 0, 0);
    AccountPicker* picker = pressF4(editor);
    QVERIFY(picker);
    QTest::keyClicks(picker->findChild<QLineEdit*>("buscarf4"), "5.1.10");
    QTest::mouseClick(button(picker, "aceptar"), Qt::LeftButton);
    QTRY_VERIFY(!editor->findChild<AccountPicker*>());
    tabOut(editor);
    QCOMPARE(visibleRows(resolveTable(c.ws.companyFolder, "TmpFormato2276_ag2025"), {"codigo"}), QStringList{"5.1.10"});
}

void TestSetParameterEditor::correspondenceKeptByTheUser() {
    WindowTest t;
    SetCompany c(t);
    auto* editor = static_cast<ParameterEditor*>(createCorrespondenceEditor(c.context));
    QVERIFY(editor);
    t.window->addScreen(editor);
    QCOMPARE(editor->objectName(), QStringLiteral("paramCORRESP_ag2025"));
    QCOMPARE(gridRows(editor),
             QStringList({"1302|5007", "1303|5004", "1304|5002", "1305|5003", "1306|5006", "1307|5005", "1308|5016"}));
    fillCell(editor, 0, 1, "50");
    click(editor, "cmdGuardar");
    QCOMPARE(t.messageTexts(), QStringList{QString::fromUtf8("No se guardaron los parámetros:\u2028"
                                                             "Fila 1: el concepto «50» de CPT1001 no es de cuatro "
                                                             "cifras")});
    QCOMPARE(readCorrespondence(c.ws).at("1302"), "5007");
    fillCell(editor, 0, 1, "5099");
    t.shown.clear();
    click(editor, "cmdGuardar");
    QCOMPARE(t.messageTexts(), QStringList());
    QCOMPARE(readCorrespondence(c.ws).at("1302"), "5099");
    // A second opening brings the open one to the front.
    QVERIFY(!createCorrespondenceEditor(c.context));
}

QTEST_MAIN(TestSetParameterEditor)
#include "TestSetParameterEditor.moc"
