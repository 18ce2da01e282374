/*
 * Presents the records of a stored table that are not marked deleted as the rows of a grid.
 * visible_ holds the record index behind each grid row: with record 1 of 0 to 3 deleted it is {0,
 * 2, 3}, and grid row 1 is record 2. Adding and deleting rows here keep it in step; after a change
 * of the records or their marks through copy(), reload must be called.
 */
#include "WorkingCopyModel.h"

#include <algorithm>
#include <utility>

#include "ParameterEditor.h"
#include "Screen.h"

namespace quenara {
namespace {

QString numberText(const Value& v, const FieldDef& f) {
    if (v.isNull()) return {};
    // The field's decimals are capped at the scale Decimal keeps.
    return QString::fromStdString(v.asNumber().toString(std::min(f.decimals, Decimal::kScale)));
}

}  // namespace

WorkingCopyModel::WorkingCopyModel(ParameterEditor& editor, StoredTable copy)
    : editor_(editor), copy_(std::move(copy)) {
    reload();
}

void WorkingCopyModel::reload() {
    beginResetModel();
    visible_.clear();
    for (size_t r = 0; r < copy_.rows().rowCount(); ++r)
        if (!copy_.deleted()[r]) visible_.push_back(r);
    endResetModel();
}

int WorkingCopyModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(visible_.size());
}

int WorkingCopyModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(copy_.rows().columnCount());
}

const Value& WorkingCopyModel::value(int row, int column) const {
    return copy_.rows().at(visible_[static_cast<size_t>(row)], static_cast<size_t>(column));
}

QString WorkingCopyModel::text(int row, int column) const {
    const Value& v = value(row, column);
    const FieldDef& f = field(column);
    if (f.isNumeric()) return numberText(v, f);
    return textFromTable(v.asText(), languageDriver());
}

// Writes straight into the copy without checking the value, then has the views redraw the cell.
void WorkingCopyModel::setValue(int row, int column, Value v) {
    copy_.rows().at(visible_[static_cast<size_t>(row)], static_cast<size_t>(column)) = std::move(v);
    emit dataChanged(index(row, column), index(row, column));
}

QVariant WorkingCopyModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) return text(index.row(), index.column());
    if (role == Qt::TextAlignmentRole && field(index.column()).isNumeric())
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant WorkingCopyModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Headers are taken by field position, so the member needs one for each column.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QString::fromUtf8(editor_.member().headers[static_cast<size_t>(section)]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags WorkingCopyModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool WorkingCopyModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    // Nothing is written here: the editor receives the text, and the result is true whatever it
    // does with it.
    editor_.storeCell(index.row(), index.column(), value.toString());
    return true;
}

int WorkingCopyModel::appendBlank() {
    const int row = rowCount();
    // The row is announced before anything changes, as Qt requires. With 5 records, 2 of them
    // deleted, the new grid row is 3 and the new record is 5.
    beginInsertRows({}, row, row);
    std::vector<Value> values;
    for (const FieldDef& f : copy_.rows().schema().fields()) values.push_back(Table::blankOf(f));
    copy_.append(std::move(values));
    visible_.push_back(copy_.rows().rowCount() - 1);
    endInsertRows();
    return row;
}

void WorkingCopyModel::markDeleted(int row) {
    beginRemoveRows({}, row, row);
    // The record stays in the copy, only marked, so the other record indices hold: deleting grid
    // row 1 of {0, 2, 3} marks record 2 and leaves {0, 3}. The mark must come before the erase,
    // which changes what row refers to.
    copy_.deleted()[visible_[static_cast<size_t>(row)]] = true;
    visible_.erase(visible_.begin() + row);
    endRemoveRows();
}

}  // namespace quenara
