#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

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
