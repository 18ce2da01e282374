/*
 * Builds the widget that edits one grid cell, fills it from the model and writes its text back.
 * The view calls createEditor, then setEditorData, setModelData on a commit and destroyEditor at
 * the end; a pick list for the column decides between a combo box and a line edit. createEditor
 * records the widget and its index in open_ and openIndex_, which openText, setOpenText and the F4
 * handling in eventFilter rely on.
 */
#include "CellDelegate.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <algorithm>

#include "ParameterEditor.h"
#include "WorkingCopyModel.h"

namespace quenara {
namespace {

// What fits the numeric field: whole digits, a point and the decimals.
QString numberPattern(const FieldDef& f) {
    // The point takes one place of the length: length 10 with 2 decimals leaves 10 - 2 - 1 = 7
    // whole digits.
    const int whole = std::max(1, f.decimals > 0 ? f.length - f.decimals - 1 : f.length);
    // A minus sign uses up one of the whole places: with 7 of them the cell takes 7 digits, or a
    // minus and 6.
    QString pattern = QStringLiteral("^ *(-[0-9]{0,%1}|[0-9]{0,%2})").arg(std::max(0, whole - 1)).arg(whole);
    if (f.decimals > 0) pattern += QStringLiteral("(\\.[0-9]{0,%1})?").arg(f.decimals);
    return pattern + QStringLiteral("$");
}

// The text a cell's editor holds, whichever of the two it is.
QString editorText(QWidget* editor) {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) return combo->currentText();
    if (auto* line = qobject_cast<QLineEdit*>(editor)) return line->text();
    return {};
}

}  // namespace

CellDelegate::CellDelegate(ParameterEditor& editor, WorkingCopyModel& model, std::map<int, PickList> pickLists,
                           QObject* parent)
    : QStyledItemDelegate(parent), editor_(editor), model_(model), pickLists_(std::move(pickLists)) {}

QString CellDelegate::openText() const { return editorText(open_.data()); }

void CellDelegate::setOpenText(const QString& text) {
    if (auto* line = qobject_cast<QLineEdit*>(open_.data())) {
        line->setText(text);
        line->setFocus();
    }
}

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    editor_.cellEntered(index);
    QWidget* editor;
    if (auto list = pickLists_.find(index.column()); list != pickLists_.end()) {
        auto* combo = new QComboBox(parent);
        combo->setObjectName(list->second.name);
        combo->addItems(list->second.items);
        editor = combo;
    } else {
        auto* line = new QLineEdit(parent);
        line->setObjectName(QStringLiteral("celda"));
        const FieldDef& f = model_.field(index.column());
        line->setMaxLength(f.length);
        if (f.isNumeric()) {
            line->setValidator(new QRegularExpressionValidator(QRegularExpression(numberPattern(f)), line));
            line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        line->setFrame(false);
        editor = line;
    }
    // The persistent index follows its cell when rows are inserted or removed while the editor is
    // open.
    open_ = editor;
    openIndex_ = index;
    return editor;
}

void CellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // Text refused for this cell comes back in place of the stored value, so the user can correct
    // it.
    const QString text = editor_.refusedText(index).value_or(model_.text(index.row(), index.column()));
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // A stored value outside the list is shown and kept, not lost by
        // passing through the cell.
        if (!text.trimmed().isEmpty() && combo->findText(text.trimmed()) < 0) combo->addItem(text.trimmed());
        // Blank text gives index -1, no choice, unless the list has an empty item.
        combo->setCurrentIndex(combo->findText(text.trimmed()));
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setText(text);
}

void CellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    model->setData(index, editorText(editor), Qt::EditRole);
}

void CellDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    // A newer editor may already be recorded when an old one is destroyed; that record must stay.
    if (editor == open_) open_ = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

bool CellDelegate::eventFilter(QObject* object, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // F4 with a modifier, such as Alt+F4, goes on to the base class.
        if (key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier) {
            editor_.pressedF4(openIndex_.column());
            return true;
        }
    }
    // Another window or a menu taking the focus does not leave the cell:
    // the focus comes back to it.
    if (event->type() == QEvent::FocusOut) {
        // Returning false skips the base filter, which would commit the text and close the editor.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

}  // namespace quenara
