#include "TotalsPerKey.h"

#include "RecordRuns.h"
#include "SortKeys.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <stdexcept>

namespace quenara {

namespace {
constexpr size_t kChunkBytes = size_t(64) << 10;
// Rows from which the result is filled by several threads.
constexpr size_t kRowsPerPart = 16384;
}  // namespace

TotalsPerKey::TotalsPerKey(Schema schema, const Columns& keys, const Columns& identity, const Columns& sums,
                           Identity rule, Repeats repeats)
    : schema_(std::move(schema)), rule_(rule), repeats_(repeats) {
    auto idx = [&](const Columns& cols) {
        std::vector<size_t> out;
        for (const auto& c : cols) {
            auto i = schema_.find(c);
            if (!i) throw std::out_of_range("no field named " + c);
            out.push_back(*i);
        }
        return out;
    };
    width_ = schema_.size();
    while ((rowsPerChunk_ << 1) * sizeof(Value) * std::max<size_t>(1, width_) <= kChunkBytes) {
        rowsPerChunk_ <<= 1;
        ++chunkShift_;
    }
    keys_ = idx(keys);
    keyRoom_.assign(keys_.size(), 1);
    identity_ = idx(identity);
    sums_ = idx(sums);
}

uint32_t& TotalsPerKey::firstOf(size_t hash) {
    // Kept at most half full; a free slot found for a new hash takes it. The
    // slot taken is handed out before any growth, so it stays valid for use.
    if ((usedSlots_ + 1) * 2 > slots_.size()) {
        decltype(slots_) old(std::max<size_t>(64, slots_.size() * 2));
        old.swap(slots_);
        const size_t mask = slots_.size() - 1;
        for (const Slot& s : old)
            if (s.first != UINT32_MAX) {
                size_t i = (s.hash * 0x9E3779B97F4A7C15ull) >> 7 & mask;
                while (slots_[i].first != UINT32_MAX) i = (i + 1) & mask;
                slots_[i] = s;
            }
    }
    const size_t mask = slots_.size() - 1;
    size_t i = (hash * 0x9E3779B97F4A7C15ull) >> 7 & mask;
    while (slots_[i].first != UINT32_MAX && slots_[i].hash != hash) i = (i + 1) & mask;
    if (slots_[i].first == UINT32_MAX) {
        slots_[i].hash = hash;
        ++usedSlots_;
    }
    return slots_[i].first;
}

std::vector<Value>& TotalsPerKey::appendEntry(size_t hash, uint32_t next) {
    const size_t e = entries_.size();
    entries_.push_back({hash, next});
    if ((e & (rowsPerChunk_ - 1)) == 0) {
        chunks_.emplace_back();
        chunks_.back().reserve(rowsPerChunk_ * width_);
    }
    sumValues_.resize(sumValues_.size() + sums_.size());
    return chunks_.back();
}

// `get(c)` gives the new row's value of column c of this schema.
template <class Get>
void TotalsPerKey::addWith(Get get) {
    if (repeats_ == Repeats::Seldom) {
        // Every row an entry of its own, in the order the rows come: equal
        // keys are brought together when sorted.
        if (!shards_.empty()) throw std::logic_error("totals kept run by run take no more rows");
        addEntry(0, UINT32_MAX, get);
        return;
    }
    const size_t h = hashOfKey(keys_, get);
    if (!shards_.empty()) {
        shards_[TotalsInShards::shardOf(h)].addHashed(h, get);
        return;
    }
    addHashed(h, get);
}

template <class Get>
void TotalsPerKey::addHashed(size_t h, Get get) {
    uint32_t& first = firstOf(h);
    for (uint32_t i = first; i != UINT32_MAX; i = entries_[i].next) {
        if (entries_[i].hash != h) continue;
        Value* row = rowOf(i);
        bool same = true;
        for (size_t k : keys_)
            if (!(row[k] == get(k))) {
                same = false;
                break;
            }
        if (!same) continue;
        Decimal* sums = sumsOf(i);
        for (size_t s = 0; s < sums_.size(); ++s) sums[s] += get(sums_[s]).asNumber();
        if (rule_ == Identity::Least) {
            for (size_t c : identity_) {
                auto cmp = get(c) <=> row[c];
                if (cmp < 0) {
                    for (size_t n = 0; n < width_; ++n) row[n] = get(n);
                    break;
                }
                if (cmp > 0) break;
            }
        }
        return;
    }
    first = addEntry(h, first, get);
}

template <class Get>
uint32_t TotalsPerKey::addEntry(size_t hash, uint32_t next, Get get) {
    const auto e = static_cast<uint32_t>(entries_.size());
    std::vector<Value>& chunk = appendEntry(hash, next);
    for (size_t n = 0; n < width_; ++n) chunk.push_back(get(n));
    Decimal* sums = sumsOf(e);
    for (size_t s = 0; s < sums_.size(); ++s) sums[s] = get(sums_[s]).asNumber();
    roomFor(rowOf(e));
    return e;
}

uint32_t TotalsPerKey::takeEntry(size_t hash, uint32_t next, Value* from, const Decimal* sums) {
    const auto e = static_cast<uint32_t>(entries_.size());
    std::vector<Value>& chunk = appendEntry(hash, next);
    chunk.insert(chunk.end(), std::make_move_iterator(from), std::make_move_iterator(from + width_));
    std::copy_n(sums, sums_.size(), sumsOf(e));
    return e;
}

void TotalsPerKey::roomFor(const Value* row) {
    for (size_t k = 0; k < keys_.size(); ++k) keyRoom_[k] = std::max(keyRoom_[k], PackedKeys::room(row[keys_[k]]));
}

void TotalsPerKey::roomOf(const TotalsPerKey& other) {
    for (size_t k = 0; k < keys_.size(); ++k) keyRoom_[k] = std::max(keyRoom_[k], other.keyRoom_[k]);
}

void TotalsPerKey::add(std::span<const Value> row) {
    addWith([&](size_t c) -> const Value& { return row[c]; });
}

void TotalsPerKey::add(std::span<const Value> source, const std::vector<size_t>& columns) {
    addWith([&](size_t c) -> const Value& { return source[columns[c]]; });
}

void TotalsPerKey::merge(TotalsPerKey&& later) {
    if (repeats_ == Repeats::Seldom) {
        // The later entries follow these, in their order.
        if (!shards_.empty()) throw std::logic_error("totals kept run by run take no more rows");
        roomOf(later);
        for (const TotalsPerKey& shard : later.shards_) roomOf(shard);
        for (const EntryRef& ref : later.entryRefs())
            takeEntry(0, UINT32_MAX, ref.totals->rowOf(ref.entry), ref.totals->sumsOf(ref.entry));
        later.clear();
        return;
    }
    for (TotalsPerKey& shard : later.shards_) merge(std::move(shard));
    later.shards_.clear();
    if (shards_.empty()) {
        std::vector<uint32_t> all(later.entries_.size());
        for (size_t l = 0; l < all.size(); ++l) all[l] = static_cast<uint32_t>(l);
        mergeEntries(later, all);
    } else {
        std::vector<uint32_t> of[TotalsInShards::kShards];
        TotalsInShards::listByShard(later, of);
        for (size_t s = 0; s < shards_.size(); ++s) shards_[s].mergeEntries(later, of[s]);
    }
    later.clear();
}

void TotalsPerKey::clear() {
    slots_.clear();
    usedSlots_ = 0;
    entries_.clear();
    entries_.shrink_to_fit();
    chunks_.clear();
    chunks_.shrink_to_fit();
    sumValues_.clear();
    sumValues_.shrink_to_fit();
    shards_.clear();
    keyRoom_.assign(keys_.size(), 1);
}

size_t TotalsPerKey::entryCount() const {
    size_t n = entries_.size();
    for (const TotalsPerKey& shard : shards_) n += shard.entryCount();
    return n;
}

size_t TotalsPerKey::size() const {
    if (repeats_ == Repeats::Often || entryCount() == 0) return entryCount();
    auto& self = const_cast<TotalsPerKey&>(*this);
    return sortedEntries(self.entryRefs()).starts.size() - 1;
}

std::vector<TotalsPerKey::EntryRef> TotalsPerKey::entryRefs() {
    std::vector<EntryRef> refs;
    refs.reserve(entryCount());
    for (size_t e = 0; e < entries_.size(); ++e) refs.push_back({this, static_cast<uint32_t>(e)});
    for (TotalsPerKey& shard : shards_)
        for (size_t e = 0; e < shard.entries_.size(); ++e) refs.push_back({&shard, static_cast<uint32_t>(e)});
    return refs;
}

void TotalsPerKey::mergeEntries(TotalsPerKey& later, std::span<const uint32_t> which) {
    // The later entries keep their hashes and their cells are moved over: a
    // key not seen yet takes the later entry whole, a known one adds its sums
    // (and takes its row, under the least identity, when that sorts first).
    roomOf(later);
    for (const uint32_t l : which) {
        const size_t hash = later.entries_[l].hash;
        Value* from = later.rowOf(l);
        const Decimal* fromSums = later.sumsOf(l);
        uint32_t& first = firstOf(hash);
        uint32_t known = UINT32_MAX;
        for (uint32_t i = first; i != UINT32_MAX && known == UINT32_MAX; i = entries_[i].next) {
            if (entries_[i].hash != hash) continue;
            const Value* row = rowOf(i);
            bool same = true;
            for (size_t k : keys_)
                if (!(row[k] == from[k])) {
                    same = false;
                    break;
                }
            if (same) known = i;
        }
        if (known == UINT32_MAX) {
            first = takeEntry(hash, first, from, fromSums);
            continue;
        }
        Value* row = rowOf(known);
        Decimal* sums = sumsOf(known);
        for (size_t s = 0; s < sums_.size(); ++s) sums[s] += fromSums[s];
        if (rule_ == Identity::Least) {
            for (size_t c : identity_) {
                auto cmp = from[c] <=> row[c];
                if (cmp < 0) {
                    for (size_t n = 0; n < width_; ++n) row[n] = std::move(from[n]);
                    break;
                }
                if (cmp > 0) break;
            }
        }
    }
}

Table TotalsPerKey::rows(int places) const {
    // The cells are copied, not moved: this stays as it is.
    auto& self = const_cast<TotalsPerKey&>(*this);
    return rowsOf(self.entryRefs(), places, false);
}

Table TotalsPerKey::takeRows(int places) {
    Table out = rowsOf(entryRefs(), places, true);
    clear();
    return out;
}

TotalsPerKey::Sorted TotalsPerKey::sortedEntries(std::span<const EntryRef> refs) const {
    // The room of each key column is known from the entries as they came.
    std::vector<size_t> widths = keyRoom_;
    for (const TotalsPerKey& shard : shards_)
        for (size_t k = 0; k < keys_.size(); ++k) widths[k] = std::max(widths[k], shard.keyRoom_[k]);
    const PackedKeys keys(refs.size(), widths, [&](size_t r, size_t k) -> const Value& {
        return refs[r].totals->rowOf(refs[r].entry)[keys_[k]];
    });
    Sorted sorted{keys.stableOrder(), {}};
    // Merged totals hold every key once; kept apart, a key may have many
    // entries, which sorted stand together in the order they came.
    const size_t n = sorted.order.size();
    if (repeats_ == Repeats::Often) {
        sorted.starts.resize(n + 1);
        std::iota(sorted.starts.begin(), sorted.starts.end(), 0);
        return sorted;
    }
    sorted.starts = indexesWhere(n,
                                 [&](size_t i) { return i == 0 || !keys.equal(sorted.order[i - 1], sorted.order[i]); });
    sorted.starts.push_back(n);
    return sorted;
}

Table TotalsPerKey::rowsOf(std::span<const EntryRef> refs, int places, bool move) const {
    const Sorted sorted = sortedEntries(refs);
    const size_t n = sorted.starts.size() - 1;
    Table out(schema_);
    out.resizeRows(n);
    // Every row goes to a place of its own: many rows are made by several
    // threads, each its own stretch of the result. A key's entries in
    // several runs are one row, as merging them run after run would leave
    // it: their sums added in run order, the identity of the first run or
    // the least one (the first of equal ones).
    const size_t parts = std::clamp<size_t>(n / kRowsPerPart, 1, readerThreads());
    runInOrder(
        parts, parts,
        [&](size_t p) {
            std::vector<Decimal> total(sums_.size());
            for (size_t r = n * p / parts; r < n * (p + 1) / parts; ++r) {
                const size_t first = sorted.starts[r], last = sorted.starts[r + 1];
                const EntryRef* chosen = &refs[sorted.order[first]];
                const Decimal* sums = chosen->totals->sumsOf(chosen->entry);
                std::copy_n(sums, sums_.size(), total.begin());
                for (size_t i = first + 1; i < last; ++i) {
                    const EntryRef& other = refs[sorted.order[i]];
                    const Decimal* more = other.totals->sumsOf(other.entry);
                    for (size_t s = 0; s < sums_.size(); ++s) total[s] += more[s];
                    if (rule_ != Identity::Least) continue;
                    const Value* a = other.totals->rowOf(other.entry);
                    const Value* b = chosen->totals->rowOf(chosen->entry);
                    for (size_t c : identity_) {
                        auto cmp = a[c] <=> b[c];
                        if (cmp < 0) chosen = &other;
                        if (cmp != 0) break;
                    }
                }
                Value* from = chosen->totals->rowOf(chosen->entry);
                std::span<Value> to = out.row(r);
                if (move)
                    for (size_t c = 0; c < width_; ++c) to[c] = std::move(from[c]);
                else std::copy_n(from, width_, to.begin());
                for (size_t s = 0; s < sums_.size(); ++s) to[sums_[s]] = Value::number(total[s].rounded(places));
            }
        },
        [](size_t) {});
    return out;
}

TotalsInShards::TotalsInShards(const TotalsPerKey& empty) : empty_(empty) {
    if (empty.size() != 0) throw std::logic_error("totals folded in shards must start empty");
    for (Shard& s : shards_) s.totals = std::make_unique<TotalsPerKey>(empty);
}

void TotalsInShards::fold(size_t run, TotalsPerKey&& totals) {
    if (empty_.repeats_ == TotalsPerKey::Repeats::Seldom) {
        // Kept whole, to be sorted with the others.
        std::lock_guard lock(keptM_);
        kept_.emplace(run, std::move(totals));
        while (kept_.count(keptInOrder_)) ++keptInOrder_;
        return;
    }
    auto arrived = std::make_shared<Arrived>(Arrived{std::move(totals), {}});
    listByShard(arrived->totals, arrived->entries);
    // Every run goes through the shards in the same order, so that a run
    // finished after the one before it follows it from shard to shard,
    // merging its own part as soon as that one has left.
    for (size_t at = 0; at < kShards; ++at) {
        Shard& s = shards_[at];
        std::lock_guard lock(s.m);
        s.waiting.emplace(run, arrived);
        // Whoever brings the run a shard waits for takes it and every run
        // that came early after it.
        for (auto w = s.waiting.begin(); w != s.waiting.end() && w->first == s.next; w = s.waiting.erase(w)) {
            s.totals->mergeEntries(w->second->totals, w->second->entries[at]);
            ++s.next;
        }
    }
}

void TotalsInShards::listByShard(const TotalsPerKey& totals, std::vector<uint32_t> (&entries)[kShards]) {
    for (size_t e = 0; e < totals.entries_.size(); ++e)
        entries[shardOf(totals.entries_[e].hash)].push_back(static_cast<uint32_t>(e));
}

size_t TotalsInShards::runsFolded() const {
    if (empty_.repeats_ == TotalsPerKey::Repeats::Seldom) {
        std::lock_guard lock(keptM_);
        return keptInOrder_;
    }
    // Every shard takes every run, so any one of them tells.
    return shards_[0].next;
}

TotalsPerKey TotalsInShards::take() {
    TotalsPerKey all = empty_;
    if (empty_.repeats_ == TotalsPerKey::Repeats::Seldom) {
        std::lock_guard lock(keptM_);
        if (kept_.size() != keptInOrder_) throw std::logic_error("a run of the totals was never folded in");
        all.shards_.reserve(kept_.size());
        for (auto& [run, totals] : kept_) all.shards_.push_back(std::move(totals));
        kept_.clear();
        keptInOrder_ = 0;
        return all;
    }
    all.shards_.reserve(kShards);
    for (Shard& s : shards_) {
        if (!s.waiting.empty()) throw std::logic_error("a run of the totals was never folded in");
        all.shards_.push_back(std::move(*s.totals));
        *s.totals = empty_;
        s.next = 0;
    }
    return all;
}

}  // namespace quenara
