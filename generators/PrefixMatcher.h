#pragma once
// Parameter rows matched by account-code prefix: a row matches every account
// code that begins with its trimmed code (an empty code matches all).
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Table.h"

namespace quenara {

class PrefixMatcher {
public:
    PrefixMatcher(const Table& parameters, std::string_view codeColumn);
    // Rows of the parameter table matching `account` (the stored bytes), in
    // the table's order.
    void match(std::string_view account, std::vector<size_t>& rows) const;
    bool matchesAny(std::string_view account) const;

private:
    std::vector<size_t> lengths_;
    std::unordered_map<std::string, std::vector<size_t>> byCode_;
};

}  // namespace quenara
