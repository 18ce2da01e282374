// Formats 1007, 1008, 1009 and 1011: sums, signs, small amounts, the cut at 5000 rows, stops.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "CompanyFixture.h"
#include "CompoundKeyIndex.h"
#include "DbfReader.h"
#include "DbfWriter.h"
#include "FileNames.h"
#include "Generators.h"
#include "Python.h"

using namespace quenara;
using namespace quenara::test;

namespace {

using Strings = std::vector<std::string>;

// Runs the generators of formats 1007, 1008, 1009 and 1011 over tables written for one test and
// checks what they leave behind: messages, working tables, output table, header totals and
// worksheets. The fixture writes parameters and minimum first, the test then adds movements, and
// only after run() are there results to read. Movements come from a helper that takes the group
// from the last two digits of the format, so 1008 gives "08", and files the concept under that
// group. It uses the account as identification when none is given, which keeps rows apart by
// default.
Movement balance(int format, const std::string& cpt, const std::string& cuenta, const std::string& monto,
                 const std::string& nid = "", const std::string& codigo = "1.3.05.05") {
    Movement m;
    const std::string group = std::to_string(format).substr(2);
    m.codigo = codigo;
    m.grupo = group;
    m.cpt[group] = cpt;
    m.cuenta = cuenta;
    m.nid = nid.empty() ? cuenta : nid;
    m.monto = monto;
    m.raz = "TERCERO " + cuenta;
    return m;
}

// Values are compared as displayed text, in stored row order, so a test pins both the formatting
// and the order. The lookup takes lower-case names although the schemas list them in upper case.
std::vector<std::string> column(const Table& t, const std::string& name) {
    std::vector<std::string> out;
    for (size_t r = 0; r < t.rowCount(); ++r) out.push_back(t.at(r, t.column(name)).display());
    return out;
}

// Keeps the order of the schema, so a moved column fails a test just as a lost one does.
Strings fieldNames(const Table& t) {
    Strings names;
    for (const auto& f : t.schema().fields()) names.push_back(f.name);
    return names;
}

// A company ready for one income or balance format: parameters, minimum.
struct Balances {
    // Leaves the company one step short of a run: parameters and minimum are there, the movements
    // are not. The parameter column depends on the format, "coding" for 1007 and "codsal" for the
    // other three.
    explicit Balances(int f, const std::string& minimum = "0") : format(f) {
        company.writeParameters(format, {{{format == 1007 ? "coding" : "codsal", "1.3.05"}}});
        // Format 1011 gets no minimum, and its test still expects a complete run.
        if (format != 1011) company.setMinimum(format, minimum, "0");
        ws = company.ws();
    }
    Outcome run() { return generate(format, ws, notes); }
    // The final table is read from the output folder, while the header table and the working
    // tables are read from the company folder.
    Table output() const { return company.readOutput("alltracon" + std::to_string(format)); }
    Table header() const { return company.readCompany("ENCA" + std::to_string(format)); }
    // Anything but exactly one header row comes back as text such as "rows: 0". The comparison
    // then fails showing the count, instead of reading a row that may not exist.
    std::string headerValue(const std::string& name) const {
        Table h = header();
        return h.rowCount() == 1 ? h.at(0, h.column(name)).display() : "rows: " + std::to_string(h.rowCount());
    }
    int format;
    CompanyFixture company;
    // Kept as a member, not built inside run(), so that a test can change it beforehand, as the
    // 1011 test does with the layout.
    Workspace ws;
    Recorder notes;
};

}  // namespace

// Income is booked negative and returns positive. With a minimum of 500000, income from -500000 up
// to zero is replaced by one row per concept, while larger income and net debits keep their own
// row.
TEST(Format1007, ReturnsApartSmallIncomeTogetherAndIncomeReportedPositive) {
    Balances b(1007, "500000");
    // The third party serves as both account and identification, so a single argument tells the
    // rows apart.
    auto income = [](const std::string& cpt, const std::string& nid, const std::string& monto,
                     const std::string& codigo = "4.1.35.05") { return balance(1007, cpt, nid, monto, nid, codigo); };
    // Same concept and identification as the -600000 movement but another name. Together they make
    // 1300000, and the two separate rows expected below show that the name is part of the
    // grouping.
    auto renamed = income("4001", "30", "-700000");
    renamed.raz = "OTRO NOMBRE";
    // For concept 4001 the replaced income is 300000 + 500000 = 800000 and the returns are 20000 +
    // 300 = 20300. For 4002 the amounts become 1001 and 1 before they are added, hence 1002;
    // rounding the sum 1001 instead would lose one.
    b.company.writeMovements({
        income("4001", "10", "-300000"), income("4001", "10", "20000", "4.1.75.05"),  // replaced with its return
        income("4001", "11", "-500000"),                                              // at the bound: replaced
        income("4001", "12", "-500001"),                                              // beyond it: kept
        income("4001", "13", "10"),                                                   // a net debit: kept
        income("4001", "14", "300.40", " 4.2.75.01"),                                 // returns only: ing 0, replaced
        income("4002", "15", "-1000.50"), income("4002", "16", "-0.50"),              // each rounded as it is replaced
        income("4004", "17", "-1"),                                                   // not a concept of the band
        income("4001", "30", "-600000"), renamed,  // two names: a row each, no reduction
        income("4001", "31", "-900000", "4.1.7"),  // not a returns account
    });
    ASSERT_EQ(b.run(), Outcome::Done);
    EXPECT_EQ(b.notes.lines(),
              (Strings{"aviso: Generando form1007 ...", "info: Tabla para Formato 1007 realizada con Exito!"}));

    // Working rows follow the order of the movements, so index 1 is the return of 20000, index 5
    // the 300.40 that is stored as 300, and index 11 the account 4.1.7 that must not count as a
    // return.
    Table working = b.company.readCompany("ALLTRACON2");
    EXPECT_EQ(column(working, "dev")[1], "20000");
    EXPECT_EQ(column(working, "ing")[1], "0");
    EXPECT_EQ(column(working, "dev")[5], "300");
    EXPECT_EQ(column(working, "dev")[11], "0");
    EXPECT_EQ(column(working, "pais")[0], "169");

    Table out = b.output();
    EXPECT_EQ(fieldNames(out),
              (Strings{"CPT", "TDOC", "NID", "DV", "APL1", "APL2", "NOM1", "NOM2", "RAZ", "PAIS", "ING", "DEV"}));
    // Rows that keep their third party come first, by identification. The rows for small amounts
    // follow at the end, one per concept.
    EXPECT_EQ(column(out, "nid"), (Strings{"12", "13", "17", "30", "30", "31", "222222222", "222222222"}));
    EXPECT_EQ(column(out, "cpt"), (Strings{"4001", "4001", "4004", "4001", "4001", "4001", "4001", "4002"}));
    EXPECT_EQ(column(out, "raz")[3], "OTRO NOMBRE");
    // Signs are turned for the report: income booked as -500001 is shown as 500001, and the net
    // debit of 10 as -10.
    EXPECT_EQ(column(out, "ing"), (Strings{"500001", "-10", "1", "700000", "600000", "900000", "800000", "1002"}));
    EXPECT_EQ(column(out, "dev"), (Strings{"0", "0", "0", "0", "0", "0", "20300", "0"}));
    EXPECT_EQ(column(out, "raz")[6], "CUANTIAS MENORES");
    EXPECT_EQ(column(out, "tdoc")[6], "43");

    // The intermediate table keeps the signs as booked.
    EXPECT_EQ(column(b.company.readCompany("alltracon1007"), "ing")[0], "-500001");
    EXPECT_EQ(b.headerValue("cantreg"), "8");
    // Sum of the reported income alone: 500001 - 10 + 1 + 700000 + 600000 + 900000 + 800000 +
    // 1002. The returns of 20300 do not enter it.
    EXPECT_EQ(b.headerValue("valortotal"), "3500994");
    EXPECT_TRUE(std::filesystem::exists(b.company.output() / "form1007.xls"));
    EXPECT_TRUE(std::filesystem::exists(b.company.output() / "encabezado1007.xls"));
}

// Totals are kept per concept and account, not per identification, and the movements are read
// before the balances. That order decides whose name and identification a row carries.
TEST(Format1008, TotalsPerAccountOverMovementsAndBalancesFirstRowNames) {
    Balances b(1008, "1000");
    // Three rows share account C10: two movements and, further down, a balance. "ZETA DEL
    // MOVIMIENTO" sorts last of their names, so finding it in the result proves that the first row
    // read wins and not the least name.
    auto first = balance(1008, "1315", "C10", "3000", "900");
    first.raz = "ZETA DEL MOVIMIENTO";
    auto later = balance(1008, "1315", "C10", "2000", "900");
    later.raz = "ALFA POSTERIOR";
    b.company.writeMovements({
        first, later, balance(1008, "1315", "C11", "2000", "900"),  // same nid, another account: a row of its own
        balance(1008, "1315", "00000", "99999"),                    // no third party's account
        balance(1008, "1316", "C20", "1000"),                       // at the minimum: replaced
        balance(1008, "1316", "C21", "-5"),                         // negative: never replaced
        balance(1008, "1319", "C22", "10"),                         // not a concept of the band
    });
    // Another identification on the same account. Its 500 must still be added to C10, and the row
    // must still show 900.
    auto cxc = balance(1008, "1315", "C10", "500", "901");
    cxc.raz = "AAA DEL SALDO";
    // The second argument names the table to write, here the balances. C30 and C31 are both small
    // and share a concept, so they should end in one row; the entry without an account should
    // vanish.
    b.company.writeMovements({cxc, balance(1008, "1318", "C30", "999.50"), balance(1008, "1318", "C31", "0"),
                              balance(1008, "1315", "", "7")},
                             "todoscxc");
    ASSERT_EQ(b.run(), Outcome::Done);
    EXPECT_EQ(b.notes.lines(),
              (Strings{"aviso: Generando form1008 ...", "info: Transaccion Realizada Con Exito Para Formato 1008 "}));

    // Movements first, then balances, each in its own order. The movement on account 00000 and the
    // balance with an empty account are already gone at this stage.
    Table working = b.company.readCompany("ALLTRACON1");
    EXPECT_EQ(column(working, "cta_dir"), (Strings{"C10", "C10", "C11", "C20", "C21", "C22", "C10", "C30", "C31"}));

    Table accounts = b.company.readCompany("alltracon1008a");
    EXPECT_EQ(fieldNames(accounts), fieldNames(working));
    // C20, C30 and C31 have been taken out, and two rows without an account stand for them at the
    // end, one for concept 1316 and one for 1318.
    EXPECT_EQ(column(accounts, "cta_dir"), (Strings{"C10", "C11", "C21", "C22", "", ""}));
    EXPECT_EQ(column(accounts, "raz")[0], "ZETA DEL MOVIMIENTO");
    EXPECT_EQ(column(accounts, "nid")[0], "900");
    // C10 is 3000 + 2000 + 500 = 5500. The last two are the 1000 of C20 and, for 1318, 999.50
    // rounded to 1000 plus the 0 of C31.
    EXPECT_EQ(column(accounts, "sal"), (Strings{"5500", "2000", "-5", "10", "1000", "1000"}));

    // Holds the rows that were replaced, one per account, so a zero balance is listed here too.
    Table replaced = b.company.readCompany("validacion");
    EXPECT_EQ(column(replaced, "cpt"), (Strings{"1316", "1318", "1318"}));
    EXPECT_EQ(column(replaced, "sal"), (Strings{"1000", "1000", "0"}));  // 999.50 rounded as it enters
    EXPECT_EQ(replaced.schema()[replaced.column("nid")].length, 25);

    Table out = b.output();
    EXPECT_EQ(fieldNames(out), (Strings{"CPT", "TDOC", "NID", "DV", "APL1", "APL2", "NOM1", "NOM2", "RAZ", "DIR",
                                        "DPTO", "MUN", "PAIS", "SAL"}));
    EXPECT_EQ(column(out, "cpt"), (Strings{"1315", "1315", "1316", "1319", "1316", "1318"}));
    EXPECT_EQ(column(out, "sal"), (Strings{"5500", "2000", "-5", "10", "1000", "1000"}));
    // Index 4 is the first row for small amounts. It belongs to no third party and carries a fixed
    // text as its address.
    EXPECT_EQ(column(out, "dir")[4], "***Sin Direccion***");
    EXPECT_EQ(b.headerValue("cantreg"), "6");
    // 5500 + 2000 - 5 + 10 + 1000 + 1000; the negative balance lowers the total.
    EXPECT_EQ(b.headerValue("valortotal"), "9505");
}

// Payables are booked negative, so the minimum works on the negative side: from -100000 to 0 a
// balance is small, -100001 is not. P3 with a debit of 5 stays, and P4 stays because 2207 is not
// among the concepts that are reduced.
TEST(Format1009, SmallPayablesTogetherAndBalancesReportedPositive) {
    Balances b(1009, "100000");
    b.company.writeMovements({balance(1009, "2205", "P1", "-80000"), balance(1009, "2205", "P2", "-100001"),
                              balance(1009, "2206", "P3", "5"), balance(1009, "2207", "P4", "-1")});
    // P5 lies exactly on the bound and P6 is zero; neither may appear under its own
    // identification.
    b.company.writeMovements({balance(1009, "2201", "P5", "-100000"), balance(1009, "2201", "P6", "0")}, "todoscxp");
    ASSERT_EQ(b.run(), Outcome::Done);
    EXPECT_EQ(b.notes.lines().back(), "info: Transaccion Realizada Con Exito Para Formato 1009 ");
    Table out = b.output();
    EXPECT_EQ(column(out, "nid"), (Strings{"P2", "P3", "P4", "222222222", "222222222"}));
    // The small rows are in concept order among themselves, 2201 before 2205, but after the third
    // parties.
    EXPECT_EQ(column(out, "cpt"), (Strings{"2205", "2206", "2207", "2201", "2205"}));
    EXPECT_EQ(column(out, "sal"), (Strings{"100001", "-5", "1", "100000", "80000"}));
    // The intermediate table still has the booked sign; the sign is turned only in the reported
    // output.
    EXPECT_EQ(column(b.company.readCompany("alltracon1009a"), "sal")[0], "-100001");
    // Added after the signs are turned: 100001 - 5 + 1 + 100000 + 80000.
    EXPECT_EQ(b.headerValue("valortotal"), "279997");

    // The worksheet lists the rows by concept and identification.
    std::string printed;
    // Reads the worksheet with a separate library. Row 0 holds the headings, so the listing starts
    // at 1; columns 0 and 2 are concept and identification.
    ASSERT_EQ(runPython(b.company.output(), "read.py",
                        "import xlrd\ns = xlrd.open_workbook('form1009.xls').sheet_by_index(0)\n"
                        "print(' '.join(s.cell_value(r, 0) + '/' + s.cell_value(r, 2) for r in range(1, s.nrows)))\n",
                        printed),
              0)
        << printed;
    // Unlike the output table, the small amounts are not at the end here: they sort among the
    // others, and 222222222 comes before P2 because digits precede letters.
    EXPECT_EQ(printed, "2201/222222222 2205/222222222 2205/P2 2206/P3 2207/P4\n");
}

// The worksheet is cut into blocks first and each block is sorted afterwards. Sorting first would
// put other rows into the first file.
TEST(Format1008, MoreThan5000RowsAreCutInStoredOrderThenSorted) {
    Balances b(1008);
    std::vector<Movement> movements;
    // Runs to 5000 inclusive, which makes 5001 accounts, one more than a block holds. Accounts
    // rise while identifications fall from 99999 to 94999, so stored order and sorted order are
    // opposites.
    for (int i = 0; i <= 5000; ++i) {
        char account[8];
        std::snprintf(account, sizeof account, "A%04d", i);
        movements.push_back(balance(1008, "1319", account, "5", std::to_string(99999 - i)));
    }
    b.company.writeMovements(movements);
    // An empty balances table is enough, but it has to exist: format 1008 stops without it.
    b.company.writeMovements({}, "todoscxc");
    ASSERT_EQ(b.run(), Outcome::Done);
    // Once the rows are cut, each file name carries the offset of its first row, 0 or 5000, and
    // the plain name is not used.
    EXPECT_FALSE(std::filesystem::exists(b.company.output() / "form1008.xls"));
    std::string printed;
    ASSERT_EQ(runPython(b.company.output(), "read.py",
                        "import xlrd\nfor f in ('form1008-0.xls', 'form1008-5000.xls'):\n"
                        "  s = xlrd.open_workbook(f).sheet_by_index(0)\n"
                        "  print(s.nrows - 1, s.cell_value(1, 2), s.cell_value(s.nrows - 1, 2))\n",
                        printed),
              0)
        << printed;
    // The first block holds the accounts A0000 to A4999, listed by nid.
    EXPECT_EQ(printed, "5000 95000 99999\n1 94999 94999\n");
}

// The absolute value is taken of the whole sum: -300 + 100 = -200 gives 200, not 400. The row
// itself keeps its negative sign.
TEST(Format1008, HeaderTotalIsTheAbsoluteSum) {
    Balances b(1008);
    b.company.writeMovements({balance(1008, "1315", "C1", "-300")});
    b.company.writeMovements({balance(1008, "1315", "C2", "100")}, "todoscxc");
    ASSERT_EQ(b.run(), Outcome::Done);
    EXPECT_EQ(column(b.output(), "sal"), (Strings{"-300", "100"}));
    EXPECT_EQ(b.headerValue("valortotal"), "200");
}

// The index file lists the rows by concept and account without moving them in the table, and other
// readers of the table must not be made to depend on it.
TEST(Format1008, KeyIndexBesideTheWorkingTableLeavesItReadable) {
    Balances b(1008);
    // Entered out of key order on purpose: the records are 1 = 1316 B, 2 = 1315 C, 3 = 1315 A, and
    // the balance below becomes record 4 with the same key as record 2.
    b.company.writeMovements(
        {balance(1008, "1316", "B", "1"), balance(1008, "1315", "C", "2"), balance(1008, "1315", "A", "3")});
    b.company.writeMovements({balance(1008, "1315", "C", "4")}, "todoscxc");
    ASSERT_EQ(b.run(), Outcome::Done);

    auto file = findFile(b.company.company(), "CDXalltracon1.idx");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->filename().string(), "CDXalltracon1.idx");
    auto index = CompoundKeyIndex::read(*file);
    EXPECT_EQ(index.table, "ALLTRACON1.DBF");
    EXPECT_EQ(index.expression, "CPT+CTA_DIR");
    EXPECT_EQ(index.records, 4u);
    Strings keys;
    std::vector<uint32_t> records;
    for (const auto& e : index.entries) {
        // Four characters of concept and the first two of the account are enough to tell these
        // keys apart; the rest is padding.
        keys.push_back(e.key.substr(0, 6));
        records.push_back(e.record);
    }
    EXPECT_EQ(keys, (Strings{"1315A ", "1315C ", "1315C ", "1316B "}));
    // Record numbers count from 1. For the repeated key 1315 C the lower record, 2, comes before
    // 4.
    EXPECT_EQ(records, (std::vector<uint32_t>{3, 2, 4, 1}));
    // Keys have a fixed width, concept 4 plus account 10, so short accounts are filled up and
    // still compare correctly.
    EXPECT_EQ(index.entries[0].key.size(), 4u + 10u);

    // The table announces no index of its own and reads the same elsewhere.
    std::string header = fileops::readFile(*findTable(b.company.company(), "ALLTRACON1")).substr(0, 32);
    // The lowest bit of byte 28 in a DBF header marks a table with a structural index. With it
    // set, a reader could ask for an index file that belongs to the table.
    EXPECT_EQ(header[28] & 0x01, 0);
    std::string printed;
    // An independent reader gets the rows in the order they were written, with 1316 B first, not
    // in the order of the index.
    ASSERT_EQ(runPython(b.company.company(), "read.py",
                        "import dbfread\nt = dbfread.DBF('ALLTRACON1.DBF')\n"
                        "print(' '.join(r['CPT'] + r['CTA_DIR'] + ':' + str(r['SAL']) for r in t))\n",
                        printed),
              0)
        << printed;
    EXPECT_EQ(printed, "1316B:1.0 1315C:2.0 1315A:3.0 1315C:4.0\n");
}

// Movements and balances go into one working table, so their columns have to agree. A mismatch is
// a failure whose message must name both the file and the column.
TEST(Format1008, BalancesTableOfOtherColumnsIsAnErrorNamingIt) {
    struct Case {
        const char* name;
        // Alters the balances table alone after it was written correctly, so the movements table
        // keeps the expected columns.
        std::function<void(Table&)> change;
        std::string detail;
    };
    const std::vector<Case> cases = {
        {"wider nid", [](Table& t) { t.schema()[t.column("nid")].length = 25; }, "el campo NID"},
        {"amount of other decimals", [](Table& t) { t.schema()[t.column("monto")].decimals = 4; }, "el campo MONTO"},
        {"no concept column", [](Table& t) { t.schema()[t.column("cpt08")].name = "CPTX8"; }, "CPT08"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Balances b(1008);
        b.company.writeMovements({balance(1008, "1315", "C1", "1")});
        b.company.writeMovements({balance(1008, "1315", "C2", "1")}, "todoscxc");
        Table cxc = b.company.readCompany("todoscxc");
        c.change(cxc);
        writeDbf(*findTable(b.company.company(), "todoscxc"), cxc);
        // Failed, not Stopped: a malformed table is told apart from a step the user has yet to
        // run.
        EXPECT_EQ(b.run(), Outcome::Failed);
        ASSERT_EQ(b.notes.entries.back().kind, "alto");
        EXPECT_NE(b.notes.entries.back().text.find("todoscxc.dbf"), std::string::npos) << b.notes.entries.back().text;
        EXPECT_NE(b.notes.entries.back().text.find(c.detail), std::string::npos) << b.notes.entries.back().text;
        // The columns are checked before the working table is written, so a failure leaves none
        // behind.
        EXPECT_FALSE(findTable(b.company.company(), "ALLTRACON1"));
    }
}

// The opening cash of the year is added to concept 1105 and to no other. Without that concept the
// amount is dropped and no row is made for it.
TEST(Format1011, ConceptTotalsWithTheOpeningCashAmounts) {
    struct Case {
        const char* name;
        bool windows;
        std::vector<std::string> concepts;
        Strings sal;
    };
    // The two movements of the first concept make 1000. The Windows file adds 200 + 1 - 1 + 100 =
    // 300 and the DOS file adds 7.
    const std::vector<Case> cases = {
        {"Windows layout", true, {"1105", "1110"}, {"1300", "50"}},
        {"DOS layout", false, {"1105", "1110"}, {"1007", "50"}},
        {"no concept 1105", true, {"1104", "1110"}, {"1000", "50"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Balances b(1011);
        // Both opening files are present in each case, so this flag alone decides which one is
        // read.
        b.ws.windowsLayout = c.windows;
        b.company.writeMovements({balance(1011, c.concepts[0], "C1", "600"), balance(1011, c.concepts[0], "C2", "400"),
                                  balance(1011, c.concepts[1], "C3", "50")});
        b.company.writeMonthTable("TRACON00.DBF", {{"1.1.05.05.01", "200"},
                                                   {"1.1.10.05", "900"},  // not a cash account
                                                   {"1.1.05.10", "0.5"},  // each amount rounded: 1
                                                   {"1.1.05.10", "-0.5"},
                                                   {" 1.1.05.05", "100.40"}});
        b.company.writeMonthTable("TMTRACON.00", {{"1.1.05.10.01", "7"}, {"1.1.05.15", "9"}});
        ASSERT_EQ(b.run(), Outcome::Done);
        EXPECT_EQ(b.notes.lines(), (Strings{"aviso: Generando form1011 ...",
                                            "info: Transaccion Realizada Con Exito Para Formato 1011 "}));
        Table out = b.output();
        EXPECT_EQ(fieldNames(out), (Strings{"CPT", "SAL"}));
        EXPECT_EQ(column(out, "cpt"), (Strings{c.concepts[0], c.concepts[1]}));
        EXPECT_EQ(column(out, "sal"), c.sal);
        EXPECT_EQ(column(b.company.readCompany("TmpTra"), "cpt"), (Strings{c.concepts[0], c.concepts[1]}));
        // Holds the totals of the movements before the opening cash, so it reads 1000 whatever the
        // layout.
        EXPECT_EQ(column(b.company.readCompany("TmpMonto"), "sal"), (Strings{"1000", "50"}));
        EXPECT_FALSE(b.company.readCompany("ALLTRACON1").schema().has("pais"));
        EXPECT_EQ(b.headerValue("valortotal"), std::to_string(std::stoi(c.sal[0]) + 50));
    }
}

// Each case lacks one thing and has what is checked before it, so the message identifies the check
// that stopped the run. The last message, its title and the files left behind are compared.
TEST(BalanceFormats, StopsWithTheirMessages) {
    struct Case {
        int format;
        const char* name;
        std::function<void(Balances&)> prepare;
        std::string line;
        // Most stops carry the main caption; the cases without a minimum override it.
        Title title = Title::MainCaption;
    };
    // Writes what a run needs beyond parameters and minimum. An empty second name means the format
    // reads no further table, and the empty opening file keeps the 1011 cases from stopping there
    // first.
    auto both = [](int format, const char* second) {
        return [format, second](Balances& b) {
            b.company.writeMovements({balance(format, "1315", "C1", "1")});
            if (*second) b.company.writeMovements({balance(format, "1315", "C2", "1")}, second);
            b.company.writeMonthTable("TMTRACON.00", {});
        };
    };
    auto noParameters = [&](int format, const char* second) {
        return [=](Balances& b) {
            both(format, second)(b);
            // Replaces the parameters that the constructor wrote with an empty list.
            b.company.writeParameters(format, {});
        };
    };
    auto noMinimum = [&](int format, const char* second) {
        return [=](Balances& b) {
            both(format, second)(b);
            // The constructor has already set a minimum, so it is withdrawn by marking the row of
            // this format as deleted. The rows of other formats stay, and a deleted row must count
            // as absent.
            StoredTable t = StoredTable::load(resolveTable(b.company.company(), "valormin"));
            for (size_t r = 0; r < t.rows().rowCount(); ++r)
                if (t.rows().at(r, 0).trimmed() == "form" + std::to_string(format)) t.deleted()[r] = true;
            t.save();
        };
    };
    const std::string todos = "info: Debe Ejecutar el proceso 'TODOS'";
    const std::string merge = "info: Debe Ejecutar el proceso Unir Movimientos Primero ";
    const std::string parameters = "info: Debe Parametrizar Primero El Formato";
    const std::string minimum = "alto: Es Necesario Digitar el Monto Mínimo para Generar el Informe";
    const std::string none = "info: No hay Registros Con Estas Cuentas";
    // The cases without a movement of the group write complete tables for another format: 1007
    // runs over movements of group 08, for example.
    const std::vector<Case> cases = {
        {1007, "no todos", [](Balances&) {}, todos},
        {1011, "no todos", [](Balances&) {}, todos},
        {1008, "no todos", [](Balances& b) { b.company.writeMovements({}, "todoscxc"); }, merge},
        {1008, "no todoscxc", [](Balances& b) { b.company.writeMovements({}); }, merge},
        {1009, "no todoscxp",
         [](Balances& b) {
             // The receivables balances are there, but 1009 needs the payables ones and must not
             // accept these instead.
             b.company.writeMovements({}, "todoscxc");
             b.company.writeMovements({});
         },
         merge},
        {1007, "no parameters", noParameters(1007, ""), parameters},
        {1008, "no parameters", noParameters(1008, "todoscxc"), parameters},
        {1009, "no parameters", noParameters(1009, "todoscxp"), parameters},
        {1011, "no parameters", noParameters(1011, ""), parameters},
        {1007, "no minimum", noMinimum(1007, ""), minimum, Title::Application},
        {1008, "no minimum", noMinimum(1008, "todoscxc"), minimum, Title::Application},
        {1009, "no minimum", noMinimum(1009, "todoscxp"), minimum, Title::Application},
        {1007, "no movement of the group", both(1008, ""), none},
        {1008, "no movement with a third party's account",
         [](Balances& b) {
             // An account made of zeros and an empty one are both no third party's account, one
             // tried in each source table.
             b.company.writeMovements({balance(1008, "1315", "0000", "1")});
             b.company.writeMovements({balance(1008, "1315", "", "1")}, "todoscxc");
         },
         none},
        {1009, "no movement of the group", both(1008, "todoscxp"), none},
        {1011, "no movement of the group", both(1008, ""), none},
        {1011, "no opening balances of the DOS layout",
         [](Balances& b) { b.company.writeMovements({balance(1011, "1105", "C1", "1")}); },
         "info: El archivo TMTRACON.00 no existe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + ": " + c.name);
        Balances b(c.format);
        // Runs after the constructor, so a case can take away what was set up there.
        c.prepare(b);
        EXPECT_EQ(b.run(), Outcome::Stopped);
        ASSERT_FALSE(b.notes.lines().empty());
        EXPECT_EQ(b.notes.lines().back(), c.line);
        EXPECT_EQ(b.notes.entries.back().title, c.title);
        const std::string f = std::to_string(c.format);
        // A stop must leave neither a worksheet nor an output table.
        EXPECT_FALSE(std::filesystem::exists(b.company.output() / ("form" + f + ".xls")));
        EXPECT_FALSE(findTable(b.company.output(), "alltracon" + f));
        // Finding no records is noticed only after selecting them, so an empty working table
        // remains; 1007 uses ALLTRACON2 and the others ALLTRACON1.
        if (c.line == none) {
            EXPECT_EQ(b.company.readCompany(c.format == 1007 ? "ALLTRACON2" : "ALLTRACON1").rowCount(), 0u);
        } else if (c.line.find("TMTRACON") != std::string::npos) {
            // The opening file is looked for before the movements are selected, so here not even
            // the working table exists.
            EXPECT_FALSE(findTable(b.company.company(), "ALLTRACON1"));
        }
    }
}
