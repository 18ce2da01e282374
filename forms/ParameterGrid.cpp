/*
 * Shows the parameter rows and guards the moves out of a cell: navigation keys, mouse presses on
 * another cell and the cell editor's Tab ask ParameterEditor::mayLeaveCell first, and a refusal
 * drops the move. A cell reached from within the grid is opened for editing at once. Changes of
 * the current cell and edits dropped with Esc are reported to the ParameterEditor, which keeps its
 * marks on entered and refused cells by them.
 */
#include "ParameterGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include "CellDelegate.h"
#include "ParameterEditor.h"

namespace quenara {

ParameterGrid::ParameterGrid(ParameterEditor& editor, QWidget* parent) : QTableView(parent), editor_(editor) {
    setObjectName(QStringLiteral("grid"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    setAlternatingRowColors(true);
    QPalette pal = palette();
    // The selected row keeps its highlight colours while the window is not the active one.
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        pal.setColor(QPalette::Inactive, role, pal.color(QPalette::Active, role));
    setPalette(pal);
}

void ParameterGrid::setCellDelegate(CellDelegate* delegate) {
    delegate_ = delegate;
    setItemDelegate(delegate);
}

// Commits first, then closes with NoHint, so the current cell does not move to a neighbour.
void ParameterGrid::commitOpenEditor() {
    if (QWidget* open = delegate_->openEditor()) {
        commitData(open);
        QTableView::closeEditor(open, QAbstractItemDelegate::NoHint);
    }
}

void ParameterGrid::enter(const QModelIndex& cell) {
    setCurrentIndex(cell);
    setFocus();
    // Needed for a cell that was already current: setCurrentIndex then reports no change, and
    // currentChanged does not open it.
    edit(cell);
}

void ParameterGrid::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier) {
        if (currentIndex().isValid()) editor_.pressedF4(currentIndex().column());
        return;
    }
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // Tested before the base class sees the key, while the old cell is still current and
            // its editor untouched.
            if (!editor_.mayLeaveCell()) return;
            break;
        default: break;
    }
    QTableView::keyPressEvent(event);
}

void ParameterGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    // Only a press on a different cell counts as leaving; one in the current cell needs no test.
    if (at.isValid() && at != currentIndex() && !editor_.mayLeaveCell()) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
    // A click into the current cell edits it at once, as into any other.
    if (at.isValid() && at == currentIndex()) edit(at);
}

// Returning without the base call leaves the editor open with its text.
void ParameterGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (hint == QAbstractItemDelegate::RevertModelCache) editor_.cellReverted();
    // Tab and Backtab leave the cell for the next one.
    if ((hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) &&
        !editor_.mayLeaveCell())
        return;
    QTableView::closeEditor(editor, hint);
}

// Tab on the last cell and Backtab on the first give an invalid index, where the base class would
// wrap round to the other end. With 5 rows and 3 columns, Tab stops at row 4, column 2.
QModelIndex ParameterGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        const bool last = current.row() == model()->rowCount() - 1 && current.column() == model()->columnCount() - 1;
        const bool first = current.row() == 0 && current.column() == 0;
        if ((action == MoveNext && last) || (action == MovePrevious && first)) return {};
    }
    return QTableView::moveCursor(action, modifiers);
}

void ParameterGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // Told first, so the marks of the old cell are gone before the new one opens.
    editor_.currentMoved(current);
    QTableView::currentChanged(current, previous);
    // Moving within the grid edits the cell reached, as typing into it
    // would; a move made by a button leaves the focus on the button.
    QWidget* focus = QApplication::focusWidget();
    // An open cell editor is a descendant of the grid, so a move made while typing counts as one
    // made within the grid.
    if (current.isValid() && focus && (focus == this || isAncestorOf(focus))) edit(current);
}

}  // namespace quenara
