// The consolidation into ALLTRACON: both layouts, the months, its refusals, any number of workers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <system_error>

#include "Cli.h"
#include "CompanyFixture.h"
#include "CompoundKeyIndex.h"
#include "ConsolidationTables.h"
#include "FailingFileSystem.h"
#include "FileNames.h"
#include "FileOps.h"

using namespace quenara;
using namespace quenara::test;

namespace {

// Gives one column's values as display text, in record order, so a comparison with a literal list
// checks the order and number of rows as well as their contents. The tests pass names in lower
// case although the written fields read back in upper case.
std::vector<std::string> column(const Table& t, const std::string& name) {
    std::vector<std::string> out;
    for (size_t r = 0; r < t.rowCount(); ++r) out.push_back(t.at(r, t.column(name)).display());
    return out;
}

// Field names in schema order, so comparing the list fixes the column order and not just the set
// of columns.
std::vector<std::string> names(const Table& t) {
    std::vector<std::string> out;
    for (const auto& f : t.schema().fields()) out.push_back(f.name);
    return out;
}

// The rows writeConsolidationTables gives the months named.
std::vector<std::string> months(std::initializer_list<int> list) {
    std::vector<std::string> out;
    for (int m : list) out.push_back(monthRow(m));
    return out;
}
// Both ends are included, so monthRange(1, 5) gives five rows, January to May.
std::vector<std::string> monthRange(int from, int to) {
    std::vector<std::string> out;
    for (int m = from; m <= to; ++m) out.push_back(monthRow(m));
    return out;
}

// Recorder puts the kind of a message before its text, so the part before the colon tells an
// "aviso" from an "info", a "mensaje" or an "alto".
const char* const kNotice = "aviso: Generando Alltracon ...";
const char* const kNoticeDirectory = "aviso: Generando Tmdirx1 ...";
const char* const kDone = "info: ALLTRACON GENERADO CON EXITO";

// A started company with the accounting system's tables of the
// consolidation, in either layout.
struct Company {
    // The fixture must stay declared before ws: members are initialised in declaration order, and
    // ws is built from it.
    CompanyFixture fixture;
    Workspace ws = fixture.ws();
    Recorder notes;

    const std::filesystem::path& folder() const { return fixture.company(); }

    void writeTables(bool windows, int from = 1, int to = 12) const {
        writeConsolidationTables(fixture, windows, from, to);
    }
    // The test:: prefix is needed here and in the two writers below: the member has the same name
    // and hides the free function, so a plain call would look for these arguments on the member
    // itself.
    void writeMonth(bool windows, int month, const std::vector<MovementLine>& lines) const {
        test::writeMonth(fixture, windows, month, lines);
    }
    void writeDirectory(bool windows, const std::vector<Party>& parties) const {
        test::writeDirectory(fixture, windows, parties);
    }
    // CityCodesByTrimmedUpperCaseNameLastMatchWins passes 0x02 when its names are in code page
    // 850.
    void writeCities(const std::vector<City>& cities, uint8_t languageDriver = 0x03) const {
        test::writeCities(fixture, cities, languageDriver);
    }

    // Empties the notes first, so notes holds the messages of the latest run alone. The workspace
    // is kept between runs, and with it the windowsLayout flag that the previous run left.
    Outcome run(int m1, int m2) {
        notes.entries.clear();
        return consolidate(ws, m1, m2, notes);
    }
    Table read(const std::string& table) const { return fixture.readCompany(table); }
    // comproba tells the rows apart in these tests: each month's row and each opening balance
    // carries its own text there, so this list shows which source rows arrived and in what order.
    std::vector<std::string> rows(const std::string& table) const { return column(read(table), "comproba"); }
};

// Inheriting Company lets the TEST_F bodies call run, rows and read directly on a company made
// afresh for each test. Tests that go through several cases use TEST and build a Company in each
// turn of the loop, so that no case finds the files of the one before.
class Consolidation : public ::testing::Test, public Company {};

}  // namespace

// Follows a full-year run through the tables it writes: PARTE1 gets the months before June,
// ALLTRACON the twelve months, ALLTRACONX the opening balances, and alltracony the months followed
// by the opening balances.
TEST_F(Consolidation, WindowsLayoutFullYear) {
    writeTables(true);
    ASSERT_FALSE(ws.windowsLayout);  // the tables came after start-up
    ASSERT_EQ(run(1, 12), Outcome::Done);
    EXPECT_TRUE(ws.windowsLayout);
    EXPECT_EQ(notes.lines(), (std::vector<std::string>{kNotice, kNoticeDirectory, kDone}));

    EXPECT_EQ(rows("PARTE1"), monthRange(1, 5));
    Table all = read("ALLTRACON");
    EXPECT_EQ(column(all, "comproba"), monthRange(1, 12));
    EXPECT_EQ(names(all), (std::vector<std::string>{
                              "CODIGO", "TIPO_COMP", "COMPROBA",  "FECHA_COM", "TIPO",  "NUMERO", "CTA_DIR", "DETALLE",
                              "MONTO",  "ORIGEN",    "TIPO_OPER", "NIT",       "VENCE", "CPT",    "TDOC",    "TDOC1",
                              "NID",    "MUNX",      "NOMBRE",    "REGIMEN",   "DV",    "APL1",   "APL2",    "NOM1",
                              "NOM2",   "RAZ",       "DIR",       "DPTO",      "MUN"}));
    EXPECT_EQ(names(read("PARTE1")).size(), 13u);
    // The thirteen keep their sources' definitions, monto becomes whole.
    EXPECT_EQ(all.schema()[*all.schema().find("detalle")], FieldDef::text("detalle", 40));
    // Whole means no decimals: with 0 here, amounts have to be rounded before they are stored.
    // AmountsRoundHalfAwayFromZero covers how.
    EXPECT_EQ(all.schema()[*all.schema().find("monto")], FieldDef::numeric("monto", 16, 0));
    EXPECT_EQ(all.schema()[*all.schema().find("raz")], FieldDef::text("raz", 250));
    EXPECT_EQ(all.schema()[*all.schema().find("mun")], FieldDef::numeric("mun", 3));
    EXPECT_EQ(all.at(0, all.column("fecha_com")).display(), "2011-03-04");
    // Columns 0 to 12 come from the movements, CODIGO to VENCE. The sixteen from 13 (CPT) to 28
    // (MUN) are added by the consolidation and start out empty, which displays as "0" in a numeric
    // field and as nothing in a text one. Row 11 is December, the last.
    for (size_t c = 13; c < 29; ++c) {
        SCOPED_TRACE(all.schema()[c].name);
        EXPECT_EQ(all.at(11, c).display(), all.schema()[c].isNumeric() ? "0" : "");
    }

    Table opening = read("ALLTRACONX");
    EXPECT_EQ(column(opening, "comproba"), (std::vector<std::string>{"A1", "A2"}));
    // A2 stays although its amount is 0. The months are treated differently: their rows that round
    // to 0 are left out of ALLTRACON.
    EXPECT_EQ(column(opening, "monto"), (std::vector<std::string>{"100", "0"}));
    EXPECT_EQ(opening.columnCount(), 29u);
    // Twelve months and then two opening balances make 14 rows, the count the Python reader prints
    // for alltracony below.
    std::vector<std::string> both = monthRange(1, 12);
    both.insert(both.end(), {"A1", "A2"});
    EXPECT_EQ(rows("alltracony"), both);

    // CTA_DIR: the rows ascending by cta_dir, which sorts backwards here.
    auto tag = CompoundKeyIndex::read(folder() / "ALLTRACON.idx");
    EXPECT_EQ(tag.expression, "CTA_DIR");
    ASSERT_EQ(tag.entries.size(), 12u);
    // Record numbers start at 1. Twelve keys that descend in record order give entry 0 record 12,
    // entry 1 record 11, and so on to entry 11 with record 1.
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(tag.entries[i].record, 12 - i);
    // The two letters are filled with blanks to 10 characters, the width of cta_dir. A key
    // compared without its padding would not match.
    EXPECT_EQ(tag.entries[0].key, "CN        ");
    EXPECT_EQ(CompoundKeyIndex::read(folder() / "TMDIRX1.idx").expression, "CLAVE");

    // Another reader sees the tables as written, without being led to an index.
    std::string out;
    // The script prints the row count and header byte 28 of each table. In a DBF header that byte
    // flags an index that belongs to the table, so 0 keeps a reader from looking for one. The
    // stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before Python starts.
    std::ofstream(folder() / "read.py") << "import dbfread\n"
                                           "for n in ['ALLTRACON.DBF', 'alltracony.DBF', 'TMDIRX1.DBF']:\n"
                                           "    t = dbfread.DBF(n)\n"
                                           "    print(len(list(t)), open(n, 'rb').read()[28])\n";
    ASSERT_EQ(runCommand("cd '" + folder().string() + "' && " + systemPython() + " read.py", &out), 0) << out;
    EXPECT_EQ(out, "12 0\n14 0\n1 0\n");
}

TEST_F(Consolidation, DosLayoutFullYear) {
    writeTables(false);
    // Sets the flag opposite to the files on disk, so that the false expected after the run has to
    // come from consolidate looking at the tables again.
    ws.windowsLayout = true;
    ASSERT_EQ(run(1, 12), Outcome::Done);
    EXPECT_FALSE(ws.windowsLayout);
    EXPECT_EQ(rows("PARTE1"), monthRange(1, 5));
    EXPECT_EQ(rows("ALLTRACON"), monthRange(1, 12));
    EXPECT_EQ(rows("ALLTRACONX"), (std::vector<std::string>{"A1", "A2"}));

    // The DOS directory has no check digit and no name parts: added empty.
    Table dir = read("TMDIRX1");
    // DPTO and MUN follow the directory's own columns, and the five fields the DOS directory lacks
    // come after them, so the order differs from the Windows one in
    // CityCodesByTrimmedUpperCaseNameLastMatchWins.
    EXPECT_EQ(names(dir), (std::vector<std::string>{"CLAVE", "TDOC1", "NID", "DIR", "MUNX", "NOMBRE", "REGIMEN", "DPTO",
                                                    "MUN", "APELLIDO1", "APELLIDO2", "NOMBRE1", "NOMBRE2", "DIGITO"}));
    // One width for each name in the list above, in the same order. A column added to TMDIRX1
    // needs an entry in both lists.
    const std::vector<int> widths = {10, 2, 20, 60, 25, 80, 1, 2, 3, 20, 20, 20, 20, 1};
    for (size_t c = 0; c < widths.size(); ++c) {
        EXPECT_EQ(dir.schema()[c].type, 'C');
        EXPECT_EQ(dir.schema()[c].length, widths[c]) << dir.schema()[c].name;
    }
    EXPECT_EQ(column(dir, "nid"), (std::vector<std::string>{"9001D1"}));
    EXPECT_EQ(column(dir, "mun"), (std::vector<std::string>{"001"}));
    EXPECT_EQ(column(dir, "digito"), (std::vector<std::string>{""}));
}

// PARTE1 is written when the range starts before June and reaches June or later, and it then takes
// the months from the first one up to May. ALLTRACON takes the whole range in either case.
TEST(ConsolidationMonths, EachMonthOnceAndPartOneOnlyWhenTheRangeCrossesJune) {
    struct Case {
        bool windows;
        int m1, m2;
        std::vector<std::string> parte1;  // empty: PARTE1 left as it was
    };
    // The cases sit on both sides of the limit. 3 to 8 crosses June and leaves 3, 4 and 5 in
    // PARTE1; 5 to 6 is the shortest range that crosses it. 1 to 5 ends just before June and 6 to
    // 12 starts on it, so neither writes PARTE1.
    const std::vector<Case> cases = {
        {true, 3, 8, months({3, 4, 5})},
        {false, 1, 6, monthRange(1, 5)},
        {false, 5, 6, months({5})},
        {true, 1, 5, {}},
        {false, 6, 12, {}},
        {true, 7, 9, {}},
        {false, 11, 12, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.m1) + " a " + std::to_string(c.m2) + (c.windows ? " Windows" : " DOS"));
        Company company;
        company.writeTables(c.windows);
        // A row no month contains. If it is still there after the run, PARTE1 was not touched; if
        // the run does write PARTE1, the row must be gone, since the table is replaced and not
        // appended to.
        writeMovementTable(company.folder() / "PARTE1.DBF", {{"OLD"}});
        ASSERT_EQ(company.run(c.m1, c.m2), Outcome::Done);
        EXPECT_EQ(company.rows("ALLTRACON"), monthRange(c.m1, c.m2));
        EXPECT_EQ(company.rows("PARTE1"), c.parte1.empty() ? std::vector<std::string>{"OLD"} : c.parte1);
    }
}

// A range is accepted when both months are given and the first is lower than the second. Equal
// months are refused as well, so 5 to 5 stops just as 8 to 3 does.
TEST_F(Consolidation, RefusedRangeWritesNothing) {
    writeTables(true);
    const auto before = CompanyFixture::snapshot(fixture.launch());
    for (auto [m1, m2] : std::vector<std::pair<int, int>>{{5, 5}, {8, 3}, {0, 4}, {4, 0}, {0, 0}, {12, 12}}) {
        SCOPED_TRACE(std::to_string(m1) + " a " + std::to_string(m2));
        // The previous case left the flag true. Without this reset the check after the run would
        // pass even if the run never refreshed it.
        ws.windowsLayout = false;
        EXPECT_EQ(run(m1, m2), Outcome::Stopped);
        EXPECT_EQ(notes.lines(), (std::vector<std::string>{kNotice, "info: Debe Escojer Un Rango Correcto"}));
        EXPECT_TRUE(ws.windowsLayout);  // refreshed before the check
        EXPECT_EQ(CompanyFixture::snapshot(fixture.launch()), before);
    }
}

// The tables are looked for in a fixed order, and the first one missing is the one named: the
// months ascending, then the directory. That is why removing 05 and 04 names 04, and removing
// TRACON12 and TMDIR names TRACON12. The opening balances, month 00, are required even for a range
// such as 2 to 3.
TEST(ConsolidationPresence, AMissingTableIsNamedAndNothingIsWritten) {
    struct Case {
        bool windows;
        int m1, m2;
        std::vector<std::string> remove;  // in the company folder, or the launch folder's tmciudad
        std::string line;
    };
    const std::vector<Case> cases = {
        {false, 1, 6, {"TMTRACON.04"}, "mensaje: El archivo TMTRACON.04 no existe"},
        {false, 1, 6, {"TMTRACON.05", "TMTRACON.04"}, "mensaje: El archivo TMTRACON.04 no existe"},
        {true, 6, 9, {"TRACON07.DBF"}, "mensaje: El archivo TRACON07.DBF no existe"},
        {true, 1, 12, {"TRACON12.DBF", "TMDIR.DBF"}, "mensaje: El archivo TRACON12.DBF no existe"},
        {false, 2, 3, {"TMTRACON.00"}, "mensaje: El archivo TMTRACON.00 no existe"},
        {true, 2, 3, {"TMDIR.DBF"}, "mensaje: El archivo TMDIR.DBF no existe"},
        {false, 2, 3, {"tmciudad.dbf"}, "mensaje: El archivo TMCIUDAD.DBF no existe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Company company;
        company.writeTables(c.windows);
        for (const auto& name : c.remove) {
            // The cities table lies in the launch folder, while the movements and the directory
            // lie in the company's.
            auto folder = name == "tmciudad.dbf" ? company.fixture.launch() : company.folder();
            // remove returns false when there is no such file, so a mistyped name in the case list
            // stops here instead of testing a company that has its full set of tables.
            ASSERT_TRUE(std::filesystem::remove(folder / name));
        }
        const auto before = CompanyFixture::snapshot(company.fixture.launch());
        EXPECT_EQ(company.run(c.m1, c.m2), Outcome::Stopped);
        EXPECT_EQ(company.notes.lines(), (std::vector<std::string>{kNotice, c.line}));
        EXPECT_EQ(CompanyFixture::snapshot(company.fixture.launch()), before);
    }
}

// A table that exists but lacks columns is a failure told as "alto", unlike an absent one, which
// ends in Stopped with a "mensaje".
TEST_F(Consolidation, AMonthWithoutAConsolidatedColumnFailsBeforeWriting) {
    writeTables(false);
    Table t(Schema({FieldDef::text("codigo", 24), FieldDef::numeric("monto", 16, 2)}));
    t.appendRow({textValue("1.1"), numberValue("5")});
    // Month 9 comes after six sound months, and the range 3 to 10 crosses June, so PARTE1 would be
    // written on the way. The unchanged snapshot therefore shows that the columns of the whole
    // range are checked before the first write.
    writeDbf(folder() / "TMTRACON.09", t);
    const auto before = CompanyFixture::snapshot(fixture.launch());
    EXPECT_EQ(run(3, 10), Outcome::Failed);
    ASSERT_EQ(notes.entries.size(), 2u);
    EXPECT_EQ(notes.entries[1].kind, "alto");
    EXPECT_NE(notes.entries[1].text.find("TMTRACON.09"), std::string::npos) << notes.entries[1].text;
    EXPECT_EQ(CompanyFixture::snapshot(fixture.launch()), before);
}

// The halves tell this rounding from others: 2.5 becomes 3, where rounding half to even would give
// 2, and -0.5 becomes -1, where rounding half up would give 0. 0.49 and -0.49 become 0, so their
// rows drop out of ALLTRACON. Row h is marked deleted and would otherwise show up as 7.
TEST_F(Consolidation, AmountsRoundHalfAwayFromZero) {
    const std::vector<MovementLine> lines = {{"a", "0.49"}, {"b", "-0.49"}, {"c", "0.5"},     {"d", "-0.5"},
                                             {"e", "2.5"},  {"f", "-2.5"},  {"g", "1234.56"}, {"h", "7", "C001", true}};
    writeTables(true, 1, 2);
    // Replaces the January that writeTables made. February keeps its own row, which is the M02
    // with 100 at the end of the expected list.
    writeMonth(true, 1, lines);
    // The same lines serve as opening balances, so the two results differ just by the rule on
    // zeros: a and b are missing from ALLTRACON and present in ALLTRACONX.
    writeMovementTable(folder() / "TRACON00.DBF", lines);
    ASSERT_EQ(run(1, 2), Outcome::Done);

    Table all = read("ALLTRACON");
    EXPECT_EQ(column(all, "comproba"), (std::vector<std::string>{"c", "d", "e", "f", "g", "M02"}));
    EXPECT_EQ(column(all, "monto"), (std::vector<std::string>{"1", "-1", "3", "-3", "1235", "100"}));
    // The opening balances keep the rows that round to 0; deleted rows stay out everywhere.
    Table opening = read("ALLTRACONX");
    EXPECT_EQ(column(opening, "comproba"), (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g"}));
    EXPECT_EQ(column(opening, "monto"), (std::vector<std::string>{"0", "0", "1", "-1", "3", "-3", "1235"}));
}

// A directory row takes dpto and mun from the city whose name equals its munx once both are
// trimmed and put in upper case. When several cities match, the last in the table decides; when
// none does, both fields stay empty. The directory comes out sorted, with identical rows reduced
// to one.
TEST_F(Consolidation, CityCodesByTrimmedUpperCaseNameLastMatchWins) {
    writeTables(true, 1, 2);
    // Directory in Windows ANSI, cities in the DOS code page 850: the names
    // meet in the directory's code page ("í" is 0xED there, "Í" 0xD6 in 850).
    writeDirectory(true, {{"D5", "Cali", "CALLE 2"},
                          {"D1", " Bogota "},
                          {"D2", "BOGOTA D.C."},
                          {"D3", ""},
                          {"D4", "medell\xEDn"},
                          {"D5", "Cali", "CALLE 1"},
                          {"D1", " Bogota "}});
    // Medellín is there twice, once in capitals and once in small letters, and the second gives
    // mun 002. The city without a name matches D3, whose munx is empty, and gives it 99 and 999.
    // "BOGOTA D.C." is not "BOGOTA", so D2 gets no codes.
    writeCities({{"11", " BOGOTA ", "001"},
                 {"99", "", "999"},
                 {"05", "MEDELL\xD6N", "001"},
                 {"76", "CALI", "001"},
                 {"05", "medell\xA1n", "002"}},
                0x02);
    ASSERT_EQ(run(1, 2), Outcome::Done);

    Table dir = read("TMDIRX1");
    EXPECT_EQ(names(dir),
              (std::vector<std::string>{"CLAVE", "TDOC1", "NID", "DIGITO", "DIR", "MUNX", "NOMBRE", "REGIMEN",
                                        "APELLIDO1", "APELLIDO2", "NOMBRE1", "NOMBRE2", "DPTO", "MUN"}));
    EXPECT_EQ(dir.schema()[*dir.schema().find("munx")], FieldDef::text("munx", 25));
    EXPECT_EQ(dir.schema()[*dir.schema().find("dpto")], FieldDef::text("dpto", 2));
    // Seven rows go in and six come out. The two D1 rows are alike and become one, while the D5
    // rows differ in dir and both stay, with CALLE 1 now before CALLE 2 although it was written
    // later.
    EXPECT_EQ(column(dir, "clave"), (std::vector<std::string>{"D1", "D2", "D3", "D4", "D5", "D5"}));
    EXPECT_EQ(column(dir, "dir"),
              (std::vector<std::string>{"CALLE 1", "CALLE 1", "CALLE 1", "CALLE 1", "CALLE 1", "CALLE 2"}));
    EXPECT_EQ(column(dir, "dpto"), (std::vector<std::string>{"11", "", "99", "05", "76", "76"}));
    EXPECT_EQ(column(dir, "mun"), (std::vector<std::string>{"001", "", "999", "002", "001", "001"}));
    EXPECT_EQ(column(dir, "munx")[0], " Bogota");  // the directory's own text stays
    EXPECT_EQ(column(dir, "digito")[0], "7");

    auto tag = CompoundKeyIndex::read(folder() / "TMDIRX1.idx");
    // The tag has one entry per row, not per distinct key. Entries 4 and 5 share the key D5 and
    // follow record order, 5 and then 6.
    ASSERT_EQ(tag.entries.size(), 6u);
    EXPECT_EQ(tag.entries[4].key, "D5        ");
    EXPECT_EQ(tag.entries[4].record, 5u);
    EXPECT_EQ(tag.entries[5].record, 6u);
}

TEST(ConsolidationInconsistencies, WorksheetOnlyWhenErroresHasRows) {
    struct Case {
        const char* name;
        int rows;  // -1: no errores table
        std::vector<std::string> lines;
    };
    // The "alto" line here announces the worksheet and does not end the run, which goes on to
    // kDone. Its text ends in a blank that is compared too.
    const std::vector<Case> cases = {
        {"with rows",
         2,
         {kNotice, kNoticeDirectory, "alto: Se Generó Archivo Excel ERRORES.XLS con la información inconsistente ",
          kDone}},
        {"empty", 0, {kNotice, kNoticeDirectory, kDone}},
        {"absent", -1, {kNotice, kNoticeDirectory, kDone}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Company company;
        company.writeTables(true, 1, 2);
        if (c.rows >= 0) {
            Table errores(Schema({FieldDef::text("nid", 20), FieldDef::text("problema", 40)}));
            // Runs parallel to the rows of errores: each appendRow needs its own push_back, or the
            // flags would fall on other rows.
            std::vector<bool> deleted;
            for (int i = 0; i < c.rows; ++i) {
                errores.appendRow({textValue("900" + std::to_string(i)), textValue("SIN DIRECCION")});
                deleted.push_back(false);
            }
            // In the case "empty" this is the single row, so the table has a record on disk and
            // still must produce no worksheet.
            errores.appendRow({textValue("borrado"), textValue("")});  // deleted rows count for nothing
            deleted.push_back(true);
            writeDbf(company.folder() / "errores.dbf", errores, &deleted);
        }
        ASSERT_EQ(company.run(1, 2), Outcome::Done);
        EXPECT_EQ(company.notes.lines(), c.lines);
        const auto sheet = company.folder() / "ERRORES.XLS";
        EXPECT_EQ(std::filesystem::exists(sheet), c.rows > 0);
        if (c.rows <= 0) continue;
        std::string out;
        // Reads the worksheet with xlrd, independently of the code that wrote it. The quotes
        // around 9000 in the expected text show that a text field stays text in the sheet and does
        // not turn into a number.
        ASSERT_EQ(runCommand(systemPython() + " -c \"import xlrd; s = xlrd.open_workbook('" + sheet.string() +
                                 "').sheet_by_index(0); print([s.row_values(r) for r in range(s.nrows)])\"",
                             &out),
                  0)
            << out;
        EXPECT_EQ(out, "[['nid', 'problema'], ['9000', 'SIN DIRECCION'], ['9001', 'SIN DIRECCION']]\n");
    }
}

// The command line exits with 0 when the consolidation is done and with 1 when it stops, whether
// for a refused range or for a missing table.
TEST_F(Consolidation, BatchCommandExitsByOutcome) {
    writeTables(true);
    // Runs one command with its own streams and puts the company and the command name before the
    // two months. The messages are looked up inside the output and not compared whole, so other
    // lines may stand around them.
    auto cli = [&](std::vector<std::string> args) {
        std::ostringstream out, err;
        args.insert(args.begin(), {"EMP01", "consolidar"});
        int status = runCli(args, fixture.launch(), out, err);
        return std::make_pair(status, out.str());
    };
    auto [done, out] = cli({"1", "12"});
    EXPECT_EQ(done, 0) << out;
    EXPECT_NE(out.find("aviso: Generando Alltracon ...\naviso: Generando Tmdirx1 ...\ninfo: ALLTRACON GENERADO CON "
                       "EXITO\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(rows("ALLTRACON"), monthRange(1, 12));

    auto [refused, out2] = cli({"6", "6"});
    EXPECT_EQ(refused, 1);
    EXPECT_NE(out2.find("info: Debe Escojer Un Rango Correcto\n"), std::string::npos) << out2;

    std::filesystem::remove(folder() / "TRACON03.DBF");
    auto [missing, out3] = cli({"2", "4"});
    EXPECT_EQ(missing, 1);
    EXPECT_NE(out3.find("mensaje: El archivo TRACON03.DBF no existe\n"), std::string::npos) << out3;
    // Still the full year from the first command: neither of the two that stopped replaced
    // ALLTRACON.
    EXPECT_EQ(rows("ALLTRACON"), monthRange(1, 12));
}

namespace {

// Binary mode keeps the bytes as they are on disk, which both the comparison between runs and the
// offsets used to damage a date depend on.
std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Months of 1,300 rows each (several runs of records apiece): some deleted,
// some rounding to 0, cta_dir keys repeating; opening balances with a wider
// nit than the months', so alltracony's layout differs from both; a directory
// with repeated rows. `damaged`: a date made unreadable in months 8 and 9.
void writeLargeCompany(const Company& c, bool damaged) {
    // In each month 119 rows are deleted and 145 have 0.30, with 14 being both, so 1,050 of the
    // 1,300 are left for ALLTRACON. The codes repeat in a cycle of 13, which gives the sort of the
    // tag long runs of equal keys, where the order of the records has to decide.
    for (int m = 1; m <= 12; ++m) {
        std::vector<MovementLine> lines;
        for (int i = 0; i < 1300; ++i) {
            std::string key(1, 'M'), code(1, 'C');
            key += std::to_string(m) + "-" + std::to_string(i);
            code += std::to_string((i * 7 + m) % 13);
            MovementLine l{key, std::to_string(i * 37 % 1000) + ".5", code};
            if (i % 9 == 0) l.monto = "0.30";
            l.deleted = i % 11 == 0;
            lines.push_back(l);
        }
        c.writeMonth(true, m, lines);
    }
    Table t(Schema({FieldDef::text("codigo", 24), FieldDef::text("tipo_comp", 2), FieldDef::text("comproba", 10),
                    FieldDef::date("fecha_com"), FieldDef::text("tipo", 2), FieldDef::text("numero", 10),
                    FieldDef::text("cta_dir", 10), FieldDef::text("detalle", 40), FieldDef::numeric("monto", 18, 3),
                    FieldDef::text("origen", 3), FieldDef::text("tipo_oper", 2), FieldDef::text("nit", 22),
                    FieldDef::date("vence")}));
    for (int i = 0; i < 900; ++i)
        t.appendRow({textValue("1.1.05"), textValue("SI"), textValue("A" + std::to_string(i)),
                     Value::date(Date::fromYmd(2010, 12, 31)), textValue("SA"), textValue("1"),
                     textValue("C" + std::to_string(i % 5)), textValue("SALDO"),
                     numberValue(std::to_string(i) + ".125"), textValue("SI"), textValue("01"),
                     textValue("9001234567890123456789"), Value::date({})});
    writeDbf(c.folder() / "TRACON00.DBF", t, nullptr, DbfWriteOptions{0x03});
    std::vector<Party> parties;
    // The keys start again after 450, so rows 450 to 699 repeat rows 0 to 249. They repeat the
    // city too, because 450 is a multiple of 3: i and i + 450 fall on the same side of the test.
    for (int i = 0; i < 700; ++i) parties.push_back({"D" + std::to_string(i % 450), i % 3 ? "BOGOTA" : "CALI"});
    c.writeDirectory(true, parties);
    c.writeCities({{"11", "BOGOTA", "001"}, {"76", "CALI", "001"}});
    // Inconsistencies to report: ERRORES.XLS is written beside the movements
    // and put in place only after everything else.
    Table errores(Schema({FieldDef::text("nid", 20), FieldDef::text("problema", 40)}));
    errores.appendRow({textValue("9001"), textValue("SIN DIRECCION")});
    writeDbf(c.folder() / "errores.dbf", errores);
    if (damaged)
        for (int m : {8, 9}) {
            const auto file = c.folder() / monthlyTableName(true, m);
            // Row 1101 is neither a multiple of 11 nor of 9, so it is live and its amount, 737.5,
            // does not round to 0. A bad date in a row that is left out anyway might go unnoticed.
            std::string bytes = fileBytes(file);
            // fecha_com follows comproba (10) and saldo (16).
            const size_t at = bytes.find("M" + std::to_string(m) + "-1101 ") + 26;
            // Guards the offset: if the fields before fecha_com change width, this stops here
            // rather than damaging some other field. The replacement has the same eight
            // characters, so the records after it keep their places.
            ASSERT_EQ(bytes.substr(at, 8), "20110304");
            bytes.replace(at, 8, "2011X304");
            std::ofstream(file, std::ios::binary) << bytes;
        }
}

// runWith returns the tables in this order and the tests below use the positions: 0 is PARTE1, 1
// ALLTRACON and 7 ERRORES.XLS. Keep those in step when adding a name.
const char* const kWritten[] = {"PARTE1.DBF",     "ALLTRACON.DBF", "ALLTRACON.idx", "ALLTRACONX.DBF",
                                "alltracony.DBF", "TMDIRX1.DBF",   "TMDIRX1.idx",   "ERRORES.XLS"};

// What a run on `workers` threads writes: each table's bytes ("" when not
// written) and what it told. `fails`: the operation and file ("sync",
// "ALLTRACON.DBF") the disk refuses.
std::pair<std::vector<std::string>, std::vector<std::string>> runWith(size_t workers, bool damaged,
                                                                      std::pair<std::string, std::string> fails = {}) {
    Company c;
    writeLargeCompany(c, damaged);
    {
        // The disk lives just inside this block, so it is gone before the files are read back. An
        // empty `fails`, the default, names no operation or file to refuse.
        FailingFileSystem disk([&](std::string_view operation, const std::filesystem::path& file) {
            if (operation == fails.first && file.filename() == fails.second)
                throw std::system_error(ENOSPC, std::generic_category());
        });
        // The outcome is not kept. What the callers compare between numbers of workers is the
        // messages and the bytes on disk.
        consolidate(c.ws, 1, 12, c.notes, workers);
    }
    std::vector<std::string> tables;
    for (const char* name : kWritten) {
        auto file = findFile(c.folder(), name);
        tables.push_back(file ? fileBytes(*file) : "");
    }
    // A temporary file left behind adds an entry after the eight tables, so it shows up as a
    // difference in the length of the list.
    for (const auto& e : std::filesystem::directory_iterator(c.folder()))
        if (fileops::temporaryFileWriter(e.path().filename().string()))
            tables.push_back("temporary file left: " + e.path().filename().string());
    // The fixture's folder differs from run to run.
    std::vector<std::string> lines = c.notes.lines();
    for (auto& l : lines)
        if (auto at = l.find(c.folder().string()); at != std::string::npos)
            l.replace(at, c.folder().string().size(), "EMPRESA");
    return {tables, lines};
}

}  // namespace

// One worker sets the reference, and runs with 2 and 5 must give the same messages and bytes. With
// the damaged dates this also fixes which error is told: a worker may reach month 9 before another
// finishes month 8, yet the message has to name month 8.
TEST(ConsolidationWorkers, SameTablesAndMessagesWithOneWorkerAndWithSeveral) {
    for (bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged dates in months 8 and 9" : "whole tables");
        const auto [tables, lines] = runWith(1, damaged);

        // ALLTRACON must be missing when the dates are damaged and present when they are not.
        ASSERT_NE(tables[1].empty(), !damaged);
        EXPECT_EQ(tables[7].empty(), damaged);  // ERRORES.XLS only when the consolidation ends
        if (damaged) {
            // The first bad record in table order is told; PARTE1 (done with May) stays written.
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back().rfind("alto: ", 0), 0u) << lines.back();
            EXPECT_NE(lines.back().find("TRACON08.DBF"), std::string::npos) << lines.back();
            EXPECT_FALSE(tables[0].empty());
            EXPECT_TRUE(tables[1].empty());
        }
        for (size_t workers : {2, 5}) {
            SCOPED_TRACE(workers);
            const auto [otherTables, otherLines] = runWith(workers, damaged);
            EXPECT_EQ(otherLines, lines);
            // EXPECT_TRUE on the comparison, and not EXPECT_EQ, keeps a failure to the table's
            // name instead of printing the bytes of both files.
            for (size_t t = 0; t < tables.size(); ++t) EXPECT_TRUE(otherTables[t] == tables[t]) << kWritten[t];
        }
    }
}

// Tables are committed beside the writer when it has threads: a table that
// cannot be committed is still the one told, and no table after it is
// replaced, as when each is committed in turn.
TEST(ConsolidationWorkers, AFailedCommitStopsTheSameWayWithOneWorkerAndWithSeveral) {
    // The faults hit different steps of a commit, from writing and syncing to closing and
    // renaming, and files from the first table written to the last, so that the stop is tried
    // early, midway and at the very end.
    const std::vector<std::pair<std::string, std::string>> faults = {
        {"close", "PARTE1.DBF"},     {"sync", "ALLTRACON.DBF"},
        {"write", "ALLTRACON.idx"},  {"rename working", "ALLTRACONX.DBF"},
        {"close", "alltracony.DBF"}, {"sync", "ERRORES.XLS"}};
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.first + " " + fault.second);
        const auto [tables, lines] = runWith(1, false, fault);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind("alto: ", 0), 0u) << lines.back();
        EXPECT_NE(lines.back().find(fault.second), std::string::npos) << lines.back();
        // Says something just for the fault on PARTE1: that table comes first, so ALLTRACON must
        // not have been written after it.
        EXPECT_TRUE(tables[1].empty() || fault.second != "PARTE1.DBF");
        {
            const auto [otherTables, otherLines] = runWith(4, false, fault);
            EXPECT_EQ(otherLines, lines);
            // Checked before the loop reads otherTables by position. It also catches a temporary
            // file that one of the two runs left and the other did not.
            ASSERT_EQ(otherTables.size(), tables.size());
            for (size_t t = 0; t < tables.size(); ++t)
                EXPECT_TRUE(otherTables[t] == tables[t]) << (t < std::size(kWritten) ? kWritten[t] : otherTables[t]);
        }
    }
}

// ALLTRACON and its tag, which other works read, are synced before they are
// put in place; the tables no other work reads are committed as working
// tables, not waited for.
TEST(ConsolidationWorkers, OnlyWhatOtherWorksReadIsSynced) {
    Company c;
    writeLargeCompany(c, false);
    std::set<std::string> synced, working, mismatched;
    {
        // The recorder has to exist before consolidate starts, and its sets are copied out while
        // it is still alive, for use after the block.
        CommitRecorder commits(c.folder());
        ASSERT_EQ(consolidate(c.ws, 1, 12, c.notes, 4), Outcome::Done);
        synced = commits.committed(true);
        working = commits.committed(false);
        mismatched = commits.mismatched();
    }
    EXPECT_TRUE(mismatched.empty()) << ::testing::PrintToString(mismatched);
    // Together with the five working tables below these are the eight files of kWritten. A new
    // output file has to be added to one of the two sets, according to whether it is synced.
    EXPECT_EQ(synced, (std::set<std::string>{"ALLTRACON.DBF", "ALLTRACON.idx", "ERRORES.XLS"}));
    EXPECT_EQ(working,
              (std::set<std::string>{"PARTE1.DBF", "ALLTRACONX.DBF", "alltracony.DBF", "TMDIRX1.DBF", "TMDIRX1.idx"}));
}
