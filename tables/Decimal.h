#pragma once
// Exact decimal amounts: a signed 128-bit integer of hundred-millionths.
// Wide enough for N(20,4) sums and for shares such as monto * porcenta / 100
// held without rounding; rounding is half away from zero. The range is
// symmetric, ±(2^127 - 1) units, so that every value has a negation; a result
// beyond it throws std::overflow_error instead of wrapping.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quenara {

class Decimal {
public:
    static constexpr int kScale = 8;
    static constexpr __int128 kOne = 100000000;  // 10^kScale
    static constexpr __int128 kMaxUnits = static_cast<__int128>(~static_cast<unsigned __int128>(0) >> 1);
    // What the overflow_error of an amount out of range says; the user sees it.
    static constexpr const char* kOutOfRange = "un importe excede el máximo que el programa maneja";

    constexpr Decimal() = default;
    // Throws std::overflow_error for the one 128-bit value outside the range.
    static constexpr Decimal fromUnits(__int128 units) {
        if (units < -kMaxUnits) throw std::overflow_error(kOutOfRange);
        Decimal d;
        d.units_ = units;
        return d;
    }
    static Decimal fromInt(long long v) { return fromUnits(static_cast<__int128>(v) * kOne); }
    // Reads "-123.45", "  12", "1e3" is not accepted; empty or blank gives nullopt.
    static std::optional<Decimal> parse(std::string_view text);
    static Decimal fromDouble(double v);  // rounded to kScale places

    __int128 units() const { return units_; }
    double toDouble() const;
    bool isZero() const { return units_ == 0; }
    bool isNegative() const { return units_ < 0; }

    // Rounded half away from zero to `places` decimals (0..kScale).
    Decimal rounded(int places) const;
    // Text with exactly `places` decimals (rounded), no padding.
    std::string toString(int places) const;
    // The same text written backwards from `end` (at most 64 bytes before
    // it); returns where it begins. No allocation, for the table writer.
    char* format(int places, char* end) const;
    // Shortest text that keeps the value exactly ("12.5", "-3", "0.00012").
    std::string toString() const;
    // Whole part after rounding to 0 places; throws std::overflow_error beyond int64.
    long long toInt64Rounded() const;

    Decimal operator-() const { return fromUnits(-units_); }
    Decimal& operator+=(Decimal o);
    Decimal& operator-=(Decimal o);
    friend Decimal operator+(Decimal a, Decimal b) { return a += b; }
    friend Decimal operator-(Decimal a, Decimal b) { return a -= b; }
    // Products and quotients are rounded half away from zero to kScale places.
    friend Decimal operator*(Decimal a, Decimal b);
    friend Decimal operator/(Decimal a, Decimal b);  // throws std::domain_error on 0

    friend bool operator==(Decimal a, Decimal b) { return a.units_ == b.units_; }
    friend auto operator<=>(Decimal a, Decimal b) { return a.units_ <=> b.units_; }

private:
    __int128 units_ = 0;
};

}  // namespace quenara
