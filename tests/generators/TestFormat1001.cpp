// Format 1001: totals per third party and concept, the prefix test, small amounts, worksheets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "CompanyFixture.h"
#include "DbfWriter.h"
#include "FileNames.h"
#include "Generators.h"
#include "TableOps.h"

using namespace quenara;
using namespace quenara::test;

namespace {

// One movement of group 01 with its concept stored under that same group. Amounts are passed as
// text, so 100.00 does not go through binary floating point on the way in.
Movement pay(const std::string& codigo, const std::string& cpt, const std::string& nid, const std::string& monto,
             const std::string& raz = "PROVEEDOR") {
    Movement m;
    m.codigo = codigo;
    m.grupo = "01";
    m.cpt["01"] = cpt;
    m.nid = nid;
    m.monto = monto;
    m.raz = raz;
    return m;
}

// Keeps the row order, so the expected lists also check how the output is sorted.
std::vector<std::string> column(const Table& t, const std::string& name) {
    std::vector<std::string> out;
    for (size_t r = 0; r < t.rowCount(); ++r) out.push_back(t.at(r, t.column(name)).display());
    return out;
}

// A company whose FORM1001 maps 2.3.65 (PAG 100 %) and 5.1.10 (DED 30 %), minimums 0.
struct Company1001 {
    // A ready starting point that the tests override: writeParameters and setMinimum can be called
    // again before run, as the tests on prefixes and small amounts do.
    Company1001() {
        company.writeParameters(1001,
                                {{{"codval", "2.3.65"}, {"cptval", "5002"}, {"deducion", "PAG"}, {"porcenta", "100"}},
                                 {{"codval", "5.1.10"}, {"cptval", "5001"}, {"deducion", "DED"}, {"porcenta", "30"}}});
        company.setMinimum(1001, "0", "0");
    }
    // The notes are not emptied between runs. A whole list of messages can be compared after the
    // first run alone, while the last message can be looked at after each.
    Outcome run() { return generate(1001, company.ws(), notes); }
    CompanyFixture company;
    Recorder notes;
};

class Format1001 : public ::testing::Test, public Company1001 {};

}  // namespace

TEST_F(Format1001, TotalsPerThirdPartyAndConceptWithTheSplit) {
    // Four of the six movements count. 1.1.05 begins with no parameter code. Group 1012 counts
    // because 01 occurs at its second character, across the two pairs, while 0203 has no 01 at any
    // position.
    company.writeMovements({
        pay("2.3.65.15", "5002", " 900 ", "100.00", "ZETA SAS"),  // nid trimmed
        pay("2.3.65.15", "5002", "900", "50.50", "ALFA SAS"),     // same key, name that sorts first wins
        pay("5.1.10.05", "5001", "700", "1000.00"),               // DED 30: 300 to ded, 700 to pag
        pay("1.1.05", "5002", "900", "999.00"),                   // no parameter prefix
        [] {
            auto m = pay("2.3.65.20", "5003", "800", "10.00");
            m.grupo = "1012";
            return m;
        }(),  // "01" straddles
        [] {
            auto m = pay("2.3.65.20", "5003", "800", "77.00");
            m.grupo = "0203";
            return m;
        }(),  // not group 01
    });
    ASSERT_EQ(run(), Outcome::Done);
    EXPECT_EQ(notes.lines(), (std::vector<std::string>{"aviso: Generando form1001 ...",
                                                       "info: Transacción Realizada Con Exito Para Formato 1001 "}));

    Table out = company.readOutput("alltracon1001");
    EXPECT_EQ(column(out, "cpt"), (std::vector<std::string>{"5001", "5002", "5003"}));
    EXPECT_EQ(column(out, "nid"), (std::vector<std::string>{"700", "900", "800"}));
    EXPECT_EQ(column(out, "raz")[1], "ALFA SAS");
    // For 5001, DED at 30 % sends 300 of the 1000 to ded and the remaining 700 to pag. For 5002,
    // the two movements of 900 add up to 100 + 50.50 = 150.5, since the blanks around the first
    // nid do not make it another third party.
    EXPECT_EQ(column(out, "pag"), (std::vector<std::string>{"700", "150.5", "10"}));
    EXPECT_EQ(column(out, "ded"), (std::vector<std::string>{"300", "0", "0"}));
    EXPECT_EQ(column(out, "pais"), (std::vector<std::string>{"169", "169", "169"}));
    EXPECT_EQ(out.schema()[out.column("pag")].decimals, 4);

    EXPECT_EQ(company.readCompany("ALLTRACON1").rowCount(), 4u);
    // The totals go to the output folder, while the selected movements in ALLTRACON1 and the
    // header table ENCA1001 stay with the company.
    EXPECT_FALSE(findTable(company.company(), "alltracon1001"));
    EXPECT_TRUE(std::filesystem::exists(company.output() / "form1001.xls"));
    EXPECT_TRUE(std::filesystem::exists(company.output() / "encabezado1001.xls"));

    Table header = company.readCompany("ENCA1001");
    ASSERT_EQ(header.rowCount(), 1u);
    EXPECT_EQ(header.at(0, header.column("formato")).display(), "1001");
    EXPECT_EQ(header.at(0, header.column("cantreg")).display(), "3");
    // The sum of pag: 700 + 150.5 + 10. The 300 in ded is not part of it.
    EXPECT_EQ(header.at(0, header.column("valortotal")).display(), "860.5");

    // A second run updates that row instead of adding one.
    company.writeMovements({pay("2.3.65.15", "5002", "900", "1.00")});
    ASSERT_EQ(run(), Outcome::Done);
    header = company.readCompany("ENCA1001");
    ASSERT_EQ(header.rowCount(), 1u);
    EXPECT_EQ(header.at(0, header.column("cantreg")).display(), "1");
    EXPECT_EQ(header.at(0, header.column("valortotal")).display(), "1");
}

// Each parameter whose code begins the movement's codigo adds a row of its own to ALLTRACON1, so
// one movement of 100 becomes three here. An empty code begins any codigo. The rows are added up
// afterwards, which makes pag 170 and ded 50 although the movement was 100.
TEST_F(Format1001, PrefixMatchedTwiceCountsTwiceAndEmptyCodeMatchesAll) {
    company.writeParameters(1001, {{{"codval", "2.3.65"}, {"deducion", "PAG"}, {"porcenta", "100"}},
                                   {{"codval", "2.3.65.15"}, {"deducion", "DED"}, {"porcenta", "40"}},
                                   {{"codval", ""}, {"deducion", "XXX"}, {"porcenta", "90"}}});
    company.writeMovements({pay("2.3.65.15", "5002", "900", "100.00")});
    ASSERT_EQ(run(), Outcome::Done);
    EXPECT_EQ(company.readCompany("ALLTRACON1").rowCount(), 3u);
    Table out = company.readOutput("alltracon1001");
    // 100 (PAG 100) + 60 (DED 40 gives the rest to pag) + 10 (neither: the rest to both)
    EXPECT_EQ(column(out, "pag"), (std::vector<std::string>{"170"}));
    EXPECT_EQ(column(out, "ded"), (std::vector<std::string>{"50"}));
}

// Each case lacks one thing the generator needs, and the run must end in Stopped with the message
// for it last and without a worksheet.
TEST_F(Format1001, StopsWithTheirMessages) {
    struct Case {
        const char* name;
        // Receives the company as the constructor of Company1001 left it, with parameters and
        // minimums in place, and removes or adds what its case needs.
        std::function<void(CompanyFixture&)> prepare;
        std::string line;
    };
    std::vector<Case> cases = {
        {"no todos", [](CompanyFixture&) {}, "info: Debe Ejecutar el proceso 'TODOS'"},
        {"no parameters",
         [](CompanyFixture& c) {
             c.writeMovements({pay("2.3.65.15", "5002", "900", "1")});
             c.writeParameters(1001, {});
         },
         "info: Debe Parametrizar Primero El Formato"},
        {"no minimum row",
         [](CompanyFixture& c) {
             c.writeMovements({pay("2.3.65.15", "5002", "900", "1")});
             // Marks the row as deleted and saves the table, so valormin still exists and can be
             // read but has no live row for form1001.
             StoredTable t = StoredTable::load(resolveTable(c.company(), "valormin"));
             for (size_t r = 0; r < t.rows().rowCount(); ++r)
                 if (t.rows().at(r, 0).trimmed() == "form1001") t.deleted()[r] = true;
             t.save();
         },
         "alto: Es Necesario Digitar el Monto Mínimo para Generar el Informe"},
        {"no movement selected", [](CompanyFixture& c) { c.writeMovements({pay("9.9", "5002", "900", "1")}); },
         "info: No hay Registros Con Estas Cuentas"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new company for each case, because tables written for one, such as the movements,
        // would otherwise satisfy the check that the next one is about.
        Company1001 fresh;
        c.prepare(fresh.company);
        EXPECT_EQ(fresh.run(), Outcome::Stopped);
        ASSERT_FALSE(fresh.notes.lines().empty());
        EXPECT_EQ(fresh.notes.lines().back(), c.line);
        EXPECT_FALSE(std::filesystem::exists(fresh.company.output() / "form1001.xls"));
    }
}

// Amounts strictly below the minimum are taken out and added up per concept into one row with the
// nid 222222222. In 5002 the three make 10 + 20 + 5 = 35. The row appears even when it stands for
// a single third party, as with 99.99 in 5001.
TEST_F(Format1001, SmallAmountsBecomeOneRowPerConcept) {
    company.setMinimum(1001, "100", "50");
    company.writeMovements({
        pay("2.3.65", "5001", "1", "100.00"),  // equal to minimum 1: kept
        pay("2.3.65", "5001", "2", "99.99"),   // just below: replaced
        pay("2.3.65", "5002", "3", "10.00"),   // three below minimum 2 in 5002
        pay("2.3.65", "5002", "4", "20.00"), pay("2.3.65", "5002", "5", "5.00"),
        pay("2.3.65", "5018", "6", "1.00"),  // one below in 5018
        pay("2.3.65", "5019", "7", "1.00"),  // above the range: never replaced
    });
    ASSERT_EQ(run(), Outcome::Done);
    Table out = company.readOutput("alltracon1001");
    // The rows kept come first, ordered by concept, and the ones that replace small amounts
    // follow, again by concept. That is why 5001 appears twice.
    EXPECT_EQ(column(out, "cpt"), (std::vector<std::string>{"5001", "5019", "5001", "5002", "5018"}));
    EXPECT_EQ(column(out, "nid"), (std::vector<std::string>{"1", "7", "222222222", "222222222", "222222222"}));
    EXPECT_EQ(column(out, "pag"), (std::vector<std::string>{"100", "1", "99.99", "35", "1"}));
    EXPECT_EQ(column(out, "raz")[3], "CUANTIAS MENORES");
    EXPECT_EQ(column(out, "dir")[3], "***Sin Direccion***");
    EXPECT_EQ(column(out, "tdoc")[3], "43");
    EXPECT_EQ(column(out, "dpto")[3], "0");
}

// With both minimums at 0 the comparison is still made: 0.00 is not below 0 and keeps its third
// party, -5.00 is and becomes a small amounts row.
TEST_F(Format1001, BothMinimumsZeroReplaceOnlyNegativeAmounts) {
    company.writeMovements({pay("2.3.65", "5002", "1", "0.00"), pay("2.3.65", "5002", "2", "-5.00")});
    ASSERT_EQ(run(), Outcome::Done);
    Table out = company.readOutput("alltracon1001");
    EXPECT_EQ(column(out, "nid"), (std::vector<std::string>{"1", "222222222"}));
    EXPECT_EQ(column(out, "pag"), (std::vector<std::string>{"0", "-5"}));
}

TEST_F(Format1001, WorksheetsInBlocksOf5000) {
    auto files = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(company.output()))
            if (e.path().extension() == ".xls" && e.path().filename().string().rfind("form1001", 0) == 0)
                names.push_back(e.path().filename().string());
        // A directory is listed in no fixed order, so the names are sorted. The hyphen sorts
        // before the dot, which places form1001.xls after the numbered files in the expected
        // lists.
        std::sort(names.begin(), names.end());
        return names;
    };
    // Makes n different third parties out of order. 7919 is prime and divides none of the sizes
    // used, so i * 7919 % n takes each value from 0 to n - 1 once. With 5000, the second movement
    // has nid 102919.
    auto thirdParties = [](int n) {
        std::vector<Movement> m;
        for (int i = 0; i < n; ++i) m.push_back(pay("2.3.65", "5002", std::to_string(100000 + (i * 7919) % n), "1"));
        return m;
    };
    // Exactly 5000 rows still fit in one file without a number. From 5001 on, each file carries
    // the position of its first row: 0, 5000.
    company.writeMovements(thirdParties(5000));
    ASSERT_EQ(run(), Outcome::Done);
    EXPECT_EQ(files(), (std::vector<std::string>{"form1001.xls"}));

    company.writeMovements(thirdParties(10000));
    ASSERT_EQ(run(), Outcome::Done);
    // The single file of the earlier run stays.
    EXPECT_EQ(files(), (std::vector<std::string>{"form1001-0.xls", "form1001-5000.xls", "form1001.xls"}));

    company.writeMovements(thirdParties(5001));
    ASSERT_EQ(run(), Outcome::Done);
    std::string out;
    // Prints for each file the number of rows below the heading, two of the headings and the first
    // nid.
    std::string script =
        "import xlrd,sys\nfor f in sys.argv[1:]:\n b=xlrd.open_workbook(f); s=b.sheet_by_index(0)\n"
        " print(s.nrows-1, s.cell_value(0,0), s.cell_value(0,2), s.cell_value(1,2))\n";
    TempDir tmp;
    std::ofstream(tmp / "read.py") << script;
    ASSERT_EQ(runCommand(systemPython() + " " + (tmp / "read.py").string() + " " +
                             (company.output() / "form1001-0.xls").string() + " " +
                             (company.output() / "form1001-5000.xls").string(),
                         &out),
              0);
    // The split follows the sorted rows and not the order of the movements: nids 100000 to 104999
    // fill the first file, and 105000 is alone in the second. Each file has its own heading row.
    EXPECT_EQ(out, "5000 cpt nid 100000\n1 cpt nid 105000\n");
}
