#pragma once
// One cell of a table. Text stays in the table's own bytes (its code page),
// with the right-hand padding blanks removed; comparisons treat text as if
// padded with blanks, as the dBase engines do.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Decimal.h"

namespace quenara {

// Calendar date as a Julian day number; 0 is the empty date.
struct Date {
    int32_t julianDay = 0;
    static Date fromYmd(int year, int month, int day);  // no check
    static bool valid(int year, int month, int day);
    void toYmd(int& year, int& month, int& day) const;
    bool empty() const { return julianDay == 0; }
    int year() const;
    friend auto operator<=>(Date, Date) = default;
};

// Date and time; julianDay 0 is empty.
struct DateTime {
    int32_t julianDay = 0;
    int32_t millis = 0;  // since midnight
    bool empty() const { return julianDay == 0; }
    friend auto operator<=>(DateTime, DateTime) = default;
};

class Value {
public:
    enum class Kind : uint8_t { Null, Text, Number, Date, DateTime, Logical };

    Value() = default;
    static Value text(std::string_view bytes);  // trailing blanks dropped
    static Value number(Decimal d) {
        Value v;
        v.v_ = d;
        return v;
    }
    static Value number(long long n) { return number(Decimal::fromInt(n)); }
    static Value date(Date d) {
        Value v;
        v.v_ = d;
        return v;
    }
    static Value dateTime(DateTime d) {
        Value v;
        v.v_ = d;
        return v;
    }
    // 'T', 'F' or '?' (not set)
    static Value logical(char c) {
        Value v;
        v.v_ = LogicalValue{c};
        return v;
    }

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isNull() const { return kind() == Kind::Null; }

    // Accessors give the neutral value of the kind when the cell holds
    // another kind (an empty text, 0, the empty date).
    std::string_view asText() const;
    Decimal asNumber() const;
    quenara::Date asDate() const;
    quenara::DateTime asDateTime() const;
    char asLogical() const;

    // Trimmed at both ends, as the rules that compare "with blanks trimmed".
    std::string_view trimmed() const;

    // Total order: Null < everything; text with padded comparison; numbers by
    // value; dates by day. Different kinds order by kind.
    friend std::strong_ordering operator<=>(const Value& a, const Value& b);
    friend bool operator==(const Value& a, const Value& b) { return (a <=> b) == 0; }
    size_t hash() const;

    // What a person reads (numbers with their natural decimals, dates yyyy-mm-dd).
    std::string display() const;

private:
    struct LogicalValue {
        char c;
        friend auto operator<=>(LogicalValue, LogicalValue) = default;
    };
    std::variant<std::monostate, std::string, Decimal, quenara::Date, quenara::DateTime, LogicalValue> v_;
};

// Blanks trimmed at both ends.
std::string_view trimBlanks(std::string_view s);

// Blanks and NULs trimmed at both ends: a stored number or date, which
// some writers pad with NULs.
inline std::string_view trimBlanksAndNuls(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\0')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\0')) --e;
    return s.substr(b, e - b);
}

// The hash of a key of several values: `value(c)` for each c of `columns`,
// combined in order.
template <class Get>
size_t hashOfKey(const std::vector<size_t>& columns, Get value) {
    size_t h = 1469598103934665603ull;
    for (size_t c : columns) h = (h ^ value(c).hash()) * 1099511628211ull;
    return h;
}

}  // namespace quenara
