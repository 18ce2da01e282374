// Sort keys: stable order by values then row, merged in stretches as one merge, room refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "RecordRuns.h"
#include "SortKeys.h"

using namespace quenara;

namespace {

// The packed order against Value's own order, stable, for one and two key columns.
void expectValuesOrderThenRow(const std::vector<std::vector<Value>>& keys, const char* arrangement) {
    const size_t rows = keys.size();
    for (size_t columns : {1, 2}) {
        const PackedKeys packed(rows, columns, [&](size_t r, size_t k) -> const Value& { return keys[r][k]; });
        std::vector<size_t> expected(rows);
        std::iota(expected.begin(), expected.end(), 0);
        std::stable_sort(expected.begin(), expected.end(), [&](size_t a, size_t b) {
            for (size_t k = 0; k < columns; ++k) {
                auto c = keys[a][k] <=> keys[b][k];
                if (c != 0) return c < 0;
            }
            return false;
        });
        EXPECT_EQ(packed.stableOrder(), expected) << arrangement << ", " << columns << " columns";
    }
}

}  // namespace

// On enough rows to be sorted in parts: keys that agree over their first 16
// bytes and differ after them, texts of different lengths, negative and wide
// amounts, nulls, and many equal keys; scattered, standing together in runs
// (a key's runs apart from each other too), and already in order.
TEST(TestSortKeys, StableOrderIsValuesOrderThenRow) {
    const size_t rows = 50000;
    std::vector<std::vector<Value>> keys(rows);
    for (size_t r = 0; r < rows; ++r) {
        const std::string common = "TERCERO COMUN DE PRUEBA ";
        std::string text = r % 97 == 0 ? "" : common + std::to_string((r * 7919) % 211);
        if (r % 13 == 0) text = "TERCERO";
        if (r % 17 == 0) text = std::string("TERCERO") + static_cast<char>('C' - r % 3) + "MISMO RESTO";
        Value number = r % 101 == 0 ? Value() : Value::number(Decimal::fromInt(static_cast<long long>(r % 7) - 3));
        if (r % 1009 == 0) number = Value::number(*Decimal::parse("123456789012345678901.5"));
        keys[r] = {Value::text(text), number};
    }
    expectValuesOrderThenRow(keys, "scattered");

    // Runs of 1 to 5 equal rows, each key's rows in several runs.
    std::vector<std::vector<Value>> runs;
    for (size_t r = 0; runs.size() < rows; ++r)
        for (size_t n = 0; n <= r % 5 && runs.size() < rows; ++n) runs.push_back(keys[(r * 7) % 3001]);
    expectValuesOrderThenRow(runs, "in runs");

    std::vector<size_t> sorted(rows);
    std::iota(sorted.begin(), sorted.end(), 0);
    std::stable_sort(sorted.begin(), sorted.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    std::vector<std::vector<Value>> inOrder;
    for (size_t r : sorted) inOrder.push_back(keys[r]);
    expectValuesOrderThenRow(inOrder, "in order");
}

// Two sorted ranges merged in stretches on several threads give what one
// stable merge gives: equal keys of the first range first, whatever the
// sizes of the ranges (one empty, one far larger, both alike).
TEST(TestSortKeys, MergedInStretchesAsOneStableMerge) {
    struct Item {
        int key = 0;
        size_t tag = 0;  // the range and place it came from
    };
    const auto less = [](const Item& a, const Item& b) { return a.key < b.key; };
    for (const auto& [na, nb] : {std::pair<size_t, size_t>{60000, 60000}, {5000, 120000}, {0, 70000}, {90000, 17}}) {
        SCOPED_TRACE(std::to_string(na) + " and " + std::to_string(nb));
        std::vector<Item> items;
        uint32_t x = static_cast<uint32_t>(na * 31 + nb);
        for (size_t i = 0; i < na + nb; ++i) {
            x = x * 1103515245u + 12345u;
            items.push_back({static_cast<int>((x >> 8) % 500), i});
        }
        const auto mid = items.begin() + static_cast<std::ptrdiff_t>(na);
        std::stable_sort(items.begin(), mid, less);
        std::stable_sort(mid, items.end(), less);
        std::vector<Item> expected;
        std::merge(items.begin(), mid, mid, items.end(), std::back_inserter(expected), less);
        mergeInStretches(items.begin(), mid, items.end(), less, 4);
        ASSERT_EQ(items.size(), expected.size());
        for (size_t i = 0; i < items.size(); ++i) {
            ASSERT_EQ(items[i].key, expected[i].key) << i;
            ASSERT_EQ(items[i].tag, expected[i].tag) << i;
        }
    }
}

// Keys packed into the room given for their column: a value that needs more
// is refused rather than written past it, one that fits is taken, for every
// kind and for amounts on either side of a byte of sign.
TEST(TestSortKeys, GivenRoomRefusesOnlyWhatDoesNotFit) {
    const std::vector<Value> values = {Value(),
                                       Value::text(""),
                                       Value::text("ABC"),
                                       Value::number(Decimal::fromUnits(0)),
                                       Value::number(Decimal::fromUnits(127)),
                                       Value::number(Decimal::fromUnits(128)),
                                       Value::number(Decimal::fromUnits(-128)),
                                       Value::number(Decimal::fromUnits(-129)),
                                       Value::number(Decimal::fromUnits(32767)),
                                       Value::number(Decimal::fromUnits(-32769)),
                                       Value::number(*Decimal::parse("123456789012345678901.5")),
                                       Value::number(*Decimal::parse("-123456789012345678901.5")),
                                       Value::date(Date::fromYmd(2011, 1, 1)),
                                       Value::dateTime({2455563, 5}),
                                       Value::logical('T')};
    for (const Value& v : values) {
        const size_t room = PackedKeys::room(v);
        for (size_t width : {room - 1, room, room + 1, size_t(20)}) {
            if (width == 0) continue;
            auto pack = [&] {
                PackedKeys(1, std::vector<size_t>{width}, [&](size_t, size_t) -> const Value& { return v; });
            };
            if (width < room) EXPECT_THROW(pack(), std::logic_error) << v.display() << " in " << width;
            else EXPECT_NO_THROW(pack()) << v.display() << " in " << width;
        }
    }
}
