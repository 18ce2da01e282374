// The engine of tax year 2025's formats: what a parameter row counts (sign,
// share, concept), labour out of 1001, small amounts, whole pesos, the key,
// the columns and names of every format, the header row, bad parameters.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CodePage.h"
#include "CompanyFixture.h"
#include "DbfWriter.h"
#include "FileNames.h"
#include "FormatRegistry.h"
#include "Generators.h"
#include "BatchRun.h"
#include "Layouts.h"
#include "SetSettings.h"

using namespace quenara;
using namespace quenara::test;

namespace {

// A parameter row with the defaults most cases want. A blank sign leaves the choice to the format,
// and a share of "0" counts the whole amount: the 5.1.35 row below turns 1000.50 into 1001. A case
// therefore names only the account, concept and column, plus what it is testing.
struct Param {
    std::string codigo, cpt, columna, signo = "", porcenta = "0", revisar = "";
};

Movement mov(const std::string& codigo, const std::string& nid, const std::string& monto, const std::string& cpt01,
             const std::string& cpt02 = "") {
    Movement m;
    m.codigo = codigo;
    m.grupo = "77";  // no format's group: the set's parameters alone select
    m.nid = nid;
    m.monto = monto;
    m.raz = "TERCERO " + nid;
    for (const char* g : {"01", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"}) m.cpt[g] = cpt01;
    m.cpt["02"] = cpt02;
    return m;
}

// Each row as the named columns' values joined by "|".
std::vector<std::string> rowsOf(const Table& t, const std::vector<std::string>& columns) {
    // The separator is added only once the line has text, so an empty value in the middle shows as
    // "||" but an empty first value leaves no mark. Callers therefore put a column that is always
    // filled, such as cpt, tdoc or nid, first.
    std::vector<std::string> out;
    for (size_t r = 0; r < t.rowCount(); ++r) {
        std::string line;
        for (const auto& c : columns) {
            if (!line.empty()) line += '|';
            line += t.at(r, t.column(c)).display();
        }
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> namesOf(const Table& t) {
    std::vector<std::string> out;
    for (const auto& f : t.schema().fields()) out.push_back(f.name);
    return out;
}

// A company working on tax year 2025.
struct SetCompany {
    // Runs after `company` and `ws` are initialized, so it only turns the fixture's workspace
    // towards the 2025 set.
    SetCompany() {
        ws.taxYear = 2025;
        ws.formatSet = "ag2025";
    }
    // The result is dereferenced unchecked, so `format` must be one that the ag2025 set holds.
    const FormatEntry& entry(int format) const { return *findFormat("ag2025", format); }
    void params(int format, const std::vector<Param>& rows) const {
        // The table is made anew, so a second call replaces the earlier rows instead of adding to
        // them; the "no rows" case relies on this to empty the table. Values go in by position,
        // and the last, blank one fills the schema's seventh column. The tests create the company
        // directory before calling this.
        StoredTable t = StoredTable::create(company.company() / parameterTableName(entry(format).stem()),
                                            columnParameterSchema());
        for (const auto& p : rows)
            t.append({textValue(p.codigo), textValue(p.cpt), textValue(p.columna), textValue(p.signo),
                      numberValue(p.porcenta), textValue(p.revisar), textValue("")});
        t.save();
    }
    // The amount is a number of UVT, not pesos: "1" stands for 49,799 pesos in 2025, and "0" turns
    // folding off. The text must parse, since the result is dereferenced at once.
    void threshold(int format, const std::string& uvt) const {
        storeThreshold(ws, entry(format), *Decimal::parse(uvt));
    }
    // Notices pile up in `notes` from run to run, so a test that looks at one run's notices clears
    // them first or reads only the last.
    Outcome run(int format) { return generate(entry(format), ws, notes); }
    Table output(int format) const { return company.readOutput("alltracon" + entry(format).stem()); }

    // Declared before `ws`, which is built from it; members are initialized in the order of
    // declaration, so swapping the two would call `ws()` on a company not yet constructed.
    CompanyFixture company;
    Workspace ws = company.ws();
    Recorder notes;
};

// The helpers live in `SetCompany` and not in the fixture itself, so that a test can also build a
// fresh company for each of its cases.
class Set2025 : public ::testing::Test, public SetCompany {};

// The order here is the order of the values in the expected strings of the 1001 test, so the two
// change together.
const std::vector<std::string> k1001Row = {"cpt", "tdoc", "nid", "pago", "pnded", "retp", "reta", "comun", "ndom"};

// One run covers every way a row can count, then a second run repeats it with another
// correspondence. The movements are built so that each rule shows in a row or column of its own.
TEST_F(Set2025, Format1001CountsEachRowsSignShareAndConcept) {
    std::filesystem::create_directories(company.company());
    params(1001, {
                     {"5.1.10", "", "pago", "", "60", "S"},    // blank sign: 1001's D; blank concept: cpt01
                     {"5.1.10", "", "pnded", "D", "40", "S"},  // the rest of the same accounts
                     {"5.1.35", "5004", "pago"},               // the row's concept over the movement's
                     {"2.3.65.15", "", "retp", "C"},           // cpt02 through the correspondence
                     {"2.3.67", "", "comun", "C"},             // a concept the correspondence lacks: cpt01
                     {"5.1.05", "", "pago"},                   // labour: 2276's
                 });
    // Without folding, results as small as 1 or -3 pesos keep their own rows and can be checked.
    threshold(1001, "0");
    company.writeMovements({
        mov("5.1.10.05", "900", "100.25", "5002"), mov("5.1.10.05", "900", "100.25", "5002"),
        mov("2.3.65.15", "900", "-30.00", "", "1304"),  // 1304 -> 5002: the payment's row
        mov("2.3.67.01", "900", "-7.50", "5002", "1309"),
        mov("5.1.35.20", "800", "1000.50", "5016"),  // half a peso rounded away from zero
        mov("5.1.35.20", "801", "0.50", "5016"),     // two halves summed first: 1, not 2
        mov("5.1.35.20", "801", "0.50", "5016"), mov("5.1.35.20", "802", "-2.50", "5016"),  // -3
        mov("5.1.05.06", "700", "5000", "5001"),                                            // left out
        mov("5.1.10.05", "700", "10", "5001"),  // left out though 5.1.10 is a payment account
        mov("6.1.35.20", "600", "10", "5016"),  // no row prefixes its account
    });
    ASSERT_EQ(run(1001), Outcome::Done);
    // For 900 the two payments add up to 200.50: 60% is 120.30, so 120, and 40% is 80.20, so 80.
    // Sign C turns -30.00 into 30 withheld and -7.50 into 7.50, which rounds to 8. Rounding comes
    // after adding, and halves go away from zero on both sides, hence -3 for -2.50.
    EXPECT_EQ(rowsOf(output(1001), k1001Row), (std::vector<std::string>{
                                                  "5002|31|900|120|80|30|0|8|0",
                                                  "5004|31|800|1001|0|0|0|0|0",
                                                  "5004|31|801|1|0|0|0|0|0",
                                                  "5004|31|802|-3|0|0|0|0|0",
                                              }));
    // Rows awaiting the accountant's decision are used, and told.
    EXPECT_EQ(notes.lines(),
              (std::vector<std::string>{
                  "aviso: Generando form1001_ag2025 ...",
                  "aviso: Filas por revisar en FORM1001_ag2025.DBF: 2; se generó con ellas tal como están",
                  "info: Transaccion Realizada Con Exito Para Formato 1001 "}));

    // The company's own correspondence replaces the usual one.
    StoredTable corresp = StoredTable::create(company.company() / "CORRESP_ag2025.DBF",
                                              Schema({FieldDef::text("cpt1002", 4), FieldDef::text("cpt1001", 4)}));
    // 1304 now leads to 5003 instead of 5002. Concept 1309 is still not listed, so its 8 pesos
    // stay on the movement's own 5002.
    corresp.append({textValue("1304"), textValue("5003")});
    corresp.save();
    ASSERT_EQ(run(1001), Outcome::Done);
    // The 30 withheld has left the payment's row, where retp is now 0, and stands alone under
    // 5003. Rows are taken by position, which holds because the output is in concept order.
    EXPECT_EQ(rowsOf(output(1001), k1001Row)[0], "5002|31|900|120|80|0|0|8|0");
    EXPECT_EQ(rowsOf(output(1001), k1001Row)[1], "5003|31|900|0|0|30|0|0|0");
}

// Folding is decided for each concept and party on the amounts before rounding, and any
// withholding exempts the party.
TEST_F(Set2025, SmallAmountsFoldPerConceptUnlessWithheld) {
    std::filesystem::create_directories(company.company());
    params(1001, {{"5.1", "", "pago"}, {"2.3.65", "", "retp", "C"}});
    threshold(1001, "1");  // one UVT of 2025: 49,799 pesos
    company.writeMovements({
        mov("5.1.10", "900", "100", "5002"),
        mov("5.1.10", "901", "100", "5002"),
        mov("2.3.65", "901", "-10", "5002"),       // withheld: keeps its own row
        mov("5.1.10", "902", "60000", "5002"),     // at or above the threshold
        mov("5.1.10", "903", "49798.99", "5004"),  // below before rounding, though 49,799 after
        mov("5.1.10", "904", "200", "5002"),
    });
    ASSERT_EQ(run(1001), Outcome::Done);
    const Table out = output(1001);
    // Under 5002, the 100 of 900 and the 200 of 904 become one row of 300 with document type 43
    // and no address. Party 901 paid the same 100 but has 10 withheld, so it stays. The small row
    // of 5004 is separate because each concept gets its own.
    EXPECT_EQ(rowsOf(out, {"cpt", "tdoc", "nid", "dir", "pais", "pago", "retp"}),
              (std::vector<std::string>{"5002|31|901|CALLE 1|169|100|10", "5002|31|902|CALLE 1|169|60000|0",
                                        "5002|43|222222222||169|300|0", "5004|43|222222222||169|49799|0"}));
    // Row 2 is the folded row of 5002. Text is held as bytes of the table's code page, so it is
    // converted by the output's own language driver before being compared with the UTF-8 literal.
    EXPECT_EQ(toUtf8(out.at(2, out.column("raz")).asText(), codePageOf(out.languageDriver())), "CUANTÍAS MENORES");

    // The name in the movements' code page; 0 UVT: nothing is folded.
    company.writeMovements({mov("5.1.10", "900", "100", "5002")}, "todos", 0x02);
    // The threshold of one UVT is still stored from above, so the single payment of 100 is folded
    // and row 0 carries the small amounts' name.
    ASSERT_EQ(run(1001), Outcome::Done);
    const Table dos = output(1001);
    EXPECT_EQ(dos.languageDriver(), 0x02);
    EXPECT_EQ(toUtf8(dos.at(0, dos.column("raz")).asText(), CodePage::Cp850), "CUANTÍAS MENORES");
    threshold(1001, "0");
    ASSERT_EQ(run(1001), Outcome::Done);
    EXPECT_EQ(rowsOf(output(1001), {"nid"}), (std::vector<std::string>{"900"}));
}

// The same three movements go through every format, so the number of rows shows what each format's
// key is made of.
TEST_F(Set2025, EveryFormatHasItsColumnsKeyAndHeader) {
    struct Case {
        int format;
        const char* column;  // a column the parameters feed
        std::vector<std::string> names;
        size_t rows;  // of two concepts of one party and one of another
    };
    const std::vector<std::string> people = {"APL1", "APL2", "NOM1", "NOM2", "RAZ"};
    // Joins the pieces in the order given; since the names are compared as a whole list, that
    // order is the expected column order.
    auto with = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // The movements pair 900 with 5002 and 5004, and 800 with 5002. A key of concept and party
    // gives 3 rows, a key of party alone 2, and 1011, keyed by concept alone, also 2.
    const std::vector<Case> cases = {
        {1001, "pago",
         with({{"CPT", "TDOC", "NID"},
               people,
               {"DIR", "DPTO", "MUN", "PAIS", "PAGO", "PNDED", "IDED", "INDED", "RETP", "RETA", "COMUN", "NDOM"}}),
         3},
        {1003, "ret", with({{"CPT", "TDOC", "NID", "DV"}, people, {"DIR", "DPTO", "MCPO", "VALOR", "RET"}}), 3},
        {1004,
         "vdesc",
         {"CPT", "TDOC", "NIT", "PAP", "SAP", "PNO", "ONO", "RAZ", "DIR", "DPTO", "MUN", "PAIS", "EMAIL", "VDESC",
          "VDESCSOL"},
         3},
        {1005, "vimp", with({{"TDOC", "NID", "DV"}, people, {"VIMP", "IVADE", "IVAVCG"}}), 2},
        {1006, "imp", with({{"TDOC", "NID", "DV"}, people, {"IMP", "IVA", "ICON"}}), 2},
        {1007, "ibru", with({{"CPT", "TDOC", "NID"}, people, {"PAIS", "IBRU", "DRED"}}), 3},
        {1008, "sal", with({{"CPT", "TDOC", "NID", "DV"}, people, {"DIR", "DPTO", "MUN", "PAIS", "SAL"}}), 3},
        {1009, "sal", with({{"CPT", "TDOC", "NID", "DV"}, people, {"DIR", "DPTO", "MUN", "PAIS", "SAL"}}), 3},
        {1010, "valnom",
         with({{"TDOC", "NID", "DV"}, people, {"DIR", "DPTO", "MUN", "PAIS", "VALNOM", "VALPRM", "POR", "DEC"}}), 2},
        {1011, "sal", {"CPT", "SAL"}, 2},
        {1012, "val", with({{"CPT", "TDOC", "NID", "DV"}, people, {"PAIS", "VAL"}}), 3},
        {2276,
         "pasa",
         {"ENTINFO", "TDOCB",   "NITB",     "PAP",   "SAP",    "PNO",   "ONO",     "DIR",     "DPTO",
          "MUN",     "PAIS",    "PASA",     "PAEC",  "PABOP",  "VAEX",  "PAHO",    "PASE",    "PACO",
          "PAPRE",   "PAVIA",   "PAGA",     "PATRA", "VAPO",   "POTRO", "CEIN",    "CECO",    "AUCE",
          "PEJU",    "TINGBTP", "APOS",     "APOF",  "APRAIS", "APOV",  "APAFC",   "APAVC",   "VARE",
          "IVAV",    "RFIVA",   "PAGAHUVT", "VILAP", "TDOCDE", "NITDE", "IDENTFC", "TDOCPCC", "NITPCC"},
         2},
    };
    // Makes a format added to the set fail here until it has a case of its own.
    ASSERT_EQ(cases.size(), formatsOf("ag2025").size());
    std::filesystem::create_directories(company.company());
    const std::vector<Movement> movements = {mov("5.1.10", "900", "10", "5002"), mov("5.1.20", "900", "20", "5004"),
                                             mov("5.1.10", "800", "40", "5002")};
    company.writeMovements(movements);
    // The balances tables repeat the movements exactly, so a format that adds one shows doubled
    // amounts: in 1008, party 800 has 40 + 40 = 80.
    company.writeMovements(movements, "todoscxc");
    company.writeMovements(movements, "todoscxp");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        // The account 5.1 is a prefix of both 5.1.10 and 5.1.20, so one row selects all three
        // movements. The sign is written out because a blank one means different things: 1006 and
        // 1010 reverse the amount, as the next test shows.
        params(c.format, {{"5.1", "", c.column, "D"}});
        // Amounts of 10 to 40 pesos would otherwise fall below a format's usual threshold and be
        // folded, which would change the row counts.
        if (entry(c.format).minimumAmounts) threshold(c.format, "0");
        // Leaves only this format's notices, so the one printed on a failure belongs to the run
        // that failed.
        notes.entries.clear();
        ASSERT_EQ(run(c.format), Outcome::Done) << notes.lines().front();
        const Table out = output(c.format);
        EXPECT_EQ(namesOf(out), c.names);
        EXPECT_EQ(out.rowCount(), c.rows);
        for (const auto& f : out.schema().fields())
            if (f.isNumeric()) { EXPECT_EQ(f.decimals, 0) << f.name; }
        const std::string stem = entry(c.format).stem();
        EXPECT_TRUE(std::filesystem::exists(company.output() / ("form" + stem + ".xls")));
        EXPECT_TRUE(std::filesystem::exists(company.output() / ("encabezado" + stem + ".xls")));
        const Table header = company.readCompany("ENCA" + stem);
        // The header's year is the one after the tax year, while its dates span the tax year
        // itself. Its last value must agree with the rows just counted in the output.
        EXPECT_EQ(
            rowsOf(header, {"ano", "codcpt", "formato", "version", "numenvio", "fecinicial", "fecfinal", "cantreg"}),
            (std::vector<std::string>{"2026|1|" + std::to_string(c.format) + "|" +
                                      std::to_string(entry(c.format).version) + "|1|2025-01-01|2025-12-31|" +
                                      std::to_string(c.rows)}));
    }
    // 1008 and 1009 add the balances table to the movements.
    EXPECT_EQ(rowsOf(output(1008), {"cpt", "nid", "sal"}),
              (std::vector<std::string>{"5002|800|80", "5002|900|20", "5004|900|40"}));
}

TEST_F(Set2025, FormatsRulesOfTheirOwn) {
    std::filesystem::create_directories(company.company());
    auto with = [](Movement m, auto change) {
        // `m` is the helper's own copy, so a change made for one movement cannot reach another.
        change(m);
        return m;
    };
    // 1003: the base of each withholding from its rate, plus the rows of the base's own accounts.
    params(1003, {{"1.3.55", "", "ret"}, {"4.1", "", "valor", "C"}});
    company.writeMovements(
        {with(mov("1.3.55.15", "900", "25", "1303"), [](Movement& m) { m.porcRet = "2.5"; }),
         with(mov("1.3.55.15", "900", "3", "1303"), [](Movement& m) { m.mun = 5; }),  // no rate: no base
         mov("4.1.35", "900", "-500", "1303")});
    // The withholding of 25 at 2.5% gives a base of 25 / 0.025 = 1000, and the 500 of account
    // 4.1.35 brings it to 1500. The 3 without a rate adds to ret, 25 + 3 = 28, but not to the
    // base. Its different municipality does not open a second row.
    ASSERT_EQ(run(1003), Outcome::Done);
    EXPECT_EQ(rowsOf(output(1003), {"cpt", "nid", "dir", "mcpo", "valor", "ret"}),
              (std::vector<std::string>{"1303|900|CALLE 1|1|1500|28"}));

    // 1006: sales without an identified buyer go to the small amounts' row.
    params(1006, {{"4.1", "", "imp"}});
    company.writeMovements(
        {mov("4.1.35", "", "-100", "1"), mov("4.1.35", "  ", "-50", "1"), mov("4.1.35", "900", "-10", "1")});
    // An empty nid and one of blanks are treated alike: 100 + 50 = 150 in a single row. The 10
    // pesos of 900 stay apart, so here the missing buyer, not the size, sends a sale to that row.
    ASSERT_EQ(run(1006), Outcome::Done);
    const Table sales = output(1006);
    EXPECT_EQ(rowsOf(sales, {"tdoc", "nid", "imp"}), (std::vector<std::string>{"31|900|10", "43|222222222|150"}));
    EXPECT_EQ(toUtf8(sales.at(1, sales.column("raz")).asText(), CodePage::Cp1252), "CUANTÍAS MENORES");

    // 1010: each partner's share of the nominal value, two decimals.
    params(1010, {{"3.1.05", "", "valnom"}});
    company.writeMovements({mov("3.1.05", "900", "-1", "1"), mov("3.1.05", "800", "-2", "1")});
    // The shares are 2/3 and 1/3 of the total of 3: 66.67% is written as 6667 with dec 2, and
    // 33.33% as 3333. The percentage is thus a whole number whose last two digits are decimals.
    ASSERT_EQ(run(1010), Outcome::Done);
    EXPECT_EQ(rowsOf(output(1010), {"nid", "valnom", "por", "dec"}),
              (std::vector<std::string>{"800|2|6667|2", "900|1|3333|2"}));

    // 1008: parties' accounts only; a balance's magnitude below 12 UVT is small.
    params(1008, {{"1.3.05", "1315", "sal"}});
    company.writeMovements({with(mov("1.3.05", "700", "5", "1"), [](Movement& m) { m.cuenta = "00000"; }),
                            mov("1.3.05", "900", "-100", "1"), mov("1.3.05", "800", "1000000", "1")});
    // Added to the 1,000,000 of the movements before rounding, this half peso makes the balance
    // 1,000,000.50, which comes out as 1000001.
    company.writeMovements({mov("1.3.05", "800", "0.50", "1")}, "todoscxc");
    ASSERT_EQ(run(1008), Outcome::Done);
    // No threshold is set in this test, so the usual 12 UVT apply: 12 × 49,799 = 597,588 pesos.
    // The -100 of 900 is compared without its sign but keeps it in the folded row. Party 700 is
    // absent because its account code is "00000". The parameter's concept 1315 replaces the
    // movements' 1.
    EXPECT_EQ(rowsOf(output(1008), {"cpt", "tdoc", "nid", "sal"}),
              (std::vector<std::string>{"1315|31|800|1000001", "1315|43|222222222|-100"}));
}

TEST_F(Set2025, StopsOnWhatItCannotTakeAndWritesNothing) {
    struct Case {
        const char* name;
        Param row;
        // Runs after the movements and the parameter row are written, so it can override either,
        // or the year; empty when the row alone causes the stop.
        std::function<void(SetCompany&)> prepare;
        std::string line;
    };
    const std::string row = "alto: La fila de la cuenta 5.1 de FORM1001_ag2025.DBF ";
    const std::vector<Case> cases = {
        {"column",
         {"5.1", "", "pag"},
         {},
         row + "lleva la columna \"pag\", que el formato 1001 no tiene (tiene pago, pnded, ided, inded, retp, reta, "
               "comun, ndom)"},
        {"sign",
         {"5.1", "", "pago", "X"},
         {},
         row + "lleva el signo \"X\"; debe ser D (débito), C (crédito) o en blanco"},
        {"concept", {"5.1", "50A", "pago"}, {}, row + "lleva el concepto \"50A\", que no es un número de concepto"},
        {"no rows",
         {"5.1", "", "pago"},
         [](SetCompany& t) { t.params(1001, {}); },
         "info: Debe Parametrizar Primero El Formato 1001 (FORM1001_ag2025.DBF no tiene filas)"},
        {"year without UVT",
         {"5.1", "", "pago"},
         [](SetCompany& t) { t.ws.taxYear = 2031; },
         "alto: No se conoce la UVT del año gravable 2031; agregue el año y su valor a UVT.DBF en la carpeta del "
         "programa"},
        {"header total",
         {"5.1", "", "pago"},
         [](SetCompany& t) {
             // Creates the settings table first, since the next lines load it and overwrite a
             // value in its first row.
             provisionSetSettings(t.ws, *findSet("ag2025"));
             StoredTable s = StoredTable::load(resolveTable(t.company.company(), "AJUSTES_ag2025"));
             s.rows().at(0, s.column("totalcol")) = textValue("pag");
             s.save();
         },
         "alto: La columna del total del encabezado en AJUSTES_ag2025.DBF (pag) no es una columna del formato 1001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new company for each case, so that a changed year, setting or parameter table does not
        // carry over into the next one.
        SetCompany t;
        std::filesystem::create_directories(t.company.company());
        t.company.writeMovements({mov("5.1.10", "900", "100", "5002")});
        t.params(1001, {c.row});
        // Calling an empty `std::function` throws, and the first three cases have none.
        if (c.prepare) c.prepare(t);
        EXPECT_EQ(t.run(1001), Outcome::Stopped);
        // The UVT is asked for before the notice; the rows, once it is given.
        EXPECT_EQ(t.notes.lines().back(), c.line);
        // Neither the result nor its header may exist after a stop, whichever check caused it.
        EXPECT_FALSE(findTable(t.company.output(), "alltracon1001_ag2025"));
        EXPECT_FALSE(findTable(t.company.company(), "ENCA1001_ag2025"));
    }
}

TEST_F(Set2025, BatchProgramStoresTheThresholdInUvt) {
    std::filesystem::create_directories(company.company());
    params(1001, {{"5.1", "", "pago"}});
    company.writeMovements({mov("5.1.10", "900", "100000", "5002")});
    // The threshold is typed with a decimal comma, and the stored value must equal 2.5.
    CliRun r = cli(company, {"generar", "1001", "--ag", "2025", "--umbral", "2,5"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    // Read back through the fixture's settings, which shows that the option was saved for the
    // format and not merely used for that run.
    EXPECT_EQ(formatSettings(ws, entry(1001)).thresholdUvt, *Decimal::parse("2.5"));
    // 100,000 is below 2.5 UVT (124,497.50): grouped.
    EXPECT_EQ(rowsOf(output(1001), {"nid"}), (std::vector<std::string>{"222222222"}));

    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<Case> refused = {
        {{"generar", "1001", "--ag", "2025", "--monto1", "5"},
         "quenara-cli: los formatos del año gravable 2025 no usan --monto1 ni --monto2; el umbral de cuantías "
         "menores se da en UVT con --umbral\n"},
        {{"generar", "1003", "--ag", "2025", "--umbral", "3"},
         "quenara-cli: el formato 1003 del año gravable 2025 no agrupa cuantías menores; quite --umbral\n"},
        {{"generar", "1001", "--ag", "2025", "--umbral", "-1"},
         "quenara-cli: umbral inválido: -1 (un número de UVT, como 3 o 2,5)\n"},
        {{"generar", "1001", "--ag", "2024", "--umbral", "3"},
         "quenara-cli: --umbral es de los formatos de un año gravable desde 2025 (--ag 2025); para el formato 1001 "
         "use --monto1\n"},
    };
    for (const auto& c : refused) {
        // The fifth argument is the option being refused, which tells the cases apart.
        SCOPED_TRACE(c.args[4]);
        CliRun refusal = cli(company, c.args);
        EXPECT_EQ(refusal.status, 2);
        // The whole error text is compared, so anything extra written there fails the case.
        EXPECT_EQ(refusal.err, c.err);
    }
    // Some of the refused calls carried other thresholds, -1 and 3, for format 1001; the value
    // stored earlier must survive them.
    EXPECT_EQ(formatSettings(ws, entry(1001)).thresholdUvt, *Decimal::parse("2.5"));
}

}  // namespace
