#include "SortKeys.h"

#include <algorithm>
#include <numeric>

#include "RecordRuns.h"

namespace quenara {
namespace {

// Big-endian with the sign bit flipped: signed integers that compare as bytes.
template <class Unsigned, class Int>
void putOrdered(Int v, char* out) {
    const Unsigned u = static_cast<Unsigned>(v) ^ (Unsigned(1) << (sizeof(Unsigned) * 8 - 1));
    for (size_t i = 0; i < sizeof(Unsigned); ++i) out[i] = static_cast<char>(u >> (8 * (sizeof(Unsigned) - 1 - i)));
}

// Rows from which the packing and the sort are shared among threads.
constexpr size_t kRowsPerPart = 16384;

}  // namespace

size_t PackedKeys::partsFor(size_t rows) { return std::clamp<size_t>(rows / kRowsPerPart, 1, readerThreads()); }

void PackedKeys::inParts(size_t rows, size_t parts, const std::function<void(size_t, size_t, size_t)>& work) {
    runInOrder(
        parts, parts, [&](size_t p) { work(p, rows * p / parts, rows * (p + 1) / parts); }, [](size_t) {});
}

size_t PackedKeys::payloadWidth(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Null: return 0;
        case Value::Kind::Text: return v.asText().size();
        case Value::Kind::Number: {
            // The fewest bytes that hold the amount as a signed integer: its
            // significant bits (those of its complement when negative) and a sign bit.
            const __int128 u = v.asNumber().units();
            const auto m = static_cast<unsigned __int128>(u ^ (u >> 127));
            const auto high = static_cast<uint64_t>(m >> 64), low = static_cast<uint64_t>(m);
            const size_t bits = high ? 128 - static_cast<size_t>(__builtin_clzll(high))
                                     : (low ? 64 - static_cast<size_t>(__builtin_clzll(low)) : 0);
            return bits / 8 + 1;
        }
        case Value::Kind::Date: return 4;
        case Value::Kind::DateTime: return 8;
        case Value::Kind::Logical: return 1;
    }
    return 0;
}

bool PackedKeys::fits(const Value& v, size_t width) {
    if (width == 0) return false;
    const size_t payload = width - 1;
    switch (v.kind()) {
        case Value::Kind::Null: return true;
        case Value::Kind::Text: return v.asText().size() <= payload;
        case Value::Kind::Number: {
            // An amount that fits in fewer bytes fits in these.
            if (payload >= sizeof(__int128)) return true;
            if (payload == 0) return false;
            const __int128 top = v.asNumber().units() >> (8 * payload - 1);
            return top == 0 || top == -1;
        }
        case Value::Kind::Date: return payload >= 4;
        case Value::Kind::DateTime: return payload >= 8;
        case Value::Kind::Logical: return payload >= 1;
    }
    return false;
}

void PackedKeys::pack(const Value& v, char* out, size_t width) {
    // Kinds order by their rank; within one column a kind's payload always
    // has the same width, the rest of the column being zeros.
    out[0] = static_cast<char>(v.kind());
    char* p = out + 1;
    switch (v.kind()) {
        case Value::Kind::Null: break;
        case Value::Kind::Text: {
            // Padded with blanks to the column's width: the padded comparison.
            std::string_view t = v.asText();
            std::memcpy(p, t.data(), t.size());
            std::memset(p + t.size(), ' ', width - 1 - t.size());
            break;
        }
        case Value::Kind::Number: {
            // As many bytes as the column's widest amount needs, all amounts
            // of the column alike, so they compare as the shorter integer.
            const size_t n = std::min(width - 1, sizeof(__int128));
            const auto u = static_cast<unsigned __int128>(v.asNumber().units()) ^
                           (static_cast<unsigned __int128>(1) << (8 * n - 1));
            for (size_t i = 0; i < n; ++i) p[i] = static_cast<char>(u >> (8 * (n - 1 - i)));
            break;
        }
        case Value::Kind::Date: putOrdered<uint32_t>(v.asDate().julianDay, p); break;
        case Value::Kind::DateTime:
            putOrdered<uint32_t>(v.asDateTime().julianDay, p);
            putOrdered<uint32_t>(v.asDateTime().millis, p + 4);
            break;
        case Value::Kind::Logical: putOrdered<uint8_t>(static_cast<signed char>(v.asLogical()), p); break;
    }
}

namespace {

// A row to sort with the first 16 bytes of its key at hand, so that most
// comparisons need not reach the key itself, wherever it lies in memory.
struct Sortable {
    uint64_t head0, head1;  // the key's first bytes, big-endian: they compare as the bytes do
    size_t row;
};

uint64_t bigEndian(const char* p, size_t n) {
    uint64_t v = 0;
    for (size_t i = 0; i < 8; ++i) v = v << 8 | (i < n ? static_cast<unsigned char>(p[i]) : 0u);
    return v;
}

}  // namespace

std::vector<size_t> PackedKeys::stableOrder() const {
    std::vector<size_t> order(rows_);
    std::iota(order.begin(), order.end(), 0);
    if (width_ == 0 || rows_ < 2) return order;
    const char* base = bytes_.get();
    const size_t w = width_;
    const size_t parts = partsFor(rows_);
    // Rows of one key that already stand together (a table in the order of a
    // longer key that begins with these columns) move as one: only the first
    // row of each such run is sorted, and the run follows it.
    std::vector<std::vector<size_t>> partStarts(parts);
    inParts(rows_, parts, [&](size_t part, size_t first, size_t last) {
        for (size_t r = first; r < last; ++r)
            if (r == 0 || !equal(r - 1, r)) partStarts[part].push_back(r);
    });
    std::vector<size_t> starts;
    for (const auto& p : partStarts) starts.insert(starts.end(), p.begin(), p.end());
    partStarts.clear();
    const size_t runs = starts.size();
    starts.push_back(rows_);
    // Runs of equal keys are told apart by their place, so the order is one
    // and the same however they are shared among threads, and equal keys
    // keep the order of their rows.
    const auto less = [base, w, &starts](const Sortable& a, const Sortable& b) {
        if (a.head0 != b.head0) return a.head0 < b.head0;
        if (a.head1 != b.head1) return a.head1 < b.head1;
        if (w > 16) {
            const int c = std::memcmp(base + starts[a.row] * w + 16, base + starts[b.row] * w + 16, w - 16);
            if (c != 0) return c < 0;
        }
        return a.row < b.row;
    };
    std::vector<Sortable> items(runs);
    const size_t sortParts = partsFor(runs);
    std::vector<size_t> bounds(sortParts + 1);
    for (size_t p = 0; p <= sortParts; ++p) bounds[p] = runs * p / sortParts;
    inParts(runs, sortParts, [&](size_t, size_t first, size_t last) {
        for (size_t i = first; i < last; ++i) {
            const char* key = base + starts[i] * w;
            items[i] = {bigEndian(key, w), w > 8 ? bigEndian(key + 8, w - 8) : 0, i};
        }
        const auto from = items.begin() + static_cast<std::ptrdiff_t>(first),
                   to = items.begin() + static_cast<std::ptrdiff_t>(last);
        // Rows already in order are common: looked at once, not sorted.
        if (!std::is_sorted(from, to, less)) std::sort(from, to, less);
    });
    mergeSortedParts(items.begin(), bounds, less);
    if (runs == rows_) {
        for (size_t r = 0; r < rows_; ++r) order[r] = items[r].row;
        return order;
    }
    size_t at = 0;
    for (const Sortable& run : items)
        for (size_t r = starts[run.row]; r < starts[run.row + 1]; ++r) order[at++] = r;
    return order;
}

}  // namespace quenara
