// Formats 1004, 1005 and 1006: netting per third party, rate groups, payments, stops.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "Cli.h"
#include "CompanyFixture.h"
#include "ConsolidationTables.h"
#include "DbfReader.h"
#include "DbfWriter.h"
#include "FileNames.h"
#include "Generators.h"
#include "Python.h"
#include "ReportColumns.h"

using namespace quenara;
using namespace quenara::test;

namespace {

using Strings = std::vector<std::string>;

// Runs the generators of formats 1004, 1005 and 1006 over small made-up tables and checks netting,
// grouping, payments, header totals and the messages of a stop. Group codes are the last two
// digits of a format, 1005 giving "05", and the movement builders use them to mark which format a
// row belongs to. The fixture writes the parameters, and for 1004 also an empty consolidated
// table; a test then adds its movements and calls run() before it reads rows, header or
// worksheets.
std::string groupOf(int format) { return std::to_string(format).substr(2); }

// The group field carries two codes, "01" and that of the format, so "0105" for 1005: the
// generator has to find its code inside a longer field.
Movement taxed(int format, const std::string& nid, const std::string& monto, const std::string& cpt = "",
               const std::string& codigo = "2.4.08.01") {
    Movement m;
    m.codigo = codigo;
    m.grupo = "01" + groupOf(format);
    // Without a concept the entry is left out altogether, as formats 1005 and 1006 do not report
    // by concept.
    if (!cpt.empty()) m.cpt[groupOf(format)] = cpt;
    m.nid = nid;
    m.monto = monto;
    m.raz = "TERCERO " + nid;
    return m;
}

// The rate matters to format 1006 alone, which sums per third party and rate before it compares
// with the bound.
Movement atRate(const std::string& nid, const std::string& rate, const std::string& monto) {
    Movement m = taxed(1006, nid, monto);
    m.porcIva = rate;
    return m;
}

// One movement of the consolidated table ALLTRACON.DBF.
struct Consolidated {
    // Amounts are given as text, as in the movements, and turned into numbers when the table is
    // written.
    std::string nid, codigo, tipo, monto;
};

// ALLTRACON.DBF with the consolidation's columns that format 1004 reads and
// a few it does not.
void writeConsolidated(const CompanyFixture& c, const std::vector<Consolidated>& rows,
                       const std::vector<bool>& deleted = {}) {
    // The account, voucher and concept columns get the same filler in each row. None of the
    // expected results contains them, so a generator that used them would show it.
    Table t(Schema({FieldDef::text("codigo", 24), FieldDef::text("comproba", 10), FieldDef::text("tipo", 2),
                    FieldDef::numeric("monto", 18, 2), FieldDef::text("cta_dir", 10), FieldDef::text("cpt", 4),
                    FieldDef::text("nid", 20)}));
    for (const auto& r : rows)
        t.appendRow({textValue(r.codigo), textValue("77"), textValue(r.tipo), numberValue(r.monto), textValue("C001"),
                     textValue("9999"), textValue(r.nid)});
    // The flags run parallel to the rows, one for each. Without flags no row is marked as deleted.
    writeDbf(c.company() / "ALLTRACON.DBF", t, deleted.empty() ? nullptr : &deleted);
}

// Format 1004 takes its accounts from another parameter column than the two tax formats.
std::string parameterColumn(int format) { return format == 1004 ? "codvdes" : "codvimp"; }

// A company ready for one of the three formats: parameters, and for 1004 an
// empty consolidated table.
struct SalesTax {
    // Members are built in the order of their declaration, so the format is set before the body
    // uses it to choose the parameter column.
    explicit SalesTax(int f) : format(f) {
        company.writeParameters(format, {{{parameterColumn(format), "2.4.08"}}});
        // Format 1004 stops when this table is missing. An empty one lets it run with payments of
        // zero, and a test that needs payments writes over it.
        if (format == 1004) writeConsolidated(company, {});
    }
    Outcome run() { return generate(format, company.ws(), notes); }
    Table output() const { return company.readOutput("alltracon" + std::to_string(format)); }
    // A header without exactly one row yields its row count as text, so a failing comparison shows
    // what was found.
    std::string headerValue(const std::string& name) const {
        Table h = company.readCompany("ENCA" + std::to_string(format));
        return h.rowCount() == 1 ? h.at(0, h.column(name)).display() : "rows: " + std::to_string(h.rowCount());
    }
    // "nid vimp" (or "cpt nid vpag vdes") per output row.
    Strings rows() const {
        Table t = output();
        Strings out;
        for (size_t r = 0; r < t.rowCount(); ++r) {
            std::string line;
            for (const std::string& c :
                 format == 1004 ? Strings{"cpt", "nid", "vpag", "vdes"} : Strings{"nid", "vimp"}) {
                // The separator is added before each later value even when that value is empty, so
                // an empty identification shows as two blanks in a row.
                if (!line.empty()) line += ' ';
                line += t.at(r, t.column(c)).display();
            }
            out.push_back(line);
        }
        return out;
    }
    int format;
    CompanyFixture company;
    Recorder notes;
};

// The data rows of a worksheet of the output folder, as "a/b/..." per row.
std::string worksheetRows(const CompanyFixture& c, const std::string& file) {
    // The count in front leaves out the heading row, but the listing begins with it. Numbers come
    // back as Python prints floats, 1501 as 1501.0.
    std::string printed;
    int status = runPython(c.output(), "read.py",
                           "import xlrd\ns = xlrd.open_workbook('" + file +
                               "').sheet_by_index(0)\n"
                               "print(s.nrows - 1, ' '.join('/'.join(str(v) for v in s.row_values(r)) "
                               "for r in range(s.nrows)))\n",
                           printed);
    // A failing script gives a text that no expected value matches and that carries its output
    // into the test report.
    return status == 0 ? printed : "failed: " + printed;
}

}  // namespace

// Each case leaves out one precondition and checks the message together with what the stop leaves
// on disk.
TEST(SalesTaxFormats, PreconditionsStopWithTheirMessages) {
    struct Case {
        int format;
        const char* situation;
        std::function<void(CompanyFixture&)> prepare;
        std::string line;
        bool workingTable;  // left empty by the stop; else none is written
    };
    std::vector<Case> cases;
    for (int format : {1004, 1005, 1006}) {
        const std::string code = parameterColumn(format);
        auto parametrized = [=](CompanyFixture& c) {
            c.writeParameters(format, {{{code, "2.4.08"}}});
            writeConsolidated(c, {{"1", "5.1", "CE", "10"}});
        };
        cases.push_back({format, "no todos", parametrized, "info: Debe Ejecutar el proceso 'TODOS'", false});
        cases.push_back({format, "no parameters",
                         [=](CompanyFixture& c) {
                             // Movements of the right group are there, so only the missing
                             // parameters can stop the run.
                             c.writeMovements({taxed(format, "1", "-10", "8303")});
                             writeConsolidated(c, {});
                         },
                         "info: Debe Parametrizar Primero El Formato", false});
        cases.push_back({format, "only deleted parameter rows",
                         [=](CompanyFixture& c) {
                             parametrized(c);
                             c.writeMovements({taxed(format, "1", "-10", "8303")});
                             StoredTable t = StoredTable::load(
                                 resolveTable(c.company(), "FORM" + std::to_string(format)));
                             // The table still has its rows, but marked as deleted; they must
                             // count as if there were none.
                             for (size_t r = 0; r < t.rows().rowCount(); ++r) t.deleted()[r] = true;
                             t.save();
                         },
                         "info: Debe Parametrizar Primero El Formato", false});
        // Another format's groups, "04" straddled by "10" "40" included for 1004.
        cases.push_back({format, "no movement of the group",
                         [=](CompanyFixture& c) {
                             parametrized(c);
                             // The movement is first built as one that would be reported and then
                             // given a foreign group, so nothing but the group keeps it out.
                             Movement m = taxed(format, "1", "-10", "8303");
                             m.grupo = format == 1004 ? "0140" : "0203";
                             c.writeMovements({m});
                         },
                         "info: No hay Registros Con Estas Cuentas", true});
    }
    // A case for 1004 alone, the one format of the three that reads the consolidated table.
    cases.push_back({1004, "no consolidated table",
                     [](CompanyFixture& c) {
                         c.writeParameters(1004, {{{"codvdes", "2.4.08"}}});
                         c.writeMovements({taxed(1004, "1", "10", "8303")});
                     },
                     "info: Debe Unir Movimientos Primero", false});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + " " + c.situation);
        // Uses the bare company and not the SalesTax fixture, which would already have written
        // parameters and a consolidated table and so hidden some of the cases.
        CompanyFixture company;
        c.prepare(company);
        // Taken after the preparation and before the run, so any file the stop adds to or changes
        // in the output folder shows up.
        const auto outputBefore = CompanyFixture::snapshot(company.output());
        Recorder notes;
        EXPECT_EQ(generate(c.format, company.ws(), notes), Outcome::Stopped);
        ASSERT_FALSE(notes.entries.empty());
        EXPECT_EQ(notes.lines().back(), c.line);
        EXPECT_EQ(notes.entries.back().title, Title::MainCaption);
        EXPECT_EQ(CompanyFixture::snapshot(company.output()), outputBefore);
        const char* working = c.format == 1004 ? "ALLTRACON2" : "ALLTRACON1";
        // The search for movements of the group creates the working table, so that stop leaves it
        // empty. The earlier checks stop before it is created.
        if (c.workingTable) {
            EXPECT_EQ(company.readCompany(working).rowCount(), 0u);
        } else {
            EXPECT_FALSE(findTable(company.company(), working));
        }
    }
}

// Positive and negative amounts of a third party are netted over its concepts, and a row is
// reported only when the result is above zero.
TEST(Format1005, OneRowPerThirdPartyNettedOverItsConceptsOnlyAboveZero) {
    SalesTax t(1005);
    // Blanks around the identification must not split the third party: 300 - 100 + 50 = 250 only
    // if " 900 " and "900" are the same.
    Movement renamed = taxed(1005, " 900 ", "50", "", "2.4.08.02");
    renamed.raz = "ALFA";  // sorts before "TERCERO 900": names the third party
    // A large amount that would stand out at once in the output if the group were not respected.
    Movement other = taxed(1005, "700", "999");
    other.grupo = "0106";  // generated tax, not deductible
    t.company.writeMovements({
        taxed(1005, "900", "300", "2401"),
        taxed(1005, "900", "-100", "2402"),
        renamed,                      // 250
        taxed(1005, "100", "40.25"),  // 40.25
        taxed(1005, "500", "80"),
        taxed(1005, "500", "-80"),  // 0: not reported
        taxed(1005, "300", "-5"),   // below 0
        other,
    });
    ASSERT_EQ(t.run(), Outcome::Done);
    EXPECT_EQ(t.notes.lines(),
              (Strings{"aviso: Generando form1005 ...", "info: Transaccion Realizada Con Exito Para Formato 1005 "}));
    EXPECT_EQ(t.notes.entries.back().title, Title::MainCaption);
    const Table out = t.output();
    EXPECT_EQ(fieldNames(out), (Strings{"TDOC", "NID", "DV", "APL1", "APL2", "NOM1", "NOM2", "RAZ", "VIMP"}));
    // 500 nets to exactly 0 and 300 to -5, so both are missing. The rest is ordered by
    // identification.
    EXPECT_EQ(t.rows(), (Strings{"100 40.25", "900 250"}));
    // The least name represents the third party although it came last in the table.
    EXPECT_EQ(column(out, "raz"), (Strings{"TERCERO 100", "ALFA"}));
    EXPECT_EQ(t.headerValue("cantreg"), "2");
    // 40.25 + 250: the header adds what is reported, so the -5 of third party 300 does not lower
    // it.
    EXPECT_EQ(t.headerValue("valortotal"), "290.25");
    EXPECT_EQ(t.headerValue("formato"), "1005");

    // Every movement of the group is in the working table, nid trimmed, no country.
    const Table working = t.company.readCompany("ALLTRACON1");
    EXPECT_EQ(fieldNames(working),
              (Strings{"CTA_DIR", "COMPROBA", "CODIGO", "TIPO", "CPT", "TDOC", "NID", "DV", "REGIMEN", "APL1", "APL2",
                       "NOM1", "NOM2", "RAZ", "DIR", "DPTO", "MUN", "VIMP"}));
    // Seven of the eight movements: the one of group 0106 is out, while those that net to zero or
    // less are still present, since netting comes later.
    EXPECT_EQ(column(working, "nid"), (Strings{"900", "900", "900", "100", "500", "500", "300"}));
    // The concept is kept per movement here, although the report has no concept column.
    EXPECT_EQ(column(working, "cpt")[1], "2402");
    // Looks at the row count in front of the listing only.
    EXPECT_EQ(worksheetRows(t.company, "form1005.xls").substr(0, 2), "2 ");
    EXPECT_TRUE(std::filesystem::exists(t.company.output() / "encabezado1005.xls"));
}

// Computes the expected result independently, with a plain loop over the same 70000 movements, and
// compares order, sums and names with the generator.
TEST(Format1005, ManyRunsOfRecordsGiveTheWorkingRowsInTableOrderAndTheSameSums) {
    SalesTax t(1005);
    std::vector<Movement> movements;
    // A std::map sorts its keys as text. The identifications run from 1000 to 1996, all four
    // digits long, so this is the same order the report has.
    std::map<std::string, std::pair<long long, std::string>> expected;  // nid -> sum, least raz
    Strings selected;
    for (int i = 0; i < 70000; ++i) {
        // Amounts cycle from -2 to 4, which mixes signs within a third party.
        Movement m = taxed(1005, std::to_string(1000 + i % 997), std::to_string(i % 7 - 2));
        m.raz = "T" + std::to_string((i * 7) % 13);
        // One movement in four goes to another group: 17500 are skipped and 52500 remain.
        if (i % 4 == 0) m.grupo = "0106";
        movements.push_back(m);
        if (i % 4 == 0) continue;
        selected.push_back(m.nid);
        // The first movement of a third party sets its name; later ones replace it only when
        // theirs is less as text, where "T10" comes before "T2".
        auto [it, fresh] = expected.try_emplace(m.nid, 0, m.raz);
        it->second.first += i % 7 - 2;
        if (m.raz < it->second.second) it->second.second = m.raz;
    }
    t.company.writeMovements(movements);
    ASSERT_EQ(t.run(), Outcome::Done);
    // The working table must keep the order of the source exactly, however the records were read.
    EXPECT_EQ(column(t.company.readCompany("ALLTRACON1"), "nid"), selected);
    Strings rows, names;
    for (const auto& [nid, e] : expected)
        if (e.first > 0) {
            rows.push_back(nid + " " + std::to_string(e.first));
            names.push_back(e.second);
        }
    // Guards against a comparison of two nearly empty lists, which would pass without proving
    // anything.
    ASSERT_GT(rows.size(), 100u);
    EXPECT_EQ(t.rows(), rows);
    EXPECT_EQ(column(t.output(), "raz"), names);
}

// There are movements of the group, so the run is not stopped: it completes with no rows, unlike a
// company without such movements.
TEST(Format1005, NothingAboveZeroGivesAnEmptyReportAndAZeroHeader) {
    SalesTax t(1005);
    t.company.writeMovements({taxed(1005, "900", "-300"), taxed(1005, "100", "0")});
    ASSERT_EQ(t.run(), Outcome::Done);
    EXPECT_EQ(t.output().rowCount(), 0u);
    // The worksheet is still written, with its headings alone.
    EXPECT_EQ(worksheetRows(t.company, "form1005.xls"), "0 tdoc/nid/dv/apl1/apl2/nom1/nom2/raz/vimp\n");
    EXPECT_EQ(t.headerValue("cantreg"), "0");
    EXPECT_EQ(t.headerValue("valortotal"), "0");
    EXPECT_EQ(t.notes.lines().back(), "info: Transaccion Realizada Con Exito Para Formato 1005 ");
}

// Tax is booked negative. The sum for one third party at one rate is small from -1000000 up to
// just below zero; such sums share one row, larger ones are added up per third party.
TEST(Format1006, RateGroupsAtMostAMillionAreReportedTogether) {
    struct Case {
        const char* name;
        std::vector<Movement> movements;
        Strings rows;          // "nid vimp", ascending by nid
        Strings smallAmounts;  // crFinalMenor
        const char* total;
    };
    // In the first case 100 reaches exactly -1000000 and is small; with the -400000 of 300 it
    // makes -1400000, while -1000001 stands alone. In the second, 500 nets to +1000000 and
    // disappears. In the third, the same third party appears under its own number for one rate and
    // in the shared row for the other.
    const Case cases[] = {
        {"band edges",
         {atRate("100", "16", "-600000"), atRate("100", "16", "-400000"), atRate("300", "16", "-400000"),
          atRate("900", "16", "-1000001")},
         {"222222222 -1400000", "900 -1000001"},
         {"-1000000", "-400000"},
         "-2400001"},
        {"positive tax is neither reported nor small",
         {atRate("100", "16", "-2000000"), atRate("300", "16", "500000"), atRate("500", "16", "-3000000"),
          atRate("500", "16", "4000000")},
         {"100 -2000000"},
         {},
         "-2000000"},
        {"one third party at two rates, one of them small",
         {atRate("700", "16", "-900000"), atRate("700", "10", "-2000000")},
         {"222222222 -900000", "700 -2000000"},
         {"-900000"},
         "-2900000"},
        {"two large rates are one row with their sum",
         {atRate("700", "16", "-1500000"), atRate("700", "10", "-2000000.50"), atRate("100", "16", "-1")},
         {"222222222 -1", "700 -3500000.5"},
         {"-1"},
         "-3500001.5"},
        {"nothing below zero", {atRate("700", "16", "5"), atRate("100", "16", "0")}, {}, {}, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SalesTax t(1006);
        t.company.writeMovements(c.movements);
        ASSERT_EQ(t.run(), Outcome::Done);
        // The shared row stands first in these results because 222222222 sorts as text before 700
        // and 900; under 100 it would come second.
        EXPECT_EQ(t.rows(), c.rows);
        // One row per small sum, before they are added together, and no rows when there are none.
        EXPECT_EQ(column(t.company.readCompany("crFinalMenor"), "monto"), c.smallAmounts);
        EXPECT_EQ(t.headerValue("valortotal"), c.total);
        // Counts reported rows, so the shared row is one however many small sums went into it.
        EXPECT_EQ(t.headerValue("cantreg"), std::to_string(c.rows.size()));
        EXPECT_EQ(t.notes.lines(), (Strings{"aviso: Generando form1006 ...",
                                            "info: Transaccion Realizada Con Exito Para Formato 1006 "}));
    }
}

// One third party booked under two identities, with the intermediate tables checked step by step
// from the movements to the report.
TEST(Format1006, ReportedUnderTheIdentityThatSortsFirstWithTheWorkingTablesLeft) {
    SalesTax t(1006);
    // Taken alone, -700000 and -800000 are both within the million. Reported as -1500000 under
    // 800, they show that the bound is applied to the sum over identities.
    Movement first = atRate("800", "16", "-700000");
    first.raz = "BETA";
    Movement second = atRate("800", "16", "-800000");
    second.raz = "ALFA";
    second.tdoc = 13;
    second.nom1 = "ANA";
    // The third party 100 nets to -20 + 5 = -15, so a positive amount reduces a small sum without
    // being dropped first.
    t.company.writeMovements({first, second, atRate("100", "19", "-20"), atRate("100", "19", "5")});
    ASSERT_EQ(t.run(), Outcome::Done);

    const Table out = t.output();
    EXPECT_EQ(fieldNames(out), (Strings{"TDOC", "NID", "DV", "APL1", "APL2", "NOM1", "NOM2", "RAZ", "VIMP"}));
    EXPECT_EQ(t.rows(), (Strings{"222222222 -15", "800 -1500000"}));
    // The small amounts' row: fixed values, no address.
    EXPECT_EQ(out.at(0, out.column("tdoc")).display(), "43");
    EXPECT_EQ(out.at(0, out.column("raz")).display(), "CUANTIAS MENORES");
    EXPECT_EQ(out.at(0, out.column("dv")).display(), "0");
    EXPECT_EQ(out.at(0, out.column("nom1")).display(), "");
    // tdoc 13 sorts before 31: that identity names the third party.
    EXPECT_EQ(out.at(1, out.column("tdoc")).display(), "13");
    EXPECT_EQ(out.at(1, out.column("raz")).display(), "ALFA");
    EXPECT_EQ(out.at(1, out.column("nom1")).display(), "ANA");

    const Table working = t.company.readCompany("ALLTRACON1");
    EXPECT_EQ(fieldNames(working), (Strings{"CTA_DIR", "COMPROBA", "CODIGO", "TIPO", "CPT", "TDOC", "NID", "DV",
                                            "REGIMEN", "APL1", "APL2", "NOM1", "NOM2", "RAZ", "PORC_IVA", "VIMP"}));
    // All four movements are selected, the positive one included.
    EXPECT_EQ(working.rowCount(), 4u);
    const Table tmpTra = t.company.readCompany("TmpTra");
    EXPECT_EQ(fieldNames(tmpTra), (Strings{"NID", "TDOC", "DV", "APL1", "APL2", "NOM1", "NOM2", "RAZ", "MONTO"}));
    // Grouped by identification and full identity, so 800 still has two rows here.
    EXPECT_EQ(column(tmpTra, "raz"), (Strings{"TERCERO 100", "ALFA", "BETA"}));
    EXPECT_EQ(column(tmpTra, "monto"), (Strings{"-15", "-800000", "-700000"}));
    const Table tmpMonto = t.company.readCompany("TmpMonto");
    EXPECT_EQ(fieldNames(tmpMonto), (Strings{"NID", "VIMP", "PORC_IVA"}));
    // Grouped by identification and rate: the two identities of 800 have been joined, and this is
    // the sum compared with the bound.
    EXPECT_EQ(column(tmpMonto, "vimp"), (Strings{"-15", "-1500000"}));
    EXPECT_EQ(fieldNames(t.company.readCompany("crFinalMenor")), (Strings{"MONTO"}));
    EXPECT_EQ(worksheetRows(t.company, "form1006.xls").substr(0, 2), "2 ");
    EXPECT_TRUE(std::filesystem::exists(t.company.output() / "encabezado1006.xls"));
}

namespace {

Movement discount(const std::string& nid, const std::string& cpt, const std::string& monto,
                  const std::string& codigo = "1.3.55.17") {
    return taxed(1004, nid, monto, cpt, codigo);
}

}  // namespace

// Discounts are summed per concept and full identity, and beside each sum stand the payments made
// to that third party. Payments on an account that also carries its discounts are left out.
TEST(Format1004, DiscountsPerIdentityAndConceptWithThePaymentsToTheThirdParty) {
    SalesTax t(1004);
    // Same third party and concept as the others but another address, so its 5 must not be added
    // to the 60.5.
    Movement variant = discount("100", "8303", "5");
    variant.dir = "CALLE 2";  // a second address: a row of its own
    t.company.writeMovements({
        discount("100", "8303", "10"),
        discount("100", "8303", "20.5"),
        discount("100", "8303", "30"),
        variant,
        discount(" 100", "8304", "7", "2.4.08.15"),
        discount("200", "8303", "3", ""),  // booked on no account: leaves every payment in
        discount("300", "8303", "1"),
    });
    // Payments of 100 come to 1000 + 500 + 1 = 1501. Those of 300 add up to 250.5, which is
    // reported as 251; rounding each amount first would give 250.
    writeConsolidated(t.company,
                      {
                          {"100", "5.1.05.01", "CE", "1000"},
                          {"100", "2.2.05", "CE", "500"},
                          {"100", "1.3.55.17.01", "CE", "7000"},  // on a discount account
                          {"100", "2.4.08.15", "CA", "9000"},     // on the other discount account
                          {"100", "5.1.05.01", "NC", "3000"},     // not a payment
                          {"100", "5.1.05.01", "CE", "4000"},     // deleted
                          {" 100 ", "1.3.55", "AT", "1"},         // above, not under, a discount account
                          {"300", "5.1.05.01", "CA", "100.25"},
                          {"300", "5.1.05.01", "AT", "100.25"},
                          {"300", "5.1.05.01", "AB", "0.25"},
                          {"300", "5.1.05.01", "FE", "-0.25"},
                          {"300", "5.1.05.01", "CE", "50"},
                          {"999", "5.1.05.01", "CE", "800"},  // no discount of this third party
                      },
                      {false, false, false, false, false, true, false, false, false, false, false, false, false});
    ASSERT_EQ(t.run(), Outcome::Done);
    EXPECT_EQ(t.notes.lines(),
              (Strings{"aviso: Generando form1004 ...", "info: Tabla para Formato 1004 realizada con Exito!"}));
    // Each payment counts for each concept and each identity of its third party.
    EXPECT_EQ(t.rows(),
              (Strings{"8303 100 1501 60.5", "8303 100 1501 5", "8304 100 1501 7", "8303 200 0 3", "8303 300 251 1"}));
    EXPECT_EQ(fieldNames(t.output()), (Strings{"CPT", "NID", "VPAG", "VDES"}));
    // Payments are stored without decimals while the discounts keep theirs, as 60.5 shows.
    EXPECT_EQ(field(t.output(), "vpag"), FieldDef::numeric("vpag", 20));
    EXPECT_EQ(t.headerValue("cantreg"), "5");
    // Adds the discounts only, 60.5 + 5 + 7 + 3 + 1. A total over the payments would count 1501
    // three times.
    EXPECT_EQ(t.headerValue("valortotal"), "76.5");

    const Table intermediate = t.company.readCompany("alltracon1004");
    EXPECT_EQ(fieldNames(intermediate), (Strings{"CPT", "TDOC", "NID", "DV", "APL1", "APL2", "NOM1", "NOM2", "RAZ",
                                                 "DIR", "DPTO", "MUN", "VPAG", "VDES"}));
    // The address explains the two rows of concept 8303 that look alike in the report, which has
    // no address column.
    EXPECT_EQ(column(intermediate, "dir"), (Strings{"CALLE 1", "CALLE 2", "CALLE 1", "CALLE 1", "CALLE 1"}));
    const Table working = t.company.readCompany("ALLTRACON2");
    EXPECT_EQ(fieldNames(working),
              (Strings{"CTA_DIR", "COMPROBA", "CODIGO", "TIPO", "CPT", "TDOC", "NID", "DV", "REGIMEN", "APL1", "APL2",
                       "NOM1", "NOM2", "RAZ", "DIR", "DPTO", "MUN", "VDES", "VPAG"}));
    EXPECT_EQ(working.rowCount(), 7u);
    // The working table has the column for payments but holds zeros; the amounts first appear in
    // the table per concept.
    EXPECT_EQ(column(working, "vpag"), Strings(7, "0"));
    // The single worksheet keeps the stored order.
    EXPECT_EQ(worksheetRows(t.company, "form1004.xls"),
              "5 cpt/nid/vpag/vdes 8303/100/1501.0/60.5 8303/100/1501.0/5.0 8304/100/1501.0/7.0 8303/200/0.0/3.0 "
              "8303/300/251.0/1.0\n");
    EXPECT_TRUE(std::filesystem::exists(t.company.output() / "encabezado1004.xls"));
}

// Uses the real consolidation instead of a hand-written table, so the two steps are tested
// together.
TEST(Format1004, PaymentsWithoutIdentificationAreNobodys) {
    // The consolidation screen writes ALLTRACON.DBF with an empty nid in every row.
    SalesTax t(1004);
    writeConsolidationTables(t.company, true, 1, 12);
    Recorder quiet;
    Workspace ws = t.company.ws();
    // Replaces the empty table that the fixture wrote. Its messages go to a recorder of their own
    // and are printed only if the step fails.
    ASSERT_EQ(consolidate(ws, 1, 12, quiet), Outcome::Done) << testing::PrintToString(quiet.lines());
    Table consolidated = t.company.readCompany("ALLTRACON");
    ASSERT_EQ(consolidated.rowCount(), 12u);
    // CA is a type that counts as a payment, so the zeros expected below come from the missing
    // identification and not from the type.
    ASSERT_EQ(column(consolidated, "tipo")[0], "CA");

    t.company.writeMovements({discount("100", "8303", "10"), discount("", "8303", "4")});
    ASSERT_EQ(t.run(), Outcome::Done);
    // The discount without identification is reported, with two blanks where the number would be.
    // Its payments are 0: an empty identification does not match the empty ones of the
    // consolidated table.
    EXPECT_EQ(t.rows(), (Strings{"8303  0 4", "8303 100 0 10"}));
}

// Goes through the command line instead of calling generate(), one format after another in the
// same company.
TEST(SalesTaxFormats, BatchProgramGeneratesEach) {
    CompanyFixture company;
    for (int format : {1004, 1005, 1006}) company.writeParameters(format, {{{parameterColumn(format), "2.4.08"}}});
    // One movement for each format in a single table. The tax of 1006 is beyond a million, so it
    // keeps a row of its own.
    company.writeMovements({taxed(1004, "1", "10", "8303"), taxed(1005, "1", "10"), atRate("1", "16", "-2000000")});
    writeConsolidated(company, {{"1", "5.1", "CE", "10"}});
    const std::pair<const char*, const char*> runs[] = {
        {"1004", "info: Tabla para Formato 1004 realizada con Exito!\n"},
        {"1005", "info: Transaccion Realizada Con Exito Para Formato 1005 \n"},
        {"1006", "info: Transaccion Realizada Con Exito Para Formato 1006 \n"}};
    for (const auto& [format, last] : runs) {
        SCOPED_TRACE(format);
        std::ostringstream out, err;
        // The arguments are the company, the command and the format; an exit status of 0 means
        // success.
        EXPECT_EQ(runCli({"EMP01", "generar", format}, company.launch(), out, err), 0) << err.str();
        // Both notices are searched as one text, so they must follow each other directly and in
        // this order.
        EXPECT_NE(out.str().find(std::string("aviso: Generando form") + format + " ...\n" + last), std::string::npos)
            << out.str();
        // One row each shows that a format takes its own movement and leaves the other two alone.
        EXPECT_EQ(company.readOutput(std::string("alltracon") + format).rowCount(), 1u);
    }
}
