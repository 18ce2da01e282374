// Writing dBase tables: every field type read back as written, misfits, failed writes kept whole.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <vector>

#include "DbfBytes.h"
#include "DbfReader.h"
#include "DbfWriter.h"
#include "FailingFileSystem.h"
#include "FixedClock.h"
#include "FileOps.h"
#include "FolderSnapshot.h"
#include "Platform.h"
#include "ReusedBuffers.h"
#include "Python.h"
#include "TableError.h"
#include "TempDir.h"

using namespace quenara;
using namespace quenara::test;

namespace {

// The result is dereferenced unchecked, so only literals that parse as numbers may be passed.
Decimal dec(const char* s) { return *Decimal::parse(s); }

// The row with every field set and the row of empty values together cover both sides of each
// encoding. Tests that need an old file on disk write this table first, and the header test counts
// on its exact widths.
Table sampleTable() {
    Table t(Schema({FieldDef::text("nombre", 12), FieldDef::numeric("monto", 12, 2), FieldDef::date("fecha"),
                    FieldDef::dateTime("hora"), FieldDef::logical("activo")}));
    // 3723000 milliseconds are 01:02:03. The amount has one decimal in a field of two, so writing
    // it must add a zero.
    t.appendRow({Value::text("Ana"), Value::number(dec("1234.5")), Value::date(Date::fromYmd(2012, 5, 29)),
                 Value::dateTime({Date::fromYmd(2012, 5, 29).julianDay, 3723000}), Value::logical('T')});
    t.appendRow(
        {Value::text("Bob"), Value::number(dec("-0.01")), Value::date({}), Value::dateTime({}), Value::logical('?')});
    return t;
}

// Reads a little-endian 16-bit number. The casts keep bytes from 0x80 up from turning negative
// where char is signed: C8 01 gives 0x01C8, which is 456.
uint16_t u16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

}  // namespace

TEST(TestDbfWriter, WritesTheDateTimeVariantHeader) {
    TempDir dir;
    writeDbf(dir / "OUT.DBF", sampleTable());
    const std::string b = readBytes(dir / "OUT.DBF");
    // The leading 1 is the deletion flag that opens each record; with the five fields it makes 42
    // bytes.
    const size_t fields = 5, recLen = 1 + 12 + 12 + 8 + 8 + 1;
    // The fixed part, one 32-byte descriptor per field, the terminator and the 263-byte area of
    // this variant: 456 in all.
    const size_t headerLength = 32 + 32 * fields + 1 + 263;
    EXPECT_EQ(static_cast<unsigned char>(b[0]), 0x30);
    EXPECT_EQ(static_cast<unsigned char>(b[4]), 2);  // record count
    EXPECT_EQ(u16(b, 8), headerLength);
    EXPECT_EQ(u16(b, 10), recLen);
    EXPECT_EQ(static_cast<unsigned char>(b[29]), 0x03);    // text without a mark of its own: the company's (1252 here)
    EXPECT_EQ(b.substr(32, 6), std::string("NOMBRE", 6));  // stored in upper case
    EXPECT_EQ(b[32 + 11], 'C');
    // MONTO has the second descriptor, which starts at byte 64. Its offset counts the deletion
    // flag and the 12 bytes of NOMBRE, hence 13.
    EXPECT_EQ(static_cast<unsigned char>(b[32 + 32 + 12]), 13);  // offset of MONTO within the record
    EXPECT_EQ(b[32 + 32 * fields], '\x0D');
    // 456 for the header, 84 for two records and 1 for the end mark make 541 bytes, with nothing
    // after the mark.
    ASSERT_EQ(b.size(), headerLength + 2 * recLen + 1);
    EXPECT_EQ(b.back(), '\x1A');
    // The blank in front says the record is not deleted. Text is padded on the right and numbers
    // on the left, each to 12 characters.
    EXPECT_EQ(b.substr(headerLength, 25), " Ana              1234.50");
}

// The last update is today, its year counted from 1900, as python3-dbf reads it.
TEST(TestDbfWriter, TheLastUpdateIsToday) {
    TempDir dir;
    writeDbf(dir / "OUT.DBF", sampleTable());
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    platform::localTime(now, today);
    const std::string b = readBytes(dir / "OUT.DBF");
    // tm_year counts from 1900 too, so it equals the header byte as it stands; tm_mon counts from
    // 0 and needs the 1 added below.
    EXPECT_EQ(static_cast<unsigned char>(b[1]), today.tm_year);
    EXPECT_EQ(static_cast<unsigned char>(b[2]), today.tm_mon + 1);
    EXPECT_EQ(static_cast<unsigned char>(b[3]), today.tm_mday);
    std::string output;
    // Two independent libraries read the year, so the test does not rest on our own idea of the
    // format. The command prints both on one line.
    ASSERT_EQ(runPython(dir.path(), "date.py",
                        "import dbf\nfrom dbfread import DBF\n"
                        "print(dbf.Table('OUT.DBF').last_update.year, DBF('OUT.DBF').date.year)\n",
                        output),
              0)
        << output;
    const std::string year = std::to_string(today.tm_year + 1900);
    EXPECT_EQ(output, year + " " + year + "\n");
}

// The date of the last update is the clock's, whatever day it is: the first
// and last day of a year, a leap day, and the years at the ends of what one
// byte counts from 1900.
TEST(TestDbfWriter, TheLastUpdateIsTheClocksDate) {
    struct Case {
        LocalTime moment;
        int year, month, day;  // as the header holds them
    };
    // The year byte is the year less 1900: 2000 must give 100 and not 0, and 2155 gives 255, the
    // last that fits.
    for (const Case& c : {Case{{1999, 12, 31, 23, 59, 59}, 99, 12, 31}, Case{{2000, 1, 1, 0, 0, 0}, 100, 1, 1},
                          Case{{2024, 2, 29, 12, 0, 0}, 124, 2, 29}, Case{{2155, 6, 30, 8, 0, 0}, 255, 6, 30},
                          Case{{1900, 1, 1, 0, 0, 0}, 0, 1, 1}}) {
        // The clock must be in place before writeDbf runs and stays so until the end of this
        // round.
        FixedClock clock(c.moment);
        TempDir dir;
        writeDbf(dir / "OUT.DBF", sampleTable());
        const std::string b = readBytes(dir / "OUT.DBF");
        SCOPED_TRACE(std::to_string(c.moment.year) + "-" + std::to_string(c.moment.month));
        EXPECT_EQ(static_cast<unsigned char>(b[1]), c.year);
        EXPECT_EQ(static_cast<unsigned char>(b[2]), c.month);
        EXPECT_EQ(static_cast<unsigned char>(b[3]), c.day);
    }
}

TEST(TestDbfWriter, EveryFieldTypeReadsBackAsWritten) {
    Table t(Schema({FieldDef::text("c", 8), FieldDef::numeric("n", 12, 4), FieldDef{"F", 'F', 10, 3},
                    FieldDef::date("d"), FieldDef::logical("l"), FieldDef::dateTime("t"), FieldDef{"I", 'I', 4, 0},
                    FieldDef{"B", 'B', 8, 0}, FieldDef{"Y", 'Y', 8, 0}, FieldDef{"M", 'M', 4, 0}}));
    // Many values sit at the edge of their type: 86399000 ms is 23:59:59, the currency amount is
    // the 64-bit limit with four decimals taken off, and -98765.4321 uses all four decimals of its
    // field. Text is only bytes here, six of them in a field of eight.
    t.appendRow({Value::text("Año \xD1"), Value::number(dec("-98765.4321")), Value::number(dec("0.125")),
                 Value::date(Date::fromYmd(1999, 12, 31)), Value::logical('F'),
                 Value::dateTime({Date::fromYmd(2024, 2, 29).julianDay, 86399000}), Value::number(-2147483647),
                 Value::number(dec("0.75")), Value::number(dec("-922337203685477.5807")), Value::number(12)});
    // Blanks have to survive as well: each type has its own way of writing an unset cell, and
    // reading must bring back the same empty value.
    t.appendBlankRow();
    TempDir dir;
    writeDbf(dir / "ALL.DBF", t);
    Table back = readTable(dir / "ALL.DBF");
    EXPECT_EQ(back.schema(), t.schema());
    ASSERT_EQ(back.rowCount(), 2u);
    // Each cell is compared on its own, so a failure names the row and the field and shows both
    // values.
    for (size_t r = 0; r < 2; ++r)
        for (size_t c = 0; c < t.columnCount(); ++c)
            EXPECT_EQ(back.at(r, c), t.at(r, c)) << "row " << r << " field " << t.schema()[c].name << ": "
                                                 << back.at(r, c).display() << " vs " << t.at(r, c).display();
}

TEST(TestDbfWriter, RecordsEncodedIntoReusedBuffersKeepNoStaleBytes) {
    // Parts of a large table are encoded into buffers other steps gave back,
    // whatever they held: every byte of a record must be the writer's.
    Table t(Schema({FieldDef::text("c", 200), FieldDef::numeric("n", 12, 4), FieldDef::date("d"),
                    FieldDef::logical("l"), FieldDef::dateTime("t"), FieldDef{"I", 'I', 4, 0}, FieldDef{"B", 'B', 8, 0},
                    FieldDef{"Y", 'Y', 8, 0}, FieldDef{"M", 'M', 10, 0}}));
    // Every third row is blank, and the text of the others has 0 to 6 letters in a field of 200,
    // so most bytes of a record are padding the writer has to put there itself.
    for (size_t r = 0; r < 3000; ++r) {
        if (r % 3 == 0) {
            t.appendBlankRow();
            continue;
        }
        t.appendRow({Value::text(std::string(r % 7, 'a')), Value::number(static_cast<long long>(r)),
                     Value::date(Date::fromYmd(2024, 1, 1 + static_cast<int>(r % 28))), Value::logical('T'),
                     Value::dateTime({}), Value::number(-1), Value::number(dec("0.5")), Value::number(2),
                     Value::number(static_cast<long long>(r % 5))});
    }
    t.resizeRows(3100);  // cells never set as well
    TempDir dir;
    // Fills spare buffers with one byte value, gives them back and then writes the table. A byte
    // the writer forgot would hold that value, so it would differ between a run with 00 and one
    // with FF.
    auto writeAfterLeaving = [&](char stale, const char* name) {
        const KeepingReusedBuffers keeping;  // what is given back here, the writer takes
        {
            // The vector ends with this scope, before writeDbf is called; that is what hands the
            // buffers back for reuse.
            std::vector<ReusedBuffer> given;
            // Three sizes, twelve buffers of each, because the sizes the writer asks for are its
            // own affair.
            for (size_t size : {size_t(300) << 10, size_t(600) << 10, size_t(1) << 20})
                for (int i = 0; i < 12; ++i) {
                    // All are held at the same time, so each request gets a different buffer and
                    // not the one just filled.
                    given.emplace_back(size);
                    // The whole capacity is filled, not just the size asked for, since a later
                    // user may be given more of it.
                    std::memset(given.back().data(), stale, given.back().capacity());
                }
        }
        writeDbf(dir / name, t);
        return readBytes(dir / name);
    };
    const std::string zeros = writeAfterLeaving('\0', "A.DBF"), ones = writeAfterLeaving('\xFF', "B.DBF");
    // Compared with == inside EXPECT_TRUE so that a failure does not print two files of some 800
    // KB.
    EXPECT_TRUE(zeros == ones);
    EXPECT_EQ(readTable(dir / "A.DBF").rowCount(), 3100u);
}

TEST(TestDbfWriter, OlderVariantsKeepTheirOwnEncodings) {
    Table t(Schema({FieldDef::text("c", 4), FieldDef::numeric("n", 6, 1), FieldDef::date("d"), FieldDef::logical("l"),
                    FieldDef{"M", 'M', 10, 0}}));
    t.appendRow({Value::text("x"), Value::number(dec("2.25")), Value::date(Date::fromYmd(2011, 1, 2)),
                 Value::logical('?'), Value::number(3)});
    TempDir dir;
    // No deletion marks are passed, so every row is written as live; the options ask for the dBase
    // III variant.
    writeDbf(dir / "OLD.DBF", t, nullptr, DbfWriteOptions{0x03});
    const std::string b = readBytes(dir / "OLD.DBF");
    EXPECT_EQ(static_cast<unsigned char>(b[0]), 0x03);
    // 193 bytes: the header ends right after the terminator.
    EXPECT_EQ(u16(b, 8), 32 + 32 * 5 + 1);  // no 263-byte area
    // Rounded half away from zero to the field's decimals; an unset logical is a blank.
    EXPECT_EQ(b.substr(u16(b, 8)), std::string(" x      2.320110102          3\x1A"));
}

// A value too wide for its field stops the write with the file and the field
// named, and the table already on disk stays exactly as it was.
TEST(TestDbfWriter, AValueThatDoesNotFitLeavesTheOldFileWhole) {
    struct Case {
        const char* what;
        FieldDef field;
        Value value;
    };
    // The text that would be written decides: 1234.50 needs 7 places of 6, the sign of -1000 makes
    // it 5 of 4, and 9.999 fits until it is rounded to 10.00, which needs 5 of 4. The signed
    // 32-bit field stops at 2147483647.
    const std::vector<Case> cases = {
        {"amount above the width", FieldDef::numeric("monto", 6, 2), Value::number(dec("1234.5"))},
        {"negative amount above the width", FieldDef::numeric("monto", 4), Value::number(-1000)},
        {"rounding carries past the width", FieldDef::numeric("monto", 4, 2), Value::number(dec("9.999"))},
        {"integer beyond 32 bits", FieldDef{"CANT", 'I', 4, 0}, Value::number(3000000000LL)},
        {"currency whose rounding passes the greatest amount", FieldDef{"SALDO", 'Y', 8, 4},
         Value::number(Decimal::fromUnits(Decimal::kMaxUnits))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeDbf(dir / "FORM1001.DBF", sampleTable());
        const auto before = snapshot(dir.path());

        Table bad(Schema({FieldDef::text("nombre", 5), c.field}));
        // A good row goes first, and its 1 fits every field of the cases, so the failure comes
        // from the second row, after encoding has begun.
        bad.appendRow({Value::text("ok"), Value::number(1)});
        bad.appendRow({Value::text("bad"), c.value});
        try {
            writeDbf(dir / "FORM1001.DBF", bad);
            ADD_FAILURE() << "written without complaint";
        } catch (const TableError& e) {
            EXPECT_EQ(e.file(), dir / "FORM1001.DBF");
            // The message has to carry the name of the field under test, not that of the text
            // field beside it, which fits.
            EXPECT_NE(std::string(e.what()).find(c.field.name), std::string::npos) << e.what();
        }
        EXPECT_EQ(snapshot(dir.path()), before);  // byte for byte, and no temporary file left
    }
}

TEST(TestDbfWriter, AFailingFileOperationLeavesTheOldFileWholeAndNoTemporary) {
    for (const char* operation : {"open", "write", "sync", "close", "rename"}) {
        SCOPED_TRACE(operation);
        TempDir dir;
        writeDbf(dir / "VALORMIN.DBF", sampleTable());
        // Taken before the failing write, so the comparison at the end covers the whole folder and
        // would also show a stray file.
        const auto before = snapshot(dir.path());
        // One row more than the file on disk: had the new table replaced the old one, the
        // snapshots would differ.
        Table changed = sampleTable();
        changed.appendRow(
            {Value::text("Cruz"), Value::number(1), Value::date({}), Value::dateTime({}), Value::logical('F')});
        {
            // The hook fails one kind of operation and only for this file name, so each of the
            // five steps must be reported under the table's final name.
            FailingFileSystem disk([&](std::string_view op, const std::filesystem::path& file) {
                if (op == operation && file.filename() == "VALORMIN.DBF") throw std::runtime_error("disco lleno");
            });
            try {
                writeDbf(dir / "VALORMIN.DBF", changed);
                ADD_FAILURE() << "no failure reported";
            } catch (const TableError& e) {
                EXPECT_EQ(e.file(), dir / "VALORMIN.DBF");
                // The hook throws a plain runtime_error; the writer has to turn it into a
                // TableError that keeps the cause and adds the file.
                EXPECT_NE(std::string(e.what()).find("disco lleno"), std::string::npos) << e.what();
            }
        }
        // Looked at after the inner scope has ended, so the failing hook no longer stands between
        // the test and the disk.
        EXPECT_EQ(snapshot(dir.path()), before);
        EXPECT_TRUE(temporaryFiles(dir.path()).empty());
    }
}

// A large table's full buffers are written beside the writer: a failure of
// any of those writes, the first, one in the middle or the last, still stops
// the table with its message and leaves the old file whole.
TEST(TestDbfWriter, AFailedWriteOfALargeTableLeavesTheOldFileWhole) {
    // A record is 1 + 200 + 8 = 209 bytes, so 30000 rows make about 6.3 MB, enough to need several
    // writes.
    Table large(Schema({FieldDef::text("nom", 200), FieldDef::numeric("n", 8)}));
    for (int i = 0; i < 30000; ++i) large.appendRow({Value::text("tercero " + std::to_string(i)), Value::number(i)});
    for (int failing : {1, 3, 6}) {  // of the seven writes of about 6 MB
        SCOPED_TRACE(failing);
        TempDir dir;
        // The old file is written before the hook exists, so its writes are not counted.
        writeDbf(dir / "ALLTRACON1.DBF", sampleTable());
        const auto before = snapshot(dir.path());
        {
            // Atomic because the writes may come from a thread other than the one running the
            // test.
            std::atomic<int> writes{0};
            FailingFileSystem disk([&](std::string_view op, const std::filesystem::path&) {
                // The counter moves only for writes, and exactly one of them fails. Later ones
                // would succeed, so the writer has to remember the failure by itself.
                if (op == "write" && ++writes == failing) throw std::runtime_error("disco lleno");
            });
            try {
                writeDbf(dir / "ALLTRACON1.DBF", large);
                ADD_FAILURE() << "no failure reported";
            } catch (const TableError& e) {
                EXPECT_EQ(e.file(), dir / "ALLTRACON1.DBF");
                EXPECT_NE(std::string(e.what()).find("disco lleno"), std::string::npos) << e.what();
            }
            // Shows that the chosen write was really reached. It is not an equality, because other
            // writes may follow the failed one before the table is given up.
            EXPECT_GE(writes, failing);
        }
        EXPECT_EQ(snapshot(dir.path()), before);
        EXPECT_TRUE(temporaryFiles(dir.path()).empty());
    }
}

// Rows are encoded in parts by several threads: of two values that do not
// fit, in different parts, the one named is the first in table order.
TEST(TestDbfWriter, TheValueNamedIsTheFirstThatDoesNotFitInTableOrder) {
    Table t(Schema({FieldDef::numeric("n", 4)}));
    // Rows 2500 and 7000 hold the two values over four digits; the rest run from 0 to 999 and fit.
    // The part with row 7000 may fail first in time, but the message must still name 123456.
    for (int i = 0; i < 9000; ++i) t.appendRow({Value::number(i == 2500 ? 123456 : i == 7000 ? 99999 : i % 1000)});
    TempDir dir;
    try {
        writeDbf(dir / "ALLTRACON1.DBF", t);
        ADD_FAILURE() << "written without complaint";
    } catch (const TableError& e) { EXPECT_NE(std::string(e.what()).find("123456"), std::string::npos) << e.what(); }
    EXPECT_TRUE(temporaryFiles(dir.path()).empty());
    // There was no table before, so a failed write must not leave one, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(dir / "ALLTRACON1.DBF"));
}

TEST(TestDbfWriter, AppenderSetsTheCountAtCommitAndLeavesNothingWithout) {
    TempDir dir;
    const Schema s({FieldDef::text("nid", 10), FieldDef::numeric("valor", 14, 2)});
    {
        DbfAppender out(dir / "ALLTRACON1.DBF", s);
        // Both rows are good, so the only reason for the empty folder checked below is that
        // commit() was never called.
        out.append(std::vector<Value>{Value::text("800"), Value::number(dec("10.5"))});
        out.append(std::vector<Value>{Value::text("900"), Value::number(2)}, true);
        // Never committed: no table and no temporary file.
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    {
        DbfAppender out(dir / "ALLTRACON1.DBF", s);
        out.append(std::vector<Value>{Value::text("800"), Value::number(dec("10.5"))});
        out.append(std::vector<Value>{Value::text("900"), Value::number(2)}, true);
        out.append(std::vector<Value>{Value::text("901"), Value::number(-3)});
        // A refused row must leave the appender usable: the count stays at 3 and the commit below
        // still succeeds.
        EXPECT_THROW(out.append(std::vector<Value>{Value::text("x")}), TableError);  // a row of the wrong size
        // With its two decimals the amount needs 16 places, and the field has 14.
        EXPECT_THROW(out.append(std::vector<Value>{Value::text("x"), Value::number(dec("1000000000000"))}), TableError);
        out.commit();
        // The count takes in the row appended as deleted, and the header read back below agrees
        // with it.
        EXPECT_EQ(out.count(), 3u);
    }
    DbfReader reader(dir / "ALLTRACON1.DBF");
    EXPECT_EQ(reader.layout().recordCount, 3u);
    Table t = reader.read();
    ASSERT_EQ(t.rowCount(), 2u);
    // With the second row hidden, the third one appended is row 1.
    EXPECT_EQ(t.at(1, 1), Value::number(-3));
}

TEST(TestDbfWriter, StoredTableKeepsDeletionMarksAndPacks) {
    TempDir dir;
    Table t(Schema({FieldDef::text("codval", 10), FieldDef::numeric("montoval", 16)}));
    for (int i = 1; i <= 4; ++i) t.appendRow({Value::text("c" + std::to_string(i)), Value::number(i * 100)});
    // The marks run parallel to the rows, one for each: c2 and c4 are deleted.
    std::vector<bool> deleted = {false, true, false, true};
    writeDbf(dir / "FORM1001.DBF", t, &deleted);

    StoredTable s = StoredTable::load(dir / "FORM1001.DBF");
    // A stored table keeps deleted rows in memory, unlike readTable: rows() has all four,
    // visibleCount() only the live ones, and visible() closes the gaps, so c3 becomes row 1.
    EXPECT_EQ(s.rows().rowCount(), 4u);
    EXPECT_EQ(s.visibleCount(), 2u);
    EXPECT_EQ(s.deleted(), deleted);
    EXPECT_EQ(s.visible().at(1, 0), Value::text("c3"));

    s.append({Value::text("c5"), Value::number(500)});
    s.save();
    StoredTable again = StoredTable::load(dir / "FORM1001.DBF");
    // The new row goes to the end with a mark of its own, not deleted, and the earlier marks come
    // through the save unchanged.
    EXPECT_EQ(again.deleted(), (std::vector<bool>{false, true, false, true, false}));
    EXPECT_EQ(again.version(), 0x30);

    // Packing drops the deleted rows and their marks from the table in memory; the file changes
    // only with the save that follows.
    again.pack();
    again.save();
    Table packed = readTable(dir / "FORM1001.DBF");
    DbfReader reader(dir / "FORM1001.DBF");
    // The header count is 3, so the two rows are truly gone from the file and not merely hidden by
    // the reader.
    EXPECT_EQ(reader.layout().recordCount, 3u);
    ASSERT_EQ(packed.rowCount(), 3u);
    EXPECT_EQ(packed.at(0, 0), Value::text("c1"));
    EXPECT_EQ(packed.at(1, 0), Value::text("c3"));
    EXPECT_EQ(packed.at(2, 0), Value::text("c5"));
}

TEST(TestDbfWriter, StoredTableAddsAndWidensFieldsKeepingValues) {
    TempDir dir;
    Table t(Schema({FieldDef::text("codval", 10), FieldDef::numeric("montoval", 16)}));
    // Sixteen nines fill the field and lie beyond 2 to the power 53, so passing through a double
    // on the way would round them to 10000000000000000.
    t.appendRow({Value::text("5.1.05"), Value::number(9999999999999999LL)});
    t.appendRow({Value::text("5.1.10"), Value::number(-123456789012345LL)});
    t.appendRow({Value::text("borrada"), Value::number(7)});
    std::vector<bool> deleted = {false, false, true};
    // 0x18 differs from the 1252 mark that an unmarked table would get, so a lost code page would
    // be noticed.
    t.setLanguageDriver(0x18);
    writeDbf(dir / "FORM1043.DBF", t, &deleted, DbfWriteOptions{0x03});

    StoredTable s = StoredTable::load(dir / "FORM1043.DBF");
    s.save();  // an older table keeps its variant and code page while it can
    EXPECT_EQ(readBytes(dir / "FORM1043.DBF")[0], '\x03');
    EXPECT_EQ(readBytes(dir / "FORM1043.DBF")[29], '\x18');
    // The given value fills the rows already there, so both live rows must read "PAG".
    s.addField(FieldDef::text("deducion", 3), Value::text("PAG"));
    // Sixteen digits, the point and two decimals need 19 of the 20 places: widening must allow for
    // the decimals as well.
    s.alterField("montoval", FieldDef::numeric("montoval", 20, 2));
    s.addField(FieldDef::dateTime("fecha"), Value::dateTime({}));
    s.save();

    DbfReader reader(dir / "FORM1043.DBF");
    EXPECT_EQ(reader.layout().version, 0x30);  // a date-time field needs the later variant
    // Moving to another variant must not reset the code page, as the text bytes stay the same.
    EXPECT_EQ(reader.layout().languageDriver, 0x18);
    // The altered field keeps its place, and added fields go to the end in the order they were
    // added.
    const std::vector<FieldDef> fields = {FieldDef::text("codval", 10), FieldDef::numeric("montoval", 20, 2),
                                          FieldDef::text("deducion", 3), FieldDef::dateTime("fecha")};
    EXPECT_EQ(reader.schema().fields(), fields);
    Table back = reader.read();
    ASSERT_EQ(back.rowCount(), 2u);  // the deleted row stays deleted
    EXPECT_EQ(back.at(0, 1), Value::number(9999999999999999LL));
    EXPECT_EQ(back.at(1, 1), Value::number(-123456789012345LL));
    EXPECT_EQ(back.at(0, 2), Value::text("PAG"));
    EXPECT_EQ(back.at(1, 2), Value::text("PAG"));
}

// Tables we write, read by a third-party reader (python3-dbfread).
TEST(TestDbfWriter, TablesWeWriteAreReadByDbfread) {
    TempDir dir;
    Table t(Schema({FieldDef::text("nombre", 20), FieldDef::numeric("monto", 14, 2), FieldDef::numeric("cant", 5),
                    FieldDef::date("fecha"), FieldDef::dateTime("hora"), FieldDef::logical("activo")}));
    t.appendRow({Value::text("Peña Ñandú"), Value::number(dec("-1234.56")), Value::number(7),
                 Value::date(Date::fromYmd(2011, 12, 31)),
                 Value::dateTime({Date::fromYmd(2012, 5, 29).julianDay, ((13 * 60 + 45) * 60 + 30) * 1000}),
                 Value::logical('T')});
    t.appendRow({Value::text("Borrado"), Value::number(1), Value::number(1), Value::date({}), Value::dateTime({}),
                 Value::logical('F')});
    t.appendRow({Value::text("Último"), Value::number(dec("0.5")), Value::number(0), Value::date({}),
                 Value::dateTime({}), Value::logical('F')});
    // Text stays in the table's bytes: the program writes cp1252, here converted by hand.
    t.at(0, 0) = Value::text(
        "Pe\xF1"
        "a \xD1"
        "and\xFA");
    // No split is needed here: "l" is not a hex digit, so the escape ends by itself.
    t.at(2, 0) = Value::text("\xDAltimo");
    std::vector<bool> deleted = {false, true, false};
    writeDbf(dir / "OUT.DBF", t, &deleted);
    // The same rows kept as a stored table whose amount was widened.
    StoredTable s = StoredTable::create(dir / "KEPT.DBF", t.schema());
    // append takes a row as a vector of values, so each one is copied out of the table.
    for (size_t r = 0; r < t.rowCount(); ++r) s.append(std::vector<Value>(t.row(r).begin(), t.row(r).end()));
    // deleted() gives access to the marks themselves, so the row is marked directly and the mark
    // is written by the save.
    s.deleted()[1] = true;
    s.save();
    // Loading again makes the change of field work on what came from the disk and not on the table
    // just built in memory.
    s = StoredTable::load(dir / "KEPT.DBF");
    s.alterField("monto", FieldDef::numeric("monto", 20, 4));
    s.save();

    // Without an argument the script reads OUT.DBF, so the same script serves both tables. Values
    // are printed with repr, which shows their Python type: a date, a number, True or None.
    const std::string script = R"(
import sys
from dbfread import DBF
t = DBF(sys.argv[1] if len(sys.argv) > 1 else 'OUT.DBF')
print(t.encoding)
for f in t.fields:
    print(f.name, f.type, f.length, f.decimal_count)
for r in t:
    print('|'.join(repr(v) for v in r.values()))
print('deleted', len(list(t.deleted)))
)";
    std::string output;
    ASSERT_EQ(runPython(dir.path(), "read.py", script, output), 0) << output;
    std::string kept;
    // Runs the read.py that the first run left in the folder, so it has to come second. runCommand
    // collects only standard output; 2>&1 adds Python's error messages to what a failure prints.
    ASSERT_EQ(runCommand("cd '" + dir.path().string() + "' && " + systemPython() + " read.py KEPT.DBF 2>&1", &kept), 0)
        << kept;
    // The widened table must print the same as the first one but for a single line: the 12
    // characters of "MONTO N 14 2" are swapped in a copy of the output.
    EXPECT_EQ(kept, std::string(output).replace(output.find("MONTO N 14 2"), 12, "MONTO N 20 4"));
    // The first line is the encoding dbfread chose from the header's mark. The deleted "Borrado"
    // is absent from the rows and shows only in the last count, and blank dates come out as None.
    EXPECT_EQ(output,
              "cp1252\n"
              "NOMBRE C 20 0\n"
              "MONTO N 14 2\n"
              "CANT N 5 0\n"
              "FECHA D 8 0\n"
              "HORA T 8 0\n"
              "ACTIVO L 1 0\n"
              "'Peña Ñandú'|-1234.56|7|datetime.date(2011, 12, 31)|datetime.datetime(2012, 5, 29, 13, 45, 30)|True\n"
              "'Último'|0.5|0|None|None|False\n"
              "deleted 1\n");
}
