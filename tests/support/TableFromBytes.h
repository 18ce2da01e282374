#pragma once
// A table of the program's own kind built from arbitrary bytes: its variant
// and code page, its fields (names, types, widths, decimals) and its rows
// (values of the fields' kinds, cells never set, deletion marks). The
// round-trip fuzz target draws its tables this way and the regression tests
// replay the inputs that once broke it, so both read bytes alike.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Table.h"

namespace quenara::test {

// Takes bytes from the front of the input; an exhausted input gives zeros.
class ByteSource {
public:
    ByteSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    size_t remaining() const { return size_ - pos_; }

    uint64_t bits(int bytes) {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v = (v << 8) | (pos_ < size_ ? data_[pos_++] : 0);
        return v;
    }
    template <typename T>
    T integral() {
        return static_cast<T>(bits(sizeof(T)));
    }
    // A number from lo to hi, both included, taking as few bytes as the range needs.
    template <typename T>
    T inRange(T lo, T hi) {
        const uint64_t range = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo);
        int bytes = 0;
        for (uint64_t r = range; r > 0; r >>= 8) ++bytes;
        const uint64_t v = bits(bytes);
        return static_cast<T>(static_cast<uint64_t>(lo) + (range == UINT64_MAX ? v : v % (range + 1)));
    }
    bool boolean() { return bits(1) & 1; }
    template <typename T, size_t N>
    T pick(const T (&choices)[N]) {
        return choices[inRange<size_t>(0, N - 1)];
    }
    // Up to `most` bytes: a length, then the bytes.
    std::string text(size_t most) {
        size_t n = std::min(inRange<size_t>(0, most), remaining());
        std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return s;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

struct TableFromBytes {
    uint8_t version = 0x30;
    Table table;
    std::vector<bool> deleted;

    static bool withDateTime(uint8_t v) { return v == 0x30 || v == 0x31 || v == 0x32; }

    explicit TableFromBytes(ByteSource& in) {
        static constexpr uint8_t kVersions[] = {0x30, 0x31, 0x32, 0x03, 0x83, 0x8B, 0xF5, 0x04};
        version = in.pick(kVersions);
        const uint8_t languageDriver = in.integral<uint8_t>();
        const size_t fieldCount = in.inRange<size_t>(1, 8);
        std::set<std::string> used;
        std::vector<FieldDef> fields;
        for (size_t i = 0; i < fieldCount; ++i) fields.push_back(field(in, i, used));
        table = Table(Schema(fields), languageDriver);
        const size_t rows = in.inRange<size_t>(0, 12);
        for (size_t r = 0; r < rows && in.remaining() > 0; ++r) {
            std::vector<Value> row;
            for (const auto& f : fields) row.push_back(value(in, f));
            table.appendRow(std::move(row));
            deleted.push_back(in.inRange<int>(0, 3) == 0);
        }
    }

    // What a field holds once `v` is written to it, as the reader gives it
    // back: text cut to the width (blanks and NULs at its end dropped),
    // numbers rounded to the field's decimals, logicals other than T and F
    // as not set, a cell never set as the blank of its type.
    static Value stored(const FieldDef& f, const Value& v) {
        if (v.isNull()) return Table::blankOf(f);
        switch (f.type) {
            case 'C': {
                std::string_view t = v.asText().substr(0, std::min(v.asText().size(), static_cast<size_t>(f.length)));
                while (!t.empty() && (t.back() == ' ' || t.back() == '\0')) t.remove_suffix(1);
                return Value::text(t);
            }
            case 'N':
            case 'F': return Value::number(v.asNumber().rounded(std::min(f.decimals, Decimal::kScale)));
            case 'I': return Value::number(v.asNumber().rounded(0));
            case 'Y': return Value::number(v.asNumber().rounded(4));
            case 'B': return Value::number(Decimal::fromDouble(v.asNumber().toDouble()));
            case 'D': return Value::date(v.asDate());
            case 'T': return v.asDateTime().empty() ? Value::dateTime({}) : v;
            case 'L': {
                char c = v.asLogical();
                return Value::logical(c == 'T' || c == 'F' ? c : '?');
            }
            default: return v;
        }
    }

private:
    static std::string name(ByteSource& in, size_t index, std::set<std::string>& used) {
        static const std::string kFirst = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        static const std::string kRest = kFirst + "0123456789_";
        std::string n(1, kFirst[in.inRange<size_t>(0, kFirst.size() - 1)]);
        const size_t extra = in.inRange<size_t>(0, 9);
        for (size_t i = 0; i < extra; ++i) n += kRest[in.inRange<size_t>(0, kRest.size() - 1)];
        if (!used.insert(FieldDef::upper(n)).second) {
            n = "F" + std::to_string(index);
            used.insert(n);
        }
        return n;
    }

    FieldDef field(ByteSource& in, size_t index, std::set<std::string>& used) const {
        static constexpr char kTypes[] = {'C', 'N', 'F', 'D', 'T', 'L', 'I', 'Y', 'B'};
        FieldDef f;
        f.name = name(in, index, used);
        f.type = in.pick(kTypes);
        if (f.type == 'B' && !withDateTime(version)) f.type = 'N';  // a memo pointer there, never written by us
        // Mostly the width of the type; now and then any width, which the
        // writer must refuse or write so that it reads back.
        const bool oddWidth = in.inRange<int>(0, 15) == 0;
        switch (f.type) {
            case 'C': f.length = in.inRange<int>(1, oddWidth ? 300 : 254); break;
            case 'N':
            case 'F':
                f.length = in.inRange<int>(1, oddWidth ? 60 : 32);
                f.decimals = in.inRange<int>(0, oddWidth ? f.length : std::min(f.length - 1, 15));
                break;
            case 'I': f.length = oddWidth ? in.inRange<int>(1, 20) : 4; break;
            case 'L': f.length = oddWidth ? in.inRange<int>(1, 20) : 1; break;
            default: f.length = oddWidth ? in.inRange<int>(1, 20) : 8; break;
        }
        return f;
    }

    static Value value(ByteSource& in, const FieldDef& f) {
        if (in.inRange<int>(0, 7) == 0) return Value();  // a cell never set
        switch (f.type) {
            case 'C': return Value::text(in.text(static_cast<size_t>(f.length) + 4));
            case 'D': return Value::date(Date{in.inRange<int32_t>(-2000, 5375000)});
            case 'T': {
                int32_t day = in.boolean() ? 0 : in.inRange<int32_t>(1700000, 5400000);
                int32_t ms = in.boolean() ? in.inRange<int32_t>(0, 86399999) : in.integral<int32_t>();
                return Value::dateTime({day, ms});
            }
            case 'L': {
                static constexpr char kLogicals[] = {'T', 'F', '?', ' ', 'x', '\0', 't'};
                return Value::logical(in.pick(kLogicals));
            }
            default: {
                // Units times a power of ten: from hundred-millionths to
                // beyond any field.
                __int128 units = in.integral<int64_t>();
                const int shift = in.inRange<int>(0, 19);
                for (int i = 0; i < shift; ++i) units *= 10;
                return Value::number(Decimal::fromUnits(units));
            }
        }
    }
};

}  // namespace quenara::test
