#pragma once
// Reading a generator's tables back in the tests: a column as displayed, the
// field names in order.
#include <string>
#include <vector>

#include "Table.h"

namespace quenara::test {

inline std::vector<std::string> column(const Table& t, const std::string& name) {
    std::vector<std::string> out;
    const size_t c = t.column(name);
    for (size_t r = 0; r < t.rowCount(); ++r) out.push_back(t.at(r, c).display());
    return out;
}

inline std::vector<std::string> fieldNames(const Table& t) {
    std::vector<std::string> out;
    for (const auto& f : t.schema().fields()) out.push_back(f.name);
    return out;
}

inline const FieldDef& field(const Table& t, const std::string& name) { return t.schema()[t.column(name)]; }

}  // namespace quenara::test
