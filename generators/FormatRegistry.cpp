/*
 * Keeps one process-wide list of format descriptions, built on first use, and answers the lookups
 * by number from it. Builder helpers fill in what entries of a kind share, and small adjusters
 * take an entry by value and return it changed, so they can be nested around a builder. The query
 * functions and the template writer all read that same list, so an entry added or replaced at run
 * time shows up in them at once. Changing the list can move its elements, so references and
 * pointers handed out earlier should not be kept across a change.
 */
#include "FormatRegistry.h"

#include <algorithm>

#include "DbfWriter.h"
#include "Formats.h"

namespace quenara {
namespace {

// The first three names are read by position as account code, concept and type, so their order
// matters.
const std::vector<const char*> kPlainFields = {"codval", "cptval", "tipoval"};
const std::vector<const char*> kThreeHeaders = {"Codigo", "CPT", "Tipo"};
// Serves both as the grid's fields and as the printed columns of 1001 and 1043. The third place
// holds deducion where the plain list has a type field.
const std::vector<const char*> kDeductionFields = {"codval", "cptval", "deducion", "porcenta"};
// Parallel to kDeductionFields, index by index. family() also borrows its leading captions, so the
// first two must stay valid for formats without deductions.
const std::vector<const char*> kDeductionCaptions = {"Codigo", "CPT", "deducion", "Porcenta"};

// The editor of formats 1002 to 1012: three fields, the account tested, F4
// routed, the first `printed` columns printed.
ParameterMember family(int format, const char* caption, std::vector<const char*> fields, const char* routing,
                       size_t printed) {
    // Copied before `fields` is moved into the result below. `printed` may not exceed the number
    // of fields or of captions: 2 for format 1002 gives the columns codvret and cptvret under
    // "Codigo" and "CPT", while 1 for format 1004 prints codvdes alone.
    std::vector<const char*> columns(fields.begin(), fields.begin() + static_cast<long>(printed));
    std::vector<const char*> captions(kDeductionCaptions.begin(),
                                      kDeductionCaptions.begin() + static_cast<long>(printed));
    // Initialised by position, so the order here must follow the member order of ParameterMember.
    return {format,  caption, EditorKind::Family1002, std::move(fields), kThreeHeaders, true, routing,
            columns, captions};
}

// The two empty lists at the end leave the editor without printing. Only 1013 passes the optional
// arguments; the others keep no account test and no F4 routing.
ParameterMember plain(int format, const char* caption, bool accountTest = false, const char* routing = nullptr) {
    return {format, caption, EditorKind::Plain, kPlainFields, kThreeHeaders, accountTest, routing, {}, {}};
}

// Takes the names by position and needs at least three of them, with no check. A fourth field,
// such as porcenta, is left out.
ParameterFields fieldsOf(const ParameterMember& m) { return {m.fields[0], m.fields[1], m.fields[2]}; }

// A format of "Formatos " (1001 to 1012): header table, editor of the family.
FormatEntry first(int number, const char* name, bool gated, Generator generator, ParameterMember editor,
                  const char* header, const char* total, std::vector<std::string> working) {
    // Giving a header caption is what makes hasHeader() true, so formats built here also get a
    // header table template.
    FormatEntry e;
    e.number = number;
    e.name = name;
    e.menu = MenuGroup::First;
    e.gatedByYear = gated;
    e.generator = generator;
    // Must come before the move on the next line, which empties the editor's field list; fieldsOf
    // would then index an empty vector.
    e.parameters = fieldsOf(editor);
    e.editor = std::move(editor);
    e.headerCaption = header;
    e.headerTotal = total;
    e.workingTables = std::move(working);
    // Derived from the number, so 1002 gives "alltracon1002".
    e.outputTable = "alltracon" + std::to_string(number);
    return e;
}

// A format of "Otros Formatos ".
FormatEntry other(int number, const char* name, Generator generator, ParameterMember editor,
                  std::vector<std::string> working = {}) {
    // Menu group, year gate and header members keep their defaults: the second menu, offered
    // without regard to the year, and no header table.
    FormatEntry e;
    e.number = number;
    e.name = name;
    e.generator = generator;
    // Read before the editor is moved from, as in first().
    e.parameters = fieldsOf(editor);
    e.editor = std::move(editor);
    e.workingTables = std::move(working);
    // Without a generator nothing is produced, so the name stays empty; 1045 gives
    // "alltracon1045".
    if (generator) e.outputTable = "alltracon" + std::to_string(number);
    return e;
}

// Sets what 1001 and 1043 share. The flag makes parameterTableSchema choose the deduction layout
// instead of building one from the three names, and two amounts are prompted for, labelled with
// concepts 5001 and 5002.
FormatEntry withDeductions(FormatEntry e) {
    e.parameters = {"codval", "cptval", "deducion"};
    e.deductionLayout = true;
    e.minimumAmounts = 2;
    e.minimumConcept1 = "5001";
    e.minimumConcept2 = "5002";
    return e;
}

// The balances store their total's magnitude in the header.
FormatEntry balance(FormatEntry e) {
    // generateBalances flips a negative total before updating the header, so a sum of -500 is
    // stored as 500; this flag records that for readers of the entry.
    e.headerTotalUnsigned = true;
    return e;
}

// For generators that use a single threshold: 1007, 1008 and 1009 read only monto1 of the prompted
// amounts and stop if the prompt yields none.
FormatEntry withOneMinimum(FormatEntry e) {
    e.minimumAmounts = 1;
    return e;
}

const char* const kAlltracon1 = "ALLTRACON1";
const char* const kAlltracon2 = "ALLTRACON2";

// The order written here is the order callers see. Working table names must match what the
// generators write, for example "alltracon1008a", which generateBalances composes from the format
// number and an "a". Entries with a null generator are still listed because they have a parameter
// table and an editor. Numbers must be unique, since a lookup returns the first match.
std::vector<FormatEntry> builtIn() {
    return {
        withDeductions(first(1001, "Pagos o Abonos en Cuentas a Terceros", true, generateFormat1001,
                             {1001,
                              "FORMATO 1001 - Pagos o Abonos en Cuentas a Terceros",
                              EditorKind::Format1001,
                              kDeductionFields,
                              {"Codigo", "CPT", "Deducción", "Porcentaje (%)"},
                              true,
                              "1001COD",
                              kDeductionFields,
                              kDeductionCaptions},
                             "ENCABEZADO 1001  Pagos o Abonos en Cuentas a Terceros", "pag", {kAlltracon1})),
        first(1002, "Retenciones en la Fuente Practicadas", false, generateFormat1002,
              family(1002, "FORMATO 1002 - Retenciones en la Fuente Practicadas", {"codvret", "cptvret", "tipovret"},
                     "1002VAB", 2),
              "ENCABEZADO 1002  Retenciones en la Fuente Practicadas", "vret", {kAlltracon2, "alltracon1002"}),
        first(1003, "Retenciones en la Fuente que le Practicaron", true, generateFormat1003,
              family(1003, "FORMATO 1003 - Retenciones en la Fuente que le Practicaron",
                     {"codret", "cptret", "tiporet"}, "1003VRET", 2),
              "ENCABEZADO 1003  Retenciones en la Fuente que le Practicaron", "ret",
              {kAlltracon1, "TmpTra", "TmpMonto"}),
        first(1004, "Descuentos Tributarios", false, generateFormat1004,
              family(1004, "FORMATO 1004 - Descuentos Tributarios", {"codvdes", "cptvdes", "tipovdes"}, "1004VPAG", 1),
              "ENCABEZADO 1004  Descuentos Tributarios", "vdes", {kAlltracon2, "alltracon1004"}),
        first(1005, "Impuestos a las Ventas por Pagar - Descontable", true, generateFormat1005,
              family(1005, "FORMATO 1005 - Impuestos a las Ventas por Pagar - Descontable",
                     {"codvimp", "cptvimp", "tipovimp"}, "1005VIMP", 1),
              "ENCABEZADO 1005  Impuestos a las Ventas por Pagar - Descontable", "vimp", {kAlltracon1}),
        first(1006, "Impuesto a las Ventas por Pagar - Generado", true, generateFormat1006,
              family(1006, "FORMATO 1006 - Impuesto a las Ventas por Pagar - Generado",
                     {"codvimp", "cptvimp", "tipovimp"}, "1006VIMP", 2),
              "ENCABEZADO 1006  Impuestos a las Ventas por Pagar -  Generado", "vimp",
              {kAlltracon1, "TmpTra", "TmpMonto", "crFinalMenor"}),
        withOneMinimum(
            first(1007, "Ingresos Recibidos", true, generateFormat1007,
                  family(1007, "FORMATO 1007 - Ingresos Recibidos", {"coding", "cpting", "tipoing"}, "1007ING", 2),
                  "ENCABEZADO 1007  Ingresos Recibidos", "ing", {kAlltracon2, "alltracon1007"})),
        balance(withOneMinimum(first(
            1008, "Saldo de Cuentas por Cobrar", false, generateFormat1008,
            family(1008, "FORMATO 1008 - Saldo de Cuentas por Cobrar", {"codsal", "cptsal", "tiposal"}, "1008SAL", 2),
            "ENCABEZADO 1008  Saldo de Cuentas por Cobrar", "sal", {kAlltracon1, "validacion", "alltracon1008a"}))),
        balance(withOneMinimum(first(
            1009, "Saldo de Cuentas por Pagar", true, generateFormat1009,
            family(1009, "FORMATO 1009 - Saldo de Cuentas por Pagar", {"codsal", "cptsal", "tiposal"}, "1009SAL", 2),
            "ENCABEZADO 1009  Saldo de Cuentas por Pagar", "sal", {kAlltracon1, "validacion", "alltracon1009a"}))),
        first(1010, "Información de Socios y Accionistas", false, generateFormat1010,
              family(1010, "FORMATO 1010 - Información de Socios y Accionistas", {"codvpar", "cptvpar", "tipovpar"},
                     "1010VAL", 1),
              "ENCABEZADO 1010  Información de Socios y Accionistas", "vpar", {kAlltracon1}),
        first(1011, "Información de las Declaraciones Tributarias", false, generateFormat1011,
              family(1011, "FORMATO 1011 - Información de las Declaraciones Tributarias",
                     {"codsal", "cptsal", "tiposal"}, "1011SAL", 2),
              "ENCABEZADO 1011  Información de las Declaraciones Tributarias", "sal",
              {kAlltracon1, "TmpTra", "TmpMonto"}),
        first(1012, "Información de las Declaraciones Tributarias", false, generateFormat1012,
              family(1012, "FORMATO 1012 - Información de las Declaraciones Tributarias",
                     {"codval", "cptval", "tipoval"}, "1012VAL", 2),
              "ENCABEZADO 1012   Información de las Declaraciones Tributarias", "val", {kAlltracon1}),
        other(1013, "", nullptr, plain(1013, "FORMATO 1013", true, "1013VIMP")),
        other(1017, "", nullptr, plain(1017, "FORMATO 1017")),
        other(1018, "", nullptr, plain(1018, "FORMATO 1018")),
        other(1027, "", nullptr, plain(1027, "FORMATO 1027")),
        other(1034, "", nullptr, plain(1034, "FORMATO 1034")),
        withDeductions(other(1043, "Pagos o Abonos en Cuenta para Consorcios o Asociados", generateFormat1043,
                             {1043,
                              "FORMATO 1043  -  Pagos o Abonos en Cuenta para Consorcios o Asociados",
                              EditorKind::Format1043,
                              kDeductionFields,
                              {"Código", "CPT", "Deducción", "Porcentaje (%)"},
                              false,
                              "1043COD",
                              kDeductionFields,
                              kDeductionCaptions},
                             {kAlltracon1})),
        other(1044, "Retenciones en la Fuente Practicadas a través de Consorcios", generateFormat1044,
              {1044,
               "FORMATO 1044  -  Retenciones en la Fuente Practicadas a través de Consorcios",
               EditorKind::Format1044,
               {"codvret", "cptvret", "tipovret"},
               kThreeHeaders,
               false,
               nullptr,
               {"codvret", "cptvret"},
               {"Codigo", "CPT"}},
              {kAlltracon2}),
        other(1045, "Ingresos Consorcios y Uniones Temporales", generateFormat1045,
              plain(1045, "FORMATO 1045  -  Ingresos Consorcios y Uniones Temporales"), {kAlltracon1, "alltracon1045"}),
        other(1048, "", nullptr, plain(1048, "FORMATO 1048")),
        other(1049, "", nullptr, plain(1049, "FORMATO 1049")),
        other(1050, "", nullptr, plain(1050, "FORMATO 1050")),
        other(1051, "", nullptr, plain(1051, "FORMATO 1051")),
        other(1052, "", nullptr, plain(1052, "FORMATO 1052")),
        other(1054, "", nullptr, plain(1054, "FORMATO 1054")),
        other(1055, "", nullptr, plain(1055, "FORMATO 1055 ")),
    };
}

// The static is initialised once, on the first call, which reads the constant lists above; that
// call must therefore not come from another file's static initialiser, which could run before
// them. Later changes take no lock, so they must not overlap with reads on other threads.
std::vector<FormatEntry>& registry() {
    static std::vector<FormatEntry> entries = builtIn();
    return entries;
}

}  // namespace

// A live view of the list, not a snapshot: do not register or unregister while iterating over it.
const std::vector<FormatEntry>& formats() { return registry(); }

// The pointer leads into the vector itself. Adding a new number or removing one can invalidate it,
// and replacing the entry changes what it shows.
const FormatEntry* findFormat(int number) {
    for (const FormatEntry& e : registry())
        if (e.number == number) return &e;
    return nullptr;
}

// A known number is overwritten in place and keeps its menu position; a new one goes to the end.
void registerFormat(FormatEntry entry) {
    auto& all = registry();
    auto it = std::find_if(all.begin(), all.end(), [&](const FormatEntry& e) { return e.number == entry.number; });
    if (it != all.end()) *it = std::move(entry);
    else all.push_back(std::move(entry));
}

// An unknown number changes nothing. Built-in entries can be removed too, and nothing here brings
// them back short of registering them again.
void unregisterFormat(int number) {
    auto& all = registry();
    all.erase(std::remove_if(all.begin(), all.end(), [&](const FormatEntry& e) { return e.number == number; }),
              all.end());
}

// Takes in undeveloped formats as well; the result is a copy, unaffected by later registrations.
std::vector<int> parameterFormats() {
    std::vector<int> out;
    for (const FormatEntry& e : registry()) out.push_back(e.number);
    return out;
}

// An unknown number counts as having no header table.
bool hasHeaderTable(int format) {
    const FormatEntry* e = findFormat(format);
    return e && e->hasHeader();
}

// An unknown number falls back to the plain field names instead of failing, so the caller cannot
// tell it from a plain format.
ParameterFields parameterFields(int format) {
    const FormatEntry* e = findFormat(format);
    return e ? e->parameters : ParameterFields{"codval", "cptval", "tipoval"};
}

// Format 1002 gets a layout built on codvret, cptvret and tipovret, while 1001 takes the fixed
// deduction layout. An unknown number ends up with the plain layout through the fallback above.
Schema parameterTableSchema(int format) {
    const FormatEntry* e = findFormat(format);
    if (e && e->deductionLayout) return deductionParameterSchema();
    return parameterSchema(parameterFields(format));
}

// Format 1001 yields two files and 1013 only the parameter one. Each table is built from a schema
// alone, so it holds no rows.
void writeTemplates(const std::filesystem::path& folder) {
    for (const FormatEntry& e : registry()) {
        writeDbf(folder / templateName(parameterTableName(e.number)), Table(parameterTableSchema(e.number)));
        if (e.hasHeader()) writeDbf(folder / templateName(headerTableName(e.number)), Table(headerTableSchema()));
    }
}

}  // namespace quenara
