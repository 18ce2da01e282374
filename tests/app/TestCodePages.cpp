// Text in the code page of the accounting system's tables, end to end: a
// company in 850 (the DOS-era character set), one whose tables carry no mark,
// and tables of one run in two code pages. What the program writes carries
// the mark of the bytes it holds, so third-party readers, which decode by
// that mark, read the names the accounting system holds.
#include <gtest/gtest.h>

#include <string>

#include "CodePage.h"
#include "CompanyFixture.h"
#include "DbfBytes.h"
#include "DbfReader.h"
#include "FileNames.h"
#include "Generators.h"
#include "Python.h"
#include "TempDir.h"

using namespace quenara;
using namespace quenara::test;
namespace fs = std::filesystem;

namespace {

const std::string kDemo = std::string(QUENARA_BIN_DIR) + "/quenara-demo";
const std::string kCli = std::string(QUENARA_BIN_DIR) + "/quenara-cli";

// Every table and worksheet the program writes for a company, checked by
// dbfread and xlrd: each carries the code page `cp`, opens, and every name
// or address it holds is one that the accounting system's tables hold (as
// the same readers decode them), accented letters included.
const char* const kCheckCompany = R"(
import glob, os, sys, dbfread, xlrd
def tables(pattern):
    return [f for f in glob.glob(os.path.join(company, pattern))]
known = set(['CUANTIAS MENORES', '***Sin Direccion***'])
for f in tables('todos*.dbf') + tables('TMTRACON.*') + tables('TRACON*.DBF') + tables('tmdir.dbf') + tables('tmmae.dbf'):
    for r in dbfread.DBF(f):
        for k, v in r.items():
            if isinstance(v, str): known.add(v.strip())
names = ('APL1', 'APL2', 'NOM1', 'NOM2', 'RAZ', 'DIR', 'APELLIDO1', 'APELLIDO2', 'NOMBRE1', 'NOMBRE2', 'NOMBRE')
accented = {}
ours = tables('exogena/alltracon*.dbf') + [f for f in tables('*') if os.path.basename(f).upper() in (
    'ALLTRACON.DBF', 'ALLTRACONX.DBF', 'ALLTRACONY.DBF', 'PARTE1.DBF', 'TMDIRX1.DBF', 'ALLTRACON1.DBF',
    'ALLTRACON2.DBF', 'VALIDACION.DBF', 'CRFINALMENOR.DBF', 'ALLTRACON1002.DBF', 'ALLTRACON1004.DBF',
    'ALLTRACON1007.DBF', 'ALLTRACON1045.DBF', 'ALLTRACON1008A.DBF', 'ALLTRACON1009A.DBF')]
for f in ours:
    mark = open(f, 'rb').read(30)[29]
    if mark != {'850': 2, '437': 1, '1252': 3}[cp]: print('mark', f, mark)
    for r in dbfread.DBF(f):
        for k, v in r.items():
            if k in names and isinstance(v, str):
                v = v.strip()
                if v and v not in known: print('unknown', f, k, repr(v))
                if any(ord(c) > 127 for c in v): accented[k] = accented.get(k, 0) + 1
for f in tables('exogena/form*.xls'):
    book = xlrd.open_workbook(f)
    if book.encoding != 'cp' + cp: print('encoding', f, book.encoding)
    sheet = book.sheet_by_index(0)
    head = [str(c.value).upper() for c in sheet.row(0)]
    for i in range(1, sheet.nrows):
        for j, k in enumerate(head):
            v = sheet.cell_value(i, j)
            if k in names and isinstance(v, str):
                v = v.strip()
                if v and v not in known: print('unknown', f, k, repr(v))
                if any(ord(c) > 127 for c in v): accented['xls ' + k] = accented.get('xls ' + k, 0) + 1
print('tables', len(ours), 'worksheets', len(tables('exogena/form*.xls')))
print('accented', ' '.join(sorted(accented)))
)";

int cli(const fs::path& launch, const std::string& args, std::string* out = nullptr) {
    return runCommand("cd '" + launch.string() + "' && '" + kCli + "' " + args + " 2>&1", out);
}

}  // namespace

// The demo's DOS company holds its tables in 850 with accented names in every
// name field; the consolidation and every format write them as they are, and
// dbfread and xlrd read back the same letters.
TEST(TestCodePages, DosCompanyIn850ThroughEveryFormatAndTheConsolidation) {
    TempDir dir;
    const fs::path launch = dir / "demo";
    ASSERT_EQ(runCommand("'" + kDemo + "' '" + launch.string() + "' --movimientos 2000 >/dev/null 2>&1"), 0);
    ASSERT_EQ(storedLanguageDriver(launch / "EMP02" / "todos.dbf"), 0x02);
    std::string out;
    ASSERT_EQ(cli(launch, "EMP02 consolidar 1 12", &out), 0) << out;
    for (const char* f : {"1001 --monto1 100000 --monto2 50000", "1043 --monto1 100000 --monto2 50000",
                          "1007 --monto1 100000", "1008 --monto1 100000", "1009 --monto1 100000", "1002", "1003",
                          "1004", "1005", "1006", "1010", "1011", "1012", "1044", "1045"})
        ASSERT_EQ(cli(launch, std::string("EMP02 generar ") + f, &out), 0) << f << "\n" << out;

    ASSERT_EQ(runPython(launch, "check.py", std::string("company, cp = 'EMP02', '850'") + kCheckCompany, out), 0)
        << out;
    EXPECT_EQ(out.find("mark"), std::string::npos) << out;
    EXPECT_EQ(out.find("unknown"), std::string::npos) << out;
    EXPECT_EQ(out.find("encoding"), std::string::npos) << out;
    EXPECT_NE(out.find("worksheets 15"), std::string::npos) << out;
    for (const char* field : {" APL1", " APL2", " NOM1", " NOM2", " RAZ", " DIR", " xls APL1", " xls RAZ", " xls NOM1"})
        EXPECT_NE(out.find(field), std::string::npos) << field << " has no accented name\n" << out;
}

namespace {

Movement payment(const std::string& nid, const std::string& raz, const std::string& apl1 = "") {
    Movement m;
    m.codigo = "2.3.65.15";
    m.grupo = "01";
    m.cpt["01"] = "5002";
    m.nid = nid;
    m.raz = raz;
    m.apl1 = apl1;
    m.monto = "1000.00";
    return m;
}

struct CodePageCompany : ::testing::Test {
    CodePageCompany() {
        company.writeParameters(1001,
                                {{{"codval", "2.3.65"}, {"cptval", "5002"}, {"deducion", "PAG"}, {"porcenta", "100"}}});
        company.setMinimum(1001, "0", "0");
    }
    ~CodePageCompany() override { setUnmarkedCodePage(CodePage::Cp1252); }
    std::string raz(const Table& t, size_t r) const { return std::string(t.at(r, t.column("raz")).asText()); }
    CompanyFixture company;
    Recorder notes;
};

}  // namespace

// "The identity that sorts first" compares the bytes of the table's code
// page, as the accounting system's engine orders them: in 850 É (0x90) comes
// before Ñ (0xA5) and Á (0xB5); in 1252 Á (0xC1) before É and Ñ.
TEST_F(CodePageCompany, IdentitySortsByTheBytesOfItsCodePage) {
    struct Case {
        uint8_t driver;
        const char* first;
    };
    for (const auto& c : {Case{0x02, "\x90XITO"}, Case{0x03, "\xC1LAMO"}}) {
        const CodePage cp = codePageOf(c.driver);
        SCOPED_TRACE(codePageNumber(cp));
        auto bytes = [&](const char* utf8) { return fromUtf8(utf8, cp); };
        company.writeMovements(
            {payment("900", bytes("ÑANDÚ")), payment("900", bytes("ÁLAMO")), payment("900", bytes("ÉXITO"))}, "todos",
            c.driver);
        ASSERT_EQ(generate(1001, company.ws(), notes), Outcome::Done);
        const fs::path out = company.output() / "alltracon1001.dbf";
        EXPECT_EQ(storedLanguageDriver(out), c.driver);
        Table t = readTable(out);
        ASSERT_EQ(t.rowCount(), 1u);
        EXPECT_EQ(raz(t, 0), c.first);
    }
}

// A DOS company whose tables carry no mark is read in 850, and what it writes
// is marked 850: "PEÑA" stays "PEÑA" for every reader.
TEST_F(CodePageCompany, UnmarkedDosCompanyIsReadIn850) {
    company.writeMovements({payment("900",
                                    "PE\xA5"
                                    "A",
                                    "G\xE0MEZ")},
                           "todos", 0x00);
    ASSERT_EQ(storedLanguageDriver(company.company() / "todos.dbf"), 0x00);
    ASSERT_EQ(generate(1001, company.ws(), notes), Outcome::Done);
    EXPECT_EQ(storedLanguageDriver(company.output() / "alltracon1001.dbf"), 0x02);
    std::string out;
    ASSERT_EQ(runPython(company.output(), "read.py", R"(
import dbfread, xlrd
r = list(dbfread.DBF('alltracon1001.dbf'))[0]
sheet = xlrd.open_workbook('form1001.xls').sheet_by_index(0)
head = [str(c.value).lower() for c in sheet.row(0)]
print(r['RAZ'], r['APL1'], sheet.cell_value(1, head.index('raz')), sheet.cell_value(1, head.index('apl1')))
)",
                        out),
              0)
        << out;
    EXPECT_EQ(out, "PEÑA GÓMEZ PEÑA GÓMEZ\n");

    // The same unmarked table in the Windows layout is Windows ANSI.
    company.writeMonthTable("TRACON00.DBF", {{"1.1.05.05", "1"}});
    clearLanguageDriver(company.company() / "TRACON00.DBF");
    Workspace windows = company.ws();
    windows.windowsLayout = true;
    company.writeMovements({payment("900",
                                    "PE\xD1"
                                    "A")},
                           "todos", 0x00);
    ASSERT_EQ(generate(1001, windows, notes), Outcome::Done);
    EXPECT_EQ(storedLanguageDriver(company.output() / "alltracon1001.dbf"), 0x03);
}

// Tables of one run in two code pages: the chart of accounts in 1252 gives
// format 1012 its names in the movements' 850; a name 850 cannot hold stops
// the run naming the table, the field and the record, and the old output
// stays.
TEST_F(CodePageCompany, ChartInAnotherCodePageIsReadIntoTheMovements) {
    Movement m;
    m.codigo = "1.1.10.05";
    m.grupo = "12";
    m.cpt["12"] = "1110";
    m.monto = "500.00";
    company.writeMovements({m}, "todos", 0x02);
    company.writeParameters(1012, {{{"codval", "1.1.10.05"}, {"cptval", "1110"}}});
    company.writeChartNames({{"1.1.10.05", fromUtf8("BANCO DEL CAFÉ AÑIL", CodePage::Cp1252)}}, 0x03);
    ASSERT_EQ(generate(1012, company.ws(), notes), Outcome::Done) << notes.lines().back();
    const fs::path out = company.output() / "alltracon1012.dbf";
    EXPECT_EQ(storedLanguageDriver(out), 0x02);
    EXPECT_EQ(raz(readTable(out), 0), "BANCO DEL CAF\x90 A\xA5IL");

    const std::string before = CompanyFixture::snapshot(company.output())["alltracon1012.dbf"];
    company.writeChartNames({{"1.1.10.05", "BANCO \x80 EURO"}}, 0x03);  // "€": no place in 850
    notes.entries.clear();
    EXPECT_EQ(generate(1012, company.ws(), notes), Outcome::Failed);
    ASSERT_FALSE(notes.entries.empty());
    const std::string& message = notes.entries.back().text;
    for (const char* part : {"tmmae", "NOMBRE", "registro 1", "850", "BANCO € EURO"})
        EXPECT_NE(message.find(part), std::string::npos) << part << " in " << message;
    EXPECT_EQ(CompanyFixture::snapshot(company.output())["alltracon1012.dbf"], before);
}
