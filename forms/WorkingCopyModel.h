#pragma once
// The visible rows of a parameter editor's working copy, one grid column per
// field: what the grid shows and the editor changes.
#include <QAbstractTableModel>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "DbfWriter.h"

namespace quenara {

class ParameterEditor;

class WorkingCopyModel : public QAbstractTableModel {
public:
    // Headers come from the editor's member; typed text goes to the editor.
    WorkingCopyModel(ParameterEditor& editor, StoredTable copy);

    StoredTable& copy() { return copy_; }
    uint8_t languageDriver() const { return copy_.rows().languageDriver(); }
    const FieldDef& field(int column) const { return copy_.rows().schema()[static_cast<size_t>(column)]; }

    // Shows the copy's visible rows afresh.
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;

    const Value& value(int row, int column) const;
    // The cell as a person reads it: a number with its field's decimals, a
    // text in Unicode.
    QString text(int row, int column) const;
    void setValue(int row, int column, Value v);

    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // A row of blanks and zeros at the end; its place in the grid.
    int appendBlank();
    void markDeleted(int row);

private:
    ParameterEditor& editor_;
    StoredTable copy_;
    std::vector<size_t> visible_;  // rows of the copy the grid shows
};

}  // namespace quenara
