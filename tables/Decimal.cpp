#include "Decimal.h"

#include <cmath>
#include <stdexcept>

#include "Value.h"

namespace quenara {
namespace {

__int128 pow10(int n) {
    // The powers a rounding or a text of kScale places asks for, at hand.
    static constexpr int64_t kSmall[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    if (n >= 0 && n <= Decimal::kScale) return kSmall[n];
    __int128 r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

// a / b rounded half away from zero; b is never the most negative value.
// The remainder is compared with what is left of |b|, as twice a remainder
// of a divisor beyond 2^126 does not fit.
__int128 divRound(__int128 a, __int128 b) {
    // Amounts and divisors of 64 bits, the common case, in 64-bit arithmetic
    // (b = -1 left out: its quotient of INT64_MIN does not fit).
    if (a >= INT64_MIN && a <= INT64_MAX && b > 0 && b <= INT64_MAX) {
        const auto a64 = static_cast<int64_t>(a), b64 = static_cast<int64_t>(b);
        int64_t q = a64 / b64;
        const int64_t r = a64 % b64;
        const int64_t ar = r < 0 ? -r : r;
        if (r != 0 && ar >= b64 - ar) q += a64 < 0 ? -1 : 1;
        return q;
    }
    __int128 q = a / b;
    __int128 r = a % b;
    if (r != 0) {
        __int128 ar = r < 0 ? -r : r;
        __int128 ab = b < 0 ? -b : b;
        if (ar >= ab - ar) q += ((a < 0) != (b < 0)) ? -1 : 1;
    }
    return q;
}

[[noreturn]] void outOfRange() { throw std::overflow_error(Decimal::kOutOfRange); }

}  // namespace

std::optional<Decimal> Decimal::parse(std::string_view text) {
    const std::string_view t = trimBlanksAndNuls(text);
    if (t.empty()) return std::nullopt;
    bool neg = false;
    size_t i = 0;
    if (t[i] == '-' || t[i] == '+') {
        neg = t[i] == '-';
        ++i;
    }
    // The common amount, up to 18 digits in all, in 64-bit arithmetic.
    if (t.size() - i <= 19) {
        uint64_t whole64 = 0, frac64 = 0;
        int digits = 0, fracDigits64 = 0;
        bool point = false, plain = true;
        for (size_t j = i; j < t.size() && plain; ++j) {
            const char c = t[j];
            if (c == '.' && !point) point = true;
            else if (c >= '0' && c <= '9') {
                ++digits;
                if (point) {
                    frac64 = frac64 * 10 + static_cast<uint64_t>(c - '0');
                    ++fracDigits64;
                } else whole64 = whole64 * 10 + static_cast<uint64_t>(c - '0');
            } else plain = false;
        }
        if (plain && digits > 0 && digits <= 18 && fracDigits64 <= kScale) {
            const __int128 units = static_cast<__int128>(whole64) * kOne +
                                   static_cast<__int128>(frac64) * pow10(kScale - fracDigits64);
            return fromUnits(neg ? -units : units);
        }
    }
    __int128 whole = 0;
    __int128 frac = 0;
    int fracDigits = 0;
    bool anyDigit = false, sawPoint = false;
    // The largest whole part a Decimal holds, so that every value's text reads back.
    const __int128 limit = (~static_cast<unsigned __int128>(0) >> 1) / kOne;
    for (; i < t.size(); ++i) {
        char c = t[i];
        if (c == '.' || c == ',') {
            if (sawPoint || c == ',') throw std::invalid_argument("not a number");
            sawPoint = true;
            continue;
        }
        if (c < '0' || c > '9') throw std::invalid_argument("not a number");
        anyDigit = true;
        if (!sawPoint) {
            whole = whole * 10 + (c - '0');
            if (whole > limit) throw std::invalid_argument("number too large");
        } else if (fracDigits < kScale + 1) {
            frac = frac * 10 + (c - '0');
            ++fracDigits;
        }
    }
    if (!anyDigit) throw std::invalid_argument("not a number");
    __int128 units = whole * kOne;
    const __int128 fraction = fracDigits > kScale ? divRound(frac, 10) : frac * pow10(kScale - fracDigits);
    if (__builtin_add_overflow(units, fraction, &units)) throw std::invalid_argument("number too large");
    return fromUnits(neg ? -units : units);
}

Decimal Decimal::fromDouble(double v) {
    if (!std::isfinite(v)) throw std::invalid_argument("not a finite number");
    long double scaled = static_cast<long double>(v) * static_cast<long double>(kOne);
    if (std::fabs(scaled) > 1e36L) throw std::overflow_error("number too large");
    return fromUnits(static_cast<__int128>(std::roundl(scaled)));
}

double Decimal::toDouble() const {
    return static_cast<double>(static_cast<long double>(units_) / static_cast<long double>(kOne));
}

Decimal Decimal::rounded(int places) const {
    if (places >= kScale) return *this;
    if (places < 0) places = 0;
    __int128 step = pow10(kScale - places);
    __int128 units;
    // Near the maximum, rounding up passes it.
    if (__builtin_mul_overflow(divRound(units_, step), step, &units)) outOfRange();
    return fromUnits(units);
}

char* Decimal::format(int places, char* end) const {
    if (places > kScale) places = kScale;
    if (places < 0) places = 0;
    __int128 q = places == kScale ? units_ : divRound(units_, pow10(kScale - places));
    const bool neg = q < 0;
    // The magnitude in unsigned arithmetic, where negation is defined for every value.
    unsigned __int128 a = neg ? -static_cast<unsigned __int128>(q) : static_cast<unsigned __int128>(q);
    char* p = end;
    if (a <= UINT64_MAX) {
        // Every amount a table holds: in 64-bit arithmetic.
        auto v = static_cast<uint64_t>(a);
        if (places > 0) {
            for (int i = 0; i < places; ++i, v /= 10) *--p = static_cast<char>('0' + v % 10);
            *--p = '.';
        }
        do {
            *--p = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        if (neg) *--p = '-';
        return p;
    }
    int written = 0;
    // Whole digits fit 64 bits in every amount a table holds; the wide
    // division is only for the rest.
    do {
        if (places > 0 && written == places) *--p = '.';
        unsigned long long chunk;
        if (a > UINT64_MAX) {
            chunk = static_cast<unsigned long long>(a % 10);
            a /= 10;
        } else {
            unsigned long long small = static_cast<unsigned long long>(a);
            chunk = small % 10;
            a = small / 10;
        }
        *--p = static_cast<char>('0' + chunk);
        ++written;
    } while (a != 0 || written <= places);
    if (neg) *--p = '-';
    return p;
}

std::string Decimal::toString(int places) const {
    char buf[80];
    char* end = buf + sizeof buf;
    return std::string(format(places, end), end);
}

std::string Decimal::toString() const {
    std::string s = toString(kScale);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

long long Decimal::toInt64Rounded() const {
    __int128 q = divRound(units_, kOne);
    if (q > INT64_MAX || q < INT64_MIN) throw std::overflow_error("number too large");
    return static_cast<long long>(q);
}

Decimal& Decimal::operator+=(Decimal o) {
    __int128 sum;
    if (__builtin_add_overflow(units_, o.units_, &sum)) outOfRange();
    *this = fromUnits(sum);
    return *this;
}

Decimal& Decimal::operator-=(Decimal o) {
    __int128 difference;
    if (__builtin_sub_overflow(units_, o.units_, &difference)) outOfRange();
    *this = fromUnits(difference);
    return *this;
}

Decimal operator*(Decimal a, Decimal b) {
    __int128 p;
    if (__builtin_mul_overflow(a.units_, b.units_, &p)) outOfRange();
    return Decimal::fromUnits(divRound(p, Decimal::kOne));
}

Decimal operator/(Decimal a, Decimal b) {
    if (b.units_ == 0) throw std::domain_error("division by zero");
    __int128 n;
    if (__builtin_mul_overflow(a.units_, Decimal::kOne, &n)) outOfRange();
    return Decimal::fromUnits(divRound(n, b.units_));
}

}  // namespace quenara
