/*
 * Rows and columns are added, dropped and rearranged in one flat cell vector, where cell (r, c)
 * lies at r * columnCount() + c. The row count is the vector's size divided by the column count,
 * so cells must come and go in whole rows. A schema without columns has no cells to count, and
 * rows_ holds the number instead. Changes of the columns therefore read the row count first and
 * leave schema, cells and rows_ agreeing.
 */
#include "Table.h"

#include <iterator>
#include <stdexcept>

namespace quenara {

const Value& RowRef::operator[](size_t col) const { return t_->at(r_, col); }
const Value& RowRef::operator[](std::string_view name) const { return t_->at(r_, t_->column(name)); }

size_t Table::column(std::string_view name) const {
    if (auto i = schema_.find(name)) return *i;
    throw std::out_of_range("no field named " + FieldDef::upper(name));
}

// Only the number of values is checked, not their kinds against the fields.
void Table::appendRow(std::span<const Value> values) {
    if (values.size() != columnCount()) throw std::invalid_argument("row has the wrong number of values");
    if (columnCount() == 0) {
        ++rows_;
        return;
    }
    cells_.insert(cells_.end(), values.begin(), values.end());
}

void Table::appendRow(std::vector<Value>&& values) {
    if (values.size() != columnCount()) throw std::invalid_argument("row has the wrong number of values");
    if (columnCount() == 0) {
        ++rows_;
        return;
    }
    cells_.insert(cells_.end(), std::make_move_iterator(values.begin()), std::make_move_iterator(values.end()));
}

Value Table::blankOf(const FieldDef& f) {
    switch (f.type) {
        case 'C': return Value::text("");
        case 'D': return Value::date({});
        case 'T': return Value::dateTime({});
        case 'L': return Value::logical('?');
        case 'N':
        case 'F':
        case 'I':
        case 'B':
        case 'Y':
        case 'M':
        case 'G': return Value::number(0);
        default: return Value();
    }
}

void Table::appendBlankRow() {
    if (columnCount() == 0) {
        ++rows_;
        return;
    }
    for (const auto& f : schema_.fields()) cells_.push_back(blankOf(f));
}

void Table::resizeRows(size_t rows) {
    if (columnCount() == 0) {
        rows_ = rows;
        return;
    }
    growCells(rows * columnCount());
}

void Table::growCells(size_t cells) {
    // The spare memory is touched after reserve, when its address is final, and before resize
    // constructs cells in it.
    if (cells > cells_.capacity()) {
        cells_.reserve(cells);
        faultIn(cells_.data() + cells_.size(), (cells - cells_.size()) * sizeof(Value));
    }
    cells_.resize(cells);
}

void Table::appendRows(Table&& other) {
    if (other.columnCount() != columnCount()) throw std::invalid_argument("rows of another layout");
    if (columnCount() == 0) {
        rows_ += other.rows_;
        return;
    }
    cells_.insert(cells_.end(), std::make_move_iterator(other.cells_.begin()),
                  std::make_move_iterator(other.cells_.end()));
    // Moved-from cells would still count as rows of the other table.
    other.clearRows();
}

void Table::removeRows(const std::vector<bool>& remove) {
    size_t n = columnCount();
    if (n == 0) {
        size_t kept = 0;
        for (size_t r = 0; r < rows_; ++r)
            if (r >= remove.size() || !remove[r]) ++kept;
        rows_ = kept;
        return;
    }
    // Kept rows close up towards the front in their order: with row 1 of three dropped, row 2
    // moves to place 1 and out ends at 2. Rows beyond the end of remove are kept.
    size_t out = 0, rows = rowCount();
    for (size_t r = 0; r < rows; ++r) {
        if (r < remove.size() && remove[r]) continue;
        if (out != r)
            for (size_t c = 0; c < n; ++c) cells_[out * n + c] = std::move(cells_[r * n + c]);
        ++out;
    }
    cells_.resize(out * n);
}

void Table::addColumn(FieldDef f, const Value& fill) {
    // Read before the schema grows, since rowCount() divides by the column count.
    size_t rows = rowCount();
    size_t n = columnCount();
    Cells cells;
    cells.reserve(rows * (n + 1));
    for (size_t r = 0; r < rows; ++r) {
        for (size_t c = 0; c < n; ++c) cells.push_back(std::move(cells_[r * n + c]));
        cells.push_back(fill);
    }
    schema_.add(std::move(f));
    cells_ = std::move(cells);
    // The new cells now carry the count, even if the table had no columns before.
    rows_ = 0;
}

void Table::keepColumns(const std::vector<size_t>& columns) {
    const size_t n = columnCount(), kept = columns.size();
    // Strictly ascending indexes give columns[i] >= i, which the moves in place rely on; a bad
    // list throws before anything changes.
    for (size_t i = 0; i < kept; ++i)
        if (columns[i] >= n || (i > 0 && columns[i] <= columns[i - 1]))
            throw std::invalid_argument("columns kept out of order");
    // With n = 4 and columns {1, 3}, row 1's cells 5 and 7 move to places 2 and 3.
    const size_t rows = rowCount();
    std::vector<FieldDef> fields;
    for (size_t c : columns) fields.push_back(schema_[c]);
    // Each cell goes to a place at or before its own, which every cell it
    // lands on has already left.
    for (size_t r = 0; r < rows; ++r)
        for (size_t i = 0; i < kept; ++i)
            if (r * kept + i != r * n + columns[i]) cells_[r * kept + i] = std::move(cells_[r * n + columns[i]]);
    cells_.resize(rows * kept);
    schema_ = Schema(std::move(fields));
    rows_ = kept == 0 ? rows : 0;
}

}  // namespace quenara
