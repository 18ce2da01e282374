// The table reader on arbitrary bytes: the header and the field descriptors
// are checked, then every field of every record is decoded through scan()
// and value(), the table is read whole and by a subset of columns with a raw
// filter, and what was read is written again as a table and as a worksheet.
// A damaged file may only ever end in a TableError; anything else (another
// exception, a sanitizer report, a disagreement between the ways of reading)
// is a finding.
//
// Each input is read twice: as it is, and with its header lengths and record
// count made to agree with its descriptors and its size, so that mutations of
// a descriptor or a record reach the decoding of the fields instead of
// stopping at the header's checks.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "DbfReader.h"
#include "DbfWriter.h"
#include "FuzzFile.h"
#include "TableError.h"
#include "WorksheetWriter.h"

using namespace quenara;

namespace {

[[noreturn]] void finding(const char* what) {
    std::fprintf(stderr, "fuzz_dbf_reader: %s\n", what);
    std::abort();
}

void expect(bool ok, const char* what) {
    if (!ok) finding(what);
}

// The input with the header's lengths and count set from its descriptors and
// its size; empty when it has no terminated descriptors.
std::string repaired(const uint8_t* data, size_t size) {
    std::string b(reinterpret_cast<const char*>(data), size);
    if (b.size() < 33) return {};
    size_t p = 32;
    size_t recordLength = 1;
    while (p < b.size() && b[p] != '\x0D') {
        if (p + 32 > b.size()) return {};
        recordLength += static_cast<unsigned char>(b[p + 16]);
        p += 32;
    }
    if (p >= b.size()) return {};
    const uint8_t version = static_cast<uint8_t>(b[0]);
    size_t headerLength = p + 1 + ((version == 0x30 || version == 0x31 || version == 0x32) ? 263 : 0);
    if (headerLength > 0xFFFF || recordLength > 0xFFFF) return {};
    if (b.size() < headerLength) b.resize(headerLength, '\0');
    const uint32_t count = static_cast<uint32_t>((b.size() - headerLength) / recordLength);
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
    b[8] = static_cast<char>(headerLength & 0xFF);
    b[9] = static_cast<char>(headerLength >> 8);
    b[10] = static_cast<char>(recordLength & 0xFF);
    b[11] = static_cast<char>(recordLength >> 8);
    return b;
}

void exercise(const uint8_t* data, size_t size);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    exercise(data, size);
    std::string fixed = repaired(data, size);
    if (!fixed.empty() && fixed != std::string_view(reinterpret_cast<const char*>(data), size))
        exercise(reinterpret_cast<const uint8_t*>(fixed.data()), fixed.size());
    return 0;
}

namespace {

void exercise(const uint8_t* data, size_t size) {
    static fuzz::MemoryFile input;
    static fuzz::ScratchFolder scratch;
    input.assign(data, size);

    std::optional<DbfReader> reader;
    try {
        reader.emplace(input.path());
    } catch (const TableError&) { return; }

    // An accepted header describes records that lie inside the file.
    const DbfLayout& layout = reader->layout();
    expect(layout.schema.size() == layout.offsets.size() && layout.schema.size() > 0, "schema and offsets disagree");
    for (size_t i = 0; i < layout.schema.size(); ++i)
        expect(layout.offsets[i] >= 1 && layout.offsets[i] + layout.schema[i].length <= layout.recordLength,
               "a field lies outside its record");
    expect(uint64_t(layout.headerLength) + uint64_t(layout.recordCount) * layout.recordLength <= size,
           "the records do not fit the file");

    // Every field of every record, deleted ones too.
    std::vector<std::vector<Value>> visible;
    bool visibleDecoded = true;
    uint32_t seen = 0;
    reader->scan([&](const RawRecord& rec) {
        expect(rec.bytes().size() == layout.recordLength, "a record of the wrong length");
        expect(rec.recordNumber() == ++seen, "records out of order");
        std::vector<Value> row;
        bool ok = true;
        for (size_t i = 0; i < layout.schema.size(); ++i) {
            expect(rec.field(i).size() == static_cast<size_t>(layout.schema[i].length), "a field of the wrong length");
            try {
                row.push_back(rec.value(i));
                (void)row.back().display();
            } catch (const TableError&) {
                ok = false;
                row.emplace_back();
            }
        }
        if (!rec.deleted()) {
            visibleDecoded = visibleDecoded && ok;
            visible.push_back(std::move(row));
        }
    });
    expect(seen == layout.recordCount, "scan missed records");

    // read() gives the visible records, decoded the same way; it fails only
    // where a visible record holds a field that does not decode.
    std::optional<Table> whole;
    try {
        whole = reader->read();
    } catch (const TableError&) { expect(!visibleDecoded, "read() failed on records that scan() decoded"); }
    if (whole) {
        expect(visibleDecoded, "read() accepted a field that value() refused");
        expect(whole->rowCount() == visible.size(), "read() and scan() disagree on the visible records");
        for (size_t r = 0; r < visible.size(); ++r)
            for (size_t c = 0; c < visible[r].size(); ++c)
                expect(whole->at(r, c) == visible[r][c] && whole->at(r, c).kind() == visible[r][c].kind(),
                       "read() and value() disagree");
    }

    // A subset of columns, by name in another order, with a filter on the
    // stored bytes.
    try {
        const Schema& s = reader->schema();
        std::vector<std::string> columns = {s[s.size() - 1].name, s[0].name};
        Table some = reader->read(columns, [](const RawRecord& rec) { return rec.recordNumber() % 2 == 1; });
        expect(some.columnCount() == 2, "read() of two columns");
    } catch (const TableError&) {}

    // What was read goes out again as our own table and as a worksheet.
    if (whole) {
        bool written = true;
        try {
            writeDbf(scratch / "again.dbf", *whole, nullptr, DbfWriteOptions{layout.version});
        } catch (const TableError&) {
            written = false;  // a value that does not fit its field again, as the writer may say
        }
        if (written) {
            // Whatever the writer accepts, the reader opens.
            DbfReader again(scratch / "again.dbf");
            expect(again.layout().recordCount == whole->rowCount(), "the written table lost records");
        }
        try {
            writeWorksheet(scratch / "again.xls", *whole);
        } catch (const TableError&) {
            expect(whole->rowCount() + 1 > kWorksheetMaxRows || whole->columnCount() > kWorksheetMaxColumns,
                   "a worksheet within the limits was refused");
        }
    }
}

}  // namespace
