#pragma once
// Rows put in order by a key of several values without comparing the values
// row against row: each row's key is packed once into bytes that compare, as
// a plain byte comparison, exactly as the values do (Value's order: kind, then
// text as if blank padded, numbers, dates). All keys live in one buffer, so a
// sort of many rows allocates nothing per row.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <stdexcept>
#include <vector>

#include "Value.h"

namespace quenara {

class PackedKeys {
public:
    // `rows` keys of `columns` values each; value(r, k) is row r's k-th value.
    template <class Get>
    PackedKeys(size_t rows, size_t columns, Get value) : rows_(rows) {
        // Many rows are packed by several threads, each its own rows.
        const size_t parts = partsFor(rows);
        std::vector<std::vector<size_t>> partWidths(parts, std::vector<size_t>(columns, 1));  // the kind byte
        inParts(rows, parts, [&](size_t part, size_t first, size_t last) {
            std::vector<size_t>& widths = partWidths[part];
            for (size_t r = first; r < last; ++r)
                for (size_t k = 0; k < columns; ++k) widths[k] = std::max(widths[k], room(value(r, k)));
        });
        std::vector<size_t> widths(columns, 1);
        for (const auto& w : partWidths)
            for (size_t k = 0; k < columns; ++k) widths[k] = std::max(widths[k], w[k]);
        packAll(widths, value, false);
    }
    // The same when the room of each column is known: `widths[k]` at least
    // room() of every value of column k (wider packs the same order).
    template <class Get>
    PackedKeys(size_t rows, const std::vector<size_t>& widths, Get value) : rows_(rows) {
        packAll(widths, value, true);
    }
    // The bytes a value takes in a key: its kind and its payload.
    static size_t room(const Value& v) { return 1 + payloadWidth(v); }
    size_t size() const { return rows_; }
    std::string_view key(size_t r) const { return {bytes_.get() + r * width_, width_}; }
    bool equal(size_t a, size_t b) const { return width_ == 0 || key(a) == key(b); }
    // The rows ascending by their keys, rows of equal keys in their own order.
    std::vector<size_t> stableOrder() const;

private:
    // `check`: widths given, each value's room is checked against them
    // before it is written.
    template <class Get>
    void packAll(const std::vector<size_t>& widths, Get value, bool check) {
        for (size_t w : widths) width_ += w;
        // Not cleared at once: each row is cleared as it is packed, so that
        // the fresh pages are first touched by all the packing threads.
        bytes_.reset(new char[rows_ * width_]);
        inParts(rows_, partsFor(rows_), [&](size_t, size_t first, size_t last) {
            for (size_t r = first; r < last; ++r) {
                char* out = bytes_.get() + r * width_;
                std::memset(out, 0, width_);
                for (size_t k = 0; k < widths.size(); ++k) {
                    const Value& v = value(r, k);
                    if (check && !fits(v, widths[k])) throw std::logic_error("a key wider than its column's room");
                    pack(v, out, widths[k]);
                    out += widths[k];
                }
            }
        });
    }
    // How many parts `rows` rows are cut into (1 for a few rows), and
    // work(part, first, last) for each, on several threads when more than one.
    static size_t partsFor(size_t rows);
    static void inParts(size_t rows, size_t parts, const std::function<void(size_t, size_t, size_t)>& work);
    static size_t payloadWidth(const Value& v);
    // room(v) <= width, without measuring the value.
    static bool fits(const Value& v, size_t width);
    static void pack(const Value& v, char* out, size_t width);
    size_t rows_ = 0, width_ = 0;
    std::unique_ptr<char[]> bytes_;
};

}  // namespace quenara
