/*
 * Gives the 32-byte table cell its storage, typed reads, ordering, hashing and readable form, and
 * converts dates to and from Julian day numbers. Text enters through Value::text, which drops
 * trailing blanks and lets setText choose between the cell's own bytes and a heap buffer.
 * Comparison, hash and display branch on the kind byte and then read through the typed accessors.
 * Equal cells must hash alike, so the hash of a text depends on that dropping of blanks.
 */
#include "Value.h"

#include <functional>

namespace quenara {

std::string_view trimBlanks(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
}

// Julian day number conversions (proleptic Gregorian calendar).
Date Date::fromYmd(int y, int m, int d) {
    // January and February count as months 10 and 11 of the year before, which puts the leap day
    // at the end of the counted year. For January 1900, a is 1, yy is 6699 and mm is 10.
    int a = (14 - m) / 12;
    int yy = y + 4800 - a;
    int mm = m + 12 * a - 3;
    Date r;
    // (153 * mm + 2) / 5 is the number of days before month mm, counted from March: 0, 31, 61 and
    // so on. 1900-01-01 gives 1 + 306 + 2445135 + 1674 - 66 + 16 - 32045 = 2415021.
    r.julianDay = d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
    return r;
}

bool Date::valid(int y, int m, int d) {
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The range check above keeps this index within 0 to 11.
    int max = days[m - 1];
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) max = 29;
    return d <= max;
}

bool Date::validDigits(std::string_view digits) {
    if (digits.size() != 8) return false;
    int n[8];
    for (size_t i = 0; i < 8; ++i) {
        if (digits[i] < '0' || digits[i] > '9') return false;
        n[i] = digits[i] - '0';
    }
    return valid(n[0] * 1000 + n[1] * 100 + n[2] * 10 + n[3], n[4] * 10 + n[5], n[6] * 10 + n[7]);
}

void Date::toYmd(int& y, int& m, int& d) const {
    int a = julianDay + 32044;
    int b = (4 * a + 3) / 146097;
    // The product comes before the division because a century averages 36524.25 days. Day 2415021
    // gives a = 2447065, b = 66 and c = 2447065 - 2410600 = 36465.
    int c = a - 146097 * b / 4;
    int dd = (4 * c + 3) / 1461;
    int e = c - 1461 * dd / 4;
    int mm = (5 * e + 2) / 153;
    d = e - (153 * mm + 2) / 5 + 1;
    m = mm + 3 - 12 * (mm / 10);
    y = 100 * b + dd - 4800 + mm / 10;
}

int Date::year() const {
    if (empty()) return 0;
    int y, m, d;
    toYmd(y, m, d);
    return y;
}

void Value::copyHeldText(const Value& o) {
    // The cell may still hold the pointer that release() just freed. Marked Null, it does not free
    // it again if the allocation in setText throws.
    s_[kKindAt] = static_cast<char>(Kind::Null);
    setText(o.asText());
}

// Does not free an earlier buffer, so the cell must be new or released. The heap buffer is
// allocated before s_ changes.
void Value::setText(std::string_view bytes) {
    if (bytes.size() <= kInline) {
        std::memcpy(s_, bytes.data(), bytes.size());
        s_[kSizeAt] = static_cast<char>(bytes.size());
    } else {
        char* data = new char[bytes.size()];
        std::memcpy(data, bytes.data(), bytes.size());
        const size_t size = bytes.size();
        std::memcpy(s_, &data, sizeof data);
        std::memcpy(s_ + sizeof data, &size, sizeof size);
        s_[kSizeAt] = static_cast<char>(kOnHeap);
    }
    s_[kKindAt] = static_cast<char>(Kind::Text);
}

Value Value::text(std::string_view bytes) {
    size_t e = bytes.size();
    while (e > 0 && bytes[e - 1] == ' ') --e;
    Value v;
    v.setText(bytes.substr(0, e));
    return v;
}

Date Value::asDate() const {
    // Both kinds keep the day in the first four bytes, so a date and time gives its day here.
    if (kind() != Kind::Date && kind() != Kind::DateTime) return {};
    quenara::Date d;
    std::memcpy(&d.julianDay, s_, sizeof d.julianDay);
    return d;
}

DateTime Value::asDateTime() const {
    quenara::DateTime t;
    if (kind() == Kind::Date) std::memcpy(&t.julianDay, s_, sizeof t.julianDay);
    else if (kind() == Kind::DateTime) {
        std::memcpy(&t.julianDay, s_, sizeof t.julianDay);
        std::memcpy(&t.millis, s_ + 4, sizeof t.millis);
    }
    return t;
}

// The magnitude is taken in unsigned arithmetic, so the smallest long long, whose negation does
// not fit the signed type, still gives its digits.
std::string zeroPadded(long long n, size_t width) {
    // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on a
    // string literal added in front of a temporary string.
    const std::string digits = std::to_string(n < 0 ? -static_cast<unsigned long long>(n)
                                                    : static_cast<unsigned long long>(n));
    std::string out;
    if (n < 0) out += '-';
    if (digits.size() < width) out.append(width - digits.size(), '0');
    out += digits;
    return out;
}

std::string_view Value::trimmed() const { return trimBlanks(asText()); }

namespace {
// Text compared as if both sides were padded with blanks to the same length.
std::strong_ordering comparePadded(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    if (n) {
        const int c = std::memcmp(a.data(), b.data(), n);  // as unsigned bytes
        if (c != 0) return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    // The longer text's tail is compared with blanks: "AB" against "ABC" leaves "C", above a
    // blank, with sign -1, so the result is less. A tail byte below a blank, such as a tab, turns
    // the result round.
    std::string_view rest = a.size() > n ? a.substr(n) : b.substr(n);
    int sign = a.size() > n ? 1 : -1;
    for (unsigned char c : rest) {
        if (c != ' ') {
            bool greater = c > ' ';
            return (greater == (sign > 0)) ? std::strong_ordering::greater : std::strong_ordering::less;
        }
    }
    return std::strong_ordering::equal;
}
}  // namespace

std::strong_ordering operator<=>(const Value& a, const Value& b) {
    // Kinds order as their enum lists them, so a Date sorts before a DateTime even of an earlier
    // day.
    if (a.kind() != b.kind()) return static_cast<uint8_t>(a.kind()) <=> static_cast<uint8_t>(b.kind());
    switch (a.kind()) {
        case Value::Kind::Null: return std::strong_ordering::equal;
        case Value::Kind::Text: return comparePadded(a.asText(), b.asText());
        case Value::Kind::Number: return a.asNumber() <=> b.asNumber();
        case Value::Kind::Date: return a.asDate() <=> b.asDate();
        case Value::Kind::DateTime: return a.asDateTime() <=> b.asDateTime();
        case Value::Kind::Logical: return a.asLogical() <=> b.asLogical();
    }
    return std::strong_ordering::equal;
}

size_t Value::hash() const {
    switch (kind()) {
        case Kind::Null: return 0;
        case Kind::Text: return std::hash<std::string_view>{}(asText());  // stored without padding
        case Kind::Number: {
            __int128 u = asNumber().units();
            return std::hash<uint64_t>{}(static_cast<uint64_t>(u) ^ static_cast<uint64_t>(u >> 64) * 31);
        }
        case Kind::Date: return std::hash<int32_t>{}(asDate().julianDay) * 7;
        case Kind::DateTime: return std::hash<int64_t>{}(int64_t(asDateTime().julianDay) << 32 | asDateTime().millis);
        case Kind::Logical: return static_cast<size_t>(asLogical());
    }
    return 0;
}

std::string Value::display() const {
    switch (kind()) {
        case Kind::Null: return {};
        case Kind::Text: return std::string(asText());
        case Kind::Number: return asNumber().toString();
        case Kind::Date: {
            if (asDate().empty()) return {};
            int y, m, d;
            asDate().toYmd(y, m, d);
            return zeroPadded(y, 4) + '-' + zeroPadded(m, 2) + '-' + zeroPadded(d, 2);
        }
        case Kind::DateTime: {
            auto t = asDateTime();
            if (t.empty()) return {};
            int y, m, d;
            quenara::Date{t.julianDay}.toYmd(y, m, d);
            // Milliseconds are cut, not rounded: 45296789 gives 45296 seconds, shown as 12:34:56.
            const int s = t.millis / 1000;
            return zeroPadded(y, 4) + '-' + zeroPadded(m, 2) + '-' + zeroPadded(d, 2) + ' ' + zeroPadded(s / 3600, 2) +
                   ':' + zeroPadded(s / 60 % 60, 2) + ':' + zeroPadded(s % 60, 2);
        }
        case Kind::Logical: return std::string(1, asLogical());
    }
    return {};
}

}  // namespace quenara
