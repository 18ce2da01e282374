/*
 * Validates a generated format table and writes the problems found as worksheets. validateFormat
 * drives it: it finds the format, removes old reports, reads the output and sends it either to the
 * first edition rules here (checkOutput) or, for a later set, to checkSetOutput. Both paths share
 * checkHeader, missingColumns and the rule list, and both put missing columns first, then header
 * problems, then rows. The problems then gain the accounts behind them, where the working table
 * comes from the same run, and writeReport turns them into one worksheet or several.
 */
#include "Validation.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>
#include <unordered_map>

#include "CodePage.h"
#include "CompanyCodePage.h"
#include "DbfReader.h"
#include "FileNames.h"
#include "FileOps.h"
#include "FormatRegistry.h"
#include "Layouts.h"
#include "Pipeline.h"
#include "Platform.h"
#include "RowValues.h"
#include "SetSettings.h"
#include "SetValidation.h"
#include "TableError.h"
#include "WorksheetWriter.h"

namespace quenara {
namespace {

using namespace rowvalues;

// The `tell` helpers look a severity up here by code, so a rule must be listed before a check may
// use it. The report's regla column is 10 wide, which NIT_CON_DV and ENCABEZADO fill exactly; a
// longer code would not fit.
const std::vector<ValidationRule> kRules = {
    {"DV", Severity::Error, "El dígito de verificación no corresponde al NIT"},
    {"NIT_CON_DV", Severity::Warning, "El NIT parece llevar el dígito de verificación digitado al final"},
    {"NID", Severity::Error, "Número de identificación vacío o con caracteres que no son dígitos"},
    {"TDOC", Severity::Error, "Tipo de documento que la DIAN no reconoce"},
    {"NOMBRE", Severity::Error, "Persona natural sin apellido y nombre, o con razón social"},
    {"RAZON", Severity::Error, "Persona jurídica sin razón social, o con apellidos o nombres"},
    {"LUGAR", Severity::Error, "Departamento y municipio que no son una ciudad de tmciudad"},
    {"EXTRANJERO", Severity::Warning, "Tercero del exterior reportado con país 169 (Colombia)"},
    {"PAIS", Severity::Error, "País vacío o 0"},
    {"DUPLICADO", Severity::Error, "El mismo tercero dos veces en el mismo concepto"},
    {"NEGATIVO", Severity::Warning, "Valor negativo"},
    {"DECIMALES", Severity::Warning, "Valor con fracción de peso (la DIAN recibe pesos enteros)"},
    {"ENCABEZADO", Severity::Error, "El encabezado no corresponde al formato generado"},
    {"COLUMNA", Severity::Error, "Falta en la tabla del formato una columna que las reglas revisan"},
    // The current versions' checks (año gravable 2025 and later), as the
    // authority's prevalidation rejects a row.
    {"REQUERIDO", Severity::Error, "Falta un dato que el formato exige"},
    {"LONGITUD", Severity::Error, "Dato más corto o más largo de lo que el formato admite"},
    {"PESOS", Severity::Error, "Valor negativo o con fracción de peso (la DIAN recibe pesos enteros sin signo)"},
    {"NOMBRE", Severity::Error, "Persona natural con su nombre en raz, o tercero sin el nombre que la DIAN pide"},
    {"NID_TEXTO", Severity::Error, "Número de identificación con caracteres que no son letras ni dígitos"},
    {"RESERVADO", Severity::Error,
     "Identificación de uso de la DIAN (222222222, 444444001 a 444449999) con un tipo de documento distinto de 43"},
    {"DIRECCION", Severity::Error, "Tercero de Colombia (país 169) sin dirección, departamento o municipio"},
    {"CONCEPTO", Severity::Error, "Concepto que no está en la lista del formato"},
    {"CEROS", Severity::Error, "Fila con todos sus valores en cero"},
    {"REPETIDO", Severity::Error, "Dos filas con la misma clave del formato (concepto y tercero, según el formato)"},
    {"MENORES", Severity::Error, "Fila de cuantías menores con retenciones (una retención va siempre con su tercero)"},
};

// The columns of each format's output that the rules read (its amounts are
// checked whatever their names): a column missing is a problem of its own,
// since the rules it feeds could not be applied.
using Columns = std::vector<const char*>;
// Must stay above kRuleColumns, which copies these lists when it is initialized; objects in one
// source file are initialized in the order they are written.
const Columns kThirdParty = {"cpt", "tdoc", "nid", "dv", "apl1", "apl2", "nom1", "nom2", "raz", "dpto", "mun", "pais"};
const Columns kPerson = {"tdoc", "nid", "dv", "apl1", "apl2", "nom1", "nom2", "raz"};
// A format not listed here gets no COLUMNA problems. 1004 lists nid without tdoc, and checkOutput
// then takes the identification as a number.
const std::map<int, Columns> kRuleColumns = {
    {1001, kThirdParty},
    {1002, kThirdParty},
    {1003, kThirdParty},
    {1004, {"cpt", "nid"}},
    {1005, kPerson},
    {1006, kPerson},
    {1007, {"cpt", "tdoc", "nid", "dv", "apl1", "apl2", "nom1", "nom2", "raz", "pais"}},
    {1008, kThirdParty},
    {1009, kThirdParty},
    {1010, {"tdoc", "nid", "dv", "apl1", "apl2", "nom1", "nom2", "raz", "dpto", "mun", "pais"}},
    {1011, {"cpt"}},
    {1012, {"cpt", "tdoc", "nid", "apl1", "apl2", "nom1", "nom2", "raz", "pais"}},
    {1043, kThirdParty},
    {1044, {"cpt", "tdoc", "nid", "dv", "apl1", "apl2", "nom1", "nom2", "raz", "dpto", "mun"}},
    {1045, {"cpt", "tdoc", "nid", "dv", "apl1", "apl2", "nom1", "nom2", "raz", "dpto", "mun"}},
};

// Columns that describe the third party, not amounts.
const std::set<std::string> kIdentityNumbers = {"TDOC", "DV", "DPTO", "MUN", "PAIS"};

// Expects the identification already trimmed, since it compares the whole text.
bool isSmallAmountsRow(int tdoc, std::string_view nid) { return tdoc == 43 && nid == "222222222"; }

bool oneOf(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// One output row read by column name, the columns the table lacks absent.
class RowReader {
public:
    // Looks each column up once, so the reads of each row need no search of the schema. The table
    // is held by reference and must outlive the reader.
    explicit RowReader(const Table& t) : t_(t) {
        for (const char* c : {"cpt", "tdoc", "nid", "dv", "apl1", "apl2", "nom1", "nom2", "raz", "dpto", "mun", "pais"})
            if (auto i = t.schema().find(c)) cols_[c] = *i;
        // Any numeric column not named in kIdentityNumbers is taken as an amount. A new numeric
        // column that is no amount has to be added there, or NEGATIVO and DECIMALES will judge it.
        for (size_t i = 0; i < t.columnCount(); ++i)
            if (t.schema()[i].isNumeric() && !kIdentityNumbers.count(FieldDef::upper(t.schema()[i].name)))
                amounts_.push_back(i);
    }
    bool has(const char* c) const { return cols_.count(c) > 0; }
    // Throws where the column is absent, so has() must be asked first, as textAt, number and code
    // do.
    const Value& at(size_t r, const char* c) const { return t_.at(r, cols_.at(c)); }
    // The view points into the table's cell. An absent column reads as an empty text, so blank()
    // is true of it as well.
    std::string_view textAt(size_t r, const char* c) const { return has(c) ? at(r, c).trimmed() : std::string_view(); }
    // A code; 0 where the column is absent or the text blank (as a blank
    // number reads), -1 where it holds no code.
    int number(size_t r, const char* c) const {
        // 0 is also what a blank gives, so rules that must tell an absent column from a blank one
        // ask has() as well.
        if (!has(c)) return 0;
        const Value& v = at(r, c);
        return v.kind() != Value::Kind::Number && v.trimmed().empty() ? 0 : codeOf(v, -1);
    }
    // Gives the cell as it stands for messages, also where number() found no code in it.
    std::string code(size_t r, const char* c) const { return has(c) ? codeText(at(r, c)) : std::string(); }
    bool blank(size_t r, const char* c) const { return textAt(r, c).empty(); }
    const std::vector<size_t>& amounts() const { return amounts_; }

private:
    const Table& t_;
    std::map<std::string, size_t> cols_;
    // Column positions in table order, which is also the order in which a row's amount problems
    // are told.
    std::vector<size_t> amounts_;
};

}  // namespace

const std::vector<ValidationRule>& validationRules() { return kRules; }

// Returns the first entry with that code. NOMBRE is listed twice, once for each edition's wording,
// and both are errors, so the severity doesn't depend on which is found. An unlisted code throws
// out_of_range.
const ValidationRule& validationRule(std::string_view code) {
    for (const auto& r : kRules)
        if (code == r.code) return r;
    throw std::out_of_range("regla desconocida " + std::string(code));
}

// The longer of the two has 11 letters, the width of the report's gravedad column.
const char* severityName(Severity s) { return s == Severity::Error ? "ERROR" : "ADVERTENCIA"; }

// Weighs the digits from the right and reduces the sum modulo 11. For 123456789: 9*3 + 8*7 + 7*13
// + 6*17 + 5*19 + 4*23 + 3*29 + 2*37 + 1*41 = 665, 665 % 11 = 5, and 11 - 5 = 6. The argument must
// be digits only, which the callers test with allDigits.
int nitCheckDigit(std::string_view digits) {
    static const int weights[] = {3, 7, 13, 17, 19, 23, 29, 37, 41, 43, 47, 53, 59, 67, 71};
    int sum = 0;
    // Digits beyond the fifteenth from the right take no part, as there are only fifteen weights.
    for (size_t i = 0; i < digits.size() && i < std::size(weights); ++i)
        sum += (digits[digits.size() - 1 - i] - '0') * weights[i];
    const int r = sum % 11;
    // Remainders 0 and 1 stand for themselves and 2 to 10 become 9 to 1, so the result is a single
    // digit whatever the sum.
    return r <= 1 ? r : 11 - r;
}

// Unlike the optional country table, this one is required: without it the error goes up to
// validateFormat, which ends as Failed.
Cities readCities(const std::filesystem::path& launchFolder) {
    Cities cities;
    auto file = findTable(launchFolder, "tmciudad");
    if (!file) throw TableError(launchFolder / "tmciudad.dbf", "no existe la tabla de ciudades");
    Table t = readTable(*file, {"dpto", "codigo"});
    const size_t dpto = t.column("dpto"), codigo = t.column("codigo");
    // Stores department first, then municipality; the LUGAR rules look pairs up in that order.
    for (size_t r = 0; r < t.rowCount(); ++r) cities.emplace(codeOf(t.at(r, dpto), -1), codeOf(t.at(r, codigo), -1));
    return cities;
}

// Checks each header row against the output's row count and total, then its dates. Its problems
// carry no row number, by which traceAccounts knows to pass them over. header.taxYear other than 0
// selects the rules of a later set.
std::vector<Problem> checkHeader(const Table& output, const HeaderCheck& header) {
    std::vector<Problem> problems;
    const Table& h = header.rows;
    auto add = [&](std::string detail) {
        Problem p;
        p.rule = "ENCABEZADO";
        p.severity = Severity::Error;
        p.detail = std::move(detail);
        problems.push_back(std::move(p));
    };
    const bool ofSet = header.taxYear != 0;
    std::vector<const char*> needed = {"ano", "cantreg", "valortotal", "fecinicial", "fecfinal"};
    // Only a later set's header is compared with an edition, so an older header table without
    // these two fields is not at fault.
    if (ofSet) needed.insert(needed.end(), {"formato", "version"});
    std::vector<std::string> missing;
    for (const char* f : needed)
        if (!h.schema().find(f)) missing.push_back(FieldDef::upper(f));
    // All the missing fields are told together, and then the check ends, because the reads below
    // need each of them.
    if (!missing.empty()) {
        for (const std::string& f : missing) add("La tabla " + header.table + " no tiene el campo " + f);
        return problems;
    }
    // readHeader hands over an empty table when the company has no header, so that case is told
    // here as well.
    if (h.empty()) {
        add("El encabezado no tiene ninguna fila");
        return problems;
    }
    Decimal total;
    const auto totalColumn = output.schema().find(header.totalColumn);
    // Without a total column the total stays at zero. For a first edition format the stored Valor
    // Total is then compared with 0; for a later set the absent column is told and the comparison
    // left out.
    if (totalColumn)
        for (size_t r = 0; r < output.rowCount(); ++r) total += output.at(r, *totalColumn).asNumber();
    else if (ofSet)
        add("La columna " + FieldDef::upper(header.totalColumn) +
            " que suma el Valor Total no está en la tabla del formato");
    // Turns the sum as a whole, not each value: 100 and -300 give -200, so the header must hold
    // 200.
    if (header.unsignedTotal && total.isNegative()) total = -total;
    const size_t cantreg = h.column("cantreg"), valortotal = h.column("valortotal"),
                 fecinicial = h.column("fecinicial"), fecfinal = h.column("fecfinal"), ano = h.column("ano");
    for (size_t r = 0; r < h.rowCount(); ++r) {
        const Decimal count = h.at(r, cantreg).asNumber(), stored = h.at(r, valortotal).asNumber();
        if (count != Decimal::fromInt(static_cast<long long>(output.rowCount())))
            add("Cantidad de Registros " + count.toString() + " y el formato tiene " +
                std::to_string(output.rowCount()) + " filas");
        // The second condition leaves out just one case, a later set whose total column is absent,
        // where `total` would be a 0 that nobody summed.
        if (stored != total && (totalColumn || !ofSet))
            add("Valor Total " + stored.toString() + " y el total del formato es " + total.toString());
        const Date from = h.at(r, fecinicial).asDate(), to = h.at(r, fecfinal).asDate();
        // An empty date takes no part in this comparison; the edition's own rules below tell it.
        if (!from.empty() && !to.empty() && from > to)
            add("Fecha Inicial " + h.at(r, fecinicial).display() + " posterior a la Fecha Final " +
                h.at(r, fecfinal).display());
        if (ofSet) {
            // The header of a later set names its edition and covers the
            // tax year; its year is the year of sending.
            const Decimal formato = h.at(r, h.column("formato")).asNumber(),
                          version = h.at(r, h.column("version")).asNumber();
            if (formato != Decimal::fromInt(header.format))
                add("Formato " + formato.toString() + " y el formato generado es " + std::to_string(header.format));
            if (version != Decimal::fromInt(header.version))
                add("Versión " + version.toString() + " y la del formato en el año gravable es " +
                    std::to_string(header.version));
            // Both dates must fall in the tax year: for 2025, a Fecha Final in January 2026 is
            // told. An empty date is told too.
            const std::pair<const char*, size_t> dates[] = {{"Fecha Inicial ", fecinicial}, {"Fecha Final ", fecfinal}};
            for (const auto& [name, column] : dates) {
                const Date d = h.at(r, column).asDate();
                if (d.empty() || d.year() != header.taxYear)
                    add(std::string(name) + (d.empty() ? std::string("vacía") : h.at(r, column).display()) +
                        " fuera del año gravable " + std::to_string(header.taxYear));
            }
            // The rule below ties the header's year to its final date, which would be wrong here,
            // where the year is that of sending.
            continue;
        }
        const Decimal year = h.at(r, ano).asNumber();
        // With an empty Fecha Final there is no year to compare, so the row is told whatever its
        // year says.
        if (to.empty() || year != Decimal::fromInt(to.year()))
            add("Año " + year.toString() + " y la Fecha Final es " +
                (to.empty() ? std::string("vacía") : h.at(r, fecfinal).display()));
    }
    return problems;
}

// Applies the first edition's rules row by row. The small-amounts row skips the rules on the third
// party, but not the ones on repeated parties and on amounts. Each rule first asks whether its
// columns exist; missingColumns tells those that don't.
std::vector<Problem> checkOutput(const Table& output, const Cities& cities, const std::optional<HeaderCheck>& header) {
    std::vector<Problem> problems;
    const RowReader row(output);
    const uint8_t ld = output.languageDriver();
    // Rows are counted from 1, and the texts become UTF-8 here, which problemTable and
    // traceAccounts convert back.
    auto tell = [&](size_t r, const char* rule, std::string detail) {
        Problem p;
        p.row = r + 1;
        p.cpt = text(row.textAt(r, "cpt"), ld);
        p.tdoc = row.code(r, "tdoc");
        p.nid = text(row.textAt(r, "nid"), ld);
        p.rule = rule;
        p.severity = validationRule(rule).severity;
        p.detail = std::move(detail);
        problems.push_back(std::move(p));
    };

    // Replaces the vector, so it must come before the first row problem.
    if (header) problems = checkHeader(output, *header);

    // The first row of each concept, document type and identification.
    std::unordered_map<std::string, size_t> seen;
    for (size_t r = 0; r < output.rowCount(); ++r) {
        const int tdoc = row.number(r, "tdoc");
        const std::string_view nid = row.textAt(r, "nid");
        const std::string nidText = text(nid, ld);
        // number() gives 0 for an absent tdoc, so the row can match only where the column exists.
        const bool smallAmounts = row.has("tdoc") && isSmallAmountsRow(tdoc, nid);

        if (!smallAmounts) {
            if (row.has("tdoc") && !oneOf(tdoc, {11, 12, 13, 21, 22, 31, 41, 42, 43, 44}))
                tell(r, "TDOC", "Tipo de documento " + row.code(r, "tdoc"));
            if (row.has("nid")) {
                // Where the format has no document type, the identification has to be a number, as
                // with the numeric types.
                const bool numeric = !row.has("tdoc") || oneOf(tdoc, {11, 12, 13, 21, 22, 31});
                if (nid.empty()) tell(r, "NID", "Número de identificación vacío");
                else if (numeric && !allDigits(nid))
                    tell(r, "NID", "Número de identificación \"" + nidText + "\" con caracteres que no son dígitos");
            }
            // nitCheckDigit takes digits only, so allDigits guards both rules inside.
            if (tdoc == 31 && allDigits(nid)) {
                if (row.has("dv")) {
                    // A dv that holds no code reads as -1, which equals no expected digit, so it
                    // is told.
                    const int dv = row.number(r, "dv"), expected = nitCheckDigit(nid);
                    if (dv != expected)
                        tell(r, "DV",
                             "NIT " + nidText + " con dígito de verificación " + row.code(r, "dv") +
                                 "; le corresponde " + std::to_string(expected));
                }
                // 1234567896 is told because 123456789 has check digit 6, the number's last digit.
                // The length test comes first, so both the substring and nid[9] exist.
                if (nid.size() == 10 && nitCheckDigit(nid.substr(0, 9)) == nid[9] - '0')
                    tell(r, "NIT_CON_DV",
                         "NIT " + nidText + ": su último dígito es el de verificación de " + nidText.substr(0, 9));
            }
            const bool names = row.has("apl1") && row.has("nom1") && row.has("raz");
            if (names && row.has("tdoc")) {
                const bool surname = !row.blank(r, "apl1"), given = !row.blank(r, "nom1"),
                           company = !row.blank(r, "raz");
                if (oneOf(tdoc, {11, 12, 13, 21, 22, 41})) {
                    // The missing name goes first: a person with raz filled and no apl1 gets only
                    // this message.
                    if (!surname || !given) tell(r, "NOMBRE", "Persona natural sin primer apellido o primer nombre");
                    else if (company)
                        tell(r, "NOMBRE",
                             "Persona natural con razón social \"" + text(row.textAt(r, "raz"), ld) + "\"");
                } else if (tdoc == 42) {
                    // Type 42 may be a person or a company, but must be exactly one: both names
                    // and raz together are told, and so is a party with neither. One name alone
                    // doesn't make a person, but passes where raz is filled.
                    const bool person = surname && given;
                    if (person && company)
                        tell(r, "NOMBRE", "Documento extranjero con nombre de persona y razón social");
                    else if (!person && !company)
                        tell(r, "NOMBRE", "Documento extranjero sin nombre de persona completo ni razón social");
                }
                if (oneOf(tdoc, {31, 44})) {
                    // Here the second surname and second name count too, so a company with only
                    // apl2 filled is told. Absent columns read as blank and do no harm.
                    const bool personNames = surname || given || !row.blank(r, "apl2") || !row.blank(r, "nom2");
                    if (!company) tell(r, "RAZON", "Persona jurídica sin razón social");
                    else if (personNames) tell(r, "RAZON", "Persona jurídica con apellidos o nombres");
                }
            }
            // A format without a country column is taken as reporting parties in Colombia, so its
            // places are checked.
            const int pais = row.has("pais") ? row.number(r, "pais") : 169;
            // Documents 42, 43 and 44 are left out, so a foreign party reported with country 169
            // gets EXTRANJERO below (42 and 44) instead of a place problem.
            if (row.has("dpto") && row.has("mun") && pais == 169 && !oneOf(tdoc, {42, 43, 44})) {
                const int dpto = row.number(r, "dpto"), mun = row.number(r, "mun");
                if (!cities.count({dpto, mun}))
                    tell(r, "LUGAR",
                         "Departamento " + row.code(r, "dpto") + " y municipio " + row.code(r, "mun") +
                             " no son una ciudad de tmciudad");
            }
            if (row.has("pais") && oneOf(tdoc, {42, 44}) && pais == 169)
                tell(r, "EXTRANJERO", "Tercero con documento " + std::to_string(tdoc) + " reportado con país 169");
            if (row.has("pais") && pais == 0) tell(r, "PAIS", "País vacío o 0");
        }

        // A blank identification is no third party to repeat: NID tells it.
        if (row.has("nid") && !nid.empty()) {
            // A valid code keys by its number, cheaply; any other by its text.
            const std::string key = std::string(row.textAt(r, "cpt")) + '\x1f' +
                                    (tdoc >= 0 ? std::to_string(tdoc) : "?" + row.code(r, "tdoc")) + '\x1f' +
                                    std::string(nid);
            // emplace keeps the first row of the key, so a third repetition also points at the
            // first row and not at the second.
            auto [it, first] = seen.emplace(key, r);
            if (!first)
                tell(r, "DUPLICADO",
                     "Repite el tercero " + nidText + " de la fila " + std::to_string(it->second + 1) +
                         (row.has("cpt") ? " en el concepto " + text(row.textAt(r, "cpt"), ld) : ""));
        }
        // Stands outside the small-amounts test, so that row's values are judged as well.
        for (size_t c : row.amounts()) {
            const Decimal v = output.at(r, c).asNumber();
            const std::string name = output.schema()[c].name;
            if (v.isNegative()) tell(r, "NEGATIVO", name + " " + v.toString() + " es negativo");
            // Independent of the test above: -1.5 is told both as NEGATIVO and as DECIMALES.
            if (v.rounded(0) != v) tell(r, "DECIMALES", name + " " + v.toString() + " tiene fracción de peso");
        }
    }
    return problems;
}

// Works in two passes over the problems around a single scan of the table: it gathers the keys
// wanted, collects the accounts of the records that match, and writes each list back. Records
// match by concept and identification, so all problems of one such pair get the same accounts.
void traceAccounts(std::vector<Problem>& problems, const std::filesystem::path& working) {
    DbfReader reader(working);
    const auto nid = reader.schema().find("nid");
    // The account is in codigo or, where the table has no such column, in cta_dir. Without an
    // account or an identification column the problems stay as they are.
    const auto account = reader.schema().find("codigo") ? reader.schema().find("codigo")
                                                        : reader.schema().find("cta_dir");
    if (!nid || !account) return;
    const auto cpt = reader.schema().find("cpt");
    const uint8_t ld = reader.layout().languageDriver;
    auto keyOf = [](std::string_view c, std::string_view n) { return std::string(c) + '\x1f' + std::string(n); };
    std::unordered_map<std::string, std::set<std::string>> wanted;
    // Problems hold UTF-8 and the records hold bytes of the working table's code page, so the keys
    // are converted before they are compared. Header and column problems have no row and are
    // passed over.
    for (const Problem& p : problems)
        if (p.row) wanted[keyOf(cpt ? fromUtf8(p.cpt, codePageOf(ld)) : "", fromUtf8(p.nid, codePageOf(ld)))];
    // Saves reading the whole working table when no row problem needs it.
    if (wanted.empty()) return;
    reader.scan([&](const RawRecord& rec) {
        if (rec.deleted()) return;
        // Where the table lacks cpt, both sides use an empty concept, and the match is by
        // identification alone.
        auto it = wanted.find(keyOf(cpt ? trimBlanks(rec.field(*cpt)) : "", trimBlanks(rec.field(*nid))));
        // A set, so an account found in many records is listed once, and the list comes out
        // sorted.
        if (it != wanted.end()) it->second.emplace(trimBlanks(rec.field(*account)));
    });
    for (Problem& p : problems) {
        if (!p.row) continue;
        // The key is built exactly as in the first pass, so the entry is already there. An empty
        // set leaves the problem without accounts.
        const auto& found = wanted[keyOf(cpt ? fromUtf8(p.cpt, codePageOf(ld)) : "", fromUtf8(p.nid, codePageOf(ld)))];
        std::string list;
        for (const auto& a : found) list += (list.empty() ? "" : ", ") + toUtf8(a, codePageOf(ld));
        p.accounts = list;
    }
}

// Row i of the table is problem i; writeReport relies on that order when it picks the rows of each
// part.
Table problemTable(const std::vector<Problem>& problems, uint8_t languageDriver) {
    // The least width of each column, so that a report without problems still has usable ones.
    size_t detail = 10, accounts = 10, nid = 3;
    for (const Problem& p : problems) {
        detail = std::max(detail, p.detail.size());
        accounts = std::max(accounts, p.accounts.size());
        nid = std::max(nid, p.nid.size());
    }
    // Widths are measured in UTF-8, where a text takes at least as many bytes as in a one-byte
    // code page, so they are enough for the converted text up to the limit of 254.
    auto width = [](size_t n) { return static_cast<int>(std::min<size_t>(n, 254)); };
    Table t(Schema({FieldDef::numeric("fila", 10), FieldDef::text("cpt", 4), FieldDef::text("tdoc", 2),
                    FieldDef::text("nid", width(nid)), FieldDef::text("regla", 10), FieldDef::text("gravedad", 11),
                    FieldDef::text("detalle", width(detail)), FieldDef::text("cuentas", width(accounts))}),
            languageDriver);
    const CodePage cp = codePageOf(languageDriver);
    for (const Problem& p : problems)
        t.appendRow({Value::number(static_cast<long long>(p.row)), Value::text(fromUtf8(p.cpt, cp)),
                     Value::text(p.tdoc), Value::text(fromUtf8(p.nid, cp)), Value::text(p.rule),
                     Value::text(severityName(p.severity)), Value::text(fromUtf8(p.detail, cp)),
                     Value::text(fromUtf8(p.accounts, cp))});
    return t;
}

std::vector<Problem> missingColumns(const Table& output, int format, const std::string& table) {
    auto it = kRuleColumns.find(format);
    if (it == kRuleColumns.end()) return {};
    return missingColumns(output, it->second, table);
}

// Gives one problem for each absent column, in the order asked and without a row number. The row
// checks skip such a column silently, so this is where the user learns that its rules were not
// applied.
std::vector<Problem> missingColumns(const Table& output, const std::vector<const char*>& columns,
                                    const std::string& table) {
    std::vector<Problem> problems;
    for (const char* c : columns) {
        if (output.schema().find(c)) continue;
        Problem p;
        p.rule = "COLUMNA";
        p.severity = validationRule(p.rule).severity;
        p.detail = "La tabla " + table + " no tiene la columna " + FieldDef::upper(c);
        problems.push_back(std::move(p));
    }
    return problems;
}

std::vector<std::filesystem::path> reportFiles(const std::filesystem::path& folder, int format) {
    return reportFiles(folder, std::to_string(format));
}

// Finds the single report and the numbered parts that writeReport leaves: for stem 1001,
// validacion1001.xls and validacion1001-500.xls, but not validacion10010.xls. A folder that cannot
// be listed gives an empty result, not an error.
std::vector<std::filesystem::path> reportFiles(const std::filesystem::path& folder, std::string_view stem) {
    std::vector<std::filesystem::path> names, found;
    if (!platform::listFolder(folder, names)) return found;
    std::string base = "validacion" + std::string(stem);
    // Both names are lowered before comparing, so a report is found however its name is
    // capitalised.
    std::transform(base.begin(), base.end(), base.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const auto& entry : names) {
        std::string name = platform::pathToUtf8(entry.filename());
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        // The length test comes first and keeps the positions counted from the end inside the
        // name.
        if (name.size() < base.size() + 4 || name.compare(0, base.size(), base) != 0 ||
            name.compare(name.size() - 4, 4, ".xls") != 0)
            continue;
        const std::string rest = name.substr(base.size(), name.size() - base.size() - 4);
        // What is left between the stem and the extension must be nothing, or a hyphen with at
        // least one digit; "-" alone is not a part.
        if (rest.empty() || (rest[0] == '-' && allDigits(std::string_view(rest).substr(1))))
            found.push_back(folder / entry.filename());
    }
    // Sorted as text, so part -1000 comes before part -500.
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::filesystem::path> writeReport(const std::filesystem::path& folder, int format,
                                               const std::vector<Problem>& problems, uint8_t languageDriver,
                                               size_t perSheet) {
    return writeReport(folder, std::to_string(format), problems, languageDriver, perSheet);
}

// Always returns at least one file on success, since a check without problems still writes its
// empty report; validateFormat relies on that when it takes the first. perSheet must be at least
// 1, or the loop over the parts would not advance.
std::vector<std::filesystem::path> writeReport(const std::filesystem::path& folder, std::string_view stem,
                                               const std::vector<Problem>& problems, uint8_t languageDriver,
                                               size_t perSheet) {
    const Table table = problemTable(problems, languageDriver);
    const std::string base = "validacion" + std::string(stem);
    std::vector<std::filesystem::path> written;
    // A report that fits one sheet has no number in its name.
    if (problems.size() <= perSheet) {
        written.push_back(exportWorksheet(folder, base, table));
        return written;
    }
    // A report in parts is whole or not there: the parts written before a
    // failure go with it.
    try {
        // Each part is named after the index of its first problem: 1200 problems at 500 a sheet
        // give -0, -500 and -1000, the last with 200 rows.
        for (size_t first = 0; first < problems.size(); first += perSheet) {
            std::vector<size_t> rows(std::min(perSheet, problems.size() - first));
            for (size_t i = 0; i < rows.size(); ++i) rows[i] = first + i;
            written.push_back(exportWorksheet(folder, base + "-" + std::to_string(first), table, rows));
        }
    } catch (...) {
        for (const auto& f : written) {
            // A file that cannot be removed must not stop the removal of the others, nor replace
            // the failure that led here.
            try {
                fileops::removeFile(f);
            } catch (const TableError&) {
                // the first failure is the one told
            }
        }
        // Passes on the original failure; the ones caught inside the loop are already over.
        throw;
    }
    return written;
}

namespace {

// The accounts of the working table that fed the problem rows, where the
// run that wrote the output also wrote that table and no later run has
// rewritten it (several formats share a working table).
void traceWhereCurrent(const Workspace& ws, const FormatEntry& entry, std::vector<Problem>& problems) {
    if (entry.workingTables.empty()) return;
    const std::string& table = entry.workingTables.front();
    const auto workingRun = workingTableWriter(ws, table), outputRun = outputTableWriter(ws, entry.outputTable);
    // A working table without a known run is treated as out of date: no accounts are better than
    // those of another run.
    if (!workingRun || workingRun != outputRun) return;
    if (auto working = findTable(ws.companyFolder, table)) traceAccounts(problems, *working);
}

// The header rows of a format (an empty table where the company has none).
HeaderCheck readHeader(const Workspace& ws, const FormatEntry& entry) {
    HeaderCheck h;
    // The expected name serves the messages when there is no file; otherwise the name found in the
    // folder replaces it.
    h.table = headerTableName(entry.stem());
    if (auto file = findTable(ws.companyFolder, h.table)) {
        h.rows = readTable(*file);
        h.table = platform::pathToUtf8(file->filename());
    } else {
        // Empty but with the header's own fields, so checkHeader tells that there is no row.
        h.rows = Table(headerTableSchema());
    }
    return h;
}

// The places are checked, and tmciudad needed, only where the format reports them.
Cities citiesFor(const Workspace& ws, const Table& output, const char* municipality) {
    // Where either column is absent the result is empty, which does no harm: the LUGAR rules ask
    // for the same two columns before they use it.
    if (output.schema().find("dpto") && output.schema().find(municipality)) return readCities(ws.launchFolder);
    return {};
}

std::vector<Problem> firstEditionProblems(const Workspace& ws, const FormatEntry& entry, const Table& output,
                                          const std::string& outputName) {
    // Stays without a value for a format that has no header, and checkOutput then checks none.
    std::optional<HeaderCheck> header;
    if (entry.hasHeader()) {
        HeaderCheck h = readHeader(ws, entry);
        // A format without a total gets an empty column name, so checkHeader expects a Valor Total
        // of 0.
        h.totalColumn = entry.headerTotal ? entry.headerTotal : "";
        h.unsignedTotal = entry.headerTotalUnsigned;
        header = std::move(h);
    }
    std::vector<Problem> problems = missingColumns(output, entry.number, outputName);
    std::vector<Problem> rows = checkOutput(output, citiesFor(ws, output, "mun"), header);
    // The missing columns go first, as they explain which rules below could not be applied.
    problems.insert(problems.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    return problems;
}

// A later set's format: its version's columns and rows, its concepts and the
// header of the workspace's tax year with the company's settings.
std::vector<Problem> setProblems(const Workspace& ws, const FormatEntry& entry, const VersionSchema& schema,
                                 const Table& output, const std::string& outputName) {
    // Dereferenced without a test: validateFormat comes here only with a schema, and versionSchema
    // gives one only for a set it knows.
    const FormatSet& set = *findSet(entry.set);
    const FormatSettings settings = formatSettings(ws, entry);
    HeaderCheck h = readHeader(ws, entry);
    h.totalColumn = settings.totalColumn;
    h.format = entry.number;
    h.version = settings.version;
    // A workspace without a tax year takes the set's first one. The value must not be 0, by which
    // checkHeader would apply the first edition's rules.
    h.taxYear = ws.taxYear ? ws.taxYear : set.firstYear;
    const ConceptLists concepts = setConcepts(ws.launchFolder, set);
    const std::set<int> countries = setCountries(ws.launchFolder);
    const auto list = concepts.find(entry.number);
    std::vector<Problem> problems = missingVersionColumns(output, schema, outputName);
    // A format without a list passes nullptr, which admits any concept. The municipality column
    // comes from the schema, so that 1003 gets its cities too.
    std::vector<Problem> rows = checkSetOutput(output, schema, citiesFor(ws, output, schema.municipality),
                                               list == concepts.end() ? nullptr : &list->second, h, &countries);
    problems.insert(problems.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    return problems;
}

}  // namespace

// Tells the outcome both by messages and by the result: Done where there are no errors, even with
// warnings; Stopped where there are errors or nothing could be checked; Failed where something
// broke, also when that happened after the count.
Outcome validateFormat(const Workspace& ws, int format, Notifier& notifier, ValidationSummary* summary,
                       size_t problemsPerSheet) {
    const FormatEntry* entry = findFormat(ws.formatSet, format);
    if (!entry) {
        notifier.message("El Formato " + std::to_string(format) + " no está disponible todavía", Icon::Information);
        return Outcome::Stopped;
    }
    if (!entry->developed()) {
        // Nothing was checked: not an answer "without errors".
        notifier.message("Formato No Desarrollado", Icon::Information);
        return Outcome::Stopped;
    }
    // An empty set marks the first edition, whose rules need no schema; from here on a null schema
    // means just that.
    const VersionSchema* schema = entry->set.empty() ? nullptr : versionSchema(entry->set, format);
    if (!entry->set.empty() && !schema) {
        notifier.message("El Formato " + std::to_string(format) + " del " + findSet(entry->set)->name +
                             " no tiene todavía reglas de validación",
                         Icon::Information);
        return Outcome::Stopped;
    }
    const std::string number = std::to_string(format), stem = entry->stem();
    try {
        // Whatever becomes of this check, no report of an earlier one is
        // left to be taken for its own.
        for (const auto& f : reportFiles(ws.outputFolder, stem)) fileops::removeFile(f);
        auto outputFile = findTable(ws.outputFolder, entry->outputTable);
        // The old reports are already gone by now, so a missing output leaves none behind either.
        if (!outputFile) {
            notifier.message("Debe Generar el Formato " + number + " Primero", Icon::Information);
            return Outcome::Stopped;
        }
        useCompanyCodePage(ws);
        const Table output = readTable(*outputFile);
        const std::string outputName = platform::pathToUtf8(outputFile->filename());
        std::vector<Problem> problems = schema ? setProblems(ws, *entry, *schema, output, outputName)
                                               : firstEditionProblems(ws, *entry, output, outputName);

        // What goes wrong after the check is told after its counts.
        std::optional<std::string> failure;
        // A failure to trace accounts is kept instead of thrown, so the problems found are still
        // counted and reported, only without their accounts.
        try {
            traceWhereCurrent(ws, *entry, problems);
        } catch (const TableError& e) { failure = e.message(); }
        ValidationSummary s;
        s.format = format;
        s.stem = stem;
        // The parentheses choose which counter is raised.
        for (const Problem& p : problems) (p.severity == Severity::Error ? s.errors : s.warnings) += 1;
        try {
            s.worksheets = writeReport(ws.outputFolder, stem, problems, markOf(output.languageDriver()),
                                       problemsPerSheet);
            s.worksheet = s.worksheets.front();
        } catch (const TableError& e) {
            // Only the first failure is told; one from the tracing is not replaced by one from the
            // report.
            if (!failure) failure = e.message();
        }
        notifier.message("Validación Formato " + number + ": " + std::to_string(s.errors) + " errores, " +
                             std::to_string(s.warnings) + " advertencias",
                         Icon::Information);
        if (failure) notifier.message(*failure, Icon::Stop);
        // A failure outweighs the errors found, because the report or its accounts are then
        // incomplete.
        const Outcome outcome = failure ? Outcome::Failed : s.errors ? Outcome::Stopped : Outcome::Done;
        // Comes last, since counting and writing the report still needed the vector.
        s.problems = std::move(problems);
        // The caller's summary is left as it was when no worksheet could be written.
        if (summary && !s.worksheets.empty()) *summary = std::move(s);
        return outcome;
    } catch (const TableError& e) { notifier.message(e.message(), Icon::Stop); } catch (const std::exception& e) {
        notifier.message("Error al validar el Formato " + number + ": " + e.what(), Icon::Stop);
    }
    // Reached only after one of the handlers above has told the error.
    return Outcome::Failed;
}

}  // namespace quenara
