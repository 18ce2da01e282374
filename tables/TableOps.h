#pragma once
// Set operations over in-memory tables. Each returns a new table; none walks
// more than it must. Keys are column names, looked up without regard to case.
#include <functional>
#include <string>
#include <vector>

#include "Table.h"

namespace quenara {

using Columns = std::vector<std::string>;
using RowPredicate = std::function<bool(const RowRef&)>;

// Rows for which `keep` holds, in their order.
Table where(const Table& t, const RowPredicate& keep);

// The named columns, in the order named.
Table project(const Table& t, const Columns& columns);
// The same from a table no longer needed: its cells are moved, in place when
// the columns are named in the table's own order.
Table project(Table&& t, const Columns& columns);

// A new column computed from each row, appended at the end.
void addComputedColumn(Table& t, FieldDef f, const std::function<Value(const RowRef&)>& value);

// Stable sort ascending by the columns, in the order named.
Table orderBy(const Table& t, const Columns& keys);

// One row per distinct combination of the key columns (keys, then the sums),
// ascending by the keys; the sum columns are added up exactly.
Table groupSum(const Table& t, const Columns& keys, const Columns& sums);
// The same for rows that already ascend by `orderedBy` (as a stable sort by
// those columns leaves them): what that order settles is not sorted again.
Table groupSum(const Table& t, const Columns& keys, const Columns& sums, const Columns& orderedBy);

// One row per distinct combination of the columns, ascending by them.
Table distinctRows(const Table& t, const Columns& columns);

// The first row of each key, in the table's own order.
Table firstPerKey(const Table& t, const Columns& keys);

// Every pair of rows with equal keys: the left row's columns followed by the
// right row's columns whose names the left lacks. Left order, then right
// order within a left row.
Table innerJoin(const Table& left, const Table& right, const Columns& leftKeys, const Columns& rightKeys);
inline Table innerJoin(const Table& left, const Table& right, const Columns& keys) {
    return innerJoin(left, right, keys, keys);
}

// The rows of a followed by those of b, matched by column name; b's columns
// must include a's.
Table unionAll(const Table& a, const Table& b);

// Sum of a numeric column over every row.
Decimal sumOf(const Table& t, std::string_view column);

}  // namespace quenara
