// The inputs with which the fuzz targets once broke the table engine, kept in
// tests/data/fuzz/: reader/ holds table files the reader must refuse with a
// TableError or read, roundtrip/ the bytes from which the round-trip target
// draws a table (see TableFromBytes.h) that the writer must refuse with a
// TableError or write so that it reads back as written. Run under the
// sanitizer build, a memory or undefined-behaviour fault also fails them.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "DbfBytes.h"
#include "DbfReader.h"
#include "DbfWriter.h"
#include "TableError.h"
#include "TableFromBytes.h"
#include "TempDir.h"

using namespace quenara;
using namespace quenara::test;
namespace fs = std::filesystem;

namespace {

std::vector<fs::path> inputs(const std::string& folder) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(fs::path(QUENARA_TEST_DATA) / "fuzz" / folder))
        if (e.is_regular_file()) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// Every field of every record through scan() and value(), then read(): a
// damaged file ends in a TableError naming it, never in another exception.
TEST(TestFuzzRegressions, DamagedTablesEndInATableErrorNamingTheFile) {
    const auto files = inputs("reader");
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        try {
            DbfReader reader(file);
            reader.scan([&](const RawRecord& rec) {
                for (size_t i = 0; i < reader.schema().size(); ++i) {
                    try {
                        (void)rec.value(i);
                    } catch (const TableError& e) {
                        EXPECT_NE(std::string(e.what()).find(reader.schema()[i].name), std::string::npos) << e.what();
                    }
                }
            });
            (void)reader.read();
        } catch (const TableError& e) { EXPECT_EQ(e.file(), file); } catch (const std::exception& e) {
            ADD_FAILURE() << "not a TableError: " << e.what();
        }
    }
}

// A memo pointer of more digits than 64 bits hold is a field that does not
// decode, not an exception of the number conversion.
TEST(TestFuzzRegressions, AMemoPointerBeyond64BitsIsAnInvalidField) {
    DbfReader reader(fs::path(QUENARA_TEST_DATA) / "fuzz" / "reader" / "memo-pointer-beyond-64-bits.dbf");
    std::string what;
    reader.scan([&](const RawRecord& rec) {
        try {
            (void)rec.value(1);
        } catch (const TableError& e) {
            if (what.empty()) what = e.what();
        }
    });
    EXPECT_NE(what.find("el campo 0000000 del registro"), std::string::npos) << what;
}

// Whatever writeDbf accepts reads back as written; what it refuses it
// refuses with a TableError and leaves no file.
TEST(TestFuzzRegressions, WrittenTablesReadBackOrAreRefused) {
    const auto files = inputs("roundtrip");
    ASSERT_FALSE(files.empty());
    TempDir dir;
    for (const auto& input : files) {
        SCOPED_TRACE(input.filename().string());
        const std::string bytes = readBytes(input);
        ByteSource source(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        const TableFromBytes drawn(source);
        const fs::path file = dir / (input.filename().string() + ".dbf");
        try {
            writeDbf(file, drawn.table, &drawn.deleted, DbfWriteOptions{drawn.version});
        } catch (const TableError& e) {
            EXPECT_EQ(e.file(), file);
            EXPECT_FALSE(fs::exists(file));
            continue;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not a TableError: " << e.what();
            continue;
        }
        try {
            DbfReader reader(file);
            ASSERT_EQ(reader.schema().size(), drawn.table.columnCount());
            size_t r = 0;
            reader.scan([&](const RawRecord& rec) {
                EXPECT_EQ(rec.deleted(), drawn.deleted[r]);
                for (size_t c = 0; c < drawn.table.columnCount(); ++c) {
                    const FieldDef& f = drawn.table.schema()[c];
                    const Value want = TableFromBytes::stored(f, drawn.table.at(r, c));
                    const Value got = rec.value(c);
                    EXPECT_TRUE(got == want && got.kind() == want.kind())
                        << "record " << r + 1 << " field " << f.name << ": wrote " << drawn.table.at(r, c).display()
                        << ", read " << got.display();
                }
                ++r;
            });
            EXPECT_EQ(r, drawn.table.rowCount());
        } catch (const std::exception& e) {
            ADD_FAILURE() << "a table the writer accepted does not read back: " << e.what();
        }
    }
}

// The writer refuses, naming the file and the field, what the reader would
// refuse or read back otherwise: widths a type does not have, dates beyond
// the years 1 to 9999, times beyond their day, integers beyond their field.
TEST(TestFuzzRegressions, TheWriterRefusesWhatTheReaderWouldNotReadBack) {
    struct Case {
        const char* what;
        // The field's parts, not a FieldDef: GCC 12 at -O3 warns falsely
        // (-Wmaybe-uninitialized) on the names of a list of FieldDefs.
        const char* name;
        char type;
        int length, decimals;
        Value value;
    };
    const std::vector<Case> cases = {
        {"a date one byte wide", "FECHA", 'D', 1, 0, Value::date(Date::fromYmd(2012, 5, 29))},
        {"an integer 19 bytes wide", "CUENTA", 'I', 19, 0, Value::number(1)},
        {"a currency one byte wide", "VALOR", 'Y', 1, 0, Value::number(1)},
        {"a logical 17 bytes wide", "ACTIVO", 'L', 17, 0, Value::logical('T')},
        {"a numeric field 39 wide", "MONTO", 'N', 39, 0, Value::number(1)},
        {"a numeric field with all its width as decimals", "TASA", 'N', 6, 6, Value::number(0)},
        {"a date after 9999", "FECHA", 'D', 8, 0, Value::date(Date::fromYmd(10000, 1, 1))},
        {"a date before year 1", "FECHA", 'D', 8, 0, Value::date(Date::fromYmd(0, 12, 31))},
        {"a time beyond its day", "FECHA", 'T', 8, 0, Value::dateTime({2456077, 86400000})},
        {"a time before its day", "FECHA", 'T', 8, 0, Value::dateTime({2456077, -1})},
        {"a date-time after 9999", "FECHA", 'T', 8, 0, Value::dateTime({5373485, 0})},
        {"an integer beyond 64 bits", "CUENTA", 'I', 4, 0,
         Value::number(*Decimal::parse("10000000000000000000000000"))},
        {"a double beyond any amount", "TASA", 'B', 8, 0,
         Value::number(*Decimal::parse("100000000000000000000000000000"))},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FieldDef field{c.name, c.type, c.length, c.decimals};
        Table t(Schema({FieldDef::text("nombre", 4), field}));
        t.appendRow({Value::text("a"), c.value});
        const fs::path file = dir / "tabla.dbf";
        try {
            writeDbf(file, t);
            ADD_FAILURE() << "written";
        } catch (const TableError& e) {
            EXPECT_EQ(e.file(), file);
            EXPECT_NE(std::string(e.what()).find(field.name), std::string::npos) << e.what();
        } catch (const std::exception& e) { ADD_FAILURE() << "not a TableError: " << e.what(); }
        EXPECT_FALSE(fs::exists(file));
    }

    // The largest whole numbers an amount holds read back as written.
    Table wide(Schema({FieldDef::numeric("monto", 32), FieldDef::text("nombre", 4)}));
    wide.appendRow({Value::number(*Decimal::parse("757578978787031360100000000000")), Value()});
    wide.appendRow({Value::number(*Decimal::parse("-1701411834604692317316873037158")), Value::text("b")});
    writeDbf(dir / "ancha.dbf", wide);
    Table back = readTable(dir / "ancha.dbf");
    EXPECT_EQ(back.at(0, 0), wide.at(0, 0));
    EXPECT_EQ(back.at(1, 0), wide.at(1, 0));
    EXPECT_EQ(back.at(0, 1), Value::text(""));  // a cell never set is written blank
}
