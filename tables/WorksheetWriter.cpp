#include "WorksheetWriter.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "CodePage.h"
#include "FileOps.h"
#include "ReusedBuffers.h"
#include "TableError.h"

namespace quenara {
namespace {

// Record identifiers of the Excel 2.x worksheet stream.
enum RecordId : uint16_t {
    kDimensions = 0x0000,
    kBlank = 0x0001,
    kNumber = 0x0003,
    kLabel = 0x0004,
    kBof = 0x0009,
    kEof = 0x000A,
    kFormat = 0x001E,
    kFont = 0x0031,
    kCodePage = 0x0042,
    kXf = 0x0043,
};

constexpr uint16_t kBofVersion = 0x0002;
constexpr uint16_t kBofWorksheet = 0x0010;

// Excel 2.x cells carry their formatting twice: byte 0 of their attributes
// names the XF record (bits 0-5) and the protection (locked, as Excel's
// default), byte 1 the FORMAT record by its order (font 0 in bits 6-7), byte 2
// the alignment (general). Some readers look at the one, some at the other.
constexpr uint8_t kCellLocked = 0x40;

// Serial day 0 of the 1900 date system (1899-12-30) as a Julian day. Excel
// counts 1900 as a leap year, so from 1900-03-01 on the serial is the days
// since this epoch; before that it is one day less.
constexpr int32_t kEpochJulianDay = 2415019;
constexpr int32_t kMarch1900JulianDay = 2415080;
constexpr int32_t kJanuary1900JulianDay = 2415021;
constexpr double kMillisPerDay = 86400000.0;

// The sheet's bytes, in a reused buffer: a step writes many sheets of about
// the same size, one after another.
class Stream {
public:
    explicit Stream(size_t reserve) : buffer_(reserve) {}

    void record(uint16_t id, uint16_t length) {
        u16(id);
        u16(length);
    }
    void u8(uint8_t v) {
        const char b = static_cast<char>(v);
        put(&b, 1);
    }
    void u16(uint16_t v) {
        const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
        put(b, 2);
    }
    void f64(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        char b[8];
        for (int i = 0; i < 8; ++i) b[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
        put(b, 8);
    }
    void bytes(std::string_view b) { put(b.data(), b.size()); }
    // A byte string with a one-byte length, cut at 255 bytes.
    void shortString(std::string_view b) {
        if (b.size() > 255) b = b.substr(0, 255);
        u8(static_cast<uint8_t>(b.size()));
        bytes(b);
    }
    std::string_view data() const { return {buffer_.data(), size_}; }

private:
    void put(const char* p, size_t n) {
        if (n == 0) return;
        if (size_ + n > buffer_.capacity()) grow(size_ + n);
        std::memcpy(buffer_.data() + size_, p, n);
        size_ += n;
    }
    void grow(size_t needed) {
        ReusedBuffer larger(std::max(needed, 2 * buffer_.capacity()));
        if (size_) std::memcpy(larger.data(), buffer_.data(), size_);
        buffer_ = std::move(larger);
    }
    ReusedBuffer buffer_;
    size_t size_ = 0;
};

// The nearest double to the decimal. Units below 2^53 and 10^8 are both
// exact doubles, so one division rounds correctly; beyond that the decimal
// text is read, which also rounds correctly.
double toIeee(Decimal d) {
    constexpr __int128 kExact = static_cast<__int128>(1) << 53;
    __int128 u = d.units();
    if (u > -kExact && u < kExact)
        return static_cast<double>(static_cast<int64_t>(u)) / static_cast<double>(Decimal::kOne);
    std::string text = d.toString();
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

// Excel serial day of a Julian day; false before 1900, which the 1900 date
// system cannot show.
bool serialDay(int32_t julianDay, double& serial) {
    if (julianDay < kJanuary1900JulianDay) return false;
    serial = julianDay >= kMarch1900JulianDay ? julianDay - kEpochJulianDay : julianDay - kEpochJulianDay - 1;
    return true;
}

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

class SheetWriter {
public:
    // `rows`: the table's rows written, in order.
    SheetWriter(const Table& table, std::span<const size_t> rows, Stream& out)
        : table_(table), rows_(rows), out_(out) {}

    void write() {
        const Schema& schema = table_.schema();

        out_.record(kBof, 4);
        out_.u16(kBofVersion);
        out_.u16(kBofWorksheet);

        out_.record(kCodePage, 2);
        out_.u16(static_cast<uint16_t>(codePageNumber(codePageOf(table_.languageDriver()))));

        constexpr std::string_view kFontName = "Arial";
        out_.record(kFont, static_cast<uint16_t>(5 + kFontName.size()));
        out_.u16(200);  // 10 points, in twips
        out_.u16(0);
        out_.shortString(kFontName);

        // Formats are numbered by their order; the cells name them by index.
        format("General");
        format("yyyy-mm-dd");
        format("yyyy-mm-dd hh:mm:ss");
        // One XF per format, in the same order, so a cell's XF index equals
        // its format index.
        for (uint8_t f : {kGeneral, kDateFormat, kDateTimeFormat}) {
            out_.record(kXf, 4);
            out_.u8(0);  // font
            out_.u8(0);
            out_.u8(kCellLocked | f);
            out_.u8(0);  // general alignment, no borders
        }

        const size_t rows = rows_.size() + 1;
        const size_t cols = table_.columnCount();
        out_.record(kDimensions, 8);
        out_.u16(0);
        out_.u16(cols ? static_cast<uint16_t>(rows) : 0);
        out_.u16(0);
        out_.u16(static_cast<uint16_t>(cols));

        for (size_t c = 0; c < cols; ++c) label(0, c, kGeneral, lowerAscii(schema[c].name));

        std::vector<uint8_t> columnFormat(cols, kGeneral);
        for (size_t c = 0; c < cols; ++c) {
            if (schema[c].type == 'D') columnFormat[c] = kDateFormat;
            if (schema[c].type == 'T') columnFormat[c] = kDateTimeFormat;
        }
        for (size_t r = 0; r < rows_.size(); ++r) {
            auto row = table_.row(rows_[r]);
            for (size_t c = 0; c < cols; ++c) cell(r + 1, c, columnFormat[c], row[c]);
        }

        out_.record(kEof, 0);
    }

private:
    static constexpr uint8_t kGeneral = 0;
    static constexpr uint8_t kDateFormat = 1;
    static constexpr uint8_t kDateTimeFormat = 2;

    void format(std::string_view text) {
        out_.record(kFormat, static_cast<uint16_t>(1 + text.size()));
        out_.shortString(text);
    }

    // A cell's record header, position and attributes, put out at once.
    void position(uint16_t id, uint16_t length, size_t row, size_t col, uint8_t format) {
        const auto r = static_cast<uint16_t>(row), c = static_cast<uint16_t>(col);
        const char b[11] = {static_cast<char>(id & 0xFF),
                            static_cast<char>(id >> 8),
                            static_cast<char>(length & 0xFF),
                            static_cast<char>(length >> 8),
                            static_cast<char>(r & 0xFF),
                            static_cast<char>(r >> 8),
                            static_cast<char>(c & 0xFF),
                            static_cast<char>(c >> 8),
                            static_cast<char>(kCellLocked | format),
                            static_cast<char>(format),
                            0};
        out_.bytes(std::string_view(b, sizeof b));
    }

    void label(size_t row, size_t col, uint8_t format, std::string_view text) {
        if (text.size() > 255) text = text.substr(0, 255);
        position(kLabel, static_cast<uint16_t>(8 + text.size()), row, col, format);
        out_.shortString(text);
    }

    void number(size_t row, size_t col, uint8_t format, double v) {
        position(kNumber, 15, row, col, format);
        out_.f64(v);
    }

    void blank(size_t row, size_t col, uint8_t format) { position(kBlank, 7, row, col, format); }

    // What the cell holds decides its record; the column's type only gives
    // an empty cell its format. A date before 1900, which the sheet's date
    // system cannot hold, goes as its text.
    void cell(size_t row, size_t col, uint8_t columnFormat, const Value& v) {
        switch (v.kind()) {
            case Value::Kind::Text:
                if (v.asText().empty()) blank(row, col, columnFormat);
                else label(row, col, kGeneral, v.asText());
                return;
            case Value::Kind::Number: number(row, col, kGeneral, toIeee(v.asNumber())); return;
            case Value::Kind::Date: {
                Date d = v.asDate();
                double serial;
                if (d.empty()) blank(row, col, columnFormat);
                else if (serialDay(d.julianDay, serial)) number(row, col, kDateFormat, serial);
                else label(row, col, kGeneral, v.display());
                return;
            }
            case Value::Kind::DateTime: {
                DateTime t = v.asDateTime();
                double serial;
                if (t.empty()) blank(row, col, columnFormat);
                else if (serialDay(t.julianDay, serial))
                    number(row, col, kDateTimeFormat, serial + t.millis / kMillisPerDay);
                else label(row, col, kGeneral, v.display());
                return;
            }
            case Value::Kind::Logical: {
                char c = v.asLogical();
                if (c == 'T' || c == 'F') label(row, col, kGeneral, std::string_view(&c, 1));
                else blank(row, col, columnFormat);
                return;
            }
            case Value::Kind::Null: blank(row, col, columnFormat); return;
        }
    }

    const Table& table_;
    std::span<const size_t> rows_;
    Stream& out_;
};

}  // namespace

void writeWorksheet(const std::filesystem::path& file, const Table& table, const std::function<void()>& beforeCommit) {
    std::vector<size_t> rows(table.rowCount());
    for (size_t r = 0; r < rows.size(); ++r) rows[r] = r;
    writeWorksheet(file, table, rows, beforeCommit);
}

void writeWorksheet(const std::filesystem::path& file, const Table& table, std::span<const size_t> rows,
                    const std::function<void()>& beforeCommit) {
    // The limits of the Excel 2.x sheet: checked before anything is written.
    if (rows.size() + 1 > kWorksheetMaxRows)
        throw TableError(file, "la hoja admite " + std::to_string(kWorksheetMaxRows - 1) +
                                   " registros y la tabla tiene " + std::to_string(rows.size()));
    if (table.columnCount() > kWorksheetMaxColumns)
        throw TableError(file, "la hoja admite " + std::to_string(kWorksheetMaxColumns) +
                                   " columnas y la tabla tiene " + std::to_string(table.columnCount()));
    // Text with a byte the sheet's code page leaves undefined (0x81 in 1252)
    // makes a sheet the spreadsheets cannot open: refused as a character
    // the code page cannot hold, naming the field and the record.
    const CodePage cp = codePageOf(table.languageDriver());
    for (size_t c = 0; c < table.columnCount(); ++c) {
        if (table.schema()[c].type != 'C') continue;
        for (size_t r : rows) {
            const Value& v = table.at(r, c);
            if (v.kind() == Value::Kind::Text && !definesAll(v.asText(), cp))
                throw TableError(file, unheldCharacter(table.schema()[c].name, r + 1, cp, toUtf8(v.asText(), cp)));
        }
    }
    try {
        // The whole sheet is built in memory and written in one pass.
        Stream stream(64 + table.columnCount() * 24 * (rows.size() + 1));
        SheetWriter(table, rows, stream).write();
        AtomicFile out(file);
        out.write(stream.data());
        out.sync();
        if (beforeCommit) beforeCommit();
        out.commit();
    } catch (const TableError&) { throw; } catch (const std::exception& e) {
        throw TableError(file, std::string("no se pudo escribir (") + e.what() + ")");
    }
}

std::filesystem::path exportWorksheet(const std::filesystem::path& folder, const std::string& name, const Table& source,
                                      const std::function<void()>& beforeCommit) {
    auto file = folder / (name + ".xls");
    writeWorksheet(file, source, beforeCommit);
    return file;
}

std::filesystem::path exportWorksheet(const std::filesystem::path& folder, const std::string& name, const Table& source,
                                      std::span<const size_t> rows, const std::function<void()>& beforeCommit) {
    auto file = folder / (name + ".xls");
    writeWorksheet(file, source, rows, beforeCommit);
    return file;
}

}  // namespace quenara
