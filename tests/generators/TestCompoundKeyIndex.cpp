// The key index beside a working table: keys ascend, equal keys keep the records' order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CompoundKeyIndex.h"
#include "TempDir.h"

using namespace quenara;

// Enough records for the sort to be shared among threads, with keys that
// recur far apart and a few keys longer or shorter than the key length.
TEST(TestCompoundKeyIndex, KeysAscendEqualKeysInRecordOrder) {
    const test::TempDir dir;
    CompoundKeyIndex index("ALLTRACON1.DBF", "CPT+CTA_DIR", 8);
    std::vector<std::string> keys;
    for (int r = 0; r < 70000; ++r) {
        std::string key = std::to_string(5000 + (r * 7919) % 613) + "C" + std::to_string(r % 3);
        if (r % 1000 == 1) key += "LONGER";
        if (r % 1000 == 2) key = "9";
        index.add(key);
        keys.push_back(paddedKey(key, 8));
    }
    index.write(dir / "CDXalltracon1.idx");
    const auto read = CompoundKeyIndex::read(dir / "CDXalltracon1.idx");

    ASSERT_EQ(read.entries.size(), keys.size());
    std::vector<uint32_t> expected(keys.size());
    for (uint32_t r = 0; r < expected.size(); ++r) expected[r] = r + 1;
    std::stable_sort(expected.begin(), expected.end(),
                     [&](uint32_t a, uint32_t b) { return keys[a - 1] < keys[b - 1]; });
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(read.entries[i].record, expected[i]) << i;
        ASSERT_EQ(read.entries[i].key, keys[expected[i] - 1]) << i;
    }
}
