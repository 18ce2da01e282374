#include <gtest/gtest.h>

#include "Decimal.h"

using quenara::Decimal;

TEST(TestDecimal, ParsesAndPrintsExactly) {
    struct Case { const char* in; const char* out; };
    for (auto c : {Case{"12.5", "12.5"}, Case{"  -0.0001 ", "-0.0001"}, Case{"100", "100"}, Case{".5", "0.5"},
                   Case{"-123456789012345.6789", "-123456789012345.6789"}}) {
        auto d = Decimal::parse(c.in);
        ASSERT_TRUE(d) << c.in;
        EXPECT_EQ(d->toString(), c.out) << c.in;
    }
    EXPECT_FALSE(Decimal::parse("   "));
    EXPECT_THROW(Decimal::parse("12a"), std::invalid_argument);
    EXPECT_THROW(Decimal::parse("1.2.3"), std::invalid_argument);
}

TEST(TestDecimal, RoundsHalfAwayFromZero) {
    struct Case { const char* in; int places; const char* out; };
    for (auto c : {Case{"0.5", 0, "1"}, Case{"-0.5", 0, "-1"}, Case{"0.49", 0, "0"}, Case{"2.345", 2, "2.35"},
                   Case{"-2.345", 2, "-2.35"}, Case{"7", 2, "7.00"}}) {
        EXPECT_EQ(Decimal::parse(c.in)->toString(c.places), c.out) << c.in;
    }
}

TEST(TestDecimal, SharesStayExactThroughSums) {
    // 1/3 of an amount never enters a binary float: 30 % of 0.10 summed ten times.
    Decimal amount = *Decimal::parse("0.10"), pct = *Decimal::parse("30"), hundred = Decimal::fromInt(100);
    Decimal sum;
    for (int i = 0; i < 10; ++i) sum += amount * pct / hundred;
    EXPECT_EQ(sum.toString(), "0.3");
    // N(20,4) sums fit.
    Decimal big = *Decimal::parse("9999999999999999.9999");
    EXPECT_EQ((big + big).toString(4), "19999999999999999.9998");
    EXPECT_THROW(Decimal::fromInt(1) / Decimal(), std::domain_error);
}
