/*
 * Builds a dBASE-style table as fixed-length records behind a header. The constructor lays out the
 * header and a blank record; the setters then overwrite fields of the current record, and append
 * sends it on and restores the blank. A table with a file writes records straight to it, while a
 * twin collects them in memory until appendFormatted hands them over. commit must come last, since
 * only then is the record count known.
 */
#include "DemoTable.h"

#include <cstring>
#include <stdexcept>

#include "CodePage.h"
#include "DbfWriter.h"

namespace quenara::demo {
namespace {

// Low byte first whatever the machine's byte order, as the header needs.
void put32(char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void put16(char* p, uint16_t v) {
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>(v >> 8);
}

}  // namespace

bool formatNumber(char* out, int length, int decimals, int64_t units, int unitDecimals) {
    // Bring the value to the field's decimals, halves away from zero. The
    // demo's amounts are far below the range of 64 bits.
    int64_t v = units;
    for (int i = unitDecimals; i < decimals; ++i) v *= 10;
    for (int i = decimals; i < unitDecimals; ++i) {
        int64_t q = v / 10, r = v % 10;
        if (r >= 5) ++q;
        if (r <= -5) --q;
        v = q;
    }
    bool negative = v < 0;
    // Negating as unsigned also gives the right magnitude for the lowest int64_t, where -v would
    // overflow.
    uint64_t u = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    char buf[32];
    int n = 0;
    // Digits go into buf from the last to the first. With two decimals, 5 gives '5', '0', '.', '0'
    // and ends up as "0.05"; the do loop guarantees a digit before the point.
    for (int i = 0; i < decimals; ++i) {
        buf[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    }
    if (decimals > 0) buf[n++] = '.';
    do {
        buf[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u > 0);
    if (negative) buf[n++] = '-';
    // Checked before out is touched, so a number that doesn't fit leaves the field as it was.
    if (n > length) return false;
    std::memset(out, ' ', static_cast<size_t>(length - n));
    for (int i = 0; i < n; ++i) out[length - 1 - i] = buf[i];
    return true;
}

DemoTable::DemoTable(std::filesystem::path file, Schema schema, uint8_t version, Date stamp, uint8_t languageDriver)
    : file_(std::move(file)),
      out_(std::make_unique<AtomicFile>(file_)),
      schema_(std::move(schema)),
      version_(version),
      languageDriver_(languageDriver) {
    const bool foxPro = version_ == kFoxPro;
    // Three fields take 32 + 96 + 1 = 129 bytes, or 392 with the FoxPro tail, which stays zero.
    headerLength_ = 32 + 32 * schema_.size() + 1 + (foxPro ? 263 : 0);
    std::string h(headerLength_, '\0');
    int y, m, d;
    stamp.toYmd(y, m, d);
    h[0] = static_cast<char>(version_);
    h[1] = static_cast<char>(y % 100);
    h[2] = static_cast<char>(m);
    h[3] = static_cast<char>(d);
    put16(&h[8], static_cast<uint16_t>(headerLength_));
    put16(&h[10], static_cast<uint16_t>(schema_.recordLength()));
    h[29] = static_cast<char>(languageDriver_);
    // Byte 0 of a record is the deletion mark, where a blank means a live record, so fields start
    // at 1.
    size_t offset = 1;
    blank_.assign(static_cast<size_t>(schema_.recordLength()), ' ');
    for (size_t i = 0; i < schema_.size(); ++i) {
        const FieldDef& f = schema_[i];
        // Ten characters leave the 11-byte name slot its closing zero, and the length has to fit
        // in one byte.
        if (f.name.size() > 10 || f.length < 1 || f.length > 254) throw std::logic_error("campo inválido " + f.name);
        char* p = &h[32 + 32 * i];
        std::memcpy(p, f.name.data(), f.name.size());
        p[11] = f.type;
        if (foxPro) put32(p + 12, static_cast<uint32_t>(offset));
        p[16] = static_cast<char>(f.length);
        p[17] = static_cast<char>(f.decimals);
        offsets_.push_back(offset);
        if (f.type == 'N') formatNumber(&blank_[offset], f.length, f.decimals, 0, 0);
        if (f.type == 'T') std::memset(&blank_[offset], 0, 8);
        offset += static_cast<size_t>(f.length);
    }
    h[32 + 32 * schema_.size()] = 0x0D;
    out_->write(h);
    rec_ = blank_;
}

// The nullptr_t parameter only sets this apart from a copy constructor. out_ stays null, which is
// what makes append collect records in memory.
DemoTable::DemoTable(const DemoTable& layout, std::nullptr_t)
    : file_(layout.file_),
      schema_(layout.schema_),
      version_(layout.version_),
      languageDriver_(layout.languageDriver_),
      offsets_(layout.offsets_),
      blank_(layout.blank_),
      rec_(layout.blank_),
      headerLength_(layout.headerLength_) {}

std::unique_ptr<DemoTable> DemoTable::twin() const { return std::unique_ptr<DemoTable>(new DemoTable(*this, nullptr)); }

// Call it on the table that owns the file, once the part's thread is done, and in the order the
// records should have. The part comes back empty and can be filled again.
void DemoTable::appendFormatted(DemoTable& part) {
    out_->write(part.formatted_);
    count_ += part.count_;
    part.formatted_.clear();
    part.count_ = 0;
}

size_t DemoTable::field(std::string_view name) const {
    if (auto i = schema_.find(name)) return *i;
    throw std::logic_error("la tabla " + file().string() + " no tiene el campo " + std::string(name));
}

std::string DemoTable::translated(std::string_view bytes) const {
    const CodePage to = codePageOf(languageDriver_);
    if (!needsConversion(bytes, CodePage::Cp1252, to)) return std::string(bytes);
    auto out = convertText(bytes, CodePage::Cp1252, to);
    if (!out)
        throw std::logic_error("\"" + std::string(bytes) + "\" no cabe en el código de página de " + file().string());
    return *out;
}

// The length is checked after translation, in the table's own code page. Only the text's own bytes
// are written; the padding is what the blank record already holds.
void DemoTable::text(size_t f, std::string_view text) {
    const FieldDef& d = schema_[f];
    const std::string bytes = translated(text);
    if (bytes.size() > static_cast<size_t>(d.length))
        throw std::logic_error("\"" + std::string(bytes) + "\" no cabe en " + d.name);
    std::memcpy(&rec_[offsets_[f]], bytes.data(), bytes.size());
}

void DemoTable::number(size_t f, int64_t units, int unitDecimals) {
    const FieldDef& d = schema_[f];
    if (!formatNumber(&rec_[offsets_[f]], d.length, d.decimals, units, unitDecimals))
        throw std::logic_error(std::to_string(units) + " no cabe en " + d.name);
}

// An empty day leaves the field untouched. The eight digits, such as 20110305, are kept so that a
// run of records with the same day formats it once.
void DemoTable::date(size_t f, Date day) {
    if (day.empty()) return;
    if (day != lastDay_) {
        int y, m, d;
        day.toYmd(y, m, d);
        const int parts[8] = {y / 1000, y / 100 % 10, y / 10 % 10, y % 10, m / 10, m % 10, d / 10, d % 10};
        for (int i = 0; i < 8; ++i) lastDayText_[i] = static_cast<char>('0' + parts[i]);
        lastDay_ = day;
    }
    std::memcpy(&rec_[offsets_[f]], lastDayText_, 8);
}

void DemoTable::value(size_t f, const Value& given) {
    const Value v = given.kind() == Value::Kind::Text ? Value::text(translated(given.asText())) : given;
    if (!encodeField(schema_[f], v, version_, &rec_[offsets_[f]]))
        throw std::logic_error(v.display() + " no cabe en " + schema_[f].name);
}

void DemoTable::append() {
    if (out_) out_->write(rec_);
    else formatted_.append(rec_);
    // Copying in place keeps the buffer where it is, so a pointer from record() stays usable for
    // the next record.
    std::memcpy(rec_.data(), blank_.data(), rec_.size());
    ++count_;
}

void DemoTable::clear() { std::memcpy(rec_.data(), blank_.data(), rec_.size()); }

// Needs the file, so it isn't for a twin. The count at byte 4 was zero until now and is patched in
// after the end mark.
void DemoTable::commit() {
    out_->write("\x1A", 1);
    char n[4];
    put32(n, static_cast<uint32_t>(count_));
    out_->writeAt(4, std::string_view(n, 4));
    out_->commit();
}

// The final 1 is the end mark that commit writes, so this is the size of the finished file.
uint64_t DemoTable::bytes() const { return headerLength_ + count_ * rec_.size() + 1; }

// Values follow the schema's field order. A shorter row leaves its remaining fields blank or zero,
// but a row must not have more values than the schema has fields.
void writeRows(const std::filesystem::path& file, const Schema& schema, uint8_t version, Date stamp,
               const std::vector<std::vector<Value>>& rows, uint8_t languageDriver) {
    DemoTable t(file, schema, version, stamp, languageDriver);
    for (const auto& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) t.value(i, row[i]);
        t.append();
    }
    t.commit();
}

}  // namespace quenara::demo
