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
