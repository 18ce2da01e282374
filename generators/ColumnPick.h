#pragma once
// Named columns of one layout taken from its rows, in the order named: how a
// working row becomes a row of the format's output layout as it streams by.
#include <span>
#include <vector>

#include "Schema.h"
#include "TableOps.h"

namespace quenara {

class ColumnPick {
public:
    ColumnPick(const Schema& from, const Columns& names);
    // A picked column declared otherwise in the output (a total wider than
    // the amounts it adds up), found by `f`'s name.
    ColumnPick& declare(FieldDef f);
    const Schema& schema() const { return schema_; }
    void operator()(std::span<const Value> row, std::vector<Value>& out) const;

private:
    Schema schema_;
    std::vector<size_t> from_;
};

}  // namespace quenara
