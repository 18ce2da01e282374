/*
 * Resolves column names to source positions once, in the constructor, so that each streamed row
 * costs only copies by position into a vector the caller can reuse.
 */
#include "ColumnPick.h"

#include <stdexcept>

namespace quenara {

ColumnPick::ColumnPick(const Schema& from, const Columns& names) {
    std::vector<FieldDef> fields;
    for (const auto& n : names) {
        auto i = from.find(n);
        if (!i) throw std::out_of_range("no field named " + n);
        from_.push_back(*i);
        fields.push_back(from[*i]);
    }
    schema_ = Schema(std::move(fields));
}

ColumnPick& ColumnPick::declare(FieldDef f) {
    auto i = schema_.find(f.name);
    if (!i) throw std::out_of_range("no field named " + f.name);
    // from_ is left alone: the column keeps its source and place, only its declaration changes.
    schema_[*i] = std::move(f);
    return *this;
}

void ColumnPick::operator()(std::span<const Value> row, std::vector<Value>& out) const {
    out.resize(from_.size());
    for (size_t i = 0; i < from_.size(); ++i) out[i] = row[from_[i]];
}

}  // namespace quenara
