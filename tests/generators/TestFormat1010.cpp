// Format 1010: one row per shareholder with the sum of all its movements.
#include <gtest/gtest.h>

#include <filesystem>

#include "CompanyFixture.h"
#include "Generators.h"
#include "ReportColumns.h"

using namespace quenara;
using namespace quenara::test;

namespace {

// Runs the generator of format 1010 on a made-up company and compares what it leaves with values
// worked out by hand. The fixture's constructor writes the parameter row, share builds the
// movements, and run starts the generator, so movements have to be written before run. The checks
// then go from the notes to the output table, the working table with its single movements, and
// last the header.
Movement share(const std::string& nid, const std::string& cpt, const std::string& monto, const std::string& raz,
               const std::string& grupo = "10") {
    Movement m;
    m.codigo = "3.1.05.05";
    m.grupo = grupo;
    // The concept is always filed under "10", whatever grupo says, so a movement with another
    // grupo differs from the rest by its group alone.
    m.cpt["10"] = cpt;
    m.nid = nid;
    m.monto = monto;
    m.raz = raz;
    return m;
}

// GoogleTest builds a new fixture for each test, so the company and the recorded notes start
// fresh.
class Format1010 : public ::testing::Test {
protected:
    Format1010() { company.writeParameters(1010, {{{"codvpar", "3.1.05"}, {"cptvpar", "1"}}}); }
    Outcome run() { return generate(1010, company.ws(), notes); }
    CompanyFixture company;
    Recorder notes;
};

}  // namespace

TEST_F(Format1010, OneRowPerShareholderWithTheSumOfAllItsMovements) {
    company.writeMovements({
        share(" 900 ", "1", "100.00", "ZETA SAS"),  // nid trimmed
        share("900", "2", "250.50", "ALFA SAS"),    // another concept, another spelling
        share("800", "1", "500.00", "SOCIO CERO"),
        share("800", "1", "-500.00", "SOCIO CERO"),     // nets to 0: still reported
        share("700", "1", "-30.00", "SOCIO NEGATIVO"),  // no sign rule
        share("600", "1", "99.00", "OTRO", "0112"),     // no "10" in the group
    });
    ASSERT_EQ(run(), Outcome::Done);
    EXPECT_EQ(notes.lines(), (std::vector<std::string>{"aviso: Generando form1010 ...",
                                                       "info: Transaccion Realizada Con Exito Para Formato 1010 "}));

    Table out = company.readOutput("alltracon1010");
    EXPECT_EQ(fieldNames(out), (std::vector<std::string>{"TDOC", "NID", "DV", "APL1", "APL2", "NOM1", "NOM2", "RAZ",
                                                         "DIR", "DPTO", "MUN", "PAIS", "VAL", "VPAR"}));
    // Rows ascend by nid, not in the order written, and 600 is absent because its group "0112"
    // does not contain "10".
    EXPECT_EQ(column(out, "nid"), (std::vector<std::string>{"700", "800", "900"}));
    // 900 gets 100.00 + 250.50 = 350.5 although its movements differ in concept; 800 gets 500 -
    // 500 = 0 and keeps its row.
    EXPECT_EQ(column(out, "vpar"), (std::vector<std::string>{"-30", "0", "350.5"}));
    EXPECT_EQ(column(out, "raz"), (std::vector<std::string>{"SOCIO NEGATIVO", "SOCIO CERO", "ALFA SAS"}));
    EXPECT_EQ(column(out, "val"), (std::vector<std::string>{"0", "0", "0"}));
    EXPECT_EQ(column(out, "pais"), (std::vector<std::string>{"169", "169", "169"}));
    EXPECT_EQ(field(out, "val"), FieldDef::numeric("val", 20));

    Table working = company.readCompany("ALLTRACON1");
    // One row per selected movement, five of the six, in the order written and not yet summed.
    EXPECT_EQ(working.rowCount(), 5u);
    EXPECT_EQ(fieldNames(working).front(), "CTA_DIR");
    EXPECT_EQ(column(working, "vpar")[1], "250.5");
    EXPECT_EQ(column(working, "cpt")[1], "2");
    // The nid is already trimmed here, which lets " 900 " and "900" fall into one sum later.
    EXPECT_EQ(column(working, "nid")[0], "900");

    EXPECT_TRUE(std::filesystem::exists(company.output() / "form1010.xls"));
    EXPECT_TRUE(std::filesystem::exists(company.output() / "encabezado1010.xls"));
    Table header = company.readCompany("ENCA1010");
    ASSERT_EQ(header.rowCount(), 1u);
    EXPECT_EQ(column(header, "formato"), (std::vector<std::string>{"1010"}));
    EXPECT_EQ(column(header, "cantreg"), (std::vector<std::string>{"3"}));
    // The header adds up the reported rows: -30 + 0 + 350.5 = 320.5, and cantreg counts those 3
    // rows, not the 5 movements.
    EXPECT_EQ(column(header, "valortotal"), (std::vector<std::string>{"320.5"}));
}
