#pragma once
// The grid of a parameter editor: it adds no rows by itself, keeps its
// current row highlighted without the focus, and asks the editor before the
// current cell is left for another.
#include <QAbstractItemDelegate>
#include <QTableView>

namespace quenara {

class CellDelegate;
class ParameterEditor;

class ParameterGrid : public QTableView {
public:
    ParameterGrid(ParameterEditor& editor, QWidget* parent);

    void setCellDelegate(CellDelegate* delegate);

    // Stores the cell being edited as leaving it does.
    void commitOpenEditor();
    // Makes `cell` current and opens its editor, the focus in the grid.
    void enter(const QModelIndex& cell);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    // Tab goes no further than the last cell, Backtab no further back than
    // the first: the grid does not wrap around to its other end.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    ParameterEditor& editor_;
    CellDelegate* delegate_ = nullptr;
};

}  // namespace quenara
