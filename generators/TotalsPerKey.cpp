#include "TotalsPerKey.h"

#include "SortKeys.h"

#include <algorithm>
#include <stdexcept>

namespace quenara {

TotalsPerKey::TotalsPerKey(Schema schema, const Columns& keys, const Columns& identity, const Columns& sums,
                           Identity rule)
    : schema_(std::move(schema)), rule_(rule) {
    auto idx = [&](const Columns& cols) {
        std::vector<size_t> out;
        for (const auto& c : cols) {
            auto i = schema_.find(c);
            if (!i) throw std::out_of_range("no field named " + c);
            out.push_back(*i);
        }
        return out;
    };
    keys_ = idx(keys);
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

// `get(c)` gives the new row's value of column c of this schema.
template <class Get>
void TotalsPerKey::addWith(Get get) {
    const size_t h = hashOfKey(keys_, get);
    uint32_t& first = firstOf(h);
    for (uint32_t i = first; i != UINT32_MAX; i = entries_[i].next) {
        Entry& e = entries_[i];
        if (e.hash != h) continue;
        bool same = true;
        for (size_t k : keys_)
            if (!(e.row[k] == get(k))) {
                same = false;
                break;
            }
        if (!same) continue;
        for (size_t s = 0; s < sums_.size(); ++s) e.sums[s] += get(sums_[s]).asNumber();
        if (rule_ == Identity::Least) {
            for (size_t c : identity_) {
                auto cmp = get(c) <=> e.row[c];
                if (cmp < 0) {
                    for (size_t n = 0; n < e.row.size(); ++n) e.row[n] = get(n);
                    break;
                }
                if (cmp > 0) break;
            }
        }
        return;
    }
    Entry e;
    e.row.reserve(schema_.size());
    for (size_t n = 0; n < schema_.size(); ++n) e.row.push_back(get(n));
    for (size_t s : sums_) e.sums.push_back(get(s).asNumber());
    e.hash = h;
    e.next = first;
    first = static_cast<uint32_t>(entries_.size());
    entries_.push_back(std::move(e));
}

void TotalsPerKey::add(std::span<const Value> row) {
    addWith([&](size_t c) -> const Value& { return row[c]; });
}

void TotalsPerKey::add(std::span<const Value> source, const std::vector<size_t>& columns) {
    addWith([&](size_t c) -> const Value& { return source[columns[c]]; });
}

void TotalsPerKey::merge(TotalsPerKey&& later) {
    // The later entries keep their hashes and are moved over, not copied: a
    // key not seen yet takes the later entry whole, a known one adds its sums
    // (and takes its row, under the least identity, when that sorts first).
    for (Entry& e : later.entries_) {
        uint32_t& first = firstOf(e.hash);
        Entry* known = nullptr;
        for (uint32_t i = first; i != UINT32_MAX && !known; i = entries_[i].next) {
            Entry& x = entries_[i];
            if (x.hash != e.hash) continue;
            bool same = true;
            for (size_t k : keys_)
                if (!(x.row[k] == e.row[k])) {
                    same = false;
                    break;
                }
            if (same) known = &x;
        }
        if (!known) {
            e.next = first;
            first = static_cast<uint32_t>(entries_.size());
            entries_.push_back(std::move(e));
            continue;
        }
        for (size_t s = 0; s < sums_.size(); ++s) known->sums[s] += e.sums[s];
        if (rule_ == Identity::Least) {
            for (size_t c : identity_) {
                auto cmp = e.row[c] <=> known->row[c];
                if (cmp < 0) {
                    known->row = std::move(e.row);
                    break;
                }
                if (cmp > 0) break;
            }
        }
    }
    later.entries_.clear();
    later.slots_.clear();
    later.usedSlots_ = 0;
}

std::vector<size_t> TotalsPerKey::order() const {
    // Every key is distinct, so the order of equal keys never arises.
    return PackedKeys(entries_.size(), keys_.size(),
                      [&](size_t e, size_t k) -> const Value& { return entries_[e].row[keys_[k]]; })
        .stableOrder();
}

Table TotalsPerKey::rows(int places) const {
    Table out(schema_);
    out.reserve(entries_.size());
    std::vector<Value> row;
    for (size_t i : order()) {
        row = entries_[i].row;
        for (size_t s = 0; s < sums_.size(); ++s) row[sums_[s]] = Value::number(entries_[i].sums[s].rounded(places));
        out.appendRow(row);
    }
    return out;
}

Table TotalsPerKey::takeRows(int places) {
    const std::vector<size_t> sorted = order();
    slots_.clear();
    usedSlots_ = 0;
    Table out(schema_);
    out.reserve(entries_.size());
    for (size_t i : sorted) {
        std::vector<Value>& row = entries_[i].row;
        for (size_t s = 0; s < sums_.size(); ++s) row[sums_[s]] = Value::number(entries_[i].sums[s].rounded(places));
        out.appendRow(std::move(row));
        row = {};
    }
    entries_.clear();
    entries_.shrink_to_fit();
    return out;
}

}  // namespace quenara
