// The check before submission: each rule at its boundary on a small output
// table, the header against its output, the report at any size, and the
// batch program's command with its exit codes, its failures told in Spanish
// and the accounts that fed a problem row.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <sstream>

#include "Cli.h"
#include "CompanyFixture.h"
#include "DbfReader.h"
#include "DbfWriter.h"
#include "FileNames.h"
#include "FormatRegistry.h"
#include "Generators.h"
#include "Layouts.h"
#include "Pipeline.h"
#include "Python.h"
#include "TempDir.h"
#include "Validation.h"

using namespace quenara;
using namespace quenara::test;

namespace {

// An output row as format 1001 writes it; unset names are blank.
struct Row {
    // The defaults make a company row that no rule faults: the check digit of 800191045 is 1, the
    // place 11/1 is in kCities, and only raz names the party. A case changes just the fields its
    // rule looks at.
    int tdoc = 31;
    std::string nid = "800191045";
    int dv = 1;
    std::string apl1, nom1, raz = "PROVEEDOR S.A.S.", apl2, nom2;
    int dpto = 11, mun = 1, pais = 169;
    // The amount is text, not a double, so that a case such as "-0.25" reaches the table through
    // numberValue exactly as written.
    std::string pag = "1000", cpt = "5002";
};

// Turns rows into a table laid out as an output. appendRow takes its values by position, so they
// must follow the schema's order, which starts with cpt and puts apl2 before nom1, unlike the
// members of Row. The column pag has four decimals so that fractions of a peso survive into the
// check.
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

// Pairs of department and municipality. A place is known only as a pair: 5/1 is here, so the case
// with 5/2 has a known department and still fails.
const Cities kCities = {{11, 1}, {5, 1}, {76, 1}};

// Checks a table of this one row and returns the rules broken in the order they were reported. The
// header is left out with nullopt, so ENCABEZADO cannot appear among them, and one row alone
// cannot be a duplicate.
std::vector<std::string> rulesOf(const Row& r) {
    std::vector<std::string> out;
    for (const Problem& p : checkOutput(outputOf({r}), kCities, std::nullopt)) out.push_back(p.rule);
    return out;
}

// The counterpart of the default Row for a natural person: surname and given name instead of raz,
// and check digit 0. Country and place keep the defaults, so a foreign document starts out with
// pais 169 unless its case changes it.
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
    // The digit comes from a weighted sum modulo 11, with weights 3, 7, 13, 17, 19, 23, 29, 37, 41
    // from the right. For 800191045 the sum is 582, the remainder 10 and the digit 11 - 10 = 1.
    // Remainders 0 and 1 are the digit themselves: 890321567 sums to 913, remainder 0, and
    // 800000001 to 331, remainder 1, where 11 - 1 would give the impossible digit 10.
    for (auto c : {Case{"800191045", 1}, Case{"890321567", 0}, Case{"900373923", 8}, Case{"860069804", 2},
                   Case{"800197268", 4}, Case{"800000001", 1} /* remainder 1 */})
        EXPECT_EQ(nitCheckDigit(c.nid), c.digit) << c.nid;
}

TEST(Validation, EachRuleAtItsBoundary) {
    using V = std::vector<std::string>;
    // The expected rules are compared as a whole vector, so a case fails on an extra rule or
    // another order as well as on a missing one.
    struct Case {
        const char* what;
        Row row;
        V rules;
    };
    // Takes the row by value and returns the changed copy, so the cases can all start from the
    // same nit without affecting one another.
    auto changedRow = [](Row r, auto change) {
        change(r);
        return r;
    };
    const Row nit;  // 800191045-1, a company in Bogotá
    const std::vector<Case> cases = {
        {"a clean company", nit, {}},
        {"clean NITs",
         changedRow(nit,
                    [](Row& r) {
                        // Its check digit is 0, so a zero in dv has to count as a real digit here
                        // and not as one left out.
                        r.nid = "890321567";
                        r.dv = 0;
                    }),
         {}},
        {"wrong check digit", changedRow(nit, [](Row& r) { r.dv = 7; }), {"DV"}},
        {"check digit typed into the NIT",
         changedRow(nit,
                    [](Row& r) {
                        // The tenth digit is the check digit of the nine before it. Two rules
                        // fire: the number as a whole would need digit 4 (sum 689, remainder 7)
                        // and dv says 0, and its tail shows that the digit was typed into the NIT.
                        r.nid = "8001910451";
                        r.dv = 0;
                    }),
         {"DV", "NIT_CON_DV"}},
        {"empty identification", changedRow(nit, [](Row& r) { r.nid = ""; }), {"NID"}},
        {"letters in a NIT", changedRow(nit, [](Row& r) { r.nid = "80019104A"; }), {"NID"}},
        {"letters in a passport are fine", changedRow(person(41, "AB12345"), [](Row&) {}), {}},
        {"unknown document type", changedRow(nit, [](Row& r) { r.tdoc = 14; }), {"TDOC"}},
        {"a clean person", person(13, "52123456"), {}},
        {"a person without a given name", changedRow(person(13, "52123456"), [](Row& r) { r.nom1 = ""; }), {"NOMBRE"}},
        {"a person with a company name",
         changedRow(person(13, "52123456"), [](Row& r) { r.raz = "TIENDA"; }),
         {"NOMBRE"}},
        {"a foreign document with both",
         changedRow(person(42, "X1"),
                    [](Row& r) {
                        // A type 42 document may belong to a person or to a company, so exactly
                        // one kind of name is wanted. This case has both, the next one neither,
                        // and the one after that only raz, which passes.
                        r.raz = "ACME INC";
                        r.pais = 249;
                    }),
         {"NOMBRE"}},
        {"a foreign document with neither",
         changedRow(person(42, "X1"),
                    [](Row& r) {
                        r.apl1 = "";
                        r.nom1 = "";
                        r.pais = 249;
                    }),
         {"NOMBRE"}},
        {"a foreign company",
         changedRow(person(42, "X1"),
                    [](Row& r) {
                        r.apl1 = r.nom1 = "";
                        r.raz = "ACME";
                        r.pais = 249;
                    }),
         {}},
        {"a company without a name", changedRow(nit, [](Row& r) { r.raz = ""; }), {"RAZON"}},
        {"a company with a surname", changedRow(nit, [](Row& r) { r.apl2 = "GOMEZ"; }), {"RAZON"}},
        {"a place that is no city",
         changedRow(nit,
                    [](Row& r) {
                        // 5/2 is not in kCities although 5/1 is, so the municipality has to be
                        // looked up together with its department.
                        r.dpto = 5;
                        r.mun = 2;
                    }),
         {"LUGAR"}},
        {"a foreign company keeps its place",
         changedRow(nit,
                    [](Row& r) {
                        // Under type 44 the place 0/0 gives EXTRANJERO and not LUGAR, and the
                        // letter in the identification is accepted. The country is left at 169
                        // from the base row.
                        r.tdoc = 44;
                        r.nid = "X9";
                        r.dpto = 0;
                        r.mun = 0;
                    }),
         {"EXTRANJERO"}},
        {"no country", changedRow(nit, [](Row& r) { r.pais = 0; }), {"PAIS"}},
        {"a negative amount", changedRow(nit, [](Row& r) { r.pag = "-5"; }), {"NEGATIVO"}},
        {"a fraction of a peso", changedRow(nit, [](Row& r) { r.pag = "10.5"; }), {"DECIMALES"}},
        {"small amounts are exempt but for their amounts",
         changedRow(nit,
                    [](Row& r) {
                        // The amount rules still hold for this row, and -0.25 breaks both of them,
                        // in this order. The place 0/0 goes unreported because of the exemption.
                        r.tdoc = 43;
                        r.nid = "222222222";
                        r.dv = 0;
                        r.dpto = 0;
                        r.mun = 0;
                        r.pag = "-0.25";
                    }),
         {"NEGATIVO", "DECIMALES"}},
        // Only the row the small amounts make is exempt: type 43 and 222222222 together.
        {"type 43 with an empty identification",
         changedRow(nit,
                    [](Row& r) {
                        // With the identification empty the exemption is lost, so NID is reported.
                        // The name and the place are still good, which keeps it the only rule.
                        r.tdoc = 43;
                        r.nid = "";
                        r.dv = 0;
                        r.raz = "CUANTIAS MENORES";
                    }),
         {"NID"}},
        {"the small-amounts identification under type 13",
         changedRow(person(13, "222222222"),
                    [](Row& r) {
                        // Type 13 wants a person's names. The identification 222222222 alone earns
                        // no exemption, so a row with only raz is reported.
                        r.apl1 = r.nom1 = "";
                        r.raz = "CUANTIAS MENORES";
                    }),
         {"NOMBRE"}},
    };
    // The name of the case is printed on failure, since the comparison alone shows only the two
    // lists of rules.
    for (const Case& c : cases) EXPECT_EQ(rulesOf(c.row), c.rules) << c.what;

    // One third party twice under one concept; the small-amounts row too.
    const Row small = changedRow(nit, [](Row& r) {
        // This row is exempt from the rules on identification and place but not from the one on
        // duplicates, which the table below shows by holding it twice.
        r.tdoc = 43;
        r.nid = "222222222";
        r.dv = 0;
        r.dpto = r.mun = 0;
    });
    // The concept is part of what makes a row a duplicate: this one shares the third party of row
    // 1 and must not be reported.
    const Row otherConcept = changedRow(nit, [](Row& r) { r.cpt = "5004"; });
    // Rows count from 1. Row 3 repeats row 1 and row 5 repeats row 4, so two problems are
    // expected, each on the later row of its pair, with the earlier row told in the detail.
    const auto problems = checkOutput(outputOf({nit, otherConcept, nit, small, small}), kCities, std::nullopt);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].rule, "DUPLICADO");
    EXPECT_EQ(problems[0].row, 3u);
    EXPECT_NE(problems[0].detail.find("fila 1"), std::string::npos) << problems[0].detail;
    EXPECT_EQ(problems[1].row, 5u);
    EXPECT_EQ(validationRule("DUPLICADO").severity, Severity::Error);

    // Rows with no identification (1012's, by its rule) are told once each, not as duplicates.
    const Row blank = changedRow(nit, [](Row& r) { r.nid = ""; });
    std::vector<std::string> rules;
    for (const Problem& p : checkOutput(outputOf({blank, blank, blank}), kCities, std::nullopt))
        rules.push_back(p.rule);
    EXPECT_EQ(rules, (V{"NID", "NID", "NID"}));
}

// A document type is read as the table holds it, however wide its column.
TEST(Validation, DocumentTypeAsWritten) {
    // Each value could pass for type 13 if it were narrowed on the way: 4294967309 is 2^32 + 13
    // and wraps to 13 in 32 bits, 13.5 truncates to it and -13 loses its sign. The twenty nines
    // fit no 64-bit integer, so reading them must not fail either.
    for (const char* tdoc : {"4294967309", "99999999999999999999", "13.5", "-13"}) {
        Table t = outputOf({person(13, "52123456")});
        // The cell is replaced after the table is built because Row holds tdoc as an int, which
        // could carry neither the fraction nor the larger numbers.
        t.at(0, t.column("tdoc")) = numberValue(tdoc);
        const auto problems = checkOutput(t, kCities, std::nullopt);
        ASSERT_FALSE(problems.empty()) << tdoc;
        EXPECT_EQ(problems[0].rule, "TDOC") << tdoc;
        // The problem keeps the type as text, so the report can show the very value that is in the
        // table.
        EXPECT_EQ(problems[0].tdoc, tdoc);
        EXPECT_NE(problems[0].detail.find(tdoc), std::string::npos) << problems[0].detail;
    }
    EXPECT_EQ(validationRule("EXTRANJERO").severity, Severity::Warning);
}

TEST(Validation, HeaderAgainstItsOutput) {
    // Builds two rows, the default one of 1000 and one of the given amount, so that the total is
    // 1000 plus the argument. The second row has its own NIT with the right digit, to be neither a
    // duplicate nor a DV error.
    auto outputTotalling = [](const char* second) {
        return outputOf({Row{}, [&] {
                             Row r;
                             r.nid = "890321567";
                             r.dv = 0;
                             r.pag = second;
                             return r;
                         }()});
    };
    const Table output = outputTotalling("500");      // 1500
    const Table negative = outputTotalling("-1500");  // -500
    struct Case {
        const char* what;
        // Either 0 or 1: the loop that fills the header writes to row 0 on every turn, so a larger
        // number would leave blank rows behind it.
        int rows;  // 0: none
        int ano, cantreg;
        const char* valortotal;
        Date from, to;
        size_t problems;
        const Table* output;
        bool unsignedTotal;
    };
    const Date jan = Date::fromYmd(2011, 1, 1), dec = Date::fromYmd(2011, 12, 31);
    // Taken from the registry rather than written as false, so the two cases that use it also test
    // the registration of 1006. They hold only while its flag is off: -500 is then accepted and
    // 500 reported.
    const bool of1006 = findFormat(1006)->headerTotalUnsigned;
    for (const Case& c : {Case{"agrees", 1, 2011, 2, "1500", jan, dec, 0, &output, false},
                          Case{"no row", 0, 0, 0, "0", {}, {}, 1, &output, false},
                          Case{"another count", 1, 2011, 3, "1500", jan, dec, 1, &output, false},
                          Case{"another total", 1, 2011, 2, "1499", jan, dec, 1, &output, false},
                          Case{"dates reversed", 1, 2011, 2, "1500", dec, jan, 1, &output, false},
                          Case{"another year", 1, 2010, 2, "1500", jan, dec, 1, &output, false},
                          // A total that keeps its sign (1006's vimp), and one told as its magnitude.
                          Case{"signed total kept", 1, 2011, 2, "-500", jan, dec, 0, &negative, of1006},
                          Case{"signed total as magnitude", 1, 2011, 2, "500", jan, dec, 1, &negative, of1006},
                          Case{"magnitude kept", 1, 2011, 2, "500", jan, dec, 0, &negative, true},
                          Case{"magnitude with its sign", 1, 2011, 2, "-500", jan, dec, 1, &negative, true}}) {
        // The second member names the output column whose sum is compared with valortotal. The
        // third says whether the header tells that sum without its sign.
        HeaderCheck h{Table(headerTableSchema()), "pag", c.unsignedTotal};
        for (int i = 0; i < c.rows; ++i) {
            h.rows.appendBlankRow();
            h.rows.at(0, h.rows.column("ano")) = Value::number(c.ano);
            h.rows.at(0, h.rows.column("cantreg")) = Value::number(c.cantreg);
            h.rows.at(0, h.rows.column("valortotal")) = numberValue(c.valortotal);
            h.rows.at(0, h.rows.column("fecinicial")) = Value::date(c.from);
            h.rows.at(0, h.rows.column("fecfinal")) = Value::date(c.to);
        }
        size_t problems = 0;
        // Only ENCABEZADO is counted, because the output with -1500 breaks NEGATIVO as well, and
        // that must not disturb the number expected of the header.
        for (const Problem& p : checkOutput(*c.output, kCities, h)) problems += p.rule == "ENCABEZADO";
        EXPECT_EQ(problems, c.problems) << c.what;
    }

    // A header table without a field the check compares: told, naming the table and the field.
    std::vector<FieldDef> fields = headerTableSchema().fields();
    // The comparison is exact and the schema keeps its names in capitals. Written in small
    // letters, this would remove nothing and the check would find its field, although column()
    // above accepts "cantreg".
    std::erase_if(fields, [](const FieldDef& f) { return f.name == "CANTREG"; });
    HeaderCheck h{Table(Schema(fields)), "pag", false, "ENCA1001.DBF"};
    // The row is left blank, so its year, dates and total do not agree with the output either.
    // Exactly one problem is expected all the same: the missing field is told instead of the
    // comparisons.
    h.rows.appendBlankRow();
    const auto problems = checkOutput(output, kCities, h);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rule, "ENCABEZADO");
    EXPECT_EQ(problems[0].detail, "La tabla ENCA1001.DBF no tiene el campo CANTREG");
}

namespace {

// Runs the batch program inside the test process, with the name of the company's folder put before
// the arguments as its first one. The caller's string is replaced, not extended, and holds
// standard output followed by the error text, so the order of lines across the two streams is
// lost.
int cli(const CompanyFixture& c, std::vector<std::string> args, std::string& out) {
    std::ostringstream o, e;
    args.insert(args.begin(), c.ws().companyFolder.filename().string());
    const int status = runCli(args, c.launch(), o, e);
    out = o.str() + e.str();
    return status;
}

// A movement of one account for one third party. The group "01" is also the key under which its
// concept 5002 is stored, and the two must agree for the concept to be found.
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
    // The row starts from the blank of each field, so the schema may grow without a change here.
    // The count and the total stay blank: the clean run further on expects no errors, so
    // generation has to fill them. Call this once and before generating, since every call appends
    // another row.
    StoredTable t = StoredTable::load(resolveTable(c.company(), "ENCA1001.DBF"));
    std::vector<Value> row;
    for (const auto& f : t.rows().schema().fields()) row.push_back(Table::blankOf(f));
    row[t.column("ano")] = Value::number(2011);
    row[t.column("formato")] = Value::number(1001);
    row[t.column("fecinicial")] = Value::date(Date::fromYmd(2011, 1, 1));
    row[t.column("fecfinal")] = Value::date(Date::fromYmd(2011, 12, 31));
    t.append(std::move(row));
    t.save();
}

// Puts the list of cities in the launch folder, not in the company's. Codes are text padded with
// zeros, so "11" and "001" here have to be read as the pair 11/1.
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
    company.writeParameters(1001,
                            {{{"codval", "2.3.65"}, {"cptval", "5002"}, {"deducion", "PAG"}, {"porcenta", "100"}}});
    // With the minimums at 0 the payments of 10 and 0.5 stay under their own NIT instead of being
    // gathered into the small-amounts row, which the rows expected below depend on.
    company.setMinimum(1001, "0", "0");
    std::string out;
    // Not yet generated gives exit 1 with an info line, not 3: the company is in order and only a
    // step is missing.
    EXPECT_EQ(cli(company, {"validar", "1001"}, out), 1);
    EXPECT_NE(out.find("info: Debe Generar el Formato 1001 Primero\n"), std::string::npos) << out;

    company.writeMovements({payment("2.3.65.15", "800191045", 1, "1000")});
    Recorder notes;
    ASSERT_EQ(generate(1001, company.ws(), notes), Outcome::Done);
    EXPECT_EQ(cli(company, {"validar", "1001"}, out), 0) << out;
    EXPECT_NE(out.find("info: Validación Formato 1001: 0 errores, 0 advertencias\n"), std::string::npos) << out;

    // The last two payments share a NIT and fold into one output row of 10 + 0.5 = 10.5. That row
    // has digit 3 where 0 is due, an error, and a fraction, a warning, and two accounts feed it.
    company.writeMovements({payment("2.3.65.15", "800191045", 1, "1000"), payment("2.3.65.20", "890321567", 3, "10"),
                            payment("2.3.65.25", "890321567", 3, "0.5")});
    ASSERT_EQ(generate(1001, company.ws(), notes), Outcome::Done);
    EXPECT_EQ(cli(company, {"validar", "1001"}, out), 1) << out;
    EXPECT_NE(out.find("info: Validación Formato 1001: 1 errores, 1 advertencias\n"), std::string::npos) << out;
    // The report is read back by an independent reader, cell by cell. Numeric cells print as
    // floats, so the row shows as 2.0, while tdoc prints as 31 because it is stored as text.
    ASSERT_EQ(runPython(company.output(), "read.py", R"(
import xlrd
sheet = xlrd.open_workbook('validacion1001.xls').sheet_by_index(0)
for i in range(sheet.nrows): print('|'.join(str(c.value) for c in sheet.row(i)))
)",
                        out),
              0)
        << out;
    EXPECT_EQ(out,
              "fila|cpt|tdoc|nid|regla|gravedad|detalle|cuentas\n"
              "2.0|5002|31|890321567|DV|ERROR|NIT 890321567 con dígito de verificación 3; le corresponde 0|"
              "2.3.65.20, 2.3.65.25\n"
              "2.0|5002|31|890321567|DECIMALES|ADVERTENCIA|PAG 10.5 tiene fracción de peso|2.3.65.20, 2.3.65.25\n");

    // Nothing checked is no answer "without errors".
    EXPECT_EQ(cli(company, {"validar", "1013"}, out), 1);
    EXPECT_NE(out.find("info: Formato No Desarrollado\n"), std::string::npos) << out;
    // One faulty format is enough for exit 1 over all of them, and its summary line is the same as
    // when it is checked alone.
    EXPECT_EQ(cli(company, {"validar", "todos"}, out), 1);
    EXPECT_NE(out.find("info: Validación Formato 1001: 1 errores, 1 advertencias\n"), std::string::npos) << out;
    // A number that is no format at all is a mistake in the command, told apart by exit 2. 1013
    // above is a known format that has no generator, hence exit 1.
    EXPECT_EQ(cli(company, {"validar", "1099"}, out), 2) << out;
}

namespace {

// A company whose 1001 output has a row with an error and one with a
// warning, fed by accounts 2.3.65.20 and 2.3.65.25.
struct Generated1001 {
    CompanyFixture company;
    Generated1001() {
        writeCities(company);
        fillHeader(company);
        company.writeParameters(1001,
                                {{{"codval", "2.3.65"}, {"cptval", "5002"}, {"deducion", "PAG"}, {"porcenta", "100"}}});
        company.setMinimum(1001, "0", "0");
        company.writeMovements({payment("2.3.65.15", "800191045", 1, "1000"),
                                payment("2.3.65.20", "890321567", 3, "10"),
                                payment("2.3.65.25", "890321567", 3, "0.5")});
        Recorder notes;
        // Throws instead of asserting because the fatal assertions of GoogleTest return from the
        // function and cannot be used in a constructor. The exception fails the test that wanted
        // the fixture.
        if (generate(1001, company.ws(), notes) != Outcome::Done) throw std::runtime_error("1001 not generated");
    }
    std::filesystem::path output() const { return company.output() / "alltracon1001.dbf"; }
    std::filesystem::path working() const { return company.company() / "ALLTRACON1.dbf"; }
};

// A table written again with its fields and rows changed.
void rewrite(const std::filesystem::path& file,
             const std::function<void(std::vector<FieldDef>&, std::vector<std::vector<Value>>&)>& change) {
    // The table is read whole into memory before the file is removed. The change gets fields and
    // rows apart and has to keep them parallel: a field erased or added needs the same done to the
    // value at that index in every row. The language driver is carried over so that the text keeps
    // its encoding.
    const Table t = readTable(file);
    std::vector<FieldDef> fields = t.schema().fields();
    std::vector<std::vector<Value>> rows(t.rowCount());
    for (size_t r = 0; r < t.rowCount(); ++r)
        for (size_t c = 0; c < t.columnCount(); ++c) rows[r].push_back(t.at(r, c));
    change(fields, rows);
    Table out{Schema(fields), t.languageDriver()};
    for (auto& row : rows) out.appendRow(std::move(row));
    std::filesystem::remove(file);
    writeDbf(file, out);
}

void dropColumn(const std::filesystem::path& file, const std::string& name) {
    // The name must match in exact case, and a name that is not found leaves the table as it was.
    // The return right after the erase matters, since the indexes behind i have moved by then.
    rewrite(file, [&](std::vector<FieldDef>& fields, std::vector<std::vector<Value>>& rows) {
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i].name == name) {
                fields.erase(fields.begin() + long(i));
                for (auto& row : rows) row.erase(row.begin() + long(i));
                return;
            }
    });
}

std::vector<std::string> filesOf(const std::filesystem::path& folder, const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().rfind(prefix, 0) == 0) names.push_back(e.path().filename().string());
    // The order of a directory iterator is unspecified, so the names are sorted to be compared
    // with a fixed list. The order is that of text, not of the numbers in the names.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Every way the check met a table it could not use: a Spanish message naming
// the file (exit 3), or a problem reported (exit 1); never an abort, an
// English text or "0 errores" for what was not checked.
TEST(Validation, WhatCannotBeReadIsToldOrReported) {
    struct Case {
        const char* what;
        std::function<void(const Generated1001&)> change;
        int status;
        std::vector<std::string> told;  // lines of the batch program's output
    };
    const std::vector<Case> cases = {
        {"the output under two spellings",
         [](const Generated1001& g) {
             // Needs a file system that tells capitals from small letters. On another one the copy
             // would meet the output itself and copy_file would throw.
             std::filesystem::copy_file(g.output(), g.company.output() / "ALLTRACON1001.DBF");
         },
         3,
         {"el nombre existe con dos escrituras"}},
        {"a header table without a field",
         [](const Generated1001& g) { dropColumn(g.company.company() / "ENCA1001.DBF", "CANTREG"); },
         1,
         {"info: Validación Formato 1001: 2 errores, 1 advertencias"}},
        {"a wide document type",
         [](const Generated1001& g) {
             rewrite(g.output(), [](std::vector<FieldDef>& fields, std::vector<std::vector<Value>>& rows) {
                 // tdoc is the second column, index 1, and is widened so that the twenty digits
                 // fit. Both rows get a type that does not exist, giving two TDOC errors. The DV
                 // error of the second row goes away with its type 31, and the fraction stays as
                 // the one warning.
                 fields[1] = FieldDef::numeric("tdoc", 20);
                 rows[0][1] = numberValue("99999999999999999999");
                 rows[1][1] = numberValue("4294967309");
             });
         },
         1,
         {"info: Validación Formato 1001: 2 errores, 1 advertencias"}},
        {"an output without its identification",
         [](const Generated1001& g) { dropColumn(g.output(), "NID"); },
         1,
         {"info: Validación Formato 1001: 1 errores, 1 advertencias"}},
        {"a dangling link for the working table",
         [](const Generated1001& g) {
             // The output can still be checked, so the summary is expected as usual. Only the
             // accounts need the working table, and the failure to read it turns the exit code
             // into 3.
             std::filesystem::remove(g.working());
             std::filesystem::create_symlink(g.company.company() / "gone.dbf", g.working());
         },
         3,
         {"info: Validación Formato 1001: 1 errores, 1 advertencias", "alto: Error en el archivo", "ALLTRACON1.dbf"}},
    };
    for (const Case& c : cases) {
        // A new company for each case, since the change damages its files for good.
        Generated1001 g;
        c.change(g);
        std::string out;
        EXPECT_EQ(cli(g.company, {"validar", "1001"}, out), c.status) << c.what << "\n" << out;
        for (const std::string& t : c.told) EXPECT_NE(out.find(t), std::string::npos) << c.what << "\n" << out;
        // Fragments of exception texts that could leak through a failure. None may reach the user,
        // whatever the exit code is.
        for (const char* english : {"no field named", "number too large", "filesystem error", "terminate"})
            EXPECT_EQ(out.find(english), std::string::npos) << c.what << "\n" << out;
    }

    {
        // Every format: the one whose output cannot be told apart is told, as alone.
        Generated1001 g;
        // Uses the first entry of the table above, the output under two spellings. It has to stay
        // first, or the message expected below no longer fits.
        cases[0].change(g);
        std::string out;
        EXPECT_EQ(cli(g.company, {"validar", "todos"}, out), 3) << out;
        EXPECT_NE(out.find("el nombre existe con dos escrituras"), std::string::npos) << out;
    }

    // The problems named: the header's field, the missing column.
    Generated1001 g;
    dropColumn(g.company.company() / "ENCA1001.DBF", "CANTREG");
    dropColumn(g.output(), "NID");
    Recorder notes;
    ValidationSummary summary;
    EXPECT_EQ(validateFormat(g.company.ws(), 1001, notes, &summary), Outcome::Stopped);
    std::vector<std::string> details;
    for (const Problem& p : summary.problems) details.push_back(p.rule + ": " + p.detail);
    // What concerns a whole table comes before what concerns a row. The DV error is absent because
    // there is no NID to compute a digit from, while the rule on fractions needs only pag and
    // still runs.
    EXPECT_EQ(details, (std::vector<std::string>{"COLUMNA: La tabla alltracon1001.dbf no tiene la columna NID",
                                                 "ENCABEZADO: La tabla ENCA1001.DBF no tiene el campo CANTREG",
                                                 "DECIMALES: PAG 10.5 tiene fracción de peso"}));

    // 1011 reports no place: its check needs no tmciudad.
    CompanyFixture company;
    // The output is written by hand with just a concept and an amount, and writeCities is not
    // called for this company. The warning is the fraction in 1000.5.
    Table t(Schema({FieldDef::text("cpt", 4), FieldDef::numeric("sal", 20, 2)}), 0x03);
    t.appendRow({Value::text("8301"), numberValue("1000.5")});
    writeDbf(company.output() / "alltracon1011.dbf", t);
    std::string out;
    EXPECT_EQ(cli(company, {"validar", "1011"}, out), 1) << out;
    EXPECT_NE(out.find("info: Validación Formato 1011: 1 errores, 1 advertencias"), std::string::npos) << out;
}

// The report holds every problem: one sheet, or parts of a sheet's size
// named as the format's worksheets are; a check removes the earlier report,
// parts and all, also when it stops.
TEST(Validation, ReportHoldsEveryProblemAndNothingOlder) {
    Generated1001 g;
    const std::filesystem::path folder = g.company.output();
    // Counts the problems in a worksheet: its rows less the heading. It returns a value, so it can
    // only use EXPECT. If Python fails, stoi may throw on its output, and the text shown by the
    // EXPECT tells why.
    auto sheetRows = [&](const std::string& file) {
        std::string out;
        EXPECT_EQ(
            runPython(folder, "rows.py",
                      "import xlrd\nprint(xlrd.open_workbook('" + file + "').sheet_by_index(0).nrows - 1)\n", out),
            0)
            << out;
        return std::stoi(out);
    };

    // More problems than an Excel 2.x sheet has rows.
    std::vector<Problem> many(20000);
    for (size_t i = 0; i < many.size(); ++i) {
        many[i].row = i + 1;
        many[i].rule = "DECIMALES";
        many[i].severity = Severity::Warning;
        many[i].detail = "PAG 0.5 tiene fracción de peso";
    }
    // Parts are named by the index, from 0, of their first problem. With 16000 to a part, 20000
    // problems give -0 with 16000 and -16000 with the other 4000.
    EXPECT_EQ(writeReport(folder, 1001, many, 0x03).size(), 2u);
    EXPECT_EQ(filesOf(folder, "validacion"),
              (std::vector<std::string>{"validacion1001-0.xls", "validacion1001-16000.xls"}));
    EXPECT_EQ(sheetRows("validacion1001-0.xls"), 16000);
    EXPECT_EQ(sheetRows("validacion1001-16000.xls"), 4000);

    // The check of the format in sheets of one problem: both of its problems, in order.
    Recorder notes;
    ValidationSummary summary;
    // The last argument is the number of problems per sheet. With 1, the two problems make parts
    // -0 and -1. The list of files also shows that the part -16000 written before is gone,
    // although this check writes no file of that name.
    EXPECT_EQ(validateFormat(g.company.ws(), 1001, notes, &summary, 1), Outcome::Stopped);
    EXPECT_EQ(notes.lines().back(), "info: Validación Formato 1001: 1 errores, 1 advertencias");
    EXPECT_EQ(filesOf(folder, "validacion"),
              (std::vector<std::string>{"validacion1001-0.xls", "validacion1001-1.xls"}));
    EXPECT_EQ(summary.worksheets.size(), 2u);
    EXPECT_EQ(summary.worksheet, folder / "validacion1001-0.xls");
    EXPECT_EQ(sheetRows("validacion1001-1.xls"), 1);

    // The whole report fits one sheet again.
    EXPECT_EQ(validateFormat(g.company.ws(), 1001, notes), Outcome::Stopped);
    // Back to a single sheet, the name has no suffix, so nothing would be overwritten by chance:
    // the parts have to be removed on purpose.
    EXPECT_EQ(filesOf(folder, "validacion"), std::vector<std::string>{"validacion1001.xls"});
    EXPECT_EQ(sheetRows("validacion1001.xls"), 2);

    // A check that cannot run leaves no report of an earlier one.
    std::filesystem::copy_file(g.output(), folder / "ALLTRACON1001.DBF");
    // Two spellings of the output give Failed, where the batch program exits with 3, while
    // problems found give Stopped. The report of the check just before must be gone in both cases.
    EXPECT_EQ(validateFormat(g.company.ws(), 1001, notes), Outcome::Failed);
    EXPECT_TRUE(filesOf(folder, "validacion").empty());
    EXPECT_EQ(validateFormat(g.company.ws(), 1001, notes, &summary, 1), Outcome::Failed);
    std::filesystem::remove(folder / "ALLTRACON1001.DBF");
    // Writes a report in parts again, so that the next check, which finds no output, has something
    // to remove.
    EXPECT_EQ(validateFormat(g.company.ws(), 1001, notes, &summary, 1), Outcome::Stopped);
    std::filesystem::remove(g.output());
    EXPECT_EQ(validateFormat(g.company.ws(), 1001, notes), Outcome::Stopped);
    EXPECT_EQ(notes.lines().back(), "info: Debe Generar el Formato 1001 Primero");
    EXPECT_TRUE(filesOf(folder, "validacion").empty());
}

// The accounts are traced where the run that wrote the output wrote the
// working table, whatever the files' times say: a copy of the company, file
// times of two seconds, a later run of another format on the same table.
TEST(Validation, AccountsFollowTheRunThatWroteTheWorkingTable) {
    auto accountsOf = [](const Workspace& ws) {
        Recorder notes;
        ValidationSummary summary;
        EXPECT_EQ(validateFormat(ws, 1001, notes, &summary), Outcome::Stopped);
        // The dash stands for a check that found no problem at all, to keep it apart from a
        // problem whose accounts are empty, which the last case expects.
        return summary.problems.empty() ? std::string("-") : summary.problems[0].accounts;
    };
    const std::string fed = "2.3.65.20, 2.3.65.25";
    {
        // Copied in another order: the output older than its working table.
        Generated1001 g;
        const auto t = std::filesystem::last_write_time(g.working());
        // Five seconds is more than the two-second step of coarse file times, so the output is
        // plainly the older file. A check that compared times would refuse to trace here.
        std::filesystem::last_write_time(g.output(), t - std::chrono::seconds(5));
        EXPECT_EQ(accountsOf(g.company.ws()), fed);

        // A copy of the whole company folder.
        TempDir copy;
        std::filesystem::copy(g.company.company(), copy.path() / "EMP01", std::filesystem::copy_options::recursive);
        Workspace ws = g.company.ws();
        // Both folders have to be moved to the copy. The workspace was copied from the original
        // company and would otherwise go on using its files.
        ws.companyFolder = copy.path() / "EMP01";
        ws.outputFolder = ws.companyFolder / "exogena";
        EXPECT_EQ(accountsOf(ws), fed);
    }
    {
        // Another format's run rewrites the working table within the same two seconds.
        Generated1001 g;
        const auto t = std::filesystem::last_write_time(g.output());
        Recorder notes;
        FormatRun other(g.company.ws(), notes, 1010);
        // Writes back the same rows that were there, so neither the contents nor, once the time is
        // set below, the date tells the two runs apart. What remains is which format's run wrote
        // the table, and for 1001 no accounts may be told.
        other.writeWorkingTable("ALLTRACON1", readTable(g.working()));
        other.finish("hecho");
        // Has to come after the run has finished, because writing the table gives it a new time.
        std::filesystem::last_write_time(g.working(), t);
        EXPECT_EQ(accountsOf(g.company.ws()), "");
    }
}

// The demo company of 300,000 movements with every 1001 account split at
// 33.33 %: more fractions of a peso than an Excel 2.x sheet holds, every
// one in the report.
TEST(Validation, DemoOfThreeHundredThousandMovementsReportsEveryWarning) {
    TempDir dir;
    const std::string bin = QUENARA_BIN_DIR;
    std::string out;
    ASSERT_EQ(runCommand("'" + bin + "/quenara-demo' '" + dir.path().string() + "' --movimientos 300000 2>&1", &out), 0)
        << out;
    StoredTable parameters = StoredTable::load(resolveTable(dir.path() / "EMP01", "FORM1001.DBF"));
    // A share of 33.33 % leaves a fraction in most whole amounts: 1000 becomes 333.30. The table
    // has to be saved before the format is generated, since the generator runs as another process
    // and reads it from disk.
    for (size_t r = 0; r < parameters.rows().rowCount(); ++r)
        parameters.rows().at(r, parameters.column("porcenta")) = numberValue("33.33");
    parameters.save();
    const std::string cli = "cd '" + dir.path().string() + "' && '" + bin + "/quenara-cli' EMP01 ";
    ASSERT_EQ(runCommand(cli + "generar 1001 2>&1", &out), 0) << out;
    // Exit 0 in spite of thousands of warnings: only errors make the batch program fail.
    ASSERT_EQ(runCommand(cli + "validar 1001 2>&1", &out), 0) << out;
    const std::string told = "info: Validación Formato 1001: 0 errores, ";
    const size_t at = out.find(told);
    ASSERT_NE(at, std::string::npos) << out;
    // stoul stops at the first character that is no digit, so the word after the number does no
    // harm.
    const size_t warnings = std::stoul(out.substr(at + told.size()));
    // An Excel 2.x sheet has 16384 rows, one of them taken by the heading. Above 16383 problems
    // the report must be split, which is why the names expected below all carry a suffix.
    EXPECT_GT(warnings, 16383u) << out;
    // The parts are sorted by the number that follows the 15 characters of "validacion1001-". As
    // text, -112000 would come before -16000.
    ASSERT_EQ(runPython(dir.path() / "EMP01" / "exogena", "rows.py", R"(
import glob, xlrd
for f in sorted(glob.glob('validacion1001*.xls'), key=lambda f: int(f[15:-4] or 0)):
    print(f, xlrd.open_workbook(f).sheet_by_index(0).nrows - 1)
)",
                        out),
              0)
        << out;
    // Rebuilds the list from the count the program told: each part begins where the last one ended
    // and is full except perhaps the final one. Any warning lost or repeated between parts changes
    // a number here.
    std::string expected;
    for (size_t first = 0; first < warnings; first += kProblemsPerSheet)
        expected += "validacion1001-" + std::to_string(first) + ".xls " +
                    std::to_string(std::min(kProblemsPerSheet, warnings - first)) + "\n";
    EXPECT_EQ(out, expected);
}
