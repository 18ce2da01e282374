/*
 * Judges the rows of a generated format table against a VersionSchema and returns what it finds as
 * Problems. versionSchema, setConcepts and setCountries supply what checkSetOutput compares with:
 * a built-in schema, concept lists that a launch folder table may widen, and country codes that
 * come from such a table alone. RowCells reads cells by attribute name and treats an absent column
 * as a blank one. For each row a first pass over the attributes notes the codes that are missing
 * or malformed, and the rules that look a code up in a list skip those. Absent columns are told
 * apart, by missingVersionColumns.
 */
#include "SetValidation.h"

#include <unordered_map>

#include "DbfReader.h"
#include "FileNames.h"
#include "RowValues.h"

namespace quenara {
namespace {

using namespace rowvalues;

// The document types of the current versions (43: without identification,
// from abroad or of the authority's own use).
const std::set<int> kDocumentTypes = {11, 12, 13, 21, 22, 31, 41, 42, 43, 47, 48};
// The types whose identification is a number.
const std::set<int> kNumericTypes = {11, 12, 13, 21, 22, 31};
// The document types only natural persons hold.
const std::set<int> kPersonTypes = {11, 12, 13, 21, 22, 41, 47, 48};
constexpr std::string_view kSmallAmounts = "222222222";

// 222222222 (small amounts) and 444444001 to 444449999 (foreign parties
// without a tax number): the authority's identifications, only with type 43.
bool reserved(std::string_view nid) {
    if (nid == kSmallAmounts) return true;
    // Nine digits at most reach stol, so the number fits a long even where that has 32 bits.
    if (nid.size() != 9 || !allDigits(nid)) return false;
    const long n = std::stol(std::string(nid));
    // Both ends belong to the range: 444444001 and 444449999 are reserved, 444444000 and 444450000
    // are not.
    return n >= 444444001 && n <= 444449999;
}

// Works on the table's bytes, before any conversion: a hyphen, an inner blank or an accented
// letter fails. An empty text passes, so the caller tests for that first.
bool lettersAndDigits(std::string_view s) {
    for (unsigned char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

// Counts the characters of the whole part and takes off the minus sign: -120 gives 4 - 1 = 3.
size_t digitsOf(Decimal whole) { return whole.rounded(0).toString().size() - (whole.isNegative() ? 1 : 0); }

// A row's cells by attribute name, the attributes the table lacks absent.
class RowCells {
public:
    // Resolves the columns once for the whole table. The table and the schema must both outlive
    // this object, which keeps a reference to one and views of the names of the other.
    RowCells(const Table& t, const VersionSchema& s) : t_(t) {
        // Only names the schema describes are looked up, so a column the table has and the version
        // doesn't counts as absent.
        for (const Attribute& a : s.attributes)
            if (auto i = t.schema().find(a.name)) cols_[a.name] = *i;
    }
    // Takes nullptr as an absent column, so the schema's optional names (a format without a
    // concept or a document type) can be passed straight to blank, shown, code and nonZero.
    bool has(const char* name) const { return name && cols_.count(name) > 0; }
    // Needs has(name) to be true: an absent name makes cols_.at throw, and nullptr is no valid
    // key.
    const Value& at(size_t r, const char* name) const { return t_.at(r, cols_.at(name)); }
    // Absent, or stored blank.
    bool blank(size_t r, const char* name) const {
        if (!has(name)) return true;
        const Value& v = at(r, name);
        // A stored number is not blank even when it is 0, unless the value is null; rules for
        // which 0 means nothing compare the code instead.
        return v.isNull() || (v.kind() != Value::Kind::Number && v.trimmed().empty());
    }
    // What the cell holds as its bytes: a number's digits, a text trimmed.
    std::string shown(size_t r, const char* name) const { return has(name) ? codeText(at(r, name)) : std::string(); }
    // A code; 0 where blank, -1 where it holds no code.
    int code(size_t r, const char* name) const { return blank(r, name) ? 0 : codeOf(at(r, name), -1); }
    // An absent or blank cell counts as zero, so a withholding the table lacks is never told.
    bool nonZero(size_t r, const char* name) const { return !blank(r, name) && !at(r, name).asNumber().isZero(); }

private:
    const Table& t_;
    std::unordered_map<std::string_view, size_t> cols_;  // by the schema's names
};

// Compares the names by their text, not by pointer. The result points into the schema and is
// nullptr where the version has no such attribute.
const Attribute* attributeOf(const VersionSchema& s, std::string_view name) {
    for (const Attribute& a : s.attributes)
        if (name == a.name) return &a;
    return nullptr;
}

}  // namespace

// The pointer leads into the static list of schemas2025, so it stays valid for the whole run and
// the caller must not free it.
const VersionSchema* versionSchema(std::string_view set, int format) {
    if (set != "ag2025") return nullptr;
    for (const VersionSchema& v : schemas2025())
        if (v.format == format) return &v;
    return nullptr;
}

std::string conceptTableName(const FormatSet& set) { return "CONCEPTOS" + set.suffix() + ".DBF"; }

// Starts from a copy of the built-in lists, so the shared ones stay as they are. The table can add
// codes but not take one away.
ConceptLists setConcepts(const std::filesystem::path& launchFolder, const FormatSet& set) {
    ConceptLists lists = set.id == "ag2025" ? concepts2025() : ConceptLists{};
    auto file = findFile(launchFolder, conceptTableName(set));
    if (!file) return lists;
    const Table t = readTable(*file, {"formato", "cpt"});
    const size_t formato = t.column("formato"), cpt = t.column("cpt");
    for (size_t r = 0; r < t.rowCount(); ++r) {
        const int f = codeOf(t.at(r, formato), -1), c = codeOf(t.at(r, cpt), -1);
        // A row whose format or concept is no code is passed over silently. A format without a
        // list gets one with its first row, and from then on only the codes listed for it are
        // taken.
        if (f > 0 && c >= 0) lists[f].insert(c);
    }
    return lists;
}

// Without the table, or with no usable code in it, the set is empty, and checkSetOutput then
// leaves the codes unchecked instead of rejecting them all.
std::set<int> setCountries(const std::filesystem::path& launchFolder) {
    std::set<int> codes;
    auto file = findFile(launchFolder, "PAISES.DBF");
    if (!file) return codes;
    const Table t = readTable(*file, {"codigo"});
    const size_t codigo = t.column("codigo");
    for (size_t r = 0; r < t.rowCount(); ++r)
        if (const int c = codeOf(t.at(r, codigo), -1); c > 0) codes.insert(c);
    return codes;
}

// Asks for every attribute, the optional ones too, because checkSetOutput skips an absent column
// without a word.
std::vector<Problem> missingVersionColumns(const Table& output, const VersionSchema& schema, const std::string& table) {
    std::vector<const char*> names;
    for (const Attribute& a : schema.attributes) names.push_back(a.name);
    return missingColumns(output, names, table);
}

// Each row goes through the attributes first, then the party, its name, country and place, the
// concept, the amounts and the key. The attribute pass has to come first, since it fills
// `malformed`, which later rules consult through `usable`.
std::vector<Problem> checkSetOutput(const Table& output, const VersionSchema& schema, const Cities& cities,
                                    const std::set<int>* concepts, const std::optional<HeaderCheck>& header,
                                    const std::set<int>* countries) {
    std::vector<Problem> problems;
    // This assignment replaces the whole vector, so it must stand before the first row problem is
    // added.
    if (header) problems = checkHeader(output, *header);
    const RowCells cells(output, schema);
    const uint8_t ld = output.languageDriver();
    const char* const tdocColumn = schema.documentType;
    const char* const nidColumn = schema.identification;
    // Rows are counted from 1. The rule must be listed in kRules, or validationRule throws. Only
    // the identification and the detail are converted to UTF-8; the concept and the document type
    // go as shown.
    auto tell = [&](size_t r, const char* rule, std::string detail) {
        Problem p;
        p.row = r + 1;
        p.cpt = cells.shown(r, schema.conceptColumn);
        p.tdoc = cells.shown(r, tdocColumn);
        p.nid = text(cells.shown(r, nidColumn), ld);
        p.rule = rule;
        p.severity = validationRule(rule).severity;
        p.detail = std::move(detail);
        problems.push_back(std::move(p));
    };
    // The municipality column varies by format (1003 names it mcpo), so it is taken from the
    // schema.
    const bool hasPlace = cells.has("dpto") && cells.has(schema.municipality);
    // These pointers lead into schema.attributes, which nothing changes during the check.
    std::vector<const Attribute*> amounts;
    for (const Attribute& a : schema.attributes)
        if (a.kind == AttributeKind::Amount && cells.has(a.name)) amounts.push_back(&a);

    std::unordered_map<std::string, size_t> seen;  // the first row of each key
    std::set<std::string_view> malformed;          // the row's codes missing or malformed: told once
    for (size_t r = 0; r < output.rowCount(); ++r) {
        // Without this a bad code in one row would silence the rules for the same column in the
        // next rows.
        malformed.clear();
        // A code given and well formed.
        auto usable = [&](const char* name) { return !cells.blank(r, name) && !malformed.count(name); };
        // Each attribute as the version's schema takes it.
        for (const Attribute& a : schema.attributes) {
            // missingVersionColumns tells an absent column once for the table, not again on each
            // row.
            if (!cells.has(a.name)) continue;
            const std::string_view name = a.name;
            // A code below minLength is missing too: with minLength 1 a stored 0 is missing (0 <
            // 1), with minLength 0 it stands. A cell that holds no code gives -1, which is not
            // missing here and goes on to the LONGITUD test.
            const bool missing = cells.blank(r, a.name) ||
                                 (a.kind == AttributeKind::Code && cells.code(r, a.name) >= 0 &&
                                  cells.code(r, a.name) < a.minLength);
            if (missing) {
                // Noted even when the attribute is optional and nothing is told, so that no later
                // rule looks up a blank as if it were a code.
                malformed.insert(a.name);
                if (name == "pais") tell(r, "PAIS", "País vacío o 0");
                else if (a.required) tell(r, "REQUERIDO", "Falta " + std::string(name) + ", que el formato exige");
                continue;
            }
            const Value& v = cells.at(r, a.name);
            // What the problems say of the value, in their words.
            auto shown = [&] { return std::string(name) + " " + text(codeText(v), ld); };
            auto quoted = [&] { return std::string(name) + " \"" + text(codeText(v), ld) + "\""; };
            const int max = a.maxLength;
            if (a.kind == AttributeKind::Text) {
                // The text is measured in the table's own bytes: in UTF-8 an accented letter would
                // count as two. A number held in a text attribute is measured by its digits.
                const int length = static_cast<int>(v.kind() == Value::Kind::Number ? codeText(v).size()
                                                                                    : v.trimmed().size());
                if (length < a.minLength || length > max)
                    tell(r, "LONGITUD",
                         quoted() + " tiene " + std::to_string(length) + " caracteres y el formato admite " +
                             (a.minLength ? "de " + std::to_string(a.minLength) + " a " : "hasta ") +
                             std::to_string(max));
            } else if (a.kind == AttributeKind::Code) {
                const int c = codeOf(v, -1);
                // The length is that of the number, without leading zeros: the text "013" reads as
                // 13 and fits a maximum of 2. Letters, a sign, a fraction or more than 8 digits
                // give -1.
                if (c < 0 || std::to_string(c).size() > size_t(max)) {
                    malformed.insert(a.name);
                    tell(r, "LONGITUD", shown() + " no es un código de hasta " + std::to_string(max) + " dígitos");
                }
            } else {
                const Decimal d = v.asNumber();
                // One problem at most for an amount, in this order: -1.5 is told as negative and
                // not also as a fraction. digitsOf therefore sees only whole values that are not
                // negative.
                if (v.kind() != Value::Kind::Number) tell(r, "PESOS", quoted() + " no es un valor en pesos");
                else if (d.isNegative()) tell(r, "PESOS", shown() + " es negativo");
                else if (d.rounded(0) != d) tell(r, "PESOS", shown() + " tiene fracción de peso");
                else if (digitsOf(d) > size_t(max))
                    tell(r, "LONGITUD", shown() + " tiene más de " + std::to_string(max) + " dígitos");
            }
        }

        // The third party.
        const int tdoc = cells.code(r, tdocColumn);
        const std::string_view nid = cells.has(nidColumn) ? cells.at(r, nidColumn).trimmed() : std::string_view();
        auto nidText = [&] { return text(nid, ld); };
        // Both parts are needed: type 43 with another identification is an ordinary party. For
        // this row the place rules are off and MENORES is on.
        const bool smallAmounts = tdoc == 43 && nid == kSmallAmounts;
        std::vector<const char*> types;
        if (tdocColumn) types.push_back(tdocColumn);
        types.insert(types.end(), schema.otherDocumentTypes.begin(), schema.otherDocumentTypes.end());
        for (const char* column : types) {
            const int t = cells.code(r, column);
            // 0 in one of the other type columns means the row has no such document; in the main
            // column it is judged like any code. The names compare by pointer, which holds because
            // `types` carries tdocColumn itself.
            if (!usable(column) || (t == 0 && column != tdocColumn)) continue;
            if (!kDocumentTypes.count(t)) tell(r, "TDOC", "Tipo de documento " + cells.shown(r, column));
            else if (t == 43 && !schema.takesType43)
                tell(r, "TDOC", "Tipo de documento 43, que el formato " + std::to_string(schema.format) + " no admite");
        }
        if (!nid.empty()) {
            // With type 31 "900-1" is told as NID; with type 42 it fails the letters and digits
            // test and is told as NID_TEXTO. The else keeps a row from getting both.
            if (kNumericTypes.count(tdoc) && !allDigits(nid))
                tell(r, "NID", "Número de identificación \"" + nidText() + "\" con caracteres que no son dígitos");
            else if (!lettersAndDigits(nid))
                tell(r, "NID_TEXTO",
                     "Número de identificación \"" + nidText() + "\" con caracteres que no son letras ni dígitos");
            if (reserved(nid) && tdoc != 43)
                tell(r, "RESERVADO",
                     "Identificación " + nidText() + " de uso de la DIAN con tipo de documento " +
                         cells.shown(r, tdocColumn));
        }
        // allDigits must come before nitCheckDigit, which turns each character into a number
        // untested. A blank or malformed dv was already handled in the attribute pass.
        if (tdoc == 31 && allDigits(nid) && attributeOf(schema, "dv") && usable("dv")) {
            const int expected = nitCheckDigit(nid);
            if (cells.code(r, "dv") != expected)
                tell(r, "DV",
                     "NIT " + nidText() + " con dígito de verificación " + cells.shown(r, "dv") + "; le corresponde " +
                         std::to_string(expected));
        }

        // A natural person is named by surnames and names; raz is a company's.
        const char* surname = cells.has("apl1") ? "apl1" : cells.has("pap") ? "pap" : nullptr;
        // Formats name these columns in one of two ways, apl1 and nom1 or pap and pno. Where a
        // table has neither pair, or no raz, the name rules are not applied.
        const char* firstName = cells.has("nom1") ? "nom1" : cells.has("pno") ? "pno" : nullptr;
        if (surname && firstName && cells.has("raz")) {
            const bool person = kPersonTypes.count(tdoc) > 0;
            const bool noSurname = cells.blank(r, surname), noName = cells.blank(r, firstName);
            // Type 13 with only raz filled is told here; with raz blank and only apl1 filled it
            // falls to the next branch as "sin nom1". A person with both names and a raz gets no
            // problem, unlike in checkOutput.
            if (person && !cells.blank(r, "raz") && noSurname && noName)
                tell(r, "NOMBRE",
                     "Persona natural (tipo de documento " + cells.shown(r, tdocColumn) + ") con su nombre en raz \"" +
                         text(cells.at(r, "raz").trimmed(), ld) + "\"; van en " + surname + " y " + firstName);
            // A person without a first surname or first name; a party with
            // neither a company's name nor a person's (one a NIT or a foreign
            // document names may be either; a row without a party is told as
            // such).
            else if (person && (noSurname || noName))
                tell(r, "NOMBRE",
                     "Persona natural sin " + std::string(noSurname ? surname : "") +
                         (noSurname && noName ? " ni " : "") + (noName ? firstName : ""));
            else if (!person && !nid.empty() && cells.blank(r, "raz") && (noSurname || noName))
                tell(r, "NOMBRE", "Tercero sin raz ni " + std::string(surname) + " y " + firstName);
        }
        // An empty set stands for no list at all, so it must not be read as a list that admits no
        // country.
        if (countries && !countries->empty() && cells.has("pais") && usable("pais") &&
            !countries->count(cells.code(r, "pais")))
            tell(r, "PAIS", "País " + cells.shown(r, "pais") + " no está en la tabla de países PAISES.DBF");

        // The place of a party in Colombia (1003's always: it has no country).
        const bool colombia = cells.has("pais") ? cells.code(r, "pais") == 169 : true;
        // Keeps LUGAR from repeating what DIRECCION has told: department 11 with municipality 0
        // gives only DIRECCION.
        bool placeTold = false;
        if (colombia && !smallAmounts && cells.has("pais") && cells.has("dir") && hasPlace) {
            std::string lacking;
            auto lack = [&](bool missing, const char* what) {
                if (missing) lacking += (lacking.empty() ? "" : ", ") + std::string(what);
            };
            lack(cells.blank(r, "dir"), "dirección");
            // Up to 0 covers both a blank cell (0) and one that holds no code (-1).
            lack(cells.code(r, "dpto") <= 0, "departamento");
            lack(cells.code(r, schema.municipality) <= 0, "municipio");
            if (!lacking.empty()) {
                tell(r, "DIRECCION", "Tercero de Colombia (país 169) sin " + lacking);
                placeTold = true;
            }
        }
        // The pair is department first, then municipality, in the order readCities stores it.
        if (colombia && !smallAmounts && !placeTold && hasPlace && usable("dpto") && usable(schema.municipality) &&
            !cities.count({cells.code(r, "dpto"), cells.code(r, schema.municipality)}))
            tell(r, "LUGAR",
                 "Departamento " + cells.shown(r, "dpto") + " y municipio " + cells.shown(r, schema.municipality) +
                     " no son una ciudad de tmciudad");

        if (concepts && !concepts->empty() && usable(schema.conceptColumn)) {
            const int c = cells.code(r, schema.conceptColumn);
            if (!concepts->count(c))
                tell(r, "CONCEPTO",
                     "Concepto " + cells.shown(r, schema.conceptColumn) + " no está en la lista del formato " +
                         std::to_string(schema.format));
        }
        // none_of is true of an empty list, so without the first test each row of a table without
        // amount columns would be told as CEROS.
        if (!amounts.empty() &&
            std::none_of(amounts.begin(), amounts.end(), [&](const Attribute* a) { return cells.nonZero(r, a->name); }))
            tell(r, "CEROS", "Todos los valores de la fila están en cero");
        if (smallAmounts) {
            std::string carried;
            for (const char* w : schema.withholdings)
                if (cells.nonZero(r, w))
                    carried += (carried.empty() ? "" : ", ") + std::string(w) + " " + cells.shown(r, w);
            if (!carried.empty()) tell(r, "MENORES", "Cuantías menores con retenciones: " + carried);
        }

        std::string key;
        // The separator keeps neighbouring cells apart: "1" and "23" must not give the same key as
        // "12" and "3". The schema's key needs at least one column, or all rows would share the
        // empty key.
        for (const char* k : schema.key) key += cells.shown(r, k) + '\x1f';
        // emplace leaves an existing entry as it is, so a third row with the same key is also
        // referred to the first one.
        auto [it, first] = seen.emplace(std::move(key), r);
        if (!first) {
            std::string keyText;
            for (const char* k : schema.key)
                keyText += (keyText.empty() ? "" : ", ") + std::string(k) + " " + text(cells.shown(r, k), ld);
            tell(r, "REPETIDO", "Repite la clave de la fila " + std::to_string(it->second + 1) + " (" + keyText + ")");
        }
    }
    return problems;
}

}  // namespace quenara
