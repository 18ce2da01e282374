#pragma once
// One row per key with its sums and the identity that sorts first (or the
// first seen), ascending by the key: identity groups, amount groups, their
// join and one row per key, in one pass over the working rows.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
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
    // How often one key comes back among the rows. `Seldom` (a group per
    // account and date: nearly a row each) keeps every row apart, and runs
    // folded in shards apart, and brings equal keys together only when they
    // are sorted for the result, instead of looking each row's key up.
    enum class Repeats { Often, Seldom };
    // `schema`: the rows' columns. `keys`: the order of the result. `identity`:
    // the columns compared, in order, to choose the surviving identity.
    TotalsPerKey(Schema schema, const Columns& keys, const Columns& identity, const Columns& sums,
                 Identity rule = Identity::Least, Repeats repeats = Repeats::Often);
    void add(std::span<const Value> row);
    // The same for a row of another layout: column i of this one's schema is
    // source[columns[i]]; nothing is copied unless the row is kept.
    void add(std::span<const Value> source, const std::vector<size_t>& columns);
    // Folds in the totals of rows that came after this one's (a later run).
    void merge(TotalsPerKey&& later);
    // The number of keys.
    size_t size() const;
    // The rows ascending by the keys; the sums rounded to `places` decimals.
    Table rows(int places) const;
    // The same, handing the totals over and leaving this empty.
    Table takeRows(int places);

private:
    friend class TotalsInShards;
    // An entry of these totals or of others of the same layout.
    struct EntryRef {
        TotalsPerKey* totals = nullptr;
        uint32_t entry = 0;
    };
    // Every entry, of this one and of its shards (in the order they came,
    // when kept apart).
    std::vector<EntryRef> entryRefs();
    size_t entryCount() const;
    // The entries named sorted by key: their indexes into `refs`, and where
    // each key begins among them, then the end (a key has many entries when
    // kept apart, else one).
    struct Sorted {
        std::vector<size_t> order, starts;
    };
    Sorted sortedEntries(std::span<const EntryRef> refs) const;
    // The rows of the entries named, ascending by the keys; their cells moved
    // out when `move`, else copied.
    Table rowsOf(std::span<const EntryRef> refs, int places, bool move) const;
    void clear();
    // merge() of only the later entries listed; their cells are moved out.
    void mergeEntries(TotalsPerKey& later, std::span<const uint32_t> which);
    // The entries' rows live side by side in chunks of whole rows and their
    // sums in one array, so a new key costs no allocation of its own.
    struct Entry {
        size_t hash = 0;
        uint32_t next = UINT32_MAX;  // the next entry of the same hash bucket
    };
    Value* rowOf(size_t e) { return chunks_[e >> chunkShift_].data() + (e & (rowsPerChunk_ - 1)) * width_; }
    const Value* rowOf(size_t e) const { return chunks_[e >> chunkShift_].data() + (e & (rowsPerChunk_ - 1)) * width_; }
    Decimal* sumsOf(size_t e) { return sumValues_.data() + e * sums_.size(); }
    // A new entry, its sums at zero: the chunk its row's cells are then
    // appended to, made in place rather than set over blank ones.
    std::vector<Value>& appendEntry(size_t hash, uint32_t next);
    // A new entry of the row that get(c) gives, or of the row and sums of
    // another entry moved over: its number.
    template <class Get>
    uint32_t addEntry(size_t hash, uint32_t next, Get get);
    uint32_t takeEntry(size_t hash, uint32_t next, Value* from, const Decimal* sums);
    template <class Get>
    void addWith(Get get);
    template <class Get>
    void addHashed(size_t hash, Get get);
    Schema schema_;
    size_t width_ = 0;
    // Chunks small enough for the allocator to hand a finished run's memory
    // to the next run instead of mapping fresh pages for every chunk.
    size_t rowsPerChunk_ = 1, chunkShift_ = 0;  // a power of two, found by a shift
    std::vector<size_t> keys_, identity_, sums_;
    // Per key column, the most room a key of the entries takes when packed
    // for the sort (PackedKeys::room), kept as they come.
    std::vector<size_t> keyRoom_;
    void roomFor(const Value* row);
    void roomOf(const TotalsPerKey& other);
    Identity rule_;
    // Kept apart (Seldom), taken from TotalsInShards: the shards are the
    // runs' totals in run order.
    Repeats repeats_;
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
    // Totals folded in shards (TotalsInShards::take) keep them: every entry
    // then lives in the shard of its hash, and this one holds none itself.
    std::vector<TotalsPerKey> shards_;
};

// The totals of a table's runs folded in by the threads that made them, so
// that no one thread merges them all: the keys are split among shards by
// their hash, and each shard takes the runs in table order (a run that comes
// early waits for the runs before it), which keeps the identity that
// survives and the sums exactly those of merging run after run. Totals whose
// keys seldom repeat are not merged at all: each run's are kept whole, in
// run order, for the sort of the result to bring equal keys together.
class TotalsInShards {
public:
    explicit TotalsInShards(const TotalsPerKey& empty);
    // Folds in the totals of run `run` (0-based, every run once); safe to
    // call from several threads at once.
    void fold(size_t run, TotalsPerKey&& totals);
    // The runs folded so far, once every run before them is: where the runs
    // of a next table folded into the same totals begin.
    size_t runsFolded() const;
    // Every run folded: the totals as one (its shards kept inside it),
    // leaving this empty.
    TotalsPerKey take();

private:
    friend class TotalsPerKey;
    static constexpr size_t kShards = 16;
    static size_t shardOf(size_t hash) { return (hash * 0x9E3779B97F4A7C15ull) >> 60; }
    // The entries of `totals`, listed in the shard of their hash.
    static void listByShard(const TotalsPerKey& totals, std::vector<uint32_t> (&entries)[kShards]);
    // A run's totals with its entries listed per shard, kept until every
    // shard has taken its part.
    struct Arrived {
        TotalsPerKey totals;
        std::vector<uint32_t> entries[kShards];
    };
    struct Shard {
        std::mutex m;
        std::unique_ptr<TotalsPerKey> totals;
        size_t next = 0;  // the run this shard takes next
        std::map<size_t, std::shared_ptr<Arrived>> waiting;
    };
    TotalsPerKey empty_;
    Shard shards_[kShards];
    // Keys that seldom repeat: every run's totals kept whole, by run.
    mutable std::mutex keptM_;
    std::map<size_t, TotalsPerKey> kept_;
    size_t keptInOrder_ = 0;  // runs 0 to this one less are all kept
};

}  // namespace quenara
