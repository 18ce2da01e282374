/*
 * Encodes typed values into the fixed-width records of a dBase table and writes them behind a
 * matching header. A whole table is encoded in parts by several threads and written in row order,
 * while DbfAppender takes one row at a time and fills in the record count at the end. Both check
 * the schema before the header is written, encode through encodeField() and put their result in
 * place by committing an AtomicFile. StoredTable loads a table with its deleted rows, changes it
 * in memory and writes it whole on save(), keeping one deletion flag for each row.
 */
#include "DbfWriter.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "Clock.h"
#include "CodePage.h"
#include "DbfReader.h"
#include "FileOps.h"
#include "ReusedBuffers.h"
#include "RecordRuns.h"
#include "TableError.h"

namespace quenara {
namespace {

// Rows of a table encoded as one part by one thread.
constexpr size_t kRowsPerPart = 1024;

// Lowest byte first, the order in which the reader puts the bytes together, whatever the machine's
// own order.
void put32(char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void put16(char* p, uint16_t v) {
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>(v >> 8);
}

// Three fields give 32 + 96 + 1 = 129 bytes, or 392 with the area of the date-time variant. The
// string starts as zeros, so whatever is not set below, that area included, stays zero.
std::string headerBytes(const Table& t, uint8_t version, uint32_t records) {
    const Schema& s = t.schema();
    bool dt = variantWithDateTime(version);
    size_t headerLength = 32 + 32 * s.size() + 1 + (dt ? 263 : 0);
    std::string h(headerLength, '\0');
    h[0] = static_cast<char>(version);
    const LocalTime now = Clock::current().now();
    // The last update's year counts from 1900 (126 for 2026); readers add 1900.
    h[1] = static_cast<char>(std::clamp(now.year - 1900, 0, 255));
    h[2] = static_cast<char>(now.month);
    h[3] = static_cast<char>(now.day);
    put32(&h[4], records);
    put16(&h[8], static_cast<uint16_t>(headerLength));
    put16(&h[10], static_cast<uint16_t>(s.recordLength()));
    bool memo = false;
    for (const auto& f : s.fields()) memo = memo || f.type == 'M' || f.type == 'G';
    if (dt && memo) h[28] = 0x02;
    h[29] = static_cast<char>(markOf(t.languageDriver()));
    uint32_t offset = 1;
    for (size_t i = 0; i < s.size(); ++i) {
        const FieldDef& f = s[i];
        char* d = &h[32 + 32 * i];
        // At most 10 characters are copied into the 11 bytes of the name, so a NUL always ends it.
        std::string name = FieldDef::upper(f.name).substr(0, 10);
        std::memcpy(d, name.data(), name.size());
        d[11] = f.type;
        // The field's position in the record, counted from 1 because the deletion mark comes
        // first. The other versions leave these bytes zero.
        if (dt) put32(d + 12, offset);
        d[16] = static_cast<char>(f.length);
        d[17] = static_cast<char>(f.decimals);
        offset += static_cast<uint32_t>(f.length);
    }
    // Directly after the last descriptor, where the reader expects either another descriptor or
    // this terminator.
    h[32 + 32 * s.size()] = 0x0D;
    return h;
}

// The whole number of a field of integers; false beyond 64 bits.
bool wholeNumber(Decimal d, long long& n) {
    try {
        n = d.toInt64Rounded();
        return true;
    } catch (const std::overflow_error&) { return false; }
}

// encodeField() trusts the widths checked here: a date, for example, writes eight bytes without
// looking at the field's length.
void checkSchema(const std::filesystem::path& file, const Schema& s, uint8_t version) {
    if (s.size() == 0) throw TableError(file, "una tabla necesita al menos un campo");
    // The header keeps the record length in 16 bits.
    if (s.recordLength() > 65535) throw TableError(file, "los registros son demasiado largos");
    for (const auto& f : s.fields()) {
        if (f.name.empty() || f.name.size() > 10) throw TableError(file, "nombre de campo inválido: " + f.name);
        if (f.length < 1 || f.length > 254)
            throw TableError(file, "el campo " + f.name + " tiene una longitud inválida");
        if (std::string problem = fieldProblem(f, version); !problem.empty()) throw TableError(file, problem);
    }
}

}  // namespace

// On true, exactly the field's width in bytes has been written to out, which must have that room.
// On false the value does not fit and nothing has been written.
bool encodeField(const FieldDef& f, const Value& v, uint8_t version, char* out) {
    const size_t len = static_cast<size_t>(f.length);
    switch (f.type) {
        case 'C': {
            std::string_view t = v.asText();
            // Text longer than the field is cut to its width and still counts as written, unlike a
            // number, which is refused.
            size_t n = std::min(t.size(), len);
            if (n) std::memcpy(out, t.data(), n);  // a cell never set has no bytes at all
            std::memset(out + n, ' ', len - n);
            return true;
        }
        case 'N':
        case 'F': {
            char buf[80];
            char* end = buf + sizeof buf;
            // The digits end at the end of the buffer and the returned pointer marks their start,
            // so the length is a subtraction. In a field of width 8 with 2 decimals, 12.5 becomes
            // "12.50" after three blanks.
            const char* text = v.asNumber().format(f.decimals, end);
            const size_t n = static_cast<size_t>(end - text);
            // Digits are never dropped: 12345.67 needs 8 places and is refused by a field of 7.
            if (n > len) return false;
            std::memset(out, ' ', len - n);
            std::memcpy(out + len - n, text, n);
            return true;
        }
        case 'D': {
            Date d = v.asDate();
            // Eight blanks are what the reader takes for an empty date.
            if (d.empty()) {
                std::memset(out, ' ', 8);
                return true;
            }
            int y, m, dd;
            d.toYmd(y, m, dd);
            if (!Date::valid(y, m, dd)) return false;       // eight digits hold the years 1 to 9999 only
            // 15 March 2024 splits into 20, 24, 3 and 15, and each part gives two digits with its
            // leading zero: 20240315.
            const int parts[] = {y / 100, y % 100, m, dd};  // yyyymmdd, two digits at a time
            for (int i = 0; i < 4; ++i) {
                out[2 * i] = static_cast<char>('0' + parts[i] / 10);
                out[2 * i + 1] = static_cast<char>('0' + parts[i] % 10);
            }
            return true;
        }
        case 'T': {
            DateTime t = v.asDateTime();
            // The reader's range: the years 1 to 9999, a time within the day.
            if (!t.empty() &&
                (t.julianDay < Date::fromYmd(1, 1, 1).julianDay ||
                 t.julianDay > Date::fromYmd(9999, 12, 31).julianDay || t.millis < 0 || t.millis >= 86400000))
                return false;
            put32(out, static_cast<uint32_t>(t.julianDay));
            put32(out + 4, static_cast<uint32_t>(t.empty() ? 0 : t.millis));
            return true;
        }
        case 'L': {
            char c = v.asLogical();
            out[0] = (c == 'T' || c == 'F') ? c : '?';
            // An unknown logical is a blank in the older versions and '?' in the date-time
            // variant. The reader takes both as unknown.
            if (!variantWithDateTime(version) && out[0] == '?') out[0] = ' ';
            return true;
        }
        case 'I': {
            long long n;
            // The range is tested on the 64-bit number before the cast, so 3000000000 is refused
            // and does not wrap to a negative value. The order matters: n has no value when
            // wholeNumber() fails.
            if (!wholeNumber(v.asNumber(), n) || n < INT32_MIN || n > INT32_MAX) return false;
            put32(out, static_cast<uint32_t>(static_cast<int32_t>(n)));
            return true;
        }
        case 'Y': {
            Decimal d;
            try {
                // Rounding comes before the division below, which would otherwise just cut off the
                // further decimals: 12.34567 becomes 12.3457 and is stored as 123457.
                d = v.asNumber().rounded(4);
            } catch (const std::overflow_error&) {
                return false;  // rounded up past the greatest amount
            }
            __int128 u = d.units() / (Decimal::kOne / 10000);
            // Compared while still in 128 bits, since the cast to 64 would hide an amount that is
            // too large.
            if (u > INT64_MAX || u < INT64_MIN) return false;
            auto n = static_cast<uint64_t>(static_cast<int64_t>(u));
            put32(out, static_cast<uint32_t>(n));
            put32(out + 4, static_cast<uint32_t>(n >> 32));
            return true;
        }
        case 'B':
            if (variantWithDateTime(version)) {
                // The double is converted back once as a trial, so a number the reader would
                // reject is refused now and not found when the table is next read.
                double d = v.asNumber().toDouble();
                try {
                    (void)Decimal::fromDouble(d);  // beyond what the reader takes back as an amount
                } catch (const std::exception&) { return false; }
                std::memcpy(out, &d, 8);
                return true;
            }
            [[fallthrough]];
        case 'M':
        case 'G':
        case 'P': {
            long long n;
            if (!wholeNumber(v.asNumber(), n)) return false;
            // A pointer field of four bytes holds a binary number; any other width holds digits
            // aligned to the right, so 37 in ten bytes is eight blanks and "37".
            if (len == 4) {
                put32(out, static_cast<uint32_t>(n));
                return true;
            }
            // Zero means no memo and is written as blanks, which the reader turns back into 0.
            if (n == 0) {
                std::memset(out, ' ', len);
                return true;
            }
            std::string s = std::to_string(n);
            if (s.size() > len) return false;
            std::memset(out, ' ', len - s.size());
            std::memcpy(out + len - s.size(), s.data(), s.size());
            return true;
        }
        default: return false;
    }
}

void writeDbf(const std::filesystem::path& file, const Table& table, const std::vector<bool>* deleted,
              DbfWriteOptions options) {
    // The commit is reached only when every record has been written; a value that does not fit
    // throws before it.
    writeDbfUncommitted(file, table, deleted, options)->commit();
}

// The caller has to commit the returned file. The flags in deleted may be absent or fewer than the
// rows: a row without a flag is written as live.
std::unique_ptr<AtomicFile> writeDbfUncommitted(const std::filesystem::path& file, const Table& table,
                                                const std::vector<bool>* deleted, DbfWriteOptions options) {
    const Schema& s = table.schema();
    checkSchema(file, s, options.version);
    const size_t rows = table.rowCount();
    auto written = std::make_unique<AtomicFile>(file, options.durability);
    AtomicFile& out = *written;
    out.write(headerBytes(table, options.version, static_cast<uint32_t>(rows)));
    const size_t recLen = static_cast<size_t>(s.recordLength());
    // Parts of many rows are encoded by several threads and written in
    // order; a part stops at its first value that does not fit, which is
    // raised when the part's turn comes, so the value named is the first in
    // table order.
    const size_t parts = (rows + kRowsPerPart - 1) / kRowsPerPart;
    // Every byte of a record is set by its mark and its fields, so a part's
    // buffer is taken as it comes.
    struct Part {
        ReusedBuffer bytes;
        size_t size = 0;
        // Set by the thread that encodes the part and read when the part's turn to be written
        // comes. Empty means the part is complete.
        std::string failure;
    };
    // All slots exist before the threads start, so each thread fills its own and the vector never
    // moves under them. 2500 rows make three parts of 1024, 1024 and 452 rows; a table without
    // rows makes none.
    std::vector<Part> encoded(parts);
    runInOrder(
        parts, parts > 1 ? readerThreads() : 1,
        [&](size_t p) {
            const size_t first = p * kRowsPerPart, last = std::min(rows, first + kRowsPerPart);
            Part& part = encoded[p];
            part.size = (last - first) * recLen;
            part.bytes = ReusedBuffer(part.size);
            for (size_t r = first; r < last; ++r) {
                char* rec = part.bytes.data() + (r - first) * recLen;
                rec[0] = (deleted && r < deleted->size() && (*deleted)[r]) ? '*' : ' ';
                size_t off = 1;
                for (size_t c = 0; c < s.size(); ++c) {
                    if (!encodeField(s[c], table.at(r, c), options.version, rec + off)) {
                        encoded[p].failure = "el valor " + table.at(r, c).display() + " no cabe en el campo " +
                                             s[c].name + " (" + std::string(1, s[c].type) + "(" +
                                             std::to_string(s[c].length) + "," + std::to_string(s[c].decimals) + "))";
                        // The rest of the buffer is left unset. It never reaches the file, because
                        // the writing step below throws for this part first.
                        return;
                    }
                    off += static_cast<size_t>(s[c].length);
                }
            }
        },
        [&](size_t p) {
            if (!encoded[p].failure.empty()) throw TableError(file, encoded[p].failure);
            out.write(encoded[p].bytes.data(), encoded[p].size);
            encoded[p].bytes = ReusedBuffer();  // given back for the parts still to come
        });
    // The end-of-file byte. It is shorter than any record, so the reader's check of the file size
    // lets it pass.
    out.write("\x1A", 1);
    return written;
}

DbfAppender::DbfAppender(const std::filesystem::path& file, Schema schema, uint8_t languageDriver,
                         DbfWriteOptions options)
    : out_(file, options.durability),
      schema_(std::move(schema)),
      languageDriver_(languageDriver),
      version_(options.version) {
    checkSchema(file, schema_, version_);
    // The number of rows is not known yet, so the header says 0 until sync() writes the real count
    // over it.
    out_.write(headerBytes(Table(schema_, languageDriver_), version_, 0));
    record_.assign(static_cast<size_t>(schema_.recordLength()), ' ');
}

// One record buffer serves all rows. If a value does not fit, the exception leaves before the
// write, so the file and the count stay as they were, and the next call overwrites the half-filled
// buffer completely.
void DbfAppender::append(std::span<const Value> row, bool deleted) {
    if (row.size() != schema_.size())
        throw TableError(out_.target(), "una fila de " + std::to_string(row.size()) + " valores para " +
                                            std::to_string(schema_.size()) + " campos");
    record_[0] = deleted ? '*' : ' ';
    size_t off = 1;
    for (size_t c = 0; c < schema_.size(); ++c) {
        if (!encodeField(schema_[c], row[c], version_, &record_[off]))
            throw TableError(out_.target(), "el valor " + row[c].display() + " no cabe en el campo " + schema_[c].name);
        off += static_cast<size_t>(schema_[c].length);
    }
    out_.write(record_);
    ++count_;
}

// To be called after the last append(): a later row would land behind the end-of-file byte, and
// commit() would not write the count again. The count goes to byte 4, its place in the header,
// before the file is synced, so the synced bytes already agree with each other.
void DbfAppender::sync() {
    out_.write("\x1A", 1);
    char n[4];
    put32(n, static_cast<uint32_t>(count_));
    out_.writeAt(4, std::string_view(n, 4));
    out_.sync();
    synced_ = true;
}

void DbfAppender::commit() {
    // Without an earlier sync() the file would still announce 0 records.
    if (!synced_) sync();
    out_.commit();
}

// Deleted rows are decoded too, so garbage in one of them makes the load fail. System fields are
// not in the reader's schema, so a later save() writes the table without them.
StoredTable StoredTable::load(const std::filesystem::path& file) {
    StoredTable t;
    t.file_ = file;
    DbfReader r(file);
    t.version_ = r.layout().version;
    t.rows_ = Table(r.schema(), r.layout().languageDriver);
    std::vector<Value> row(r.schema().size());
    r.scan([&](const RawRecord& rec) {
        for (size_t i = 0; i < row.size(); ++i) row[i] = rec.value(i);
        t.rows_.appendRow(row);
        t.deleted_.push_back(rec.deleted());
    });
    return t;
}

// Touches no file; the table appears on disk with the first save().
StoredTable StoredTable::create(const std::filesystem::path& file, Schema schema, uint8_t languageDriver) {
    StoredTable t;
    t.file_ = file;
    t.rows_ = Table(std::move(schema), languageDriver);
    return t;
}

size_t StoredTable::column(std::string_view name) const {
    if (auto i = rows_.schema().find(name)) return *i;
    throw TableError(file_, "la tabla no tiene el campo " + FieldDef::upper(name));
}

Table StoredTable::visible() const {
    Table out(rows_.schema(), rows_.languageDriver());
    for (size_t r = 0; r < rows_.rowCount(); ++r)
        if (!deleted_[r]) out.appendRow(rows_.row(r));
    return out;
}

size_t StoredTable::visibleCount() const {
    size_t n = 0;
    for (bool d : deleted_) n += d ? 0 : 1;
    return n;
}

// The flag is added only after the row was accepted, which keeps the two lists the same length.
void StoredTable::append(std::vector<Value> row) {
    rows_.appendRow(std::move(row));
    deleted_.push_back(false);
}

// The flags say which rows go, so they are reset only afterwards, to the new row count. Rows
// behind a removed one move up, and row numbers held from before no longer hold.
void StoredTable::pack() {
    rows_.removeRows(deleted_);
    deleted_.assign(rows_.rowCount(), false);
}

void StoredTable::addField(FieldDef f, const Value& fill) { rows_.addColumn(std::move(f), fill); }

// Replaces the definition only and leaves the values in the rows alone. They are encoded under the
// new type and width on save(), which throws if one does not fit.
void StoredTable::alterField(std::string_view name, FieldDef f) {
    size_t c = rows_.column(name);
    rows_.schema()[c] = std::move(f);
}

void StoredTable::save() const {
    // A table of an older variant keeps it unless it needs date-time fields.
    uint8_t version = version_;
    for (const auto& f : rows_.schema().fields())
        if ((f.type == 'T' || f.type == 'I' || f.type == 'Y' || f.type == 'B') && !variantWithDateTime(version))
            version = 0x30;
    // Deleted rows are written along with their marks. The version raised above is used for this
    // file only: a table loaded as 0x03 that gained a date-time field is written as 0x30, while
    // the remembered version stays 0x03 and the choice is made again at each save.
    writeDbf(file_, rows_, &deleted_, DbfWriteOptions{version});
}

}  // namespace quenara
