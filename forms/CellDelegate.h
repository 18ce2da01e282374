#pragma once
// The cells' editors of a parameter editor's grid: free text within the
// field's width, a number that fits its field, and the drop-downs of the
// columns that take one of a list (the deduction, a set's column and sign).
// It keeps track of the one editor open, and hands F4 in it to the editor.
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <map>

namespace quenara {

class ParameterEditor;
class WorkingCopyModel;

// The choices of a column's drop-down, and its name.
struct PickList {
    QString name;
    QStringList items;
};

class CellDelegate : public QStyledItemDelegate {
public:
    // `pickLists` by grid column; the other columns are typed.
    CellDelegate(ParameterEditor& editor, WorkingCopyModel& model, std::map<int, PickList> pickLists, QObject* parent);

    QWidget* openEditor() const { return open_; }
    QModelIndex openIndex() const { return open_ ? QModelIndex(openIndex_) : QModelIndex(); }
    QString openText() const;
    // Text put into the open editor as if typed.
    void setOpenText(const QString& text);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    ParameterEditor& editor_;
    WorkingCopyModel& model_;
    std::map<int, PickList> pickLists_;
    mutable QPointer<QWidget> open_;
    mutable QPersistentModelIndex openIndex_;
};

}  // namespace quenara
