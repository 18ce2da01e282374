#pragma once
// A table held in memory: a schema and its rows (row-major cells). The
// result of a selection and the input and output of every set operation.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ReusedBuffers.h"
#include "Schema.h"
#include "Value.h"

namespace quenara {

// Language-driver byte of text that has no table of its own to take the mark
// from (no mark): it is in the company's code page, whose mark the table is
// given when written.
constexpr uint8_t kCompanyLanguageDriver = 0x00;

class Table;

using Cells = std::vector<Value, ReusingAllocator<Value>>;

class RowRef {
public:
    RowRef(const Table& t, size_t r) : t_(&t), r_(r) {}
    const Value& operator[](size_t col) const;
    const Value& operator[](std::string_view name) const;  // slow: looks the name up
    size_t index() const { return r_; }
    const Table& table() const { return *t_; }

private:
    const Table* t_;
    size_t r_;
};

class Table {
public:
    Table() = default;
    explicit Table(Schema schema, uint8_t languageDriver = kCompanyLanguageDriver)
        : schema_(std::move(schema)), languageDriver_(languageDriver) {}

    const Schema& schema() const { return schema_; }
    Schema& schema() { return schema_; }
    size_t columnCount() const { return schema_.size(); }
    size_t rowCount() const { return columnCount() ? cells_.size() / columnCount() : rows_; }
    bool empty() const { return rowCount() == 0; }
    uint8_t languageDriver() const { return languageDriver_; }
    void setLanguageDriver(uint8_t ld) { languageDriver_ = ld; }

    // Column index by name; throws std::out_of_range naming the column.
    size_t column(std::string_view name) const;

    const Value& at(size_t row, size_t col) const { return cells_[row * columnCount() + col]; }
    Value& at(size_t row, size_t col) { return cells_[row * columnCount() + col]; }
    std::span<const Value> row(size_t r) const { return {cells_.data() + r * columnCount(), columnCount()}; }
    std::span<Value> row(size_t r) { return {cells_.data() + r * columnCount(), columnCount()}; }
    RowRef ref(size_t r) const { return RowRef(*this, r); }

    void reserve(size_t rows) { cells_.reserve(rows * columnCount()); }
    // `rows` rows of empty cells at the end, to be filled by at().
    void appendEmptyRows(size_t rows) {
        if (columnCount() == 0) rows_ += rows;
        else growCells(cells_.size() + rows * columnCount());
    }
    void appendRow(std::span<const Value> values);  // must have columnCount() values
    void appendRow(std::initializer_list<Value> values) {
        appendRow(std::span<const Value>(values.begin(), values.size()));
    }
    void appendRow(std::vector<Value>&& values);
    // A row of neutral values (blank text, 0, empty date) of the schema's types.
    void appendBlankRow();
    // Grows or shrinks to `rows` rows; new cells are null until set.
    void resizeRows(size_t rows);
    // Every row of `other` (of the same schema), moved over.
    void appendRows(Table&& other);
    void removeRows(const std::vector<bool>& remove);  // remove[i] drops row i
    void clearRows() {
        cells_.clear();
        rows_ = 0;
    }
    void addColumn(FieldDef f, const Value& fill);
    // Only `columns` (ascending indexes) are kept, each row's cells moved to
    // its front in place: no new cells for a table that loses a few columns.
    void keepColumns(const std::vector<size_t>& columns);

    // A neutral value of a field's type.
    static Value blankOf(const FieldDef& f);

private:
    // Resized to `cells` cells, the memory of a large growth faulted in by
    // several threads first.
    void growCells(size_t cells);
    Schema schema_;
    Cells cells_;
    size_t rows_ = 0;  // only used while the schema has no columns
    uint8_t languageDriver_ = kCompanyLanguageDriver;
};

}  // namespace quenara
