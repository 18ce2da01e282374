// Format 1043: the parameter row that splits each amount, small amounts as in 1001, the batch run.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "Cli.h"
#include "CompanyFixture.h"
#include "FileNames.h"
#include "Generators.h"
#include "MinimumAmounts.h"
#include "ReportColumns.h"

using namespace quenara;
using namespace quenara::test;

namespace {

using Parameters = std::vector<std::map<std::string, std::string>>;

// Checks how format 1043 divides each amount between pag and ded, how small amounts are gathered
// under one nid, and how the command line runs it. rule builds parameter rows and payment builds
// movements; Company1043::run writes both, generates and hands back the output table. Its
// constructor sets both minimums to 0 so that the split can be checked without small amounts
// interfering. Tests with several cases build a new Company1043 for each, the others use the one
// they inherit.
std::map<std::string, std::string> rule(const std::string& codval, const std::string& deducion,
                                        const std::string& porcenta) {
    return {{"codval", codval}, {"cptval", "5002"}, {"deducion", deducion}, {"porcenta", porcenta}};
}

// The defaults give a movement that is selected and shares one nid and concept, so a test names
// only what it varies. The concept stays under "43" even when grupo changes.
Movement payment(const std::string& codigo, const std::string& monto, const std::string& nid = "900",
                 const std::string& cpt = "5002", const std::string& grupo = "43") {
    Movement m;
    m.codigo = codigo;
    m.grupo = grupo;
    m.cpt["43"] = cpt;
    m.nid = nid;
    m.monto = monto;
    m.raz = "CONSORCIO " + nid;
    return m;
}

// Kept apart from the GoogleTest fixture so that a loop over cases can create one per case; the
// fixture inherits it for the tests that need a single company.
struct Company1043 {
    Company1043() { company.setMinimum(1043, "0", "0"); }
    Table run(const Parameters& parameters, const std::vector<Movement>& movements) {
        company.writeParameters(1043, parameters);
        company.writeMovements(movements);
        // The recorder outlives a run, so it is emptied to leave only the notes of the latest one.
        notes.entries.clear();
        // A fatal ASSERT can't be used in a function that returns a value, so after a failure here
        // the read below is still tried.
        EXPECT_EQ(generate(1043, company.ws(), notes), Outcome::Done);
        return company.readOutput("alltracon1043");
    }
    CompanyFixture company;
    Recorder notes;
};

class Format1043 : public ::testing::Test, public Company1043 {};

}  // namespace

TEST_F(Format1043, TheLastMatchingParameterRowSplitsTheAmount) {
    struct Case {
        const char* name;
        Parameters parameters;
        std::string pag, ded;
    };
    const std::vector<Case> cases = {
        {"general then particular", {rule("5.1", "PAG", "100"), rule("5.1.10", "DED", "40")}, "600", "400"},
        {"particular then general", {rule("5.1.10", "DED", "40"), rule("5.1", "PAG", "100")}, "1000", "0"},
        {"a side that is neither", {rule("5.1", "XXX", "90"), rule("9", "PAG", "100")}, "100", "100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Company1043 fresh;
        Table out = fresh.run(c.parameters, {payment("5.1.10.05", "1000.00")});
        EXPECT_EQ(column(out, "pag"), (std::vector<std::string>{c.pag}));
        EXPECT_EQ(column(out, "ded"), (std::vector<std::string>{c.ded}));
    }
}

// When the rows share one side and one percentage of 0 or 100, they are not applied and the whole
// amount goes to pag, even for DED at 100. A single differing percentage brings the split back:
// PAG 0 turns 100 into 0 and 100, PAG 50 turns 20 into 10 and 10, and the unmatched 3 stays in
// pag.
TEST_F(Format1043, ParameterRowsAllAlikeSplitNothing) {
    struct Case {
        const char* name;
        Parameters parameters;
        std::vector<std::string> pag, ded;
    };
    // Movements on 5.1.05 (matched by the first row), 5.1.10 (the second) and 6.1 (none).
    const std::vector<Case> cases = {
        {"all PAG at 100",
         {rule("5.1.05", "PAG", "100"), rule("5.1.10", "PAG", "100")},
         {"100", "20", "3"},
         {"0", "0", "0"}},
        {"all PAG at 0", {rule("5.1.05", "PAG", "0"), rule("5.1.10", "PAG", "0")}, {"100", "20", "3"}, {"0", "0", "0"}},
        {"all DED at 100",
         {rule("5.1.05", "DED", "100"), rule("5.1.10", "DED", "100")},
         {"100", "20", "3"},
         {"0", "0", "0"}},
        // One row at 50: the split applies, so the row at 0 gives everything to ded.
        {"one of them at 50",
         {rule("5.1.05", "PAG", "0"), rule("5.1.10", "PAG", "50")},
         {"0", "10", "3"},
         {"100", "10", "0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Company1043 fresh;
        // Each movement has its own nid, so it keeps its own output row and the expected columns
        // read in the order of the accounts.
        Table out = fresh.run(c.parameters, {payment("5.1.05.01", "100.00", "1"), payment("5.1.10.01", "20.00", "2"),
                                             payment("6.1.01", "3.00", "3")});
        EXPECT_EQ(column(out, "nid"), (std::vector<std::string>{"1", "2", "3"}));
        EXPECT_EQ(column(out, "pag"), c.pag);
        EXPECT_EQ(column(out, "ded"), c.ded);
    }
}

TEST_F(Format1043, EachMovementIsTakenOnceAndSplitByItsOwnAmount) {
    Table out = run(
        {rule("5.1", "PAG", "100"), rule("5.1.10", "DED", "40"), rule("5.1.10.05", "DED", "40")},
        {
            payment("5.1.10.05", "300.00"),                                  // matched by all three rows: taken once
            payment("5.1.10.05", "500.00"), payment("7.7", "45.00", "800"),  // matched by none: whole amount as pag
            payment("5.1.10.05", "9.00", "700", "5002", "4401"),             // no "43" in the group
        });
    Table working = company.readCompany("ALLTRACON1");
    EXPECT_EQ(working.rowCount(), 3u);
    // Split per movement by the last matching row, DED 40: 300 gives 180 and 120, 500 gives 300
    // and 200. The unmatched 45 stays whole.
    EXPECT_EQ(column(working, "pag"), (std::vector<std::string>{"180", "300", "45"}));
    EXPECT_EQ(column(working, "ded"), (std::vector<std::string>{"120", "200", "0"}));
    EXPECT_FALSE(working.schema().has("deducion"));

    EXPECT_EQ(column(out, "nid"), (std::vector<std::string>{"800", "900"}));
    // The sums come after the split: 180 + 300 = 480 and 120 + 200 = 320 for 900.
    EXPECT_EQ(column(out, "pag"), (std::vector<std::string>{"45", "480"}));
    EXPECT_EQ(column(out, "ded"), (std::vector<std::string>{"0", "320"}));
    EXPECT_EQ(field(out, "pag"), FieldDef::numeric("pag", 20, 4));
    EXPECT_EQ(notes.lines(), (std::vector<std::string>{"aviso: Generando form1043 ...",
                                                       "info: Transaccion Realizada Con Exito Para Formato 1043 "}));
    // Unlike format 1045, this one leaves no intermediate table in the company folder, and it
    // writes no header worksheet.
    EXPECT_FALSE(findTable(company.company(), "alltracon1043"));
    EXPECT_TRUE(std::filesystem::exists(company.output() / "form1043.xls"));
    EXPECT_FALSE(std::filesystem::exists(company.output() / "encabezado1043.xls"));
}

TEST_F(Format1043, SmallAmountsAsFormat1001) {
    company.setMinimum(1043, "100", "50");
    Table out = run({rule("", "PAG", "100")},
                    {
                        payment("5.1", "100.00", "1", "5001"),  // at minimum 1: kept
                        payment("5.1", "99.99", "2", "5001"),   // below: replaced
                        payment("5.1", "10.00", "3", "5002"), payment("5.1", "20.00", "4", "5002"),
                        payment("5.1", "1.00", "5", "5019"),  // beyond the range
                    });
    EXPECT_EQ(column(out, "cpt"), (std::vector<std::string>{"5001", "5019", "5001", "5002"}));
    EXPECT_EQ(column(out, "nid"), (std::vector<std::string>{"1", "5", "222222222", "222222222"}));
    EXPECT_EQ(column(out, "pag"), (std::vector<std::string>{"100", "1", "99.99", "30"}));
    EXPECT_EQ(column(out, "raz")[3], "CUANTIAS MENORES");
}

// The stored minimums start at 0, under which neither payment would be replaced. The 40 is above
// monto1 but below monto2, so its move to 222222222 shows that the amounts given on the command
// line were in force during this run.
TEST_F(Format1043, BatchStoresBothAmountsThenGenerates) {
    company.writeParameters(1043, {rule("5.1", "PAG", "100")});
    company.writeMovements({payment("5.1", "40.00", "1", "5002"), payment("5.1", "60.00", "2", "5002")});
    std::ostringstream out, err;
    int status = runCli({"EMP01", "generar", "1043", "--monto1", "10", "--monto2", "50"}, company.launch(), out, err);
    EXPECT_EQ(status, 0) << out.str() << err.str();
    EXPECT_NE(out.str().find("info: Transaccion Realizada Con Exito Para Formato 1043 \n"), std::string::npos)
        << out.str();
    // Read back from the company's own table, so the amounts remain stored after the batch run
    // ends.
    auto amounts = readMinimumAmounts(company.ws(), 1043);
    ASSERT_TRUE(amounts);
    EXPECT_EQ(amounts->monto2.toString(), "50");
    Table report = company.readOutput("alltracon1043");
    EXPECT_EQ(column(report, "nid"), (std::vector<std::string>{"2", "222222222"}));
}
