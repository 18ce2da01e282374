// The check before submission: each rule at its boundary on a small output
// table, the header against its output, and the batch program's command with
// its exit codes and the accounts that fed a problem row.
#include <gtest/gtest.h>

#include <sstream>

#include "Cli.h"
#include "CompanyFixture.h"
#include "DbfReader.h"
#include "DbfWriter.h"
#include "FileNames.h"
#include "Generators.h"
#include "Layouts.h"
#include "Python.h"
#include "Validation.h"

using namespace quenara;
using namespace quenara::test;

namespace {

// An output row as format 1001 writes it; unset names are blank.
struct Row {
    // The defaults form a row that breaks no rule, so a case that changes one thing shows the
    // effect of that change alone. A new rule must accept these values, or the cases built on them
    // fail together.
    int tdoc = 31;
    std::string nid = "800191045";
    int dv = 1;
    std::string apl1, nom1, raz = "PROVEEDOR S.A.S.", apl2, nom2;
    int dpto = 11, mun = 1, pais = 169;
    std::string pag = "1000", cpt = "5002";
};

// appendRow takes its values by position, so their order below must follow this schema, which is
// not the order of Row's fields.
Table outputOf(const std::vector<Row>& rows) {
    Table t(Schema({FieldDef::text("cpt", 4), FieldDef::numeric("tdoc", 2), FieldDef::text("nid", 20),
                    FieldDef::numeric("dv", 1), FieldDef::text("apl1", 60), FieldDef::text("apl2", 60),
                    FieldDef::text("nom1", 60), FieldDef::text("nom2", 60), FieldDef::text("raz", 250),
                    FieldDef::text("dir", 200), FieldDef::numeric("dpto", 2), FieldDef::numeric("mun", 3),
                    FieldDef::numeric("pais", 3), FieldDef::numeric("pag", 20, 4)}),
            0x03);
    for (const Row& r : rows)
        t.appendRow({Value::text(r.cpt), Value::number(r.tdoc), Value::text(r.nid), Value::number(r.dv),
                     Value::text(r.apl1), Value::text(r.apl2), Value::text(r.nom1), Value::text(r.nom2),
                     Value::text(r.raz), Value::text("CALLE 1"), Value::number(r.dpto), Value::number(r.mun),
                     Value::number(r.pais), numberValue(r.pag)});
    return t;
}

// Pairs of department and municipality. The default row needs {11, 1}, and the case of an unknown
// place needs 5 to be here with 1 but not with 2.
const Cities kCities = {{11, 1}, {5, 1}, {76, 1}};

// Checks a table of one row without a header, so neither a duplicate nor a header mismatch can
// show up. The names come back in the order they were reported, and the expected lists depend on
// that order.
std::vector<std::string> rulesOf(const Row& r) {
    std::vector<std::string> out;
    for (const Problem& p : checkOutput(outputOf({r}), kCities, std::nullopt)) out.push_back(p.rule);
    return out;
}

// Turns the default company row into a person: the company name is cleared, a surname and given
// name are set, and dv is 0. The place, country, concept and amount stay valid.
Row person(int tdoc, std::string nid) {
    Row r;
    r.tdoc = tdoc;
    r.nid = std::move(nid);
    r.dv = 0;
    r.raz = "";
    r.apl1 = "PEREZ";
    r.nom1 = "ANA";
    return r;
}

}  // namespace

TEST(Validation, CheckDigitOfTheAuthority) {
    struct Case {
        const char* nid;
        int digit;
    };
    // The digits are weighted from the right by 3, 7, 13, 17, 19, 23, 29, 37, 41 and the sum is
    // taken modulo 11. For 800191045 the sum is 582, remainder 10, and 11 - 10 gives 1. For
    // 890321567 it is 913, remainder 0, and the digit stays 0.
    for (auto c :
         {Case{"800191045", 1}, Case{"890321567", 0}, Case{"900373923", 8}, Case{"860069804", 2}, Case{"800197268", 4}})
        EXPECT_EQ(nitCheckDigit(c.nid), c.digit) << c.nid;
}

TEST(Validation, EachRuleAtItsBoundary) {
    using V = std::vector<std::string>;
    struct Case {
        const char* what;
        Row row;
        V rules;
    };
    // Takes the row by value, so a change made for one case does not leak into the base row of the
    // next.
    auto with = [](Row r, auto change) {
        change(r);
        return r;
    };
    const Row nit;  // 800191045-1, a company in Bogotá
    const std::vector<Case> cases = {
        {"a clean company", nit, {}},
        {"clean NITs",
         with(nit,
              [](Row& r) {
                  // Zero is the true check digit of this NIT, so a dv of 0 must not be taken for a
                  // missing one.
                  r.nid = "890321567";
                  r.dv = 0;
              }),
         {}},
        {"wrong check digit", with(nit, [](Row& r) { r.dv = 7; }), {"DV"}},
        {"check digit typed into the NIT",
         with(nit,
              [](Row& r) {
                  // This is 800191045 followed by its own digit 1, which gives NIT_CON_DV. Taken
                  // as a ten-digit number its check digit would be 4 (sum 689, remainder 7), so
                  // the dv of 0 is reported as well.
                  r.nid = "8001910451";
                  r.dv = 0;
              }),
         {"DV", "NIT_CON_DV"}},
        {"empty identification", with(nit, [](Row& r) { r.nid = ""; }), {"NID"}},
        {"letters in a NIT", with(nit, [](Row& r) { r.nid = "80019104A"; }), {"NID"}},
        {"letters in a passport are fine", with(person(41, "AB12345"), [](Row&) {}), {}},
        {"unknown document type", with(nit, [](Row& r) { r.tdoc = 14; }), {"TDOC"}},
        {"a clean person", person(13, "52123456"), {}},
        {"a person without a given name", with(person(13, "52123456"), [](Row& r) { r.nom1 = ""; }), {"NOMBRE"}},
        {"a person with a company name", with(person(13, "52123456"), [](Row& r) { r.raz = "TIENDA"; }), {"NOMBRE"}},
        {"a foreign document with both",
         with(person(42, "X1"),
              [](Row& r) {
                  // Type 42 may be a person or a company, so the row must carry one kind of name:
                  // both together fail here, and so does neither in the next case.
                  r.raz = "ACME INC";
                  r.pais = 249;
              }),
         {"NOMBRE"}},
        {"a foreign document with neither",
         with(person(42, "X1"),
              [](Row& r) {
                  r.apl1 = "";
                  r.nom1 = "";
                  r.pais = 249;
              }),
         {"NOMBRE"}},
        {"a foreign company",
         with(person(42, "X1"),
              [](Row& r) {
                  r.apl1 = r.nom1 = "";
                  r.raz = "ACME";
                  r.pais = 249;
              }),
         {}},
        {"a company without a name", with(nit, [](Row& r) { r.raz = ""; }), {"RAZON"}},
        {"a company with a surname", with(nit, [](Row& r) { r.apl2 = "GOMEZ"; }), {"RAZON"}},
        {"a place that is no city",
         with(nit,
              [](Row& r) {
                  // Department 5 is known, but not with municipality 2: the pair is looked up, not
                  // the department alone.
                  r.dpto = 5;
                  r.mun = 2;
              }),
         {"LUGAR"}},
        {"a foreign company keeps its place",
         with(nit,
              [](Row& r) {
                  // EXTRANJERO is the single rule expected. Under type 44 the letters in the nid,
                  // the dv of 1 left from the default and the place 0/0 raise nothing, while pais
                  // is still 169.
                  r.tdoc = 44;
                  r.nid = "X9";
                  r.dpto = 0;
                  r.mun = 0;
              }),
         {"EXTRANJERO"}},
        {"no country", with(nit, [](Row& r) { r.pais = 0; }), {"PAIS"}},
        {"a negative amount", with(nit, [](Row& r) { r.pag = "-5"; }), {"NEGATIVO"}},
        {"a fraction of a peso", with(nit, [](Row& r) { r.pag = "10.5"; }), {"DECIMALES"}},
        {"small amounts are exempt but for their amounts",
         with(nit,
              [](Row& r) {
                  // Under type 43 neither the place 0/0 nor the dv of 0 is reported, although
                  // 222222222 would have check digit 7 as a NIT. The amount is still checked, and
                  // -0.25 breaks two rules at once.
                  r.tdoc = 43;
                  r.nid = "222222222";
                  r.dv = 0;
                  r.dpto = 0;
                  r.mun = 0;
                  r.pag = "-0.25";
              }),
         {"NEGATIVO", "DECIMALES"}},
    };
    // The whole list is compared, so an additional rule or a different order fails the case too.
    for (const Case& c : cases) EXPECT_EQ(rulesOf(c.row), c.rules) << c.what;

    // One third party twice under one concept; the small-amounts row too.
    const Row small = with(nit, [](Row& r) {
        r.tdoc = 43;
        r.nid = "222222222";
        r.dv = 0;
        r.dpto = r.mun = 0;
    });
    const Row otherConcept = with(nit, [](Row& r) { r.cpt = "5004"; });
    // Rows count from 1. Row 3 repeats row 1 and row 5 repeats row 4, while row 2 has the same NIT
    // under another concept and is no duplicate. The problem is put on the later row and its
    // detail names the earlier one.
    const auto problems = checkOutput(outputOf({nit, otherConcept, nit, small, small}), kCities, std::nullopt);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].rule, "DUPLICADO");
    EXPECT_EQ(problems[0].row, 3u);
    EXPECT_NE(problems[0].detail.find("fila 1"), std::string::npos) << problems[0].detail;
    EXPECT_EQ(problems[1].row, 5u);
    EXPECT_EQ(validationRule("DUPLICADO").severity, Severity::Error);
    EXPECT_EQ(validationRule("EXTRANJERO").severity, Severity::Warning);
}

TEST(Validation, HeaderAgainstItsOutput) {
    // Two rows of 1000 and 500, so a header that agrees must say 2 records and a total of 1500.
    const Table output = outputOf({Row{}, [] {
                                       Row r;
                                       r.nid = "890321567";
                                       r.dv = 0;
                                       r.pag = "500";
                                       return r;
                                   }()});
    struct Case {
        const char* what;
        int rows;  // 0: none
        int ano, cantreg;
        const char* valortotal;
        Date from, to;
        size_t problems;
    };
    const Date jan = Date::fromYmd(2011, 1, 1), dec = Date::fromYmd(2011, 12, 31);
    // After the agreeing header and the missing one, each case departs from the first in one
    // respect, so exactly one problem is expected. In the last, the year 2010 contradicts dates
    // that lie in 2011.
    for (const Case& c : {Case{"agrees", 1, 2011, 2, "1500", jan, dec, 0}, Case{"no row", 0, 0, 0, "0", {}, {}, 1},
                          Case{"another count", 1, 2011, 3, "1500", jan, dec, 1},
                          Case{"another total", 1, 2011, 2, "1499", jan, dec, 1},
                          Case{"dates reversed", 1, 2011, 2, "1500", dec, jan, 1},
                          Case{"another year", 1, 2010, 2, "1500", jan, dec, 1}}) {
        // "pag" names the output column whose sum is held against valortotal.
        HeaderCheck h{Table(headerTableSchema()), "pag", false};
        for (int i = 0; i < c.rows; ++i) {
            // The fields not set below stay blank. Writing to row 0 is enough because a case has
            // at most one header row.
            h.rows.appendBlankRow();
            h.rows.at(0, h.rows.column("ano")) = Value::number(c.ano);
            h.rows.at(0, h.rows.column("cantreg")) = Value::number(c.cantreg);
            h.rows.at(0, h.rows.column("valortotal")) = numberValue(c.valortotal);
            h.rows.at(0, h.rows.column("fecinicial")) = Value::date(c.from);
            h.rows.at(0, h.rows.column("fecfinal")) = Value::date(c.to);
        }
        const auto problems = checkOutput(output, kCities, h);
        EXPECT_EQ(problems.size(), c.problems) << c.what;
        for (const Problem& p : problems) EXPECT_EQ(p.rule, "ENCABEZADO") << c.what;
    }
}

namespace {

// Runs the batch program in-process, with the company folder's name put before the given
// arguments. Both output streams end up in out, replacing what it held, so a message is found
// whichever stream it went to.
int cli(const CompanyFixture& c, std::vector<std::string> args, std::string& out) {
    std::ostringstream o, e;
    args.insert(args.begin(), c.ws().companyFolder.filename().string());
    const int status = runCli(args, c.launch(), o, e);
    out = o.str() + e.str();
    return status;
}

// The concept is stored under the group's name, so the key in cpt has to match grupo.
Movement payment(const std::string& codigo, const std::string& nid, int dv, const std::string& monto) {
    Movement m;
    m.codigo = codigo;
    m.grupo = "01";
    m.cpt["01"] = "5002";
    m.nid = nid;
    m.dv = dv;
    m.raz = "PROVEEDOR";
    m.monto = monto;
    return m;
}

// The header as the accountant fills it for 2011.
void fillHeader(const CompanyFixture& c) {
    // Starts from a blank value for each field of the stored schema, so fields not named here keep
    // a value of their own kind. cantreg and valortotal are among those left blank.
    StoredTable t = StoredTable::load(resolveTable(c.company(), "ENCA1001.DBF"));
    std::vector<Value> row;
    for (const auto& f : t.rows().schema().fields()) row.push_back(Table::blankOf(f));
    row[t.column("ano")] = Value::number(2011);
    row[t.column("formato")] = Value::number(1001);
    row[t.column("fecinicial")] = Value::date(Date::fromYmd(2011, 1, 1));
    row[t.column("fecfinal")] = Value::date(Date::fromYmd(2011, 12, 31));
    t.append(std::move(row));
    // Saved last, once the row is appended, because the generator and the batch command work from
    // the company's files.
    t.save();
}

// Codes are text with leading zeros here, "001", while the output rows hold the municipality as
// the number 1.
void writeCities(const CompanyFixture& c) {
    Table t(Schema({FieldDef::text("dpto", 2), FieldDef::text("ciudad", 30), FieldDef::text("codigo", 3)}), 0x03);
    t.appendRow({Value::text("11"), Value::text("BOGOTA"), Value::text("001")});
    writeDbf(c.launch() / "tmciudad.dbf", t);
}

}  // namespace

// The batch command: not generated, clean, faulty (exit 1, the accounts of
// the faulty row named), a format without a generator, and every format.
TEST(Validation, BatchCommandTellsAndTracesTheAccounts) {
    CompanyFixture company;
    writeCities(company);
    fillHeader(company);
    // The parameter names account 2.3.65, and the payments below are booked on accounts under it,
    // such as 2.3.65.15. All of them carry concept 5002, the one in cptval.
    company.writeParameters(1001,
                            {{{"codval", "2.3.65"}, {"cptval", "5002"}, {"deducion", "PAG"}, {"porcenta", "100"}}});
    // With minimums of 0, even the payment of 0.5 stays on the row of its own NIT.
    company.setMinimum(1001, "0", "0");
    std::string out;
    // An output not yet generated also exits with 1, so a script cannot take it for a clean
    // result.
    EXPECT_EQ(cli(company, {"validar", "1001"}, out), 1);
    EXPECT_NE(out.find("info: Debe Generar el Formato 1001 Primero\n"), std::string::npos) << out;

    company.writeMovements({payment("2.3.65.15", "800191045", 1, "1000")});
    Recorder notes;
    ASSERT_EQ(generate(1001, company.ws(), notes), Outcome::Done);
    EXPECT_EQ(cli(company, {"validar", "1001"}, out), 0) << out;
    EXPECT_NE(out.find("info: Validación Formato 1001: 0 errores, 0 advertencias\n"), std::string::npos) << out;

    // The last two payments share a NIT and concept and come from different accounts, so they add
    // up to one row of 10.5. That row has a wrong check digit, 3 instead of 0, and a fraction of a
    // peso.
    company.writeMovements({payment("2.3.65.15", "800191045", 1, "1000"), payment("2.3.65.20", "890321567", 3, "10"),
                            payment("2.3.65.25", "890321567", 3, "0.5")});
    // The command checks the generated output, not the movements, so the format must be generated
    // again before the new payments count.
    ASSERT_EQ(generate(1001, company.ws(), notes), Outcome::Done);
    EXPECT_EQ(cli(company, {"validar", "1001"}, out), 1) << out;
    // The totals count problems, not rows: both come from the same row, one an error and one a
    // warning.
    EXPECT_NE(out.find("info: Validación Formato 1001: 1 errores, 1 advertencias\n"), std::string::npos) << out;
    // The report is read back by an independent library, which shows that the file opens as a real
    // workbook. The script must exit with 0 before its printed lines can be compared.
    ASSERT_EQ(runPython(company.output(), "read.py", R"(
import xlrd
sheet = xlrd.open_workbook('validacion1001.xls').sheet_by_index(0)
for i in range(sheet.nrows): print('|'.join(str(c.value) for c in sheet.row(i)))
)",
                        out),
              0)
        << out;
    // fila is a numeric cell, which xlrd returns as a float, hence 2.0; the document type and NIT
    // are text. Both accounts are listed on each line because both fed the row.
    EXPECT_EQ(out,
              "fila|cpt|tdoc|nid|regla|gravedad|detalle|cuentas\n"
              "2.0|5002|31|890321567|DV|ERROR|NIT 890321567 con dígito de verificación 3; le corresponde 0|"
              "2.3.65.20, 2.3.65.25\n"
              "2.0|5002|31|890321567|DECIMALES|ADVERTENCIA|PAG 10.5 tiene fracción de peso|2.3.65.20, 2.3.65.25\n");

    // A format without a generator is a notice, not a failure, and exits with 0.
    EXPECT_EQ(cli(company, {"validar", "1013"}, out), 0);
    EXPECT_NE(out.find("info: Formato No Desarrollado\n"), std::string::npos) << out;
    // One faulty format is enough to make the run over all formats exit with 1.
    EXPECT_EQ(cli(company, {"validar", "todos"}, out), 1);
    EXPECT_NE(out.find("info: Validación Formato 1001: 1 errores, 1 advertencias\n"), std::string::npos) << out;
    // Exit code 2 sets a format number the command does not accept apart from a check that ran and
    // found errors.
    EXPECT_EQ(cli(company, {"validar", "1099"}, out), 2) << out;
}
