// The minimum amounts in valormin: stored with the moment; typed amounts taken only when unambiguous.
#include <gtest/gtest.h>

#include "CompanyFixture.h"
#include "FixedClock.h"
#include "MinimumAmountStore.h"

using namespace quenara;
using namespace quenara::test;

// "Aceptar" stamps the rows of the format with the moment of the change, to
// the second, and leaves the rows of other formats as they were.
TEST(TestMinimumAmounts, StoringStampsTheRowsOfTheFormatWithTheMoment) {
    CompanyFixture c;
    c.setMinimum(1001, "1", "2");
    c.setMinimum(1002, "3", "0");
    const Table before = c.readCompany("valormin");
    FixedClock clock({2031, 2, 28, 23, 59, 58});
    Recorder notes;
    ASSERT_EQ(storeMinimumAmounts(c.ws(), 1001, Decimal::fromInt(300), Decimal::fromInt(400), notes), Outcome::Done);

    const Table t = c.readCompany("valormin");
    const size_t nombre = t.column("nombre"), fecha = t.column("fecha");
    const DateTime moment{Date::fromYmd(2031, 2, 28).julianDay, ((23 * 60 + 59) * 60 + 58) * 1000};
    int stamped = 0;
    for (size_t r = 0; r < t.rowCount(); ++r) {
        if (t.at(r, nombre).trimmed() == "form1001") {
            EXPECT_EQ(t.at(r, fecha).asDateTime(), moment) << "row " << r;
            ++stamped;
        } else {
            EXPECT_EQ(t.at(r, fecha).asDateTime(), before.at(r, fecha).asDateTime()) << "row " << r;
        }
    }
    EXPECT_GT(stamped, 0);
}

// An amount typed with separators is read only where it reads one way:
// grouped with points or with commas, the decimals after the other sign; a
// single separator before three digits (1.000, 1,500) could be either.
TEST(TestMinimumAmounts, AmountsAreReadOnlyWhereTheyReadOneWay) {
    const struct {
        const char* typed;
        const char* read;  // nullptr: refused
    } cases[] = {
        {"1000000", "1000000"},
        {"1000000.50", "1000000.5"},
        {"1000000,50", "1000000.5"},
        {"1.000.000,50", "1000000.5"},
        {"1,000,000.50", "1000000.5"},
        {"1.000.000", "1000000"},
        {"1,000,000", "1000000"},
        {"1.000,50", "1000.5"},
        {"1,000.5", "1000.5"},
        {" 250 ", "250"},
        {"0,5", "0.5"},
        {"5.", "5"},
        {"-5000000", "-5000000"},
        {"1.000", nullptr},
        {"1,500", nullptr},
        {"1,2,3", nullptr},
        {"1.000.000.50", nullptr},
        {"1,000,000,50", nullptr},
        {"1.000,000", nullptr},
        {"10.000,5.0", nullptr},
        {"1000.000,50", nullptr},
        {"1.00.000", nullptr},
        {"1,00", "1"},
        {"1.005", nullptr},
        {"1.5050", nullptr},
        {",50", nullptr},
        {"1 000", nullptr},
        {"12x", nullptr},
        {"", nullptr},
        {"-", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto v = parseAmount(c.typed);
        if (c.read) {
            ASSERT_TRUE(v);
            EXPECT_EQ(v->toString(), c.read);
        } else {
            EXPECT_FALSE(v) << v->toString();
        }
    }
    // What the prompt shows reads back as the same amount.
    for (const char* shown : {"1,234,567.50", "0.00", "9,999,999.99"})
        EXPECT_EQ(groupedAmount(*parseAmount(shown)), shown);
}
