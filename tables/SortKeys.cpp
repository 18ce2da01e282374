#include "SortKeys.h"

#include <algorithm>
#include <numeric>

namespace quenara {
namespace {

// Big-endian with the sign bit flipped: signed integers that compare as bytes.
template <class Unsigned, class Int>
void putOrdered(Int v, char* out) {
    const Unsigned u = static_cast<Unsigned>(v) ^ (Unsigned(1) << (sizeof(Unsigned) * 8 - 1));
    for (size_t i = 0; i < sizeof(Unsigned); ++i) out[i] = static_cast<char>(u >> (8 * (sizeof(Unsigned) - 1 - i)));
}

}  // namespace

size_t PackedKeys::payloadWidth(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Null: return 0;
        case Value::Kind::Text: return v.asText().size();
        case Value::Kind::Number: {
            // The fewest bytes that hold the amount as a signed integer.
            const __int128 u = v.asNumber().units();
            size_t n = 1;
            while (n < sizeof(__int128) && (u >> (8 * n - 1) != 0 && u >> (8 * n - 1) != -1)) ++n;
            return n;
        }
        case Value::Kind::Date: return 4;
        case Value::Kind::DateTime: return 8;
        case Value::Kind::Logical: return 1;
    }
    return 0;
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

std::vector<size_t> PackedKeys::stableOrder() const {
    std::vector<size_t> order(rows_);
    std::iota(order.begin(), order.end(), 0);
    if (width_ == 0) return order;
    const char* base = bytes_.data();
    const size_t w = width_;
    std::sort(order.begin(), order.end(), [base, w](size_t a, size_t b) {
        const int c = std::memcmp(base + a * w, base + b * w, w);
        return c != 0 ? c < 0 : a < b;
    });
    return order;
}

}  // namespace quenara
