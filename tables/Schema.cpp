/*
 * Field names are matched byte by byte with only ASCII letters folded, so an accented letter
 * matches only in the same case; the lookup by name rests on that comparison.
 */
#include "Schema.h"

namespace quenara {

std::string FieldDef::upper(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

bool sameName(std::string_view a, std::string_view b) {
    // This also keeps b[i] in range below.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// With duplicate names the lowest index wins.
std::optional<size_t> Schema::find(std::string_view name) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (sameName(fields_[i].name, name)) return i;
    return std::nullopt;
}

int Schema::recordLength() const {
    int n = 1;
    for (const auto& f : fields_) n += f.length;
    return n;
}

}  // namespace quenara
