// Reading dBase tables: every variant and field type, deleted rows, chosen columns, bad files.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "DbfBytes.h"
#include "DbfReader.h"
#include "DbfWriter.h"
#include "Python.h"
#include "TableError.h"
#include "TempDir.h"

using namespace quenara;
using namespace quenara::test;

namespace {

// NAME C(5), AMT N(6,2), DAY D, OK L; two records.
DbfImage sampleImage() {
    // A record takes 21 bytes: the deletion flag and 5 + 6 + 8 + 1 for the fields. The bad-file
    // cases below count on that length and on there being two records.
    DbfImage im;
    im.fields = {{"NAME", 'C', 5}, {"AMT", 'N', 6, 2}, {"DAY", 'D', 8}, {"OK", 'L', 1}};
    im.records = {record(false, {"Ana  ", "  1.50", "20110304", "T"}),
                  record(false, {"Bob  ", " -2.00", "20111231", "F"})};
    return im;
}

// The result is dereferenced unchecked, so only literals that parse as numbers may be passed.
Decimal dec(const char* s) { return *Decimal::parse(s); }

// The bytes are copied in the machine's own order, which matches the little-endian doubles of a
// table on a little-endian machine.
std::string doubleBytes(double d) {
    std::string s(8, '\0');
    std::memcpy(s.data(), &d, 8);
    return s;
}

// The day number is what a date-time field stores in its first four bytes, ahead of the
// milliseconds.
int32_t jdn(int y, int m, int d) { return Date::fromYmd(y, m, d).julianDay; }

}  // namespace

// Every damaged or impossible file answers with a TableError that names the
// file and says what is wrong: never a crash, never rows read wrongly.
TEST(TestDbfReader, BadFilesAnswerWithAnErrorNamingTheFileAndTheFault) {
    // The bytes come from a function, so each case builds its own image when its turn comes and no
    // damage carries over to the next one.
    struct Case {
        const char* what;
        std::function<std::string()> bytes;
        bool failsOnRead;  // the header is sound; a value is not
        const char* fragment;
    };
    // The returned function runs after this lambda has ended, so it holds the change by value;
    // each call applies it to a new sample.
    auto changedSample = [](std::function<void(DbfImage&)> change) {
        return [change] {
            DbfImage im = sampleImage();
            change(im);
            return im.bytes();
        };
    };
    // Keeps only the first bytes of a sound file. Of the cuts used below, 20 falls inside the
    // 32-byte fixed header and 100 inside the descriptors, which for four fields end at 160.
    auto cut = [](size_t keep) { return [keep] { return sampleImage().bytes().substr(0, keep); }; };
    const std::string full = sampleImage().bytes();
    // Apart from the cuts, each case changes one thing in an otherwise sound sample, so the
    // fragment can only come from that fault. Fragments quote the numbers at odds where there are
    // two, such as the declared length 25 against the 21 bytes of the fields.
    const std::vector<Case> cases = {
        {"empty file", cut(0), false, "truncado"},
        {"shorter than the fixed header", cut(20), false, "truncado"},
        {"shorter than its declared header", cut(100), false, "truncado"},
        {"last record cut short", cut(full.size() - 6), false, "truncado"},
        {"record count beyond the file", changedSample([](DbfImage& im) { im.recordCount = 3; }), false,
         "anuncia 3 registros y el archivo tiene 2"},
        {"record count short of the file", changedSample([](DbfImage& im) { im.recordCount = 1; }), false,
         "anuncia 1 registros y el archivo tiene 2"},
        {"record length above the fields", changedSample([](DbfImage& im) { im.recordLength = 25; }), false,
         "longitud de registro de la cabecera (25) no coincide con la de los campos (21)"},
        {"record length below the fields", changedSample([](DbfImage& im) { im.recordLength = 20; }), false,
         "longitud de registro de la cabecera (20)"},
        {"no descriptor terminator", changedSample([](DbfImage& im) { im.terminator = false; }), false, "terminador"},
        {"header length below the fixed part", changedSample([](DbfImage& im) { im.headerLength = 20; }), false,
         "longitud imposible (20)"},
        {"unknown version byte", changedSample([](DbfImage& im) { im.version = 0x99; }), false, "0x99"},
        {"no fields", changedSample([](DbfImage& im) {
             // The records go too, since their four values would have no field left to belong to.
             im.fields.clear();
             im.records.clear();
         }),
         false, "no tiene campos"},
        {"field without a name", changedSample([](DbfImage& im) { im.fields[0].name = ""; }), false, "no tiene nombre"},
        {"zero field length", changedSample([](DbfImage& im) { im.fields[0].length = 0; }), false,
         "NAME tiene longitud 0"},
        {"numeric field too wide", changedSample([](DbfImage& im) { im.fields[1].length = 40; }), false,
         "AMT tiene una longitud numérica imposible (40,2)"},
        {"decimals not below the width", changedSample([](DbfImage& im) { im.fields[1].decimals = 6; }), false,
         "AMT tiene una longitud numérica imposible (6,6)"},
        {"date field of 9 bytes", changedSample([](DbfImage& im) { im.fields[2].length = 9; }), false,
         "DAY de tipo D tiene longitud 9 (se esperaba 8)"},
        {"logical field of 2 bytes", changedSample([](DbfImage& im) { im.fields[3].length = 2; }), false,
         "OK de tipo L tiene longitud 2"},
        {"unknown field type", changedSample([](DbfImage& im) { im.fields[1].type = 'X'; }), false,
         "AMT tiene un tipo desconocido (X)"},
        {"numeric garbage", changedSample([](DbfImage& im) {
             // Six characters, exactly the width of AMT: the record stays aligned and only the
             // letter among the digits is wrong.
             im.records[1] = record(false, {"Bob  ", "12a.50", "20111231", "F"});
         }),
         true, "AMT del registro 2 tiene un valor inválido: \"12a.50\""},
        {"numeric overflow marks", changedSample([](DbfImage& im) {
             // dBase programs fill a numeric field with asterisks when the number does not fit.
             // They must not be read as zero or as blank.
             im.records[0] = record(false, {"Ana  ", "******", "20110304", "T"});
         }),
         true, "AMT del registro 1"},
        {"date garbage", changedSample([](DbfImage& im) {
             im.records[0] = record(false, {"Ana  ", "  1.50", "2011AB04", "T"});
         }),
         true, "DAY del registro 1 tiene un valor inválido: \"2011AB04\""},
        {"date that does not exist", changedSample([](DbfImage& im) {
             // Eight digits in the right places, but February has no day 30: checking for digits
             // alone would let it through.
             im.records[1] = record(false, {"Bob  ", " -2.00", "20110230", "F"});
         }),
         true, "DAY del registro 2"},
        {"date cut to six digits", changedSample([](DbfImage& im) {
             // A date is either wholly blank or wholly there; one that is partly blank is a fault
             // and not an empty date.
             im.records[1] = record(false, {"Bob  ", " -2.00", "201102  ", "F"});
         }),
         true, "DAY del registro 2"},
        {"logical garbage", changedSample([](DbfImage& im) {
             im.records[1] = record(false, {"Bob  ", " -2.00", "20111231", "X"});
         }),
         true, "OK del registro 2"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One name serves all the cases, each overwriting the file of the one before.
        const auto file = dir / "BROKEN.DBF";
        writeBytes(file, c.bytes());
        try {
            DbfReader reader(file);
            // A header fault must stop the constructor, so getting here is right only for the
            // cases marked failsOnRead. A failed ASSERT leaves the whole test, and the cases after
            // it do not run.
            ASSERT_TRUE(c.failsOnRead) << "opened without complaint";
            reader.scan([](const RawRecord&) {});  // the raw records are still sound
            // Scanning hands out records without decoding them; read() decodes each value, and the
            // bad one has to surface there.
            reader.read();
            ADD_FAILURE() << "read without complaint";
        } catch (const TableError& e) {
            EXPECT_EQ(e.file(), file);
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }
}

TEST(TestDbfReader, MissingFileAndMissingFieldAreNamed) {
    TempDir dir;
    EXPECT_THROW(DbfReader(dir / "NOWHERE.DBF"), TableError);

    writeBytes(dir / "T.DBF", sampleImage().bytes());
    DbfReader reader(dir / "T.DBF");
    // Columns are counted from 0, so the second field answers 1.
    EXPECT_EQ(reader.column("amt"), 1u);  // names without regard to case
    // Both requests are wrapped in std::function because a braced list in a range-for needs
    // elements of a single type. The second one asks for an existing field first, so the error
    // must name the missing one and not simply the first.
    for (auto ask : {std::function<void()>([&] { reader.column("saldo"); }), std::function<void()>([&] {
                         reader.read({"name", "saldo"});
                     })}) {
        try {
            ask();
            ADD_FAILURE() << "no error for a missing field";
        } catch (const TableError& e) {
            EXPECT_EQ(e.file(), dir / "T.DBF");
            // The field was asked for in lower case and is reported in upper case, as field names
            // are stored.
            EXPECT_NE(std::string(e.what()).find("SALDO"), std::string::npos) << e.what();
        }
    }
}

TEST(TestDbfReader, DecodesEveryFieldTypeOfTheDateTimeVariant) {
    DbfImage im;
    im.version = 0x30;
    im.fields = {{"NAME", 'C', 6},  {"AMT", 'N', 10, 2}, {"RATE", 'F', 8, 3}, {"DAY", 'D', 8},
                 {"OK", 'L', 1},    {"STAMP", 'T', 8},   {"QTY", 'I', 4},     {"REAL", 'B', 8},
                 {"PRICE", 'Y', 8}, {"NOTE", 'M', 4},    {"PIC", 'G', 4},     {"_NullFlags", '0', 1, 0, 0x05}};
    // 13:45:30 as milliseconds since midnight: 49,530,000.
    const int32_t ms = ((13 * 60 + 45) * 60 + 30) * 1000;
    // The first record has a telling value in each visible field except PIC; the second is blank
    // throughout, with spaces in the text-like fields and zero bytes in the binary ones.
    im.records = {
        record(false, {"Pe\xF1"
                       "a  ",
                       "   -123.45", "   0.125", "20120529", "T", le32(jdn(2012, 5, 29)) + le32(ms),
                       le32(static_cast<uint32_t>(-7)), doubleBytes(2.5), le64(123456), le32(5), le32(0), "\0"}),
        record(false, {"      ", "          ", "        ", "        ", " ", std::string(8, '\0'), le32(0),
                       std::string(8, '\0'), le64(0), le32(0), le32(0), std::string(1, '\0')}),
    };
    im.areaFill = 'Z';  // the area after the descriptors is skipped, whatever it holds
    TempDir dir;
    writeBytes(dir / "ALL.DBF", im.bytes());
    DbfReader reader(dir / "ALL.DBF");

    ASSERT_EQ(reader.schema().size(), 11u);  // the null-flags system field stays hidden
    // Names, lengths and decimals come back as declared, in file order, with _NullFlags dropped
    // from the end. Because it is last, hiding it shifts no other column.
    const std::vector<FieldDef> expected = {{"NAME", 'C', 6, 0}, {"AMT", 'N', 10, 2}, {"RATE", 'F', 8, 3},
                                            {"DAY", 'D', 8, 0},  {"OK", 'L', 1, 0},   {"STAMP", 'T', 8, 0},
                                            {"QTY", 'I', 4, 0},  {"REAL", 'B', 8, 0}, {"PRICE", 'Y', 8, 0},
                                            {"NOTE", 'M', 4, 0}, {"PIC", 'G', 4, 0}};
    EXPECT_EQ(reader.schema().fields(), expected);

    Table t = reader.read();
    ASSERT_EQ(t.rowCount(), 2u);
    // Trailing blanks are padding and are dropped, while the byte F1 stays as stored: reading does
    // not convert text unless it is asked to.
    EXPECT_EQ(t.at(0, 0), Value::text("Pe\xF1"
                                      "a"));
    EXPECT_EQ(t.at(0, 1), Value::number(dec("-123.45")));
    EXPECT_EQ(t.at(0, 2), Value::number(dec("0.125")));
    EXPECT_EQ(t.at(0, 3), Value::date(Date::fromYmd(2012, 5, 29)));
    EXPECT_EQ(t.at(0, 4), Value::logical('T'));
    EXPECT_EQ(t.at(0, 5), Value::dateTime({jdn(2012, 5, 29), ms}));
    EXPECT_EQ(t.at(0, 5).display(), "2012-05-29 13:45:30");
    // The field is a signed 32-bit integer; taken as unsigned, the same bytes would give
    // 4294967289.
    EXPECT_EQ(t.at(0, 6), Value::number(-7));
    EXPECT_EQ(t.at(0, 7), Value::number(dec("2.5")));
    // Currency is a 64-bit integer with four implied decimals, so 123456 stands for 12.3456.
    EXPECT_EQ(t.at(0, 8), Value::number(dec("12.3456")));
    EXPECT_EQ(t.at(0, 9), Value::number(5));  // memo pointer only
    EXPECT_EQ(t.at(0, 10), Value::number(0));

    // Blank numbers read as zero and not as a missing value. Dates and date-times have an empty
    // state of their own, and a blank logical becomes '?'.
    const std::vector<Value> blank = {Value::text(""),     Value::number(0),    Value::number(0), Value::date({}),
                                      Value::logical('?'), Value::dateTime({}), Value::number(0), Value::number(0),
                                      Value::number(0),    Value::number(0),    Value::number(0)};
    for (size_t c = 0; c < blank.size(); ++c) EXPECT_EQ(t.at(1, c), blank[c]) << reader.schema()[c].name;
}

// The same table in each variant: dBase III, dBase IV, FoxPro 2 and the
// variant with date-time fields; deleted rows reach scan() only.
TEST(TestDbfReader, ReadsEachVariantAndHidesDeletedRows) {
    for (uint8_t version : {0x03, 0x04, 0x8B, 0xF5, 0x30, 0x31, 0x32}) {
        SCOPED_TRACE(testing::Message() << "version 0x" << std::hex << int(version));
        // These three variants hold a memo pointer as a 4-byte integer, the older ones as ten
        // characters of digits; the field length and the memo helper below both follow this flag.
        const bool binaryMemo = version == 0x30 || version == 0x31 || version == 0x32;
        DbfImage im;
        im.version = version;
        im.fields = {
            {"NAME", 'C', 4}, {"AMT", 'N', 8, 2}, {"DAY", 'D', 8}, {"OK", 'L', 1}, {"NOTE", 'M', binaryMemo ? 4 : 10}};
        // The older form right-aligns one digit, so n must be from 0 to 9: 7 gives nine blanks and
        // "7", and 0 gives ten blanks, which read back as zero.
        auto memo = [&](int n) {
            return binaryMemo ? le32(n) : (n ? std::string(9, ' ') + char('0' + n) : std::string(10, ' '));
        };
        // The deleted record sits between two live ones, so a wrong skip would show up in row 1 of
        // the table and not only in the count.
        im.records = {record(false, {"Uno ", "    1.25", "19991231", "Y", memo(7)}),
                      record(true, {"Dos ", "    2.00", "20000101", "N", memo(0)}),
                      record(false, {"Tres", "  -10.00", "        ", " ", memo(0)})};
        if (binaryMemo) im.areaFill = 'Z';
        else im.afterTerminator = std::string(1, '\0');  // dBase III+ ends the header with 0x0D 0x00
        TempDir dir;
        writeBytes(dir / "V.DBF", im.bytes());

        DbfReader reader(dir / "V.DBF");
        EXPECT_EQ(reader.layout().version, version);
        // The header's count includes the deleted record, while the table read below has two rows.
        EXPECT_EQ(reader.layout().recordCount, 3u);
        Table t = reader.read();
        ASSERT_EQ(t.rowCount(), 2u);
        EXPECT_EQ(t.at(0, 0), Value::text("Uno"));
        EXPECT_EQ(t.at(0, 1), Value::number(dec("1.25")));
        EXPECT_EQ(t.at(0, 2), Value::date(Date::fromYmd(1999, 12, 31)));
        // The file holds 'Y' and the value comes out as 'T': the two spellings of true are made
        // one.
        EXPECT_EQ(t.at(0, 3), Value::logical('T'));
        EXPECT_EQ(t.at(0, 4), Value::number(7));
        EXPECT_EQ(t.at(1, 0), Value::text("Tres"));
        EXPECT_EQ(t.at(1, 1), Value::number(-10));
        EXPECT_TRUE(t.at(1, 2).asDate().empty());
        EXPECT_EQ(t.at(1, 3), Value::logical('?'));

        std::vector<std::pair<uint32_t, bool>> seen;
        reader.scan([&](const RawRecord& r) { seen.emplace_back(r.recordNumber(), r.deleted()); });
        // Record numbers start at 1 and count deleted records as well, so the live ones keep 1 and
        // 3.
        EXPECT_EQ(seen, (std::vector<std::pair<uint32_t, bool>>{{1, false}, {2, true}, {3, false}}));
    }
}

TEST(TestDbfReader, DecodesOnlyTheAskedColumnsOfTheKeptRecords) {
    DbfImage im = sampleImage();
    // "garbge" fills the six bytes of AMT with something that cannot be decoded, so any decoding
    // of it ends in an error: that makes needless decoding visible.
    im.records.push_back(record(false, {"Cruz ", "garbge", "20120101", "T"}));
    TempDir dir;
    writeBytes(dir / "T.DBF", im.bytes());
    DbfReader reader(dir / "T.DBF");

    // The garbage amount of record 3 is never decoded: its column is not asked for.
    Table names = reader.read({"day", "NAME"});
    ASSERT_EQ(names.columnCount(), 2u);
    // Columns come in the order asked for, not in file order, and carry the table's own spelling
    // of the name.
    EXPECT_EQ(names.schema()[0].name, "DAY");
    EXPECT_EQ(names.rowCount(), 3u);
    EXPECT_EQ(names.at(2, 1), Value::text("Cruz"));

    // Nor in a record the raw filter leaves out.
    Table amounts = reader.read({"amt"}, [](const RawRecord& r) { return r.field(0) != "Cruz "; });
    ASSERT_EQ(amounts.rowCount(), 2u);
    // The filter is given the raw bytes, padding included, which is why it compares with "Cruz "
    // and not "Cruz".
    EXPECT_EQ(amounts.at(1, 0), Value::number(-2));
    // The same request without the filter reaches record 3 and fails, which proves that the
    // garbage really is an error.
    EXPECT_THROW(reader.read({"amt"}), TableError);
}

// Records are read in blocks; a table of several blocks comes out whole and in order.
TEST(TestDbfReader, StreamsATableOfManyBlocks) {
    TempDir dir;
    const size_t rows = 40000;  // records of 251 bytes: about 2.4 blocks
    {
        // The inner scope closes the appender before the reader opens the file. A record is 1 +
        // 240 + 10 = 251 bytes, so the file holds about 10 MB of them.
        DbfAppender out(dir / "BIG.DBF", Schema({FieldDef::text("pad", 240), FieldDef::numeric("n", 10)}));
        // Every thousandth row, i = 999, 1999 and so on up to 39999, is written as deleted: 40 in
        // all.
        for (size_t i = 0; i < rows; ++i)
            out.append(std::vector<Value>{Value::text("row"), Value::number(static_cast<long long>(i))},
                       i % 1000 == 999);
        out.commit();
    }
    DbfReader reader(dir / "BIG.DBF");
    size_t seen = 0;
    bool inOrder = true;
    reader.scan([&](const RawRecord& r) {
        // One flag gathers the result of all the rows, so a fault gives one failure and not forty
        // thousand. Record number and value are both checked against seen before it moves on: the
        // first record is number 1 with value 0.
        inOrder = inOrder && r.recordNumber() == seen + 1 && r.value(1) == Value::number(static_cast<long long>(seen));
        ++seen;
    });
    EXPECT_EQ(seen, rows);
    EXPECT_TRUE(inOrder);
    Table t = reader.read({"n"});
    // 40000 less the 40 deleted rows: 39960.
    EXPECT_EQ(t.rowCount(), rows - rows / 1000);
    // The very last row, 39999, is a deleted one, so the last visible value is 39998.
    EXPECT_EQ(t.at(t.rowCount() - 1, 0), Value::number(static_cast<long long>(rows - 2)));
}

// Tables written by a third-party dBase writer (python3-dbf).
TEST(TestDbfReader, ReadsTablesWrittenByPythonDbf) {
    TempDir dir;
    // The first table has two rows, the second with a blank date. The second table has three, of
    // which the middle one is deleted after being appended, so that its mark is set by the library
    // itself.
    const std::string script = R"(
import dbf, datetime
t = dbf.Table('db3.dbf', 'name C(10); amount N(10,2); born D; ok L', dbf_type='db3', codepage='cp1252')
t.open(dbf.READ_WRITE)
t.append(('Peña', 12.5, datetime.date(2011, 3, 4), True))
t.append(('Bob', -3, None, False))
t.close()
t = dbf.Table('vfp.dbf', 'name C(10); amount N(12,2); stamp T; born D; qty I; price Y; rate B; ok L',
              dbf_type='vfp', codepage='cp1252')
t.open(dbf.READ_WRITE)
t.append(('Ana', 1.25, datetime.datetime(2012, 5, 29, 13, 45, 30), datetime.date(2012, 5, 29), 42, 12.25, 2.5, True))
t.append(('Gone', 9, datetime.datetime(2000, 1, 1), datetime.date(2000, 1, 1), -7, 1, 1, False))
t.append(('Last', 0, None, None, 0, 0, 0, None))
with t[1] as r:
    dbf.delete(r)
t.close()
)";
    std::string output;
    // Nothing below makes sense without the two files, so a failed script ends the test here and
    // shows what Python printed.
    ASSERT_EQ(runPython(dir.path(), "write.py", script, output), 0) << output;

    {
        DbfReader reader(dir / "db3.dbf");
        EXPECT_EQ(reader.layout().version, 0x03);
        const std::vector<FieldDef> fields = {
            {"NAME", 'C', 10, 0}, {"AMOUNT", 'N', 10, 2}, {"BORN", 'D', 8, 0}, {"OK", 'L', 1, 0}};
        EXPECT_EQ(reader.schema().fields(), fields);
        Table t = reader.read();
        ASSERT_EQ(t.rowCount(), 2u);
        EXPECT_EQ(t.at(0, 0), Value::text("Pe\xF1"
                                          "a"));  // cp1252 bytes, as stored
        EXPECT_EQ(t.at(0, 1), Value::number(dec("12.5")));
        EXPECT_EQ(t.at(0, 2), Value::date(Date::fromYmd(2011, 3, 4)));
        EXPECT_EQ(t.at(0, 3), Value::logical('T'));
        EXPECT_EQ(t.at(1, 1), Value::number(-3));
        EXPECT_TRUE(t.at(1, 2).asDate().empty());
        // A stored False is 'F', which differs from the '?' that a None gives in the second table.
        EXPECT_EQ(t.at(1, 3), Value::logical('F'));
    }
    {
        DbfReader reader(dir / "vfp.dbf");
        EXPECT_EQ(reader.layout().version, 0x30);
        EXPECT_TRUE(reader.layout().hasDateTimeArea());
        // All eight declared fields show.
        ASSERT_EQ(reader.schema().size(), 8u);
        EXPECT_EQ(reader.schema()[2], (FieldDef{"STAMP", 'T', 8, 0}));
        Table t = reader.read();
        ASSERT_EQ(t.rowCount(), 2u);  // "Gone" is deleted
        EXPECT_EQ(t.at(0, 0), Value::text("Ana"));
        EXPECT_EQ(t.at(0, 1), Value::number(dec("1.25")));
        EXPECT_EQ(t.at(0, 2).display(), "2012-05-29 13:45:30");
        EXPECT_EQ(t.at(0, 3), Value::date(Date::fromYmd(2012, 5, 29)));
        EXPECT_EQ(t.at(0, 4), Value::number(42));
        EXPECT_EQ(t.at(0, 5), Value::number(dec("12.25")));  // a value its float arithmetic keeps exact
        EXPECT_EQ(t.at(0, 6), Value::number(dec("2.5")));
        EXPECT_EQ(t.at(0, 7), Value::logical('T'));
        // With the middle row hidden, the third one written is row 1.
        EXPECT_EQ(t.at(1, 0), Value::text("Last"));
        // A None date-time comes back empty and not as some earliest date.
        EXPECT_TRUE(t.at(1, 2).asDateTime().empty());
        EXPECT_TRUE(t.at(1, 3).asDate().empty());
        EXPECT_EQ(t.at(1, 7), Value::logical('?'));

        std::vector<std::string> deleted;
        reader.scan([&](const RawRecord& r) {
            // Values of a deleted record can still be decoded, so the row that read() hid is
            // recognised by its name.
            if (r.deleted()) deleted.emplace_back(r.value(0).asText());
        });
        EXPECT_EQ(deleted, std::vector<std::string>{"Gone"});
    }
}
