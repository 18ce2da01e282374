// Format 1045: sums per concept and third party, and the intermediate table it keeps.
#include <gtest/gtest.h>

#include <filesystem>

#include "CompanyFixture.h"
#include "FileNames.h"
#include "Generators.h"
#include "ReportColumns.h"

using namespace quenara;
using namespace quenara::test;

namespace {

// Checks that format 1045 sums movements by concept and nid, and that it leaves the summed table
// in the company folder as well as in the output folder. income builds the movements, and the
// single test writes them with a parameter row before generating. A snapshot of the company folder
// taken just before the run serves to show that no header table was touched.
Movement income(const std::string& nid, const std::string& cpt, const std::string& monto, const std::string& raz,
                const std::string& grupo = "45") {
    Movement m;
    m.codigo = "4.1.55";
    m.grupo = grupo;
    m.cpt["45"] = cpt;
    m.nid = nid;
    m.monto = monto;
    m.raz = raz;
    return m;
}

}  // namespace

TEST(Format1045, SumsPerConceptAndThirdPartyAndKeepsItsIntermediateTable) {
    CompanyFixture company;
    company.writeParameters(1045, {{{"codval", "9.9"}, {"cptval", "4001"}}});  // only its presence counts
    company.writeMovements({
        income("900", "4001", "100.00", "UNION ZETA"),
        income("900", "4001", "250.00", "UNION ALFA"),  // same key: summed, the name that sorts first
        income("900", "4002", "-10.00", "UNION ZETA"), income("800", "4002", "7.50", "CONSORCIO"),
        income("700", "4001", "1.00", "OTRO", "4401"),  // no "45" in the group
    });
    // Taken after the parameters and movements are written, so whatever differs later is the
    // generator's doing.
    const auto before = CompanyFixture::snapshot(company.company());
    Recorder notes;
    ASSERT_EQ(generate(1045, company.ws(), notes), Outcome::Done);
    EXPECT_EQ(notes.lines(), (std::vector<std::string>{"aviso: Generando form1045 ...",
                                                       "info: Transaccion Realizada Con Exito Para Formato 1045 "}));

    Table out = company.readOutput("alltracon1045");
    EXPECT_EQ(fieldNames(out), (std::vector<std::string>{"CPT", "TDOC", "NID", "DV", "APL1", "APL2", "NOM1", "NOM2",
                                                         "RAZ", "DIR", "DPTO", "MUN", "PAG"}));
    // Concept comes first, then nid: under 4002, 800 precedes 900 although it was written later.
    EXPECT_EQ(column(out, "cpt"), (std::vector<std::string>{"4001", "4002", "4002"}));
    EXPECT_EQ(column(out, "nid"), (std::vector<std::string>{"900", "800", "900"}));
    // 900 has 100 + 250 = 350 under 4001, while its -10 under 4002 stays a separate, negative row.
    EXPECT_EQ(column(out, "pag"), (std::vector<std::string>{"350", "7.5", "-10"}));
    EXPECT_EQ(column(out, "raz")[0], "UNION ALFA");

    Table working = company.readCompany("ALLTRACON1");
    // Four movements before summing; the one in group "4401" was not selected.
    EXPECT_EQ(working.rowCount(), 4u);
    EXPECT_FALSE(working.schema().has("pais"));
    // The intermediate table stays beside the output table's copy.
    Table intermediate = company.readCompany("alltracon1045");
    EXPECT_EQ(column(intermediate, "pag"), column(out, "pag"));
    EXPECT_TRUE(std::filesystem::exists(company.output() / "form1045.xls"));

    // No header: no header worksheet, and every ENCA table as it was.
    EXPECT_FALSE(std::filesystem::exists(company.output() / "encabezado1045.xls"));
    // Not const, because the lookup by name below may insert: a table that vanished would yield an
    // empty entry and fail the comparison.
    auto after = CompanyFixture::snapshot(company.company());
    size_t headers = 0;
    for (const auto& [name, bytes] : before)
        if (name.rfind("ENCA", 0) == 0) {
            ++headers;
            EXPECT_EQ(after[name], bytes) << name;
        }
    // Without this count the loop would also pass if it had met no ENCA table at all.
    EXPECT_EQ(headers, 12u);
}
