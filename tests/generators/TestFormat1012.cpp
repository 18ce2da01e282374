// Format 1012: a row per concept and named account with the account's whole total, in order.
#include <gtest/gtest.h>

#include <filesystem>

#include "CompanyFixture.h"
#include "DbfWriter.h"
#include "FileNames.h"
#include "Generators.h"
#include "ReportColumns.h"

using namespace quenara;
using namespace quenara::test;

namespace {

// Checks format 1012, which reports accounts instead of third parties: movements supply concept
// and amount, the chart of accounts supplies the name. Each test writes its chart and its
// movements into the company and only then calls run, which reads both. The results are read back
// from the output table and, where totals matter, from the header table ENCA1012.
Movement declared(const std::string& codigo, const std::string& cpt, const std::string& nid, const std::string& monto) {
    Movement m;
    m.codigo = codigo;
    m.grupo = "12";
    m.cpt["12"] = cpt;
    m.nid = nid;
    m.monto = monto;
    // This name appears in no expected row: raz has to come from the chart, so a third party's
    // name in the report would fail the comparison.
    m.raz = "TERCERO " + nid;
    return m;
}

// One row of the chart. An account is reported only if aplica is blank in these tests: both "S"
// and "X" keep it out.
struct Account {
    std::string codigo, nombre, aplica;
};

class Format1012 : public ::testing::Test {
protected:
    // The row's code does not limit the selection: 2.4.08 lies outside 1.1.10 and is still
    // reported, under its movement's own concept 1105.
    Format1012() { company.writeParameters(1012, {{{"codval", "1.1.10"}, {"cptval", "1110"}}}); }
    // Rows are stored in the order given, which matters when an account appears twice, since the
    // first row names it.
    void writeChart(const std::vector<Account>& accounts) const {
        Table t(Schema({FieldDef::text("codigo", 24), FieldDef::text("nombre", 50), FieldDef::text("aplica", 1)}));
        for (const auto& a : accounts)
            t.appendRow({Value::text(a.codigo), Value::text(a.nombre), Value::text(a.aplica)});
        writeDbf(resolveTable(company.company(), "tmmae"), t);
    }
    Outcome run() { return generate(1012, company.ws(), notes); }
    CompanyFixture company;
    Recorder notes;
};

}  // namespace

TEST_F(Format1012, OneRowPerConceptAndNamedAccountWithTheAccountTotal) {
    writeChart({{"1.1.10.05", "BANCO UNO CTA 123", ""},
                {"1.1.10.10", "BANCO MARCADO", "S"},  // marked in aplica: not reported
                {"2.4.08", "IVA POR PAGAR", ""},
                {"2.4.08", "IVA DUPLICADO", ""}});  // a second row of one account: the first names it
    company.writeMovements({
        declared("1.1.10.05", "1110", "900", "500.00"),
        declared("1.1.10.05", "1110", "800", "700.00"),  // another third party, same account
        declared("1.1.10.10", "1110", "800", "900.00"),
        declared("1.1.10.99", "1110", "800", "50.00"),  // missing from the chart
        declared(" 2.4.08", "1105", "800", "30.25"),    // code trimmed to find it in the chart
    });
    ASSERT_EQ(run(), Outcome::Done);
    EXPECT_EQ(notes.lines(), (std::vector<std::string>{"aviso: Generando form1012 ...",
                                                       "info: Transaccion Realizada Con Exito Para Formato 1012 "}));

    Table out = company.readOutput("alltracon1012");
    EXPECT_EQ(fieldNames(out),
              (std::vector<std::string>{"CPT", "TDOC", "NID", "APL1", "APL2", "NOM1", "NOM2", "RAZ", "PAIS", "VAL"}));
    EXPECT_EQ(column(out, "cpt"), (std::vector<std::string>{"1105", "1110"}));
    EXPECT_EQ(column(out, "raz"), (std::vector<std::string>{"IVA POR PAGAR", "BANCO UNO CTA 123"}));
    EXPECT_EQ(column(out, "val"), (std::vector<std::string>{"30.25", "1200"}));
    EXPECT_EQ(column(out, "tdoc"), (std::vector<std::string>{"31", "31"}));
    // A row stands for an account, so no third party's nid is carried over, while tdoc is 31 in
    // both rows.
    EXPECT_EQ(column(out, "nid"), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(column(out, "nom2"), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(column(out, "pais"), (std::vector<std::string>{"169", "169"}));
    EXPECT_EQ(field(out, "nid"), FieldDef::text("nid", 12));
    EXPECT_EQ(field(out, "apl1"), FieldDef::text("apl1", 60));

    // All five movements are in the working table, those of the marked and uncharted accounts too:
    // the chart decides what is reported, not what is collected.
    EXPECT_EQ(company.readCompany("ALLTRACON1").rowCount(), 5u);
    EXPECT_TRUE(std::filesystem::exists(company.output() / "form1012.xls"));
    EXPECT_TRUE(std::filesystem::exists(company.output() / "encabezado1012.xls"));
    Table header = company.readCompany("ENCA1012");
    EXPECT_EQ(column(header, "cantreg"), (std::vector<std::string>{"2"}));
    // 30.25 + 1200 = 1230.25, so the 900 and 50 of the accounts left out do not reach the header
    // either.
    EXPECT_EQ(column(header, "valortotal"), (std::vector<std::string>{"1230.25"}));
}

TEST_F(Format1012, RowsAscendByConceptThenAccountEachWithTheWholeAccountTotal) {
    writeChart({{"1.1.10.05", "BANCO UNO", ""}, {"1.1.10.01", "CAJA", ""}});
    company.writeMovements({
        declared("1.1.10.05", "1110", "900", "100.00"), declared("1.1.10.01", "1110", "900", "5.00"),
        declared("1.1.10.05", "1105", "900", "20.00"),  // the account under a second concept
    });
    ASSERT_EQ(run(), Outcome::Done);
    Table out = company.readOutput("alltracon1012");
    EXPECT_EQ(column(out, "cpt"), (std::vector<std::string>{"1105", "1110", "1110"}));
    EXPECT_EQ(column(out, "raz"), (std::vector<std::string>{"BANCO UNO", "CAJA", "BANCO UNO"}));
    // The account total covers every concept of the account.
    EXPECT_EQ(column(out, "val"), (std::vector<std::string>{"120", "5", "120"}));
}

// A movement is selected but its only account is marked, here with "X" instead of "S". The run
// still ends as Done and writes table, worksheet and header, unlike a run that finds no movement
// of the group, which stops.
TEST_F(Format1012, NoNamedAccountGivesAnEmptyReportAndAZeroHeader) {
    writeChart({{"1.1.10.05", "BANCO", "X"}});
    company.writeMovements({declared("1.1.10.05", "1110", "900", "100.00")});
    ASSERT_EQ(run(), Outcome::Done);
    EXPECT_EQ(company.readOutput("alltracon1012").rowCount(), 0u);
    EXPECT_TRUE(std::filesystem::exists(company.output() / "form1012.xls"));
    Table header = company.readCompany("ENCA1012");
    // The header row is written even with nothing to count, holding zeros instead of being left
    // out.
    EXPECT_EQ(column(header, "cantreg"), (std::vector<std::string>{"0"}));
    EXPECT_EQ(column(header, "valortotal"), (std::vector<std::string>{"0"}));
    EXPECT_EQ(notes.lines().back(), "info: Transaccion Realizada Con Exito Para Formato 1012 ");
}
