/*
 * Groups the parameter rows by trimmed code once, then answers each account by looking up only
 * those of its prefixes whose length occurs among the codes.
 */
#include "PrefixMatcher.h"

#include <algorithm>

namespace quenara {

PrefixMatcher::PrefixMatcher(const Table& parameters, std::string_view codeColumn) {
    size_t c = parameters.column(codeColumn);
    for (size_t r = 0; r < parameters.rowCount(); ++r) {
        std::string code(parameters.at(r, c).trimmed());
        byCode_[code].push_back(r);
        if (std::find(lengths_.begin(), lengths_.end(), code.size()) == lengths_.end()) lengths_.push_back(code.size());
    }
    std::sort(lengths_.begin(), lengths_.end());
}

void PrefixMatcher::match(std::string_view account, std::vector<size_t>& rows) const {
    rows.clear();
    std::string key;
    for (size_t len : lengths_) {
        // Lengths ascend, thanks to the constructor's sort, so once one exceeds the account no
        // later one can fit.
        if (len > account.size()) break;
        key.assign(account.substr(0, len));
        auto it = byCode_.find(key);
        if (it != byCode_.end()) rows.insert(rows.end(), it->second.begin(), it->second.end());
    }
    // Hits come in by prefix length: with code "1" on row 5 and "11" on row 2, account "110"
    // collects 5, 2 and must return 2, 5.
    std::sort(rows.begin(), rows.end());
}

bool PrefixMatcher::matchesAny(std::string_view account) const {
    std::string key;
    for (size_t len : lengths_) {
        if (len > account.size()) break;
        key.assign(account.substr(0, len));
        if (byCode_.count(key)) return true;
    }
    return false;
}

}  // namespace quenara
