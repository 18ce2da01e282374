// A cell's value: dates as Julian days, text compared as if padded, equality agreeing with order.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Value.h"

using namespace quenara;

TEST(TestValue, DatesAreJulianDayNumbers) {
    // Day numbers are those of the day's noon. 1858-11-17 shows it: the Modified Julian Date
    // starts at its midnight, 2400000.5, so its noon gives 2400001.
    EXPECT_EQ(Date::fromYmd(2000, 1, 1).julianDay, 2451545);
    EXPECT_EQ(Date::fromYmd(1858, 11, 17).julianDay, 2400001);
    // There and back at the edges: the first day of year 1, a year's end, two leap days and the
    // last day with a four-digit year.
    for (auto [y, m, d] : {std::tuple{1, 1, 1}, {1999, 12, 31}, {2000, 2, 29}, {2024, 2, 29}, {9999, 12, 31}}) {
        int yy, mm, dd;
        Date::fromYmd(y, m, d).toYmd(yy, mm, dd);
        EXPECT_EQ(std::tuple(yy, mm, dd), std::tuple(y, m, d));
    }
    EXPECT_TRUE(Date::valid(2000, 2, 29));
    // 1900 divides by 100 but not by 400, so it has no 29 February, while 2000 does.
    EXPECT_FALSE(Date::valid(1900, 2, 29));
    EXPECT_FALSE(Date::valid(2011, 4, 31));
    EXPECT_FALSE(Date::valid(2011, 13, 1));
    EXPECT_EQ(Date::fromYmd(2011, 3, 4).year(), 2011);
    // A default Date stands for an empty date: it has year 0 and displays as blank text.
    EXPECT_EQ(Date{}.year(), 0);
    EXPECT_EQ(Value::date(Date::fromYmd(2011, 3, 4)).display(), "2011-03-04");
    EXPECT_EQ(Value::date({}).display(), "");
}

TEST(TestValue, TextComparesAsIfPaddedAndHashesAlike) {
    EXPECT_EQ(Value::text("AB"), Value::text("AB   "));
    EXPECT_EQ(Value::text("AB").hash(), Value::text("AB   ").hash());
    // The shorter text is compared as if followed by a blank, 0x20, which is below C, 0x43.
    EXPECT_LT(Value::text("AB"), Value::text("ABC"));
    EXPECT_LT(Value::text("AB\x01"), Value::text("AB"));  // below the padding blank
    // The byte must count as unsigned: 0xD1 is 209 that way, but -47 as a signed char, which would
    // put it before Z.
    EXPECT_LT(Value::text("Z"), Value::text("\xD1"));     // bytes, not letters: Ñ of cp1252 after Z
    EXPECT_EQ(Value::text("  x  ").trimmed(), "x");
    // Leading blanks are part of the value and only trailing ones go, whereas trimmed() drops
    // both.
    EXPECT_EQ(Value::text("  x  ").asText(), "  x");
}

TEST(TestValue, EqualityAgreesWithTheOrder) {
    const std::string longText(40, 'x');
    const std::vector<std::pair<Value, Value>> pairs = {
        {Value::text("AB"), Value::text("AB  ")},
        {Value::text("AB"), Value::text("ABC")},
        {Value::text(std::string("AB\0", 3)), Value::text("AB")},
        {Value::text(longText), Value::text(longText + "   ")},
        {Value::text(longText + "a"), Value::text(longText + "b")},
        {Value::text(""), Value()},
        {Value::number(Decimal::fromInt(5)), Value::number(*Decimal::parse("5.000"))},
        {Value::number(Decimal::fromInt(-5)), Value::number(Decimal::fromInt(5))},
        {Value::number(Decimal::fromInt(0)), Value::text("0")},
        {Value::date(Date::fromYmd(2024, 1, 31)), Value::date(Date::fromYmd(2024, 1, 31))},
    };
    for (const auto& [a, b] : pairs) {
        // No pair states its expected result; what matters is that == and <=> give the same
        // answer, in both directions.
        EXPECT_EQ(a == b, (a <=> b) == 0) << a.display() << " / " << b.display();
        EXPECT_EQ(b == a, (b <=> a) == 0) << a.display() << " / " << b.display();
    }
}

TEST(TestValue, KindsOrderAndAccessorsGiveNeutralValues) {
    EXPECT_EQ(Value::number(*Decimal::parse("1.50")), Value::number(*Decimal::parse("1.5")));
    EXPECT_EQ(Value::number(*Decimal::parse("1.50")).hash(), Value::number(*Decimal::parse("1.5")).hash());
    EXPECT_LT(Value::number(-2), Value::number(1));
    // Null is a value of its own, ordered before the empty text and not equal to it.
    EXPECT_LT(Value(), Value::text(""));
    EXPECT_NE(Value::text("0"), Value::number(0));
    // Reading a cell as a kind it does not hold gives zero, an empty text or '?' and does not
    // throw.
    EXPECT_EQ(Value::text("x").asNumber(), Decimal());
    EXPECT_TRUE(Value::number(3).asText().empty());
    EXPECT_EQ(Value::number(3).asLogical(), '?');
    // A date read as a date-time is its midnight; a date-time read as a date is its day.
    DateTime t{Date::fromYmd(2012, 5, 29).julianDay, 1000};
    EXPECT_EQ(Value::dateTime(t).asDate(), Date::fromYmd(2012, 5, 29));
    EXPECT_EQ(Value::date(Date::fromYmd(2012, 5, 29)).asDateTime().millis, 0);
    // The time is in milliseconds, so 1000 shows as one second past midnight.
    EXPECT_EQ(Value::dateTime(t).display(), "2012-05-29 00:00:01");
    EXPECT_EQ(Value::number(*Decimal::parse("-0.50")).display(), "-0.5");
}

// Texts up to 30 bytes are held in the cell, longer ones apart: copies and
// moves of each, and of the other kinds, must keep (or, moved from, empty)
// what the cell holds.
TEST(TestValue, CopiesAndMovesKeepWhatTheCellHolds) {
    const std::string inlineText(30, 'x'), longText = std::string(31, 'y') + "\xD1" + std::string(200, 'z');
    const std::vector<Value> cells = {Value::text(""),
                                      Value::text(inlineText),
                                      Value::text(longText),
                                      Value::number(-12345),
                                      Value::date(Date::fromYmd(2011, 6, 30)),
                                      Value::dateTime({2455743, 1000}),
                                      Value::logical('T'),
                                      Value()};
    for (const Value& original : cells) {
        Value copy = original;
        EXPECT_EQ(copy, original);
        EXPECT_EQ(copy.kind(), original.kind());
        EXPECT_EQ(copy.asText(), original.asText());
        if (!original.asText().empty()) { EXPECT_NE(copy.asText().data(), original.asText().data()); }
        Value assigned = Value::text(longText);  // assigned over a long text: its own bytes freed first
        assigned = copy;
        EXPECT_EQ(assigned.display(), original.display());
        Value moved = std::move(copy);
        EXPECT_EQ(moved.display(), original.display());
        EXPECT_EQ(copy.asText(), "");  // NOLINT(bugprone-use-after-move): what a moved-from cell holds
        if (original.kind() != Value::Kind::Text) { EXPECT_EQ(copy, original); }
        assigned = std::move(moved);
        EXPECT_EQ(assigned, original);
        const Value& same = assigned;  // through a reference: the compilers warn on a plain self-assignment
        assigned = same;               // self-assignment keeps the cell
        EXPECT_EQ(assigned, original);
    }
    EXPECT_EQ(Value::text(longText + "   ").asText().size(), longText.size());
}
