// Exact decimals: parse and print, rounding half away from zero, exact shares, the range's ends.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "Decimal.h"

using quenara::Decimal;

TEST(TestDecimal, ParsesAndPrintsExactly) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The ninth decimal is rounded, not cut: 0.123456785 becomes 0.12345679. Without a number of
    // places, printing adds no padding zeros, and negative zero loses its sign.
    for (auto c :
         {Case{"12.5", "12.5"}, Case{"  -0.0001 ", "-0.0001"}, Case{"100", "100"}, Case{".5", "0.5"},
          Case{"-123456789012345.6789", "-123456789012345.6789"},
          // Either side of the longest amount read in 64-bit arithmetic.
          Case{"123456789012345678", "123456789012345678"}, Case{"-1234567890123456789", "-1234567890123456789"},
          Case{"1234567890.12345678", "1234567890.12345678"}, Case{"12345678901.12345678", "12345678901.12345678"},
          Case{"0.123456785", "0.12345679"}, Case{"1.", "1"}, Case{"+7", "7"}, Case{"-0", "0"}, Case{"-.5", "-0.5"}}) {
        auto d = Decimal::parse(c.in);
        // Stops the test here, since the next line dereferences the result.
        ASSERT_TRUE(d) << c.in;
        EXPECT_EQ(d->toString(), c.out) << c.in;
    }
    // Blank text is no error: it gives an empty result, whereas malformed text throws.
    EXPECT_FALSE(Decimal::parse("   "));
    EXPECT_THROW(Decimal::parse("12a"), std::invalid_argument);
    for (const char* bad : {"1.2.3", "-", ".", "1-2", "1 2", "--5", "1,5"})
        EXPECT_THROW(Decimal::parse(bad), std::invalid_argument) << bad;
}

TEST(TestDecimal, RoundsHalfAwayFromZero) {
    struct Case {
        const char* in;
        int places;
        const char* out;
    };
    // With a number of places the text is padded, so 7 gives 7.00, and a value that rounds to zero
    // prints without a minus, so -0.004 gives 0.00.
    for (auto c : {Case{"0.5", 0, "1"}, Case{"-0.5", 0, "-1"}, Case{"0.49", 0, "0"}, Case{"2.345", 2, "2.35"},
                   Case{"-2.345", 2, "-2.35"}, Case{"7", 2, "7.00"}, Case{"-0.004", 2, "0.00"},
                   // Wider than 64 bits before and after the rounding.
                   Case{"99999999999999999999.995", 2, "100000000000000000000.00"},
                   Case{"-123456789012345.6789", 3, "-123456789012345.679"}}) {
        // The parse result is dereferenced unchecked, so no case here may be blank.
        EXPECT_EQ(Decimal::parse(c.in)->toString(c.places), c.out) << c.in;
    }
}

TEST(TestDecimal, SharesStayExactThroughSums) {
    // 1/3 of an amount never enters a binary float: 30 % of 0.10 summed ten times.
    Decimal amount = *Decimal::parse("0.10"), pct = *Decimal::parse("30"), hundred = Decimal::fromInt(100);
    Decimal sum;
    // Each pass adds 0.10 * 30 / 100 = 0.03, starting from the zero of a default-constructed
    // amount.
    for (int i = 0; i < 10; ++i) sum += amount * pct / hundred;
    EXPECT_EQ(sum.toString(), "0.3");
    // N(20,4) sums fit.
    Decimal big = *Decimal::parse("9999999999999999.9999");
    // In units this sum has 25 digits, more than 64 bits hold.
    EXPECT_EQ((big + big).toString(4), "19999999999999999.9998");
    EXPECT_THROW(Decimal::fromInt(1) / Decimal(), std::domain_error);
}

// The range is ±(2^127 - 1) units: what passes either end, the most negative
// 128-bit value included, throws instead of wrapping, and what stays inside
// is exact up to the last unit.
TEST(TestDecimal, RefusesWhatPassesEitherEndOfTheRange) {
    const Decimal max = Decimal::fromUnits(Decimal::kMaxUnits), min = -max, unit = Decimal::fromUnits(1);
    struct Case {
        const char* what;
        // Deferred, so that an overflow is thrown inside the check of its own case and not while
        // the list is built.
        std::function<std::string()> compute;
        const char* text;  // nullptr: std::overflow_error
    };
    // Printing to 0 places may show ...159, one past the largest whole amount, while rounded(0)
    // throws because its result must itself be an amount. In the last case the dividend times kOne
    // is 784105727 short of the maximum, so the whole quotient is 0 units and the remainder rounds
    // it up to 1.
    const std::vector<Case> cases = {
        {"the maximum", [&] { return max.toString(8); }, "1701411834604692317316873037158.84105727"},
        {"the minimum", [&] { return min.toString(8); }, "-1701411834604692317316873037158.84105727"},
        {"the maximum to whole units", [&] { return max.toString(0); }, "1701411834604692317316873037159"},
        {"the minimum to whole units", [&] { return min.toString(0); }, "-1701411834604692317316873037159"},
        {"the minimum negated", [&] { return (-min).toString(); }, "1701411834604692317316873037158.84105727"},
        {"a sum reaching 2^127", [&] { return (max + unit).toString(); }, nullptr},
        {"a sum reaching -2^127", [&] { return (min + -unit).toString(); }, nullptr},
        {"a difference reaching -2^127", [&] { return (min - unit).toString(); }, nullptr},
        {"a difference at the minimum", [&] { return (min + unit - unit).toString(); },
         "-1701411834604692317316873037158.84105727"},
        {"the most negative units", [&] { return Decimal::fromUnits(-Decimal::kMaxUnits - 1).toString(); }, nullptr},
        {"the maximum rounded down", [&] { return max.rounded(2).toString(); }, "1701411834604692317316873037158.84"},
        {"the maximum rounded up past itself", [&] { return max.rounded(0).toString(); }, nullptr},
        {"the minimum rounded up past itself", [&] { return min.rounded(0).toString(); }, nullptr},
        {"a product past the maximum", [&] { return (max * Decimal::fromInt(2)).toString(); }, nullptr},
        {"a quotient past the maximum", [&] { return (max / *Decimal::parse("0.5")).toString(); }, nullptr},
        // The remainder is above half the divisor, and twice it does not fit.
        {"a quotient by the maximum",
         [&] { return (Decimal::fromUnits(Decimal::kMaxUnits / Decimal::kOne - 7) / max).toString(); }, "0.00000001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The null test comes first because a string must not be compared with a null pointer.
        if (c.text) EXPECT_EQ(c.compute(), c.text);
        else EXPECT_THROW(c.compute(), std::overflow_error);
    }
    // A refused sum leaves the amount as it was.
    Decimal sum = min;
    EXPECT_THROW(sum -= unit, std::overflow_error);
    EXPECT_EQ(sum, min);
}
