// Excel 2.x worksheets: read back by xlrd, their code page, sheet limits, failed writes.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "CodePage.h"
#include "FailingFileSystem.h"
#include "FileOps.h"
#include "TableError.h"
#include "TempDir.h"
#include "WorksheetWriter.h"

namespace fs = std::filesystem;
using namespace quenara;
using quenara::test::FailingFileSystem;
using quenara::test::TempDir;

namespace {

// What a third-party reader sees in a sheet: "row,col" -> "ctype value",
// value as Python's ascii(); dates as (y, m, d, h, m, s) where unambiguous.
struct SheetDump {
    std::string encoding;
    std::string size;  // "rows cols"
    std::map<std::string, std::string> cells;
    std::vector<std::string> other;  // anything else the reader printed
};

// Empty cells are skipped, so a cell missing from the output was empty in the sheet. The reader's
// own log goes to standard output too, where readBack gathers it as unexpected lines. A date the
// reader calls ambiguous stays a bare serial number.
constexpr const char* kReader = R"(import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], logfile=sys.stdout)
sh = book.sheet_by_index(0)
print("encoding", book.encoding)
print("size", sh.nrows, sh.ncols)
for r in range(sh.nrows):
    for c in range(sh.ncols):
        cell = sh.cell(r, c)
        if cell.ctype == xlrd.XL_CELL_EMPTY:
            continue
        v = cell.value
        if cell.ctype == xlrd.XL_CELL_DATE:
            try:
                v = xlrd.xldate_as_tuple(v, book.datemode)
            except xlrd.xldate.XLDateAmbiguous:
                pass
        print("cell %d,%d %d %s" % (r, c, cell.ctype, ascii(v)))
)";

// Succeeds only if the import exits with 0; the error text is dropped because a missing module
// just skips the tests that need it.
bool haveXlrd() {
    return quenara::test::runCommand(quenara::test::systemPython() + " -c 'import xlrd' 2>/dev/null") == 0;
}

SheetDump readBack(const TempDir& dir, const fs::path& file) {
    auto script = dir / "read_sheet.py";
    std::ofstream(script) << kReader;
    std::string out;
    // Errors are merged into the output, so a Python traceback appears in the failure message
    // instead of being lost.
    int rc = quenara::test::runCommand(
        quenara::test::systemPython() + " " + script.string() + " " + file.string() + " 2>&1", &out);
    EXPECT_EQ(rc, 0) << out;
    SheetDump d;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("encoding ", 0) == 0) d.encoding = line.substr(9);
        else if (line.rfind("size ", 0) == 0) d.size = line.substr(5);
        else if (line.rfind("cell ", 0) == 0) {
            // The search starts at 5, just past "cell ". For "cell 1,2 2 1234.5678" the space is
            // found at 8, giving the key "1,2" and the text "2 1234.5678", in which later spaces
            // are kept.
            auto sp = line.find(' ', 5);
            d.cells[line.substr(5, sp - 5)] = line.substr(sp + 1);
        } else d.other.push_back(line);
    }
    return d;
}

// The parse result is dereferenced unchecked, so the text must be a valid number.
Value num(const char* text) { return Value::number(*Decimal::parse(text)); }
Value day(int y, int m, int d) { return Value::date(Date::fromYmd(y, m, d)); }
Value moment(int y, int m, int d, int h, int mi, int s) {
    // The time is kept as milliseconds since midnight: 13:45:30 is ((13 * 60 + 45) * 60 + 30) *
    // 1000 = 49530000.
    return Value::dateTime({Date::fromYmd(y, m, d).julianDay, ((h * 60 + mi) * 60 + s) * 1000});
}

Schema oneTextColumn() { return Schema({FieldDef::text("NID", 15)}); }

// Builds a table of a given size from blank rows and numeric columns C0, C1 and so on, enough to
// test limits that depend only on the counts.
Table rowsOf(size_t rows, size_t cols) {
    std::vector<FieldDef> fields;
    for (size_t c = 0; c < cols; ++c) {
        std::string name(1, 'C');
        fields.push_back(FieldDef::numeric(name += std::to_string(c), 10));
    }
    Table t{Schema(fields)};
    for (size_t r = 0; r < rows; ++r) t.appendBlankRow();
    return t;
}

void writeBytes(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// The order of a directory listing is unspecified, so comparing the result with a list is
// dependable only where one name is expected, as in the tests here.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
}

}  // namespace

TEST(TestWorksheetWriter, ReadsBackAsNumbersDatesAndText) {
    if (!haveXlrd()) GTEST_SKIP() << "python3-xlrd is not installed";
    TempDir dir;
    Table t{Schema({FieldDef::text("NID", 15), FieldDef::text("RAZ", 250), FieldDef::numeric("PAG", 20, 4),
                    FieldDef::numeric("TDOC", 2), FieldDef{"CANT", 'I', 4, 0}, FieldDef{"SALDO", 'Y', 8, 4},
                    FieldDef::date("FECHA"), FieldDef::dateTime("MOMENTO"), FieldDef::logical("ACTIVO")})};
    // Longer than RAZ's declared 250 and than the 255 characters expected back: the table in
    // memory keeps all 300 and the cut happens on writing the sheet.
    const std::string longName(300, 'X');
    // The literal is split after \xD1 because a hex escape takes in every hex digit that follows,
    // and the A would become part of it.
    t.appendRow({Value::text("800123456"),
                 Value::text("PE\xD1"
                             "A"),
                 num("1234.5678"), num("13"), num("42"), num("12.3456"), day(2012, 5, 29),
                 moment(2012, 5, 29, 13, 45, 30), Value::logical('T')});
    t.appendRow({Value::text("9"), Value::text(longName), num("-98765.4321"), num("31"), num("-7"), num("-0.5"),
                 day(1900, 3, 1), moment(2000, 2, 29, 23, 59, 59), Value::logical('F')});
    // Empty text, dates and logical leave their cells empty.
    t.appendRow({Value::text(""), Value::text(""), num("123456789012345.6789"), num("0"), num("0"), num("0"),
                 Value::date({}), Value::dateTime({}), Value::logical('?')});
    // Before 1900 a date goes as text; before March 1900 the serial is one
    // less, Excel counting a 29 February 1900.
    t.appendRow({Value::text("1"), Value::text("ZU\xD1IGA"), num("0.0001"), num("1"), num("1"), num("1"),
                 day(1899, 12, 31), moment(1900, 2, 28, 12, 0, 0), Value::logical('T')});

    auto file = exportWorksheet(dir.path(), "form1001", t);
    EXPECT_EQ(file, dir / "form1001.xls");
    // Text keeps the table's bytes: the length-prefixed 8-bit label is in the file.
    EXPECT_NE(fileops::readFile(file).find(std::string("\x04PE\xD1"
                                                       "A")),
              std::string::npos);

    SheetDump d = readBack(dir, file);
    // The message is built only when the check fails, which is when the list has a first element;
    // front() on an empty list would be undefined.
    EXPECT_TRUE(d.other.empty()) << d.other.front();
    EXPECT_EQ(d.encoding, "cp1252");
    EXPECT_EQ(d.size, "5 9");
    // The leading digit is the reader's cell type: 1 text, 2 number, 3 date. Headers come out in
    // lower case. Cells 3,0, 3,1 and 3,6 to 3,8 are absent because their values were empty.
    // Numbers pass through a double, so 123456789012345.6789 returns as 123456789012345.67. Noon
    // on 28 February 1900 is day 31 + 28 = 59 plus half a day, 59.5, which the reader leaves as a
    // serial.
    const std::map<std::string, std::string> expected = {
        {"0,0", "1 'nid'"},
        {"0,1", "1 'raz'"},
        {"0,2", "1 'pag'"},
        {"0,3", "1 'tdoc'"},
        {"0,4", "1 'cant'"},
        {"0,5", "1 'saldo'"},
        {"0,6", "1 'fecha'"},
        {"0,7", "1 'momento'"},
        {"0,8", "1 'activo'"},
        {"1,0", "1 '800123456'"},
        {"1,1", "1 'PE\\xd1A'"},
        {"1,2", "2 1234.5678"},
        {"1,3", "2 13.0"},
        {"1,4", "2 42.0"},
        {"1,5", "2 12.3456"},
        {"1,6", "3 (2012, 5, 29, 0, 0, 0)"},
        {"1,7", "3 (2012, 5, 29, 13, 45, 30)"},
        {"1,8", "1 'T'"},
        {"2,0", "1 '9'"},
        {"2,1", "1 '" + std::string(255, 'X') + "'"},
        {"2,2", "2 -98765.4321"},
        {"2,3", "2 31.0"},
        {"2,4", "2 -7.0"},
        {"2,5", "2 -0.5"},
        {"2,6", "3 (1900, 3, 1, 0, 0, 0)"},
        {"2,7", "3 (2000, 2, 29, 23, 59, 59)"},
        {"2,8", "1 'F'"},
        {"3,2", "2 123456789012345.67"},
        {"3,3", "2 0.0"},
        {"3,4", "2 0.0"},
        {"3,5", "2 0.0"},
        {"4,0", "1 '1'"},
        {"4,1", "1 'ZU\\xd1IGA'"},
        {"4,2", "2 0.0001"},
        {"4,3", "2 1.0"},
        {"4,4", "2 1.0"},
        {"4,5", "2 1.0"},
        {"4,6", "1 '1899-12-31'"},
        {"4,7", "3 59.5"},
        {"4,8", "1 'T'"},
    };
    // Checked both ways. Indexing adds an empty entry for a missing cell, which fails here against
    // its expected text; the second loop then reports cells that nobody expected.
    for (const auto& [pos, cell] : expected) EXPECT_EQ(d.cells[pos], cell) << "cell " << pos;
    for (const auto& [pos, cell] : d.cells)
        EXPECT_TRUE(expected.count(pos)) << "unexpected cell " << pos << " " << cell;
}

TEST(TestWorksheetWriter, DeclaresTheTablesCodePage) {
    if (!haveXlrd()) GTEST_SKIP() << "python3-xlrd is not installed";
    TempDir dir;
    struct Case {
        CodePage cp;
        const char* bytes;
        const char* encoding;
    };
    // The same Ñ is stored as A5 in code pages 437 and 850 and as D1 in 1252. All three must read
    // back as U+00D1, which happens only if the sheet declares the page its bytes are in.
    for (auto c : {Case{CodePage::Cp437,
                        "PE\xA5"
                        "A",
                        "cp437"},
                   Case{CodePage::Cp850,
                        "PE\xA5"
                        "A",
                        "cp850"},
                   Case{CodePage::Cp1252,
                        "PE\xD1"
                        "A",
                        "cp1252"}}) {
        // The table carries its code page as a language driver, and writeWorksheet gets no other
        // hint of it.
        Table t(oneTextColumn(), languageDriverOf(c.cp));
        t.appendRow({Value::text(c.bytes)});
        auto file = dir / (std::string(c.encoding) + ".xls");
        writeWorksheet(file, t);
        SheetDump d = readBack(dir, file);
        EXPECT_EQ(d.encoding, c.encoding);
        EXPECT_EQ(d.cells["1,0"], "1 'PE\\xd1A'") << c.encoding;
    }
}

// Bytes that code page 1252 leaves undefined make a sheet the spreadsheets
// cannot open: refused naming the field and the record, the old sheet kept.
// In code page 850 the same bytes are letters (0x81 is ü) and go through.
TEST(TestWorksheetWriter, RefusesBytesTheCodePageLeavesUndefined) {
    TempDir dir;
    const auto file = dir / "form1001.xls";
    for (unsigned b : {0x81u, 0x8Du, 0x8Fu, 0x90u, 0x9Du}) {
        SCOPED_TRACE(b);
        // The bad byte goes in the second field of the second record, so the message has to name
        // RAZON and count records from 1; a report on the first field or record would not match.
        Table t(Schema({FieldDef::text("NID", 15), FieldDef::text("RAZON", 20)}), languageDriverOf(CodePage::Cp1252));
        t.appendRow({Value::text("800123456"), Value::text("PE\xD1"
                                                           "A")});
        t.appendRow({Value::text("900123456"), Value::text("ACME " + std::string(1, static_cast<char>(b)))});
        // Rewritten in each round, because the code page 850 table at the end of the round
        // replaces the file with a real sheet.
        writeBytes(file, "old sheet");
        try {
            writeWorksheet(file, t);
            // Records the failure without leaving the test, so the remaining bytes are still
            // tried.
            ADD_FAILURE() << "written";
        } catch (const TableError& e) {
            EXPECT_EQ(e.file(), file);
            EXPECT_NE(e.detail().find("el campo RAZON del registro 2 tiene un carácter que el código de página 1252 "
                                      "no puede representar"),
                      std::string::npos)
                << e.detail();
        }
        EXPECT_EQ(fileops::readFile(file), "old sheet");

        Table dos(t.schema(), languageDriverOf(CodePage::Cp850));
        dos.appendRow({Value::text("900123456"), Value::text("ACME " + std::string(1, static_cast<char>(b)))});
        EXPECT_NO_THROW(writeWorksheet(file, dos));
    }
}

TEST(TestWorksheetWriter, EmptyTableGivesTheHeaderRowOnly) {
    if (!haveXlrd()) GTEST_SKIP() << "python3-xlrd is not installed";
    TempDir dir;
    Table t{Schema({FieldDef::text("CPT", 4), FieldDef::numeric("VALORTOTAL", 20, 4), FieldDef::date("FECHA")})};
    writeWorksheet(dir / "vacia.xls", t);
    SheetDump d = readBack(dir, dir / "vacia.xls");
    EXPECT_EQ(d.size, "1 3");
    // The whole map is compared, so any cell below the header row would fail as well.
    EXPECT_EQ(d.cells, (std::map<std::string, std::string>{
                           {"0,0", "1 'cpt'"}, {"0,1", "1 'valortotal'"}, {"0,2", "1 'fecha'"}}));
}

TEST(TestWorksheetWriter, RefusesTablesBeyondTheSheetLimits) {
    TempDir dir;
    struct Case {
        size_t rows, cols;
        bool fits;
    };
    // The header takes one of the sheet's 16384 rows: 16383 records fill it exactly and 16384
    // would need row 16385. Columns stop at 256. Each limit is tried at its last fitting size and
    // one beyond.
    for (auto c : {Case{16383, 1, true}, Case{16384, 1, false}, Case{0, 256, true}, Case{0, 257, false}}) {
        auto file = dir / "form.xls";
        writeBytes(file, "old sheet");
        Table t = rowsOf(c.rows, c.cols);
        if (c.fits) {
            EXPECT_NO_THROW(writeWorksheet(file, t)) << c.rows << "x" << c.cols;
            EXPECT_NE(fileops::readFile(file), "old sheet");
            continue;
        }
        try {
            writeWorksheet(file, t);
            ADD_FAILURE() << c.rows << "x" << c.cols << " was written";
        } catch (const TableError& e) {
            EXPECT_EQ(e.file(), file);
            EXPECT_NE(std::string(e.what()).find("form.xls"), std::string::npos);
        }
        EXPECT_EQ(fileops::readFile(file), "old sheet");
    }
}

TEST(TestWorksheetWriter, FailedWriteNamesTheFileAndKeepsTheOldOne) {
    TempDir dir;
    Table t(oneTextColumn());
    t.appendRow({Value::text("800123456")});
    // The explicit count of 10 keeps the NUL in the middle; without it the string would end at
    // "old". Such bytes also show that the old file is kept as it was and not handled as text.
    const std::string old = std::string("old\0sheet\xFF", 10);
    auto file = dir / "form1001.xls";

    // After each failure three things must hold: the error names the target file, the target's
    // bytes are unchanged, and the folder holds nothing else, so a temporary file has been
    // removed.
    auto expectFailureKeepsOld = [&](const std::string& stage) {
        try {
            writeWorksheet(file, t);
            ADD_FAILURE() << stage << ": no error";
        } catch (const TableError& e) {
            EXPECT_EQ(e.file(), file) << stage;
            EXPECT_NE(std::string(e.what()).find("form1001.xls"), std::string::npos) << stage;
        }
        EXPECT_EQ(fileops::readFile(file), old) << stage;
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"form1001.xls"}) << stage << ": temporary file left";
    };

    writeBytes(file, old);
#ifndef _WIN32
    // A folder the program may not write in (root writes anyway).
    if (::geteuid() != 0) {
        // Reading and entering the folder stay allowed, since the checks list it and read the old
        // sheet.
        fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
        expectFailureKeepsOld("read-only folder");
        // Given back at once: the later stages must fail for their own reason, and the last write
        // must succeed.
        fs::permissions(dir.path(), fs::perms::owner_all);
    }
#endif
    // Each step of the write failing in turn.
    for (std::string stage : {"open", "write", "sync", "rename"}) {
        FailingFileSystem disk([stage](std::string_view op, const fs::path&) {
            if (op == stage) throw std::runtime_error("simulated failure");
        });
        expectFailureKeepsOld(stage);
    }
    // With the failing disk gone the same call succeeds, which shows that the failures came from
    // the simulated steps and that they left nothing in the way.
    writeWorksheet(file, t);
    EXPECT_NE(fileops::readFile(file), old);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"form1001.xls"});
}

TEST(TestWorksheetWriter, WritesAFullPartitionInOnePass) {
    TempDir dir;
    std::vector<FieldDef> fields;
    for (int c = 0; c < 13; ++c) fields.push_back(FieldDef::text("T" + std::to_string(c), 60));
    fields.push_back(FieldDef::numeric("PAG", 20, 4));
    fields.push_back(FieldDef::numeric("DED", 20, 4));
    Table t{Schema(fields)};
    for (int r = 0; r < 5000; ++r) {
        std::vector<Value> row;
        // Numbering by r * 13 + c makes each text in the table different: row 0 ends at 12 and row
        // 1 starts at 13.
        for (int c = 0; c < 13; ++c) row.push_back(Value::text("RAZON SOCIAL " + std::to_string(r * 13 + c)));
        row.push_back(Value::number(Decimal::fromInt(r) + *Decimal::parse("0.1234")));
        row.push_back(Value::number(-Decimal::fromInt(r)));
        t.appendRow(std::move(row));
    }
    int writes = 0;
    // The comparison adds 1 for a write and 0 for any other step; nothing is thrown, so the file
    // is really written.
    FailingFileSystem counting([&](std::string_view op, const fs::path&) { writes += op == "write"; });
    auto start = std::chrono::steady_clock::now();
    writeWorksheet(dir / "form1001-0.xls", t);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // 5000 rows of 15 columns must reach the disk in a single write, not one for each row or cell.
    EXPECT_EQ(writes, 1);
    // The time is only recorded with the results; no limit is set on it, so a slow machine does
    // not fail the test.
    RecordProperty("milliseconds", static_cast<int>(ms));
}
