// Our own tables, written and read back: the input chooses a schema (names,
// types, widths, decimals, the file's version and code page) and the rows
// (values of the fields' kinds, blanks, deletion marks), as TableFromBytes.h
// draws them. Whatever writeDbf accepts must come back from DbfReader as
// written: text cut to its width, numbers rounded to their decimals; what it
// refuses it refuses with a TableError, leaving no file. DbfAppender must
// write the same bytes and StoredTable, loaded and saved, the same values;
// the worksheet of the table must be a well-formed Excel 2.x stream with one
// cell per column of every row.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CodePage.h"
#include "DbfReader.h"
#include "DbfWriter.h"
#include "FileOps.h"
#include "FuzzFile.h"
#include "TableFromBytes.h"
#include "TableError.h"
#include "WorksheetWriter.h"

using namespace quenara;

namespace {

[[noreturn]] void finding(const std::string& what) {
    std::fprintf(stderr, "fuzz_table_roundtrip: %s\n", what.c_str());
    std::abort();
}

void expect(bool ok, const std::string& what) {
    if (!ok) finding(what);
}

using test::TableFromBytes;

bool withDateTime(uint8_t version) { return TableFromBytes::withDateTime(version); }

std::string describe(const Value& v) { return "[" + std::to_string(int(v.kind())) + "] " + v.display(); }

// Walks the BIFF2 records: BOF first, EOF last, each record inside the
// stream, cells inside the dimensions, one cell per position.
void checkWorksheet(const std::string& bytes, const Table& t) {
    auto u16 = [&](size_t at) { return uint16_t(uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8)); };
    size_t pos = 0, cells = 0;
    bool first = true, ended = false;
    uint16_t lastRow = 0, lastCol = 0;
    std::set<std::pair<uint16_t, uint16_t>> positions;
    while (pos < bytes.size()) {
        expect(!ended, "worksheet: bytes after EOF");
        expect(pos + 4 <= bytes.size(), "worksheet: a record header cut short");
        uint16_t id = u16(pos), len = u16(pos + 2);
        expect(pos + 4 + len <= bytes.size(), "worksheet: a record runs past the end");
        expect(!first || id == 0x0009, "worksheet: does not begin with BOF");
        first = false;
        const size_t body = pos + 4;
        switch (id) {
            case 0x0000:  // DIMENSIONS
                lastRow = u16(body + 2);
                lastCol = u16(body + 6);
                break;
            case 0x0001:
            case 0x0003:
            case 0x0004: {
                expect(len >= 7, "worksheet: a cell record too short");
                uint16_t r = u16(body), c = u16(body + 2);
                expect(r < lastRow && c < lastCol, "worksheet: a cell outside the dimensions");
                expect(positions.insert({r, c}).second, "worksheet: two cells at one position");
                if (id == 0x0003) expect(len == 15, "worksheet: a NUMBER of the wrong length");
                if (id == 0x0004)
                    expect(len >= 8 && uint8_t(bytes[body + 7]) == len - 8, "worksheet: a LABEL's length");
                ++cells;
                break;
            }
            case 0x000A: ended = true; break;
            default: break;
        }
        pos = body + len;
    }
    expect(ended, "worksheet: no EOF");
    expect(cells == (t.rowCount() + 1) * t.columnCount(), "worksheet: not one cell per column of every row");
}

void compareBytes(const std::string& a, const std::string& b, const char* what) {
    // Bytes 1 to 3 hold the date of the last update.
    if (a.size() == b.size() && a.substr(0, 1) == b.substr(0, 1) && a.substr(4) == b.substr(4)) return;
    size_t at = 0;
    while (at < a.size() && at < b.size() && (a[at] == b[at] || (at >= 1 && at <= 3))) ++at;
    finding(std::string(what) + " (sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
            ", first difference at byte " + std::to_string(at) + ")");
}

void checkWritten(const std::filesystem::path& file, const Table& table, const std::vector<bool>& deleted,
                  uint8_t version, uint8_t languageDriver, const fuzz::ScratchFolder& scratch);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::ScratchFolder scratch;
    test::ByteSource in(data, size);
    const TableFromBytes drawn(in);
    const uint8_t version = drawn.version;
    const Table& table = drawn.table;
    const std::vector<bool>& deleted = drawn.deleted;
    const uint8_t languageDriver = table.languageDriver();

    const auto file = scratch / "table.dbf";
    std::error_code ec;
    std::filesystem::remove(file, ec);
    try {
        writeDbf(file, table, &deleted, DbfWriteOptions{version});
    } catch (const TableError&) {
        // Refused (a value that does not fit, a width the format has not):
        // nothing may be left behind.
        expect(!std::filesystem::exists(file), "a refused table left a file");
        return 0;
    }

    try {
        checkWritten(file, table, deleted, version, languageDriver, scratch);
    } catch (const TableError& e) { finding(std::string("a table the writer accepted: ") + e.what()); }
    return 0;
}

namespace {

void checkWritten(const std::filesystem::path& file, const Table& table, const std::vector<bool>& deleted,
                  uint8_t version, uint8_t languageDriver, const fuzz::ScratchFolder& scratch) {
    const std::vector<FieldDef>& fields = table.schema().fields();
    // Read back: the layout as written, every record as stored.
    DbfReader reader(file);
    const DbfLayout& layout = reader.layout();
    expect(layout.version == version, "version");
    expect(layout.languageDriver == markOf(languageDriver),
           "language driver");  // unmarked text gets the company's mark
    expect(layout.recordCount == table.rowCount(), "record count");
    expect(layout.schema.size() == fields.size(), "field count");
    for (size_t c = 0; c < fields.size(); ++c) {
        const FieldDef& got = layout.schema[c];
        const FieldDef& want = fields[c];
        expect(got.name == FieldDef::upper(want.name) && got.type == want.type && got.length == want.length &&
                   got.decimals == want.decimals,
               "field " + want.name + " came back as " + got.name + " " + got.type + "(" + std::to_string(got.length) +
                   "," + std::to_string(got.decimals) + ")");
    }
    size_t r = 0;
    reader.scan([&](const RawRecord& rec) {
        expect(rec.deleted() == deleted[r], "deletion mark of record " + std::to_string(r + 1));
        for (size_t c = 0; c < fields.size(); ++c) {
            Value want = TableFromBytes::stored(fields[c], table.at(r, c));
            Value got;
            try {
                got = rec.value(c);
            } catch (const TableError& e) {
                finding("record " + std::to_string(r + 1) + " field " + fields[c].name + " (" + fields[c].type + "(" +
                        std::to_string(fields[c].length) + "," + std::to_string(fields[c].decimals) + ")): wrote " +
                        describe(table.at(r, c)) + ", read back: " + e.what());
            }
            expect(got == want && got.kind() == want.kind(), "record " + std::to_string(r + 1) + " field " +
                                                                 fields[c].name + " (" + fields[c].type + "): wrote " +
                                                                 describe(table.at(r, c)) + ", read " + describe(got) +
                                                                 ", expected " + describe(want));
        }
        ++r;
    });
    Table visible = reader.read();
    size_t kept = 0;
    for (bool d : deleted) kept += d ? 0 : 1;
    expect(visible.rowCount() == kept, "read() does not give the rows not marked deleted");

    // The streaming writer and the stored table write the same file.
    const std::string bytes = fileops::readFile(file);
    {
        DbfAppender appender(scratch / "appended.dbf", table.schema(), languageDriver, DbfWriteOptions{version});
        for (size_t i = 0; i < table.rowCount(); ++i) appender.append(table.row(i), deleted[i]);
        appender.commit();
        compareBytes(bytes, fileops::readFile(scratch / "appended.dbf"), "DbfAppender wrote other bytes");
    }
    {
        // Loaded and saved again, a table keeps its values and marks (text
        // padded with NULs comes back padded with blanks). An older variant
        // becomes the one with date-time fields when a field needs it.
        // Copied through the engine, which retries a read or write that a
        // signal interrupts (libFuzzer's timer sends them).
        fileops::copyFile(file, scratch / "stored.dbf");
        StoredTable::load(scratch / "stored.dbf").save();
        StoredTable first = StoredTable::load(file), second = StoredTable::load(scratch / "stored.dbf");
        expect(first.deleted() == deleted && second.deleted() == deleted, "StoredTable lost deletion marks");
        for (size_t i = 0; i < first.rows().rowCount(); ++i)
            for (size_t c = 0; c < fields.size(); ++c)
                expect(first.rows().at(i, c) == second.rows().at(i, c), "StoredTable saved other values");
        bool needsNewer = false;
        for (const auto& f : fields) needsNewer = needsNewer || f.type == 'T' || f.type == 'I' || f.type == 'Y';
        expect(second.version() == (needsNewer && !withDateTime(version) ? 0x30 : version), "StoredTable's variant");
    }

    // The worksheet of the table as the generators export it.
    writeWorksheet(scratch / "table.xls", visible);
    checkWorksheet(fileops::readFile(scratch / "table.xls"), visible);
}

}  // namespace
