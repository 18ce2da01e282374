#pragma once
// How the checks read the codes and texts of an output row, whatever the
// table's field types (a code may be held as a number or as digits).
#include <algorithm>
#include <string>
#include <string_view>

#include "CodePage.h"
#include "Value.h"

namespace quenara::rowvalues {

inline bool allDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A code held as a number or as digits (tdoc, dpto, a city's codigo);
// `otherwise` when it is neither, or has a fraction, a sign or more digits
// than any code (4294967309 is no 13).
inline int codeOf(const Value& v, int otherwise) {
    if (v.kind() == Value::Kind::Number) {
        const Decimal d = v.asNumber();
        if (d.isNegative() || d.rounded(0) != d || Decimal::fromInt(99999999) < d) return otherwise;
        return static_cast<int>(d.toInt64Rounded());
    }
    const std::string s(v.trimmed());
    return allDigits(s) && s.size() < 9 ? std::stoi(s) : otherwise;
}

// A code as the accountant reads it in the table.
inline std::string codeText(const Value& v) {
    return v.kind() == Value::Kind::Number ? v.asNumber().toString() : std::string(v.trimmed());
}

inline std::string text(std::string_view bytes, uint8_t languageDriver) {
    return toUtf8(bytes, codePageOf(languageDriver));
}

}  // namespace quenara::rowvalues
