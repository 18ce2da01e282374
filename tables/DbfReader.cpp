/*
 * Opens a dBase table, turns its header and field descriptors into a checked layout, and streams
 * the records in blocks. The constructor does all the checking, so the scans rely on its offsets,
 * record length and record count without testing them again. Each record reaches the visitor as a
 * view over the block buffer plus a pointer to the shared layout, and a field is decoded only when
 * its value is asked for. read() is built on scan(), and scan() and scanRecords() both run through
 * scanBlocks(). A different text code page has to be chosen before the values are decoded.
 */
#include "DbfReader.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "CodePage.h"
#include "FileOps.h"
#include "Platform.h"
#include "ReusedBuffers.h"
#include "TableError.h"

namespace quenara {
namespace {

bool knownVersion(uint8_t v) {
    switch (v) {
        case 0x02:
        case 0x03:
        case 0x04:
        case 0x05:
        case 0x30:
        case 0x31:
        case 0x32:
        case 0x43:
        case 0x63:
        case 0x83:
        case 0x8B:
        case 0x8E:
        case 0xCB:
        case 0xF5:
        case 0xFB: return true;
        default: return false;
    }
}

// Little-endian whatever the machine: 01 02 00 00 gives 513. The top byte is widened first because
// shifting a byte of 0x80 or more by 24 would not fit a signed int.
uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

std::string hex(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "0x%02X", v);
    return b;
}

bool preadAll(int fd, void* buf, size_t n, uint64_t off) { return platform::readAt(fd, buf, n, off); }

// True for an empty view as well, so callers deal with empty text themselves.
bool allDigits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

// Bad bytes are reported through `ok` with an empty Value, because only the caller knows the file
// and record to name. Text comes back in the stored code page; RawRecord::value converts it.
Value decodeField(const FieldDef& f, std::string_view b, uint8_t version, bool& ok) {
    ok = true;
    const auto* u = reinterpret_cast<const unsigned char*>(b.data());
    switch (f.type) {
        case 'C': {
            // Wide text fields are mostly padding: skip it eight blanks at a time.
            size_t e = b.size();
            static const uint64_t kBlanks = 0x2020202020202020ull;
            while (e >= 8) {
                uint64_t w;
                std::memcpy(&w, b.data() + e - 8, 8);
                // A NUL among the blanks also stops here, and the byte loop strips whatever
                // padding is left.
                if (w != kBlanks) break;
                e -= 8;
            }
            while (e > 0 && (b[e - 1] == ' ' || b[e - 1] == '\0')) --e;
            return Value::text(b.substr(0, e));
        }
        case 'N':
        case 'F': {
            std::string_view t = trimBlanksAndNuls(b);
            // A blank number reads as zero, not as a missing value.
            if (t.empty()) return Value::number(0);
            try {
                // parse throws on anything other than an optional sign, digits and one point, so
                // "1,5" or a field full of asterisks ends with ok = false.
                auto d = Decimal::parse(t);
                return Value::number(d ? *d : Decimal());
            } catch (...) {
                ok = false;
                return {};
            }
        }
        case 'D': {
            std::string_view t = trimBlanksAndNuls(b);
            // Eight zeros are an empty date. They would pass the digit test below, so they are
            // caught first.
            if (t.empty() || t == "00000000") return Value::date({});
            if (t.size() != 8 || !allDigits(t)) {
                ok = false;
                return {};
            }
            // Needs no checks of its own, as t is known to be eight digits: "20240315" gives 2024,
            // 3 and 15.
            auto digits = [&](size_t at, size_t n) {
                int v = 0;
                for (size_t i = at; i < at + n; ++i) v = v * 10 + (t[i] - '0');
                return v;
            };
            int y = digits(0, 4), m = digits(4, 2), d = digits(6, 2);
            if (!Date::valid(y, m, d)) {
                ok = false;
                return {};
            }
            return Value::date(Date::fromYmd(y, m, d));
        }
        case 'T': {
            if (b.size() != 8) {
                ok = false;
                return {};
            }
            // Eight blanks are an empty date-time. Read as integers they would give day 538976288
            // and be refused as garbage.
            if (trimBlanksAndNuls(b).empty()) return Value::dateTime({});
            int32_t day = static_cast<int32_t>(le32(u));
            int32_t ms = static_cast<int32_t>(le32(u + 4));
            if (day == 0) return Value::dateTime({});
            // The casts to signed make a value with its top bit set negative, so the lower bounds
            // catch it. The time must stay under 24 × 3600 × 1000 milliseconds, which makes
            // 86399999 the last one accepted.
            if (day < 1721426 || day > 5373484 || ms < 0 || ms >= 86400000) {
                ok = false;
                return {};
            }
            return Value::dateTime({day, ms});
        }
        case 'L': {
            char c = b.empty() ? ' ' : b[0];
            switch (c) {
                case 'T':
                case 't':
                case 'Y':
                case 'y': return Value::logical('T');
                case 'F':
                case 'f':
                case 'N':
                case 'n': return Value::logical('F');
                // Blank, '?' and NUL all mean "not filled in", a third state kept apart from
                // false.
                case ' ':
                case '?':
                case '\0': return Value::logical('?');
                default: ok = false; return {};
            }
        }
        case 'I':
            if (b.size() != 4) {
                ok = false;
                return {};
            }
            // The step through int32_t keeps the sign: FF FF FF FF is -1, not 4294967295.
            return Value::number(static_cast<long long>(static_cast<int32_t>(le32(u))));
        case 'Y': {
            if (b.size() != 8) {
                ok = false;
                return {};
            }
            int64_t v = static_cast<int64_t>(le32(u) | (uint64_t(le32(u + 4)) << 32));
            // The stored integer counts ten-thousandths, so 12345 becomes 1.2345. The product is
            // taken in 128 bits because scaling a large amount could overflow 64.
            return Value::number(Decimal::fromUnits(static_cast<__int128>(v) * (Decimal::kOne / 10000)));
        }
        case 'B':
            // The same letter has two meanings: a binary double in the date-time variant, a memo
            // pointer elsewhere, which falls through to the memo types.
            if (variantWithDateTime(version)) {
                if (b.size() != 8) {
                    ok = false;
                    return {};
                }
                double d;
                std::memcpy(&d, b.data(), 8);
                try {
                    // Throws for NaN, infinity and magnitudes too large for a Decimal.
                    return Value::number(Decimal::fromDouble(d));
                } catch (...) {
                    ok = false;
                    return {};
                }
            }
            [[fallthrough]];
        case 'M':
        case 'G':
        case 'P':
            // Memo pointer only: the memo file is not read.
            if (b.size() == 4) return Value::number(static_cast<long long>(le32(u)));
            {
                // At any other width the pointer is decimal digits in text, and blank means no
                // memo, returned as 0.
                std::string_view t = trimBlanksAndNuls(b);
                if (t.empty()) return Value::number(0);
                if (!allDigits(t)) {
                    ok = false;
                    return {};
                }
                long long n = 0;
                if (std::from_chars(t.data(), t.data() + t.size(), n).ec != std::errc()) {
                    ok = false;
                    return {};
                }  // beyond 64 bits
                return Value::number(n);
            }
        default: ok = false; return {};
    }
}

std::string fieldProblem(const FieldDef& f, uint8_t version) {
    const std::string& name = f.name;
    if (f.length == 0) return "el campo " + name + " tiene longitud 0";
    // '0' is listed because the constructor also checks system fields here, and their bytes count
    // towards the record length.
    static const std::string kTypes = "CNFDLTIBYMGP0";
    if (kTypes.find(f.type) == std::string::npos)
        return "el campo " + name + " tiene un tipo desconocido (" + std::string(1, f.type) + ")";
    // Stays 0 for types whose width is not fixed, which skips the comparison below.
    int expected = 0;
    switch (f.type) {
        case 'D':
        case 'T':
        case 'Y': expected = 8; break;
        case 'I': expected = 4; break;
        case 'L': expected = 1; break;
        case 'B': expected = variantWithDateTime(version) ? 8 : 0; break;
        default: break;
    }
    if (expected && f.length != expected)
        return "el campo " + name + " de tipo " + std::string(1, f.type) + " tiene longitud " +
               std::to_string(f.length) + " (se esperaba " + std::to_string(expected) + ")";
    // Decimals must be fewer than the length: (10,2) passes, (2,2) does not.
    if ((f.type == 'N' || f.type == 'F') && (f.length > 32 || f.decimals >= f.length))
        return "el campo " + name + " tiene una longitud numérica imposible (" + std::to_string(f.length) + "," +
               std::to_string(f.decimals) + ")";
    return {};
}

Value RawRecord::value(size_t i) const {
    bool ok;
    Value v = decodeField(layout_->schema[i], field(i), layout_->version, ok);
    if (!ok)
        throw TableError(*file_, "el campo " + layout_->schema[i].name + " del registro " + std::to_string(number_) +
                                     " tiene un valor inválido: \"" +
                                     toUtf8(trimBlanksAndNuls(field(i)), codePageOf(layout_->languageDriver)) + "\"");
    // Only text depends on the code page, so other kinds are returned as decoded, as is text when
    // both drivers agree.
    if (layout_->textLanguageDriver != layout_->languageDriver && v.kind() == Value::Kind::Text) {
        const CodePage from = codePageOf(layout_->languageDriver), to = codePageOf(layout_->textLanguageDriver);
        if (needsConversion(v.asText(), from, to)) {
            auto converted = convertText(v.asText(), from, to);
            if (!converted)
                throw TableError(*file_,
                                 unheldCharacter(layout_->schema[i].name, number_, to, toUtf8(v.asText(), from)));
            v = Value::text(*converted);
        }
    }
    return v;
}

DbfReader::DbfReader(std::filesystem::path file) : file_(std::move(file)) {
    fd_ = fileops::openForReading(file_);
    if (!platform::fileSize(fd_, fileSize_)) {
        // Saved at once, since closing the file may overwrite errno.
        const int err = errno;
        platform::closeFile(fd_);
        fd_ = -1;
        throw TableError(file_, std::string("no se pudo leer la tabla (") + systemReason(err) + ")");
    }
    // The destructor does not run when a constructor throws, so each failure has to close the file
    // itself. This never returns, and the code after each call relies on that.
    auto fail = [&](const std::string& what) {
        platform::closeFile(fd_);
        fd_ = -1;
        throw TableError(file_, what);
    };
    unsigned char h[32];
    if (fileSize_ < 32 || !preadAll(fd_, h, 32, 0)) fail("archivo truncado: falta la cabecera de la tabla");
    layout_.version = h[0];
    if (!knownVersion(h[0])) fail("no es una tabla dBase (versión " + hex(h[0]) + " desconocida)");
    layout_.recordCount = le32(h + 4);
    layout_.headerLength = le16(h + 8);
    layout_.recordLength = le16(h + 10);
    layout_.storedLanguageDriver = h[29];
    layout_.languageDriver = markOf(h[29]);
    layout_.textLanguageDriver = layout_.languageDriver;
    // The smallest header is 32 fixed bytes plus the descriptor terminator.
    if (layout_.headerLength < 33)
        fail("la cabecera declara una longitud imposible (" + std::to_string(layout_.headerLength) + ")");
    if (layout_.headerLength > fileSize_) fail("archivo truncado: la cabecera no cabe en el archivo");
    std::string head(layout_.headerLength, '\0');
    if (!preadAll(fd_, head.data(), head.size(), 0)) fail("archivo truncado: no se pudo leer la cabecera");

    // Byte 0 of a record is its deletion flag, so the first field starts at 1.
    int offset = 1;
    bool terminated = false;
    for (size_t pos = 32; pos < head.size(); pos += 32) {
        if (static_cast<unsigned char>(head[pos]) == 0x0D) {
            terminated = true;
            break;
        }
        // A partial descriptor ends the loop with `terminated` still false, and the file is
        // refused below.
        if (pos + 32 > head.size()) break;
        const auto* d = reinterpret_cast<const unsigned char*>(head.data() + pos);
        // A name may fill all 11 bytes with no NUL after it, hence the bounded length.
        std::string name(reinterpret_cast<const char*>(d), strnlen(reinterpret_cast<const char*>(d), 11));
        while (!name.empty() && name.back() == ' ') name.pop_back();
        char type = static_cast<char>(d[11]);
        int length = d[16];
        int decimals = d[17];
        // Must come before fieldProblem, which knows only capital letters.
        if (type >= 'a' && type <= 'z') type = static_cast<char>(type - 32);
        if (name.empty()) fail("un descriptor de campo no tiene nombre");
        bool system = type == '0' || (d[18] & 0x01 && name[0] == '_');
        std::string problem = fieldProblem(FieldDef{name, type, length, decimals}, layout_.version);
        if (!problem.empty()) fail(problem);
        if (!system) {
            // Decimals are kept for N and F only; for other types that byte is dropped.
            layout_.schema.add(
                FieldDef{FieldDef::upper(name), type, length, (type == 'N' || type == 'F') ? decimals : 0});
            layout_.offsets.push_back(offset);
        }
        // Hidden fields advance the offset too, or every later field would be read from the wrong
        // place. Widths 10, 8 (hidden) and 4 give visible offsets 1 and 19 and a record length of
        // 23.
        offset += length;
    }
    if (!terminated) fail("falta el terminador de los descriptores de campos");
    if (layout_.schema.size() == 0) fail("la tabla no tiene campos");
    // Every field is at least one byte wide and there is at least one, so passing this test also
    // rules out a zero record length in the divisions below.
    if (offset != layout_.recordLength)
        fail("la longitud de registro de la cabecera (" + std::to_string(layout_.recordLength) +
             ") no coincide con la de los campos (" + std::to_string(offset) + ")");
    // In 64 bits, as the count times the record length can pass 32. With a 65-byte header and 3
    // records of 11 bytes, 98 are needed; a 90-byte file is reported as holding 2.
    uint64_t needed = uint64_t(layout_.headerLength) + uint64_t(layout_.recordCount) * layout_.recordLength;
    if (needed > fileSize_)
        fail("archivo truncado: la cabecera anuncia " + std::to_string(layout_.recordCount) +
             " registros y el archivo tiene " +
             std::to_string((fileSize_ - layout_.headerLength) / layout_.recordLength));
    // Fewer spare bytes than one record are accepted, such as a lone end-of-file mark. Room for a
    // whole extra record means the count is wrong.
    if (fileSize_ - needed >= layout_.recordLength)
        fail("la cabecera anuncia " + std::to_string(layout_.recordCount) + " registros y el archivo tiene " +
             std::to_string((fileSize_ - layout_.headerLength) / layout_.recordLength));
}

DbfReader::~DbfReader() {
    if (fd_ >= 0) platform::closeFile(fd_);
}

// Records point at this layout, so the change also affects those already handed out. It must not
// run while other threads are scanning.
void DbfReader::decodeTextAs(uint8_t languageDriver) { layout_.textLanguageDriver = markOf(languageDriver); }

size_t DbfReader::column(std::string_view name) const {
    if (auto i = layout_.schema.find(name)) return *i;
    throw TableError(file_, "la tabla no tiene el campo " + FieldDef::upper(name));
}

void DbfReader::scan(const std::function<void(const RawRecord&)>& visit) {
    // Blocks of about 4 MB; a small table gets a buffer of its own size.
    scanBlocks(0, layout_.recordCount, size_t(4) << 20, visit);
}

void DbfReader::scanRecords(uint32_t first, uint32_t count, const std::function<void(const RawRecord&)>& visit) const {
    // Added in 64 bits so that a large `first` cannot wrap round and pass the test.
    if (uint64_t(first) + count > layout_.recordCount)
        throw TableError(file_, "no existen los registros " + std::to_string(uint64_t(first) + 1) + " a " +
                                    std::to_string(uint64_t(first) + count) + ": la tabla tiene " +
                                    std::to_string(layout_.recordCount));
    // Blocks of about 1 MB: several threads read ranges at once.
    scanBlocks(first, count, size_t(256) << 10, visit);
}

// Each call has its own buffer and gives every read an explicit offset, which lets several run on
// one descriptor. A record passed to `visit` points into that buffer and must not be kept after
// the call, as the next block overwrites it.
void DbfReader::scanBlocks(uint32_t first, uint32_t count, size_t blockBytes,
                           const std::function<void(const RawRecord&)>& visit) const {
    const size_t recLen = layout_.recordLength;
    // With 4 MB blocks and 100-byte records this is 41943, or 500 for a table of 500. The minimum
    // of 1 matters when count is 0 and the loop never runs.
    const size_t perBlock = std::max<size_t>(1, std::min<size_t>(count, blockBytes / recLen));
    // Taken from the buffers the other runs gave back: no fresh pages, and no
    // clearing of bytes the reads overwrite.
    ReusedBuffer block(perBlock * recLen);
    uint32_t done = 0;
    while (done < count) {
        size_t n = std::min<size_t>(perBlock, count - done);
        uint64_t off = layout_.headerLength + uint64_t(first + done) * recLen;
        // A failure names the first record of the block; records of earlier blocks have already
        // been visited.
        if (!preadAll(fd_, block.data(), n * recLen, off))
            throw TableError(file_, "no se pudo leer el registro " + std::to_string(first + done + 1));
        for (size_t i = 0; i < n; ++i) {
            RawRecord rec(layout_, std::string_view(block.data() + i * recLen, recLen), file_);
            rec.setRecordNumber(first + done + static_cast<uint32_t>(i) + 1);
            visit(rec);
        }
        done += static_cast<uint32_t>(n);
    }
}

Table DbfReader::read(const std::vector<std::string>& columns, const RawFilter& keep) {
    std::vector<size_t> idx;
    std::vector<FieldDef> defs;
    if (columns.empty()) {
        for (size_t i = 0; i < layout_.schema.size(); ++i) idx.push_back(i);
    } else {
        // An unknown name throws before any record is read. The result follows the order asked
        // for, and a repeated name gives a repeated column.
        for (const auto& c : columns) idx.push_back(column(c));
    }
    for (size_t i : idx) defs.push_back(layout_.schema[i]);
    Table out{Schema(std::move(defs)), layout_.textLanguageDriver};
    std::vector<Value> row(idx.size());
    scan([&](const RawRecord& rec) {
        // Both tests come before decoding, so garbage in a deleted or filtered-out record does not
        // stop the read.
        if (rec.deleted()) return;
        if (keep && !keep(rec)) return;
        for (size_t i = 0; i < idx.size(); ++i) row[i] = rec.value(idx[i]);
        out.appendRow(row);
    });
    return out;
}

Table readTable(const std::filesystem::path& file, const std::vector<std::string>& columns,
                uint8_t textLanguageDriver) {
    DbfReader r(file);
    // 0 keeps the table's own code page. The call has to precede read(), which labels its result
    // with the driver set here.
    if (textLanguageDriver) r.decodeTextAs(textLanguageDriver);
    return r.read(columns);
}

uint8_t storedLanguageDriver(const std::filesystem::path& file) {
    int fd;
    try {
        fd = fileops::openForReading(file);
    } catch (const TableError&) { return 0; }
    unsigned char h[32];
    const bool ok = preadAll(fd, h, sizeof h, 0);
    platform::closeFile(fd);
    // The raw byte, with 0 not replaced by a default, so a caller cannot tell an unmarked table
    // from an unreadable one.
    return ok ? h[29] : 0;
}

}  // namespace quenara
