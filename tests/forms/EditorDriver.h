#pragma once
// Driving a parameter editor and the account picker as a user does, on the
// window tests' fixture company: its chart of accounts, the editor's cells
// and buttons, and what its tables hold afterwards.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "AccountPicker.h"
#include "CodePage.h"
#include "DbfReader.h"
#include "DbfWriter.h"
#include "FileNames.h"
#include "ParameterEditor.h"
#include "ParameterTable.h"
#include "WindowTest.h"

namespace quenara::test {

// tmmae with one row per {codigo, nombre, aplica}, given in UTF-8 and
// stored in the code page of `languageDriver`.
inline void writeChart(const CompanyFixture& company, const std::vector<std::array<std::string, 3>>& rows,
                       uint8_t languageDriver = 0x03) {
    Table t(Schema({FieldDef::text("codigo", 20), FieldDef::text("nombre", 40), FieldDef::text("aplica", 1),
                    FieldDef::numeric("por_ret", 6, 2)}),
            languageDriver);
    const CodePage cp = codePageOf(languageDriver);
    for (const auto& [codigo, nombre, aplica] : rows)
        t.appendRow({Value::text(fromUtf8(codigo, cp)), Value::text(fromUtf8(nombre, cp)), Value::text(aplica),
                     Value::number(0)});
    writeDbf(resolveTable(company.company(), "tmmae"), t);
}

// Marks a table's text as being in `cp` (its rows hold ASCII only).
inline void markCodePage(const std::filesystem::path& table, CodePage cp) {
    StoredTable stored = StoredTable::load(table);
    stored.rows().setLanguageDriver(languageDriverOf(cp));
    stored.save();
}

// Opens a format's editor as its menu entry does.
inline ParameterEditor* openEditor(WindowTest& t, int format) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    t.window->openParameterEditor(format);
    return t.window->findChild<ParameterEditor*>(ParameterEditor::referenceName(format));
}

inline QPushButton* button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(name); }
inline void click(QWidget* w, const char* name) {
    QPushButton* b = button(w, name);
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
}

// The editor open in a cell of the grid, if any.
inline QLineEdit* cellBox(ParameterEditor* editor) {
    for (auto* line : editor->grid()->viewport()->findChildren<QLineEdit*>("celda"))
        if (line->isVisible()) return line;
    return nullptr;
}
inline QComboBox* deductionBox(ParameterEditor* editor) {
    for (auto* combo : editor->grid()->viewport()->findChildren<QComboBox*>("cboDeduccion"))
        if (combo->isVisible()) return combo;
    return nullptr;
}

// Goes into a cell as a click does and opens its editor.
inline void enterCell(ParameterEditor* editor, int row, int column) {
    QTableView* grid = editor->grid();
    const QModelIndex cell = grid->model()->index(row, column);
    grid->scrollTo(cell);
    const QRect r = grid->visualRect(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    if (grid->currentIndex() == cell && !cellBox(editor) && !deductionBox(editor)) grid->edit(cell);
}

// Types as the keyboard does, letters beyond Latin-1 included.
inline void typeText(QWidget* w, const QString& text) {
    for (QChar c : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Replaces a cell's text by typing, without leaving the cell.
inline void typeInCell(ParameterEditor* editor, int row, int column, const QString& text) {
    enterCell(editor, row, column);
    QLineEdit* box = cellBox(editor);
    QVERIFY(box);
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    typeText(box, text);
}

// Leaves the current cell with Tab, as the user moves on.
inline void tabOut(ParameterEditor* editor) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : editor->grid(), Qt::Key_Tab);
    QCoreApplication::processEvents();
}

// Types a cell's text and leaves it.
inline void fillCell(ParameterEditor* editor, int row, int column, const QString& text) {
    typeInCell(editor, row, column, text);
    tabOut(editor);
}

inline void chooseDeduction(ParameterEditor* editor, int row, const QString& value) {
    enterCell(editor, row, 2);
    QComboBox* box = deductionBox(editor);
    QVERIFY(box);
    box->setCurrentIndex(box->findText(value));
}

// The grid's cells as "a|b|c" per row.
inline QStringList gridRows(ParameterEditor* editor) {
    QStringList out;
    auto* m = editor->grid()->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c) cells << m->index(r, c).data().toString();
        out << cells.join('|');
    }
    return out;
}

// Every record of a table file, deleted ones marked "*", as "a|b|c".
inline QStringList records(const std::filesystem::path& file, const std::vector<std::string>& fields) {
    DbfReader r(file);
    std::vector<size_t> cols;
    for (const auto& f : fields) cols.push_back(r.column(f));
    QStringList out;
    r.scan([&](const RawRecord& rec) {
        QStringList cells;
        for (size_t c : cols) cells << QString::fromStdString(rec.value(c).display());
        out << (rec.deleted() ? "*" : "") + cells.join('|');
    });
    return out;
}

// The visible rows of a company table, as "a|b|c".
inline QStringList visibleRows(const std::filesystem::path& file, const std::vector<std::string>& fields) {
    QStringList out;
    for (const QString& r : records(file, fields))
        if (!r.startsWith('*')) out << r;
    return out;
}

inline std::filesystem::path formTable(const WindowTest& t, int format) {
    return parameterTablePath(t.company.company(), format);
}
inline std::filesystem::path workingCopy(const WindowTest& t, int format) {
    return workingCopyPath(t.company.company(), format);
}

// The picker that F4 in the current cell opened.
inline AccountPicker* pressF4(ParameterEditor* editor) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && editor->isAncestorOf(focus) ? focus : editor->grid(), Qt::Key_F4);
    return editor->findChild<AccountPicker*>();
}

}  // namespace quenara::test
