#pragma once
// One row per key with its sums and the identity that sorts first (or the
// first seen), ascending by the key: identity groups, amount groups, their
// join and one row per key, in one pass over the working rows.
#include <cstdint>
#include <span>
#include <vector>

#include "Decimal.h"
#include "Schema.h"
#include "Table.h"
#include "TableOps.h"

namespace quenara {

class TotalsPerKey {
public:
    enum class Identity { Least, First };
    // `schema`: the rows' columns. `keys`: the order of the result. `identity`:
    // the columns compared, in order, to choose the surviving identity.
    TotalsPerKey(Schema schema, const Columns& keys, const Columns& identity, const Columns& sums,
                 Identity rule = Identity::Least);
    void add(std::span<const Value> row);
    // The same for a row of another layout: column i of this one's schema is
    // source[columns[i]]; nothing is copied unless the row is kept.
    void add(std::span<const Value> source, const std::vector<size_t>& columns);
    // Folds in the totals of rows that came after this one's (a later run).
    void merge(TotalsPerKey&& later);
    size_t size() const { return entries_.size(); }
    // The rows ascending by the keys; the sums rounded to `places` decimals.
    Table rows(int places) const;
    // The same, handing the totals over and leaving this empty.
    Table takeRows(int places);

private:
    // The entries' rows live side by side in chunks of whole rows and their
    // sums in one array, so a new key costs no allocation of its own.
    struct Entry {
        size_t hash = 0;
        uint32_t next = UINT32_MAX;  // the next entry of the same hash bucket
    };
    Value* rowOf(size_t e) { return chunks_[e >> chunkShift_].data() + (e & (rowsPerChunk_ - 1)) * width_; }
    const Value* rowOf(size_t e) const { return chunks_[e >> chunkShift_].data() + (e & (rowsPerChunk_ - 1)) * width_; }
    Decimal* sumsOf(size_t e) { return sumValues_.data() + e * sums_.size(); }
    // A new entry's row, its cells null, and its sums at zero.
    Value* appendEntry(size_t hash, uint32_t next);
    template <class Get>
    void addWith(Get get);
    Schema schema_;
    size_t width_ = 0;
    // Chunks small enough for the allocator to hand a finished run's memory
    // to the next run instead of mapping fresh pages for every chunk.
    size_t rowsPerChunk_ = 1, chunkShift_ = 0;  // a power of two, found by a shift
    std::vector<size_t> keys_, identity_, sums_;
    Identity rule_;
    // Hash -> first entry, open addressing: no allocation per key.
    struct Slot {
        size_t hash = 0;
        uint32_t first = UINT32_MAX;  // UINT32_MAX: the slot is free
    };
    // Both arrays come and go with every run's totals: reused buffers.
    std::vector<Slot, ReusingAllocator<Slot>> slots_;
    size_t usedSlots_ = 0;
    uint32_t& firstOf(size_t hash);
    std::vector<Entry, ReusingAllocator<Entry>> entries_;
    std::vector<std::vector<Value>> chunks_;  // rowsPerChunk_ rows each, the last one filling
    std::vector<Decimal> sumValues_;          // sums_.size() per entry
    std::vector<size_t> order() const;
};

}  // namespace quenara
