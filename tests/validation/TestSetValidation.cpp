// The check of the tax year 2025 formats: a clean output of each format of
// the set passes, each check finds its one planted fault, the header is held
// to the tax year, the concept lists take the installation's additions, and
// the batch program checks the set's files beside the first edition's.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "BatchRun.h"
#include "CompanyFixture.h"
#include "DbfReader.h"
#include "DbfWriter.h"
#include "FileNames.h"
#include "FormatRegistry.h"
#include "Layouts.h"
#include "Python.h"
#include "SetSettings.h"
#include "SetValidation.h"
#include "TableError.h"
#include "TempDir.h"

using namespace quenara;
using namespace quenara::test;

namespace {

// Department and municipality pairs the checks accept. Clean rows use 11/1, and the LUGAR case
// uses 5/2, which passes for a known department but is no pair here.
const Cities kCities = {{11, 1}, {5, 1}};
using RowText = std::map<std::string, std::string>;  // attribute -> value ("" blank)

// The output layout of a format of the set: codes N(digits), amounts
// N(20,0), texts as wide as the version takes (250 at most: raz).
Schema layoutOf(const VersionSchema& v, const std::map<std::string, std::string>& renamed = {}) {
    // Fields are pushed in the order of the version's attributes; tableOf depends on this, since
    // it fills each row by position and not by name.
    std::vector<FieldDef> fields;
    for (const Attribute& a : v.attributes) {
        std::string name = a.name;
        // Only the name changes: width and type still come from the version's attribute, so a
        // renamed column differs from the right one in nothing else.
        if (auto it = renamed.find(name); it != renamed.end()) name = it->second;
        if (a.kind == AttributeKind::Text) fields.push_back(FieldDef::text(name, std::min(a.maxLength, 250)));
        else if (a.kind == AttributeKind::Code) fields.push_back(FieldDef::numeric(name, a.maxLength));
        else fields.push_back(FieldDef::numeric(name, 20, 0));
    }
    return Schema(fields);
}

// A clean row of the format: a company with its NIT in Bogotá (2276: an
// employee), a concept of the format's list, every amount 1000.
RowText cleanRow(const VersionSchema& v) {
    RowText c;
    // Amounts start at 1000 and the rest blank; the lines below then fill in fields without asking
    // whether the format has them. That is harmless, because tableOf looks up only the version's
    // own attributes and drops other keys.
    for (const Attribute& a : v.attributes) c[a.name] = a.kind == AttributeKind::Amount ? "1000" : "";
    // The lists are ordered sets, so this takes the lowest concept, 5002 for 1001, as the text
    // expected for a repeated key shows. A format with a concept column but no list keeps it blank
    // here.
    if (v.conceptColumn && concepts2025().count(v.format))
        c["cpt"] = std::to_string(*concepts2025().at(v.format).begin());
    // Formats differ in what they call the identification (1004 has nit, 1001 has nid), so both
    // get the number. The check digit 1 below belongs to 800191045: change one and the other must
    // follow, or the DV check reports the row.
    for (const char* n : {"nid", "nit"}) c[n] = "800191045";
    c["tdoc"] = "31";
    c["dv"] = "1";
    c["raz"] = "PROVEEDOR S.A.S.";
    c["dir"] = "CALLE 10 20 30";
    c["dpto"] = "11";
    // 1003 names the municipality mcpo where others use mun; both are filled so that one row
    // serves them all.
    c["mun"] = c["mcpo"] = "1";
    c["pais"] = "169";
    c["dec"] = "2";
    // The employee goes in columns of his own (tdocb, nitb, pap, pno), and raz is emptied because
    // a natural person is named by surname and first name.
    if (v.format == 2276) {
        c["entinfo"] = "1";
        c["tdocb"] = "13";
        c["nitb"] = "52123456";
        c["pap"] = "PEREZ";
        c["pno"] = "ANA";
        c["raz"] = "";
    }
    return c;
}

// An empty string becomes an empty Value, not a zero or an empty text. The cases depend on the
// difference: retp "" plants a blank amount, while reta "0" is an amount that was given.
Value valueOf(const FieldDef& f, const std::string& s) {
    if (s.empty()) return Value();
    return f.isNumeric() ? numberValue(s) : Value::text(s);
}

Table tableOf(const VersionSchema& v, const std::vector<RowText>& rows,
              const std::map<std::string, std::string>& renamed = {}) {
    Table t(layoutOf(v, renamed), 0x03);
    for (const RowText& r : rows) {
        std::vector<Value> values;
        for (size_t i = 0; i < v.attributes.size(); ++i) {
            // The lookup uses the version's name even when the column was renamed, so a renamed
            // column still carries its value. A misspelt attribute in a test case would be ignored
            // here without any failure, leaving the row clean.
            auto it = r.find(v.attributes[i].name);
            values.push_back(valueOf(t.schema()[i], it == r.end() ? "" : it->second));
        }
        t.appendRow(std::move(values));
    }
    return t;
}

const VersionSchema& schemaOf(int format) {
    // Throws on an unknown format so that the test fails with its number, where dereferencing the
    // null would end the whole program.
    const VersionSchema* v = versionSchema("ag2025", format);
    if (!v) throw std::logic_error("no schema for " + std::to_string(format));
    return *v;
}

// Runs the column check and then the row checks, and returns the rule names in the order reported.
// The header and the countries are left out, as they have tests of their own.
std::vector<std::string> rulesOf(const Table& output, int format) {
    const VersionSchema& v = schemaOf(format);
    const auto list = concepts2025().find(format);
    std::vector<Problem> problems = missingVersionColumns(output, v, "alltracon.dbf");
    // A format without a concept list passes null, which leaves its concepts unchecked; an empty
    // list would be a different thing to pass.
    for (Problem& p :
         checkSetOutput(output, v, kCities, list == concepts2025().end() ? nullptr : &list->second, std::nullopt))
        problems.push_back(std::move(p));
    std::vector<std::string> out;
    for (const Problem& p : problems) out.push_back(p.rule);
    return out;
}

// Takes the row by value, so the caller's row stays as it was and can serve for the next case.
RowText changed(RowText row, const RowText& changes) {
    for (const auto& [k, v] : changes) row[k] = v;
    return row;
}

// A second third party of the row's format, under the same concept.
RowText another(const VersionSchema& v) {
    RowText c = cleanRow(v);
    // A format without an identification column tells its rows apart by concept, so there the
    // second row gets concept 1101 instead of another number. Without a difference in the key the
    // pair would be reported as REPETIDO. The check digit 0 set next is that of 890321567.
    c[v.identification ? v.identification : "cpt"] = v.identification ? "890321567" : "1101";
    c["dv"] = "0";
    return c;
}

}  // namespace

// Two rows with different keys are checked for each format, so the test for repeats also has
// something to compare and pass.
TEST(SetValidation, CleanOutputOfEveryFormatHasNoProblem) {
    size_t checked = 0;
    for (const FormatEntry* e : formatsOf("ag2025")) {
        const VersionSchema& v = schemaOf(e->number);
        // The version's attributes in the order the layouts of the set give.
        std::vector<std::string> amounts;
        for (const Attribute& a : v.attributes)
            if (a.kind == AttributeKind::Amount) amounts.push_back(a.name);
        // The registry and the version's schema each list the amounts; comparing them in order
        // keeps the two from drifting apart. 1010 has one more amount in its schema, por, which
        // the registry does not count among its amount columns.
        std::vector<std::string> expected(e->amountColumns.begin(), e->amountColumns.end());
        if (e->number == 1010) expected.push_back("por");
        EXPECT_EQ(amounts, expected) << e->number;
        EXPECT_EQ(rulesOf(tableOf(v, {cleanRow(v), another(v)}), e->number), std::vector<std::string>{}) << e->number;
        ++checked;
    }
    // Without this count an empty list of formats would skip the loop and the test would pass
    // having checked nothing.
    EXPECT_EQ(checked, 12u);
}

TEST(SetValidation, EachCheckFindsItsPlantedFault) {
    using V = std::vector<std::string>;
    struct Case {
        int format;
        const char* what;
        RowText change;  // on the clean row
        // The exact list expected, in order; empty when the change must be accepted.
        V rules;
    };
    // A natural person: named by surname and name, not in raz.
    const RowText person = {{"tdoc", "13"}, {"raz", ""}, {"apl1", "GARCIA"}, {"nom1", "PEDRO"}};
    // The row for small amounts grouped under 222222222 with type 43: no address is asked of it
    // although the country stays 169. The withholding columns are zero while the other amounts
    // keep their 1000, so CEROS does not apply. Setting reta to 150 is then enough to draw
    // MENORES.
    const RowText smallAmounts = {{"tdoc", "43"}, {"nid", "222222222"}, {"raz", "CUANTIAS MENORES"},
                                  {"dir", ""},    {"dpto", ""},         {"mun", ""},
                                  {"retp", "0"},  {"reta", "0"},        {"comun", "0"},
                                  {"ndom", "0"}};
    // Each change must trip its own check and no other, which is why some cases carry extra
    // fields. Those that give a natural person's document type usually start from `person`, since
    // a person named only in raz would add NOMBRE to the result.
    const std::vector<Case> cases = {
        {1001, "the current document types", changed(person, {{"tdoc", "47"}}), {}},
        {1001, "a type no longer taken", {{"tdoc", "44"}}, {"TDOC"}},
        {1003, "43 is not 1003's", {{"tdoc", "43"}, {"nid", "444444001"}, {"dv", "0"}}, {"TDOC"}},
        {2276, "nor 2276's", {{"tdocb", "43"}, {"nitb", "X1"}}, {"TDOC"}},
        {2276, "the other parties' types too", {{"tdocpcc", "44"}, {"nitpcc", "9"}}, {"TDOC"}},
        {1001, "a required identification", {{"nid", ""}}, {"REQUERIDO"}},
        {2276, "the employee's first name", {{"pno", ""}}, {"REQUERIDO"}},
        {1003, "1003 always takes the address", {{"dir", ""}}, {"REQUERIDO"}},
        {1001, "an amount left blank", {{"retp", ""}}, {"REQUERIDO"}},
        // A blank number of a dBase table reads 0.
        {2276, "no kind of informant", {{"entinfo", "0"}}, {"REQUERIDO"}},
        {1001, "no document type", {{"tdoc", "0"}}, {"REQUERIDO"}},
        {1010, "a percentage without decimals", {{"dec", "0"}}, {}},
        {1003, "an address shorter than 8", {{"dir", "CL 1"}}, {"LONGITUD"}},
        {1008, "an address of one character", {{"dir", "X"}}, {"LONGITUD"}},
        {1012, "a code with too many digits", {{"dv", "12"}}, {"LONGITUD"}},
        // The authority's digits of each amount: 18, 20 for a few.
        {1001, "an amount of 19 digits", {{"pago", "1000000000000000000"}}, {"LONGITUD"}},
        {1011, "where the format takes 20", {{"sal", "1000000000000000000"}}, {}},
        {1001, "a negative amount", {{"pago", "-5"}}, {"PESOS"}},
        {1007, "a fraction of a peso", {{"ibru", "10.5"}}, {"PESOS"}},
        {1006, "every amount zero", {{"imp", "0"}, {"iva", "0"}, {"icon", "0"}}, {"CEROS"}},
        {1001, "small amounts without withholding", smallAmounts, {}},
        {1001, "small amounts with withholding", changed(smallAmounts, {{"reta", "150"}}), {"MENORES"}},
        {1001, "222222222 under another type", changed(person, {{"nid", "222222222"}}), {"RESERVADO"}},
        {1012, "444444500 under another type", {{"tdoc", "42"}, {"nid", "444444500"}}, {"RESERVADO"}},
        {1012, "a foreign party's number", {{"tdoc", "43"}, {"nid", "444444500"}, {"pais", "249"}}, {}},
        {1001, "letters in a NIT", {{"nid", "80019104A"}}, {"NID"}},
        {1001, "a passport of letters and digits", changed(person, {{"tdoc", "41"}, {"nid", "AB12345"}}), {}},
        {1001, "a passport with a dash", changed(person, {{"tdoc", "41"}, {"nid", "AB-12345"}}), {"NID_TEXTO"}},
        {1003, "a wrong check digit", {{"dv", "7"}}, {"DV"}},
        {1001, "a party in Colombia without address", {{"dir", ""}}, {"DIRECCION"}},
        {1010, "nor municipality", {{"mun", "0"}}, {"DIRECCION"}},
        {1001, "a foreign party needs none", {{"dir", ""}, {"dpto", ""}, {"mun", ""}, {"pais", "249"}}, {}},
        {1003, "a place that is no city", {{"dpto", "5"}, {"mcpo", "2"}}, {"LUGAR"}},
        {1007, "no country", {{"pais", "0"}}, {"PAIS"}},
        {1001, "labour is no longer 1001's", {{"cpt", "5001"}}, {"CONCEPTO"}},
        {1009, "a concept not in 1009's list", {{"cpt", "2205"}}, {"CONCEPTO"}},
        {1006, "a person named in raz", {{"tdoc", "13"}, {"nid", "71222333"}, {"raz", "PEDRO GARCIA"}}, {"NOMBRE"}},
        {1004, "or in 1004's", {{"tdoc", "13"}, {"nit", "71222333"}, {"raz", "PEDRO GARCIA"}}, {"NOMBRE"}},
        {1006, "a person by surname and name", changed(person, {{"nid", "71222333"}}), {}},
        {1001, "a person without a first name", changed(person, {{"nom1", ""}}), {"NOMBRE"}},
        {1008, "even with a raz", changed(person, {{"apl1", ""}, {"raz", "PEDRO"}}), {"NOMBRE"}},
        {1005, "a company with no name at all", {{"raz", ""}}, {"NOMBRE"}},
        {1004, "nor in 1004's names", {{"raz", ""}, {"pap", ""}, {"pno", ""}}, {"NOMBRE"}},
        {1012, "a NIT named as a person", changed(person, {{"tdoc", "31"}}), {}},
        {1001, "a row without a party is told once", {{"nid", ""}, {"raz", ""}}, {"REQUERIDO"}},
    };
    for (const Case& c : cases) {
        const VersionSchema& v = schemaOf(c.format);
        // One row per table, so REPETIDO cannot interfere. The lists are compared whole: a row
        // with both nid and raz blank must give a single REQUERIDO, and an added NOMBRE would fail
        // the case.
        EXPECT_EQ(rulesOf(tableOf(v, {changed(cleanRow(v), c.change)}), c.format), c.rules)
            << c.format << ": " << c.what;
    }
}

// The format's own key: a repeat is found, a row that differs in any part
// of the key is none.
TEST(SetValidation, RepeatedKeyIsTheFormatsOwn) {
    struct Case {
        int format;
        RowText second;  // changes on a copy of the clean row
        bool repeated;
    };
    // The second row must stay clean apart from the repeat, because the rules are compared whole:
    // 5004 is used as it is also in 1001's list, and another number could draw CONCEPTO. The 2276
    // pair shows that identfc is part of the key and pasa is not.
    const std::vector<Case> cases = {
        {1001, {}, true},
        {1001, {{"cpt", "5004"}}, false},
        {1005, {{"raz", "OTRO NOMBRE"}}, true},  // no concept in 1005's key
        {1011, {{"sal", "5"}}, true},
        {1004, {{"nit", "890321567"}}, false},
        {2276, {{"identfc", "7"}}, false},
        {2276, {{"pasa", "7"}}, true},
    };
    for (const Case& c : cases) {
        const VersionSchema& v = schemaOf(c.format);
        const RowText row = cleanRow(v);
        const auto rules = rulesOf(tableOf(v, {row, changed(row, c.second)}), c.format);
        EXPECT_EQ(rules, c.repeated ? std::vector<std::string>{"REPETIDO"} : std::vector<std::string>{}) << c.format;
    }
    const VersionSchema& v = schemaOf(1001);
    // Called directly, since rulesOf keeps only the rule names and the row and the detail are
    // wanted here.
    const auto problems = checkSetOutput(tableOf(v, {cleanRow(v), cleanRow(v)}), v, kCities, nullptr, std::nullopt);
    ASSERT_EQ(problems.size(), 1u);
    // Rows count from 1 and the later row carries the problem; the earlier one is named in the
    // detail, along with the parts of the key and their values.
    EXPECT_EQ(problems[0].row, 2u);
    EXPECT_EQ(problems[0].detail, "Repite la clave de la fila 1 (cpt 5002, tdoc 31, nid 800191045)");
}

// A first edition's table, or one with the old names, lacks the version's columns.
TEST(SetValidation, ColumnsOfTheCurrentVersion) {
    struct Case {
        int format;
        // From the version's column name to the name the table has instead.
        std::map<std::string, std::string> renamed;
        std::vector<std::string> missing;
    };
    for (const Case& c : {Case{1003, {{"mcpo", "mun"}}, {"La tabla alltracon.dbf no tiene la columna MCPO"}},
                          Case{1004, {{"nit", "nid"}}, {"La tabla alltracon.dbf no tiene la columna NIT"}},
                          Case{1001, {{"retp", "dv"}}, {"La tabla alltracon.dbf no tiene la columna RETP"}}}) {
        const VersionSchema& v = schemaOf(c.format);
        std::vector<std::string> details;
        for (const Problem& p : missingVersionColumns(tableOf(v, {cleanRow(v)}, c.renamed), v, "alltracon.dbf")) {
            EXPECT_EQ(p.rule, "COLUMNA");
            details.push_back(p.detail);
        }
        // One message per case: the column lacking is told, in capitals, and the unexpected one
        // that took its place is not.
        EXPECT_EQ(details, c.missing) << c.format;
    }
}

namespace {

// The header of 1009 as a run for tax year 2025 writes it, over `rows` rows
// whose `sal` sums `total`.
Table headerOf(int rows, const std::string& total) {
    // The values go by position, so they must follow the order of headerTableSchema. Format 1009
    // and version 7 are fixed here; writeCleanSet overwrites both for the other formats.
    Table h(headerTableSchema());
    h.appendRow({Value::number(2026), Value::number(1), Value::number(1009), Value::number(7), Value::number(1),
                 Value::dateTime({}), Value::date(Date::fromYmd(2025, 1, 1)), Value::date(Date::fromYmd(2025, 12, 31)),
                 numberValue(total), Value::number(rows)});
    return h;
}

}  // namespace

TEST(SetValidation, HeaderOfTheTaxYear) {
    const VersionSchema& v = schemaOf(1009);
    // The rows sum 1000 + 500 = 1500 in sal, unlike the total of a single row or of two untouched
    // ones, so a header total of 1000 is a real mismatch.
    const Table output = tableOf(v, {cleanRow(v), changed(another(v), {{"sal", "500"}})});
    struct Case {
        const char* what;
        // Spoils a header check that is otherwise right.
        std::function<void(HeaderCheck&)> change;
        std::vector<std::string> details;
    };
    auto set = [](const char* field, Value value) {
        // Captures by copy, because the function returned is called later from the list of cases,
        // after `field` and `value` of this call are gone. It writes to row 0, the header's only
        // row.
        return [=](HeaderCheck& h) { h.rows.at(0, h.rows.column(field)) = value; };
    };
    const std::vector<Case> cases = {
        {"as the run writes it", [](HeaderCheck&) {}, {}},
        {"another format", set("formato", Value::number(1008)), {"Formato 1008 y el formato generado es 1009"}},
        {"the first edition's version",
         set("version", Value::number(1)),
         {"Versión 1 y la del formato en el año gravable es 7"}},
        {"a date of another year",
         set("fecinicial", Value::date(Date::fromYmd(2024, 12, 1))),
         {"Fecha Inicial 2024-12-01 fuera del año gravable 2025"}},
        {"no final date", set("fecfinal", Value()), {"Fecha Final vacía fuera del año gravable 2025"}},
        {"a row short", set("cantreg", Value::number(1)), {"Cantidad de Registros 1 y el formato tiene 2 filas"}},
        {"another total", set("valortotal", Value::number(1000)), {"Valor Total 1000 y el total del formato es 1500"}},
        // The company's settings name a column the format has not.
        {"a total of no column",
         [](HeaderCheck& h) { h.totalColumn = "saldo"; },
         {"La columna SALDO que suma el Valor Total no está en la tabla del formato"}},
    };
    for (const Case& c : cases) {
        HeaderCheck h;
        h.rows = headerOf(2, "1500");
        h.totalColumn = "sal";
        h.format = 1009;
        h.version = 7;
        h.taxYear = 2025;
        // Must come after the fields are filled in, or the assignments above would undo the
        // planted fault.
        c.change(h);
        std::vector<std::string> details;
        // The output rows are clean and no concept list is given, so whatever is reported comes
        // from the header. With an unknown total column just that is told, without a second
        // message about the total.
        for (const Problem& p : checkSetOutput(output, v, kCities, nullptr, h)) {
            EXPECT_EQ(p.rule, "ENCABEZADO");
            details.push_back(p.detail);
        }
        EXPECT_EQ(details, c.details) << c.what;
    }
}

TEST(SetValidation, ConceptListsTakeTheInstallationsAdditions) {
    TempDir launch;
    const FormatSet& set = *findSet("ag2025");
    EXPECT_EQ(conceptTableName(set), "CONCEPTOS_ag2025.DBF");
    // With no table in the launch folder the built-in lists come back unchanged.
    EXPECT_EQ(setConcepts(launch.path(), set), concepts2025());
    Table t(Schema({FieldDef::numeric("formato", 4), FieldDef::numeric("cpt", 4)}), 0x03);
    t.appendRow({Value::number(1001), Value::number(5103)});
    t.appendRow({Value::number(1006), Value::number(7001)});
    // Written in lower case although conceptTableName gives capitals: the file has to be found
    // whatever its case, also where the file system tells them apart.
    writeDbf(launch.path() / "conceptos_ag2025.dbf", t);
    const ConceptLists lists = setConcepts(launch.path(), set);
    EXPECT_TRUE(lists.at(1001).count(5103));
    // The table adds to a built-in list and does not replace it: 5002 is still there beside 5103.
    // A format that had no list, such as 1006, gets one with just the table's concepts.
    EXPECT_TRUE(lists.at(1001).count(5002));
    EXPECT_EQ(lists.at(1006), std::set<int>{7001});

    // A table without its concept column is told, naming it.
    std::filesystem::remove(launch.path() / "conceptos_ag2025.dbf");
    // The good table was removed first because its name differs in case; on a case-sensitive file
    // system both would remain and either could be read.
    Table bad(Schema({FieldDef::numeric("formato", 4)}), 0x03);
    writeDbf(launch.path() / "CONCEPTOS_ag2025.DBF", bad);
    try {
        setConcepts(launch.path(), set);
        ADD_FAILURE() << "no failure";
    } catch (const TableError& e) {
        EXPECT_NE(e.message().find("CONCEPTOS_ag2025.DBF"), std::string::npos) << e.message();
        EXPECT_NE(e.message().find("no tiene el campo CPT"), std::string::npos) << e.message();
    }
}

namespace {

// Writes nothing. It gives an entry a generator, and the check reads outputs that writeCleanSet
// has already put in place.
Outcome written(const Workspace&, Notifier&) { return Outcome::Done; }

// The set's formats as developed ones, for the check to find their outputs
// while their generators are not in this build; put back as they were.
struct DevelopedSet {
    std::vector<FormatEntry> saved;
    DevelopedSet() {
        for (const FormatEntry* e : formatsOf("ag2025")) {
            // Saved by value before anything is registered, including entries that are already
            // developed and are left alone, so the destructor can put back the whole set.
            saved.push_back(*e);
            if (e->developed()) continue;
            FormatEntry d = *e;
            d.generator = written;
            registerFormat(d);
        }
    }
    // Restoring in the destructor also covers a test left early by a failed ASSERT; otherwise
    // later tests in the same program would find these formats developed.
    ~DevelopedSet() {
        for (const FormatEntry& e : saved) registerFormat(e);
    }
};

// Every format of the set written clean for tax year 2025 into a company,
// with its header; tmciudad has Bogotá.
void writeCleanSet(const CompanyFixture& c) {
    Table cities(Schema({FieldDef::text("dpto", 2), FieldDef::text("codigo", 3)}), 0x03);
    // The table holds its codes as text with leading zeros; 11 and 001 must match the numbers 11
    // and 1 of the clean rows.
    cities.appendRow({Value::text("11"), Value::text("001")});
    writeDbf(c.launch() / "tmciudad.dbf", cities);
    for (const FormatEntry* e : formatsOf("ag2025")) {
        const VersionSchema& v = schemaOf(e->number);
        const Table output = tableOf(v, {cleanRow(v), another(v)});
        writeDbf(c.output() / ("alltracon" + e->stem() + ".dbf"), output);
        Decimal total;
        const size_t col = output.column(e->headerTotal);
        // The header's total is summed from the table itself, so it agrees with the output
        // whichever column the format totals: two rows of 1000 give 2000.
        for (size_t r = 0; r < output.rowCount(); ++r) total += output.at(r, col).asNumber();
        Table h = headerOf(2, total.toString());
        h.at(0, h.column("formato")) = Value::number(e->number);
        h.at(0, h.column("version")) = Value::number(e->version);
        // The header goes in the company folder while the table goes in the output folder, where
        // the command looks for each.
        writeDbf(c.company() / headerTableName(e->stem()), h);
    }
}

}  // namespace

// `validar --ag 2025`: the set's files, its report beside the first
// edition's, the exit statuses of the first edition.
TEST(SetValidation, BatchCommandChecksTheSetsFiles) {
    // Declared before the command runs, which would otherwise not take these formats as developed,
    // and kept until the end of the test for the later runs.
    const DevelopedSet developed;
    CompanyFixture company;
    writeCleanSet(company);
    CliRun run = cli(company, {"validar", "todos", "--ag", "2025"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    for (const FormatEntry* e : formatsOf("ag2025"))
        EXPECT_NE(
            run.out.find("info: Validación Formato " + std::to_string(e->number) + ": 0 errores, 0 advertencias\n"),
            std::string::npos)
            << run.out;
    EXPECT_TRUE(std::filesystem::exists(company.output() / "validacion2276_ag2025.xls"));

    // One planted fault: reported in the set's report, with the row's party.
    const VersionSchema& v = schemaOf(1001);
    // Replaces only 1001's table; the other formats keep their clean files, which the 1009 run
    // below relies on.
    writeDbf(company.output() / "alltracon1001_ag2025.dbf",
             tableOf(v, {cleanRow(v), changed(another(v), {{"pago", "-5"}})}));
    run = cli(company, {"validar", "1001", "--ag", "2025"});
    // Status 1 means the check ran and found errors, as against 0 for a clean set.
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("info: Validación Formato 1001: 1 errores, 0 advertencias\n"), std::string::npos) << run.out;
    std::string out;
    // Reads the report back with another library, skipping the heading row and keeping the first
    // seven columns.
    ASSERT_EQ(runPython(company.output(), "read.py", R"(
import xlrd
sheet = xlrd.open_workbook('validacion1001_ag2025.xls').sheet_by_index(0)
for i in range(1, sheet.nrows): print('|'.join(str(c.value) for c in sheet.row(i)[:7]))
)",
                        out),
              0)
        << out;
    // The row number is a numeric cell, which Python reads as a float, hence 2.0; the concept, the
    // type and the identification are texts and show no decimals.
    EXPECT_EQ(out, "2.0|5002|31|890321567|PESOS|ERROR|pago -5 es negativo\n");
    EXPECT_FALSE(std::filesystem::exists(company.output() / "validacion1001.xls"));

    // The company's settings name the total's column and the version.
    Workspace ws = company.ws();
    // Set as the command's --ag 2025 would have them, so that the settings table is created for
    // the same set and year that the next run reads.
    ws.taxYear = 2025;
    ws.formatSet = "ag2025";
    provisionSetSettings(ws, *findSet("ag2025"));
    {
        StoredTable settings = StoredTable::load(resolveFile(ws.companyFolder, "AJUSTES_ag2025.DBF"));
        for (size_t r = 0; r < settings.rows().rowCount(); ++r)
            if (settings.rows().at(r, settings.column("formato")).asNumber() == Decimal::fromInt(1009))
                settings.rows().at(r, settings.column("version")) = Value::number(8);
        // The change is only in memory until saved, and the command reads the file. The header
        // still has the version writeCleanSet took from the registry, so asking for 8 gives
        // exactly one error.
        settings.save();
    }
    run = cli(company, {"validar", "1009", "--ag", "2025"});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("info: Validación Formato 1009: 1 errores, 0 advertencias\n"), std::string::npos) << run.out;
}

// Countries are checked against the installation's table when it gives one.
TEST(SetValidation, CountryOutsideTheInstallationsTable) {
    const VersionSchema& v = schemaOf(1012);
    // The address is blanked to show that country 999 counts as foreign: were it taken as
    // Colombia, DIRECCION would be reported too.
    const Table output = tableOf(v, {cleanRow(v), changed(another(v), {{"pais", "999"}, {"dir", ""}})});
    const std::set<int> countries = {169, 249};
    std::vector<std::string> rules;
    for (const Problem& p : checkSetOutput(output, v, kCities, nullptr, std::nullopt, &countries))
        rules.push_back(p.rule + " " + std::to_string(p.row));
    EXPECT_EQ(rules, std::vector<std::string>{"PAIS 2"});
    // Without the table of countries the same rows pass, 999 included, so the problem above comes
    // from the table alone.
    EXPECT_TRUE(checkSetOutput(output, v, kCities, nullptr, std::nullopt).empty());
}
