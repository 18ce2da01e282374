#pragma once
// One cell of a table. Text stays in the table's own bytes (its code page),
// with the right-hand padding blanks removed; comparisons treat text as if
// padded with blanks, as the dBase engines do.
#include <compare>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Decimal.h"

namespace quenara {

// Calendar date as a Julian day number; 0 is the empty date.
struct Date {
    int32_t julianDay = 0;
    static Date fromYmd(int year, int month, int day);  // no check
    static bool valid(int year, int month, int day);
    // Whether `digits` is the eight digits YYYYMMDD of a valid date, as a table stores one.
    static bool validDigits(std::string_view digits);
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

// A cell of 32 bytes: the kind, and an amount, a date or a text of up to 30
// bytes held in place; only a longer text takes memory of its own.
class Value {
public:
    enum class Kind : uint8_t { Null, Text, Number, Date, DateTime, Logical };

    Value() = default;
    // A text held elsewhere is copied out of line; every other value is its bytes.
    Value(const Value& o) {
        if (o.kind() == Kind::Text && o.onHeap()) copyHeldText(o);
        else std::memcpy(s_, o.s_, sizeof s_);
    }
    // A text moved from is left empty, as a string would be; any other kind keeps its value.
    Value(Value&& o) noexcept {
        std::memcpy(s_, o.s_, sizeof s_);
        if (o.kind() == Kind::Text) o.s_[kSizeAt] = 0;
    }
    Value& operator=(const Value& o) {
        if (this == &o) return *this;
        release();
        if (o.kind() == Kind::Text && o.onHeap()) copyHeldText(o);
        else std::memcpy(s_, o.s_, sizeof s_);
        return *this;
    }
    Value& operator=(Value&& o) noexcept {
        if (this != &o) {
            release();
            std::memcpy(s_, o.s_, sizeof s_);
            if (o.kind() == Kind::Text) o.s_[kSizeAt] = 0;
        }
        return *this;
    }
    ~Value() { release(); }

    static Value text(std::string_view bytes);  // trailing blanks dropped
    static Value number(Decimal d) {
        Value v;
        const __int128 u = d.units();
        std::memcpy(v.s_, &u, sizeof u);
        v.s_[kKindAt] = static_cast<char>(Kind::Number);
        return v;
    }
    static Value number(long long n) { return number(Decimal::fromInt(n)); }
    static Value date(Date d) {
        Value v;
        std::memcpy(v.s_, &d.julianDay, sizeof d.julianDay);
        v.s_[kKindAt] = static_cast<char>(Kind::Date);
        return v;
    }
    static Value dateTime(DateTime d) {
        Value v;
        std::memcpy(v.s_, &d.julianDay, sizeof d.julianDay);
        std::memcpy(v.s_ + 4, &d.millis, sizeof d.millis);
        v.s_[kKindAt] = static_cast<char>(Kind::DateTime);
        return v;
    }
    // 'T', 'F' or '?' (not set)
    static Value logical(char c) {
        Value v;
        v.s_[0] = c;
        v.s_[kKindAt] = static_cast<char>(Kind::Logical);
        return v;
    }

    Kind kind() const { return static_cast<Kind>(s_[kKindAt]); }
    bool isNull() const { return kind() == Kind::Null; }

    // Accessors give the neutral value of the kind when the cell holds
    // another kind (an empty text, 0, the empty date).
    std::string_view asText() const {
        if (kind() != Kind::Text) return {};
        if (!onHeap()) return {s_, static_cast<size_t>(static_cast<unsigned char>(s_[kSizeAt]))};
        const char* data;
        size_t size;
        std::memcpy(&data, s_, sizeof data);
        std::memcpy(&size, s_ + sizeof data, sizeof size);
        return {data, size};
    }
    Decimal asNumber() const {
        if (kind() != Kind::Number) return {};
        __int128 u;
        std::memcpy(&u, s_, sizeof u);
        return Decimal::fromUnits(u);
    }
    quenara::Date asDate() const;
    quenara::DateTime asDateTime() const;
    char asLogical() const { return kind() == Kind::Logical ? s_[0] : '?'; }

    // Trimmed at both ends, as the rules that compare "with blanks trimmed".
    std::string_view trimmed() const;

    // Total order: Null < everything; text with padded comparison; numbers by
    // value; dates by day. Different kinds order by kind.
    friend std::strong_ordering operator<=>(const Value& a, const Value& b);
    // A text never ends in a blank (they are dropped as it is made), so the
    // padded comparison finds two texts equal exactly when their bytes are.
    friend bool operator==(const Value& a, const Value& b) {
        if (a.kind() != b.kind()) return false;
        if (a.kind() == Kind::Text) return a.asText() == b.asText();
        if (a.kind() == Kind::Number) return std::memcmp(a.s_, b.s_, sizeof(__int128)) == 0;
        return (a <=> b) == 0;
    }
    size_t hash() const;

    // What a person reads (numbers with their natural decimals, dates yyyy-mm-dd).
    std::string display() const;

private:
    static constexpr size_t kKindAt = 31, kSizeAt = 30, kInline = 30;
    static constexpr unsigned char kOnHeap = 0xFF;  // at kSizeAt: the text is held elsewhere
    bool onHeap() const { return static_cast<unsigned char>(s_[kSizeAt]) == kOnHeap; }
    // This (released, or never set) takes a copy of `o`'s text held elsewhere.
    void copyHeldText(const Value& o);
    void release() {
        if (kind() == Kind::Text && onHeap()) {
            char* data;
            std::memcpy(&data, s_, sizeof data);
            delete[] data;
        }
    }
    void setText(std::string_view bytes);
    alignas(16) char s_[32] = {};
};

// Blanks trimmed at both ends.
std::string_view trimBlanks(std::string_view s);

// The number with zeros in front up to `width` digits: (7, 2) -> "07",
// (-5, 3) -> "-005", (2024, 2) -> "2024".
std::string zeroPadded(long long n, size_t width);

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
