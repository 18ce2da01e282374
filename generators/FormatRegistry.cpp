/*
 * Keeps the catalogue of report formats, grouped into sets by tax year, and answers questions
 * about their generators, parameter fields and table layouts. The catalogue is built on the first
 * call to registry(): builtIn() lists the first set, formatSet2025() supplies the second, and
 * completed() derives the values an entry leaves out. Later lookups work on that one shared
 * object, which registerFormat and unregisterFormat change in place. Pointers and references
 * handed out lead into it, so they may dangle once a format is added or removed. The functions
 * that take nothing but a format number look in the first set.
 */
#include "FormatRegistry.h"

#include <algorithm>
#include <stdexcept>

#include "DbfWriter.h"

namespace quenara {

// The generators the entries name, one file each (FormatNNNN.cpp) or one
// file for a family of formats (Formats*.cpp).
Outcome generateFormat1001(const Workspace& ws, Notifier& notifier);
// These must stay outside the unnamed namespace, because each is defined in another source file
// and found by the linker. A definition whose parameters change without the same change here
// leaves the name unresolved at link time.
Outcome generateFormat1002(const Workspace& ws, Notifier& notifier);
Outcome generateFormat1003(const Workspace& ws, Notifier& notifier);
Outcome generateFormat1004(const Workspace& ws, Notifier& notifier);
Outcome generateFormat1005(const Workspace& ws, Notifier& notifier);
Outcome generateFormat1006(const Workspace& ws, Notifier& notifier);
Outcome generateFormat1007(const Workspace& ws, Notifier& notifier);
Outcome generateFormat1008(const Workspace& ws, Notifier& notifier);
Outcome generateFormat1009(const Workspace& ws, Notifier& notifier);
Outcome generateFormat1010(const Workspace& ws, Notifier& notifier);
Outcome generateFormat1011(const Workspace& ws, Notifier& notifier);
Outcome generateFormat1012(const Workspace& ws, Notifier& notifier);
Outcome generateFormat1043(const Workspace& ws, Notifier& notifier);
Outcome generateFormat1044(const Workspace& ws, Notifier& notifier);
Outcome generateFormat1045(const Workspace& ws, Notifier& notifier);

// The entries of the later sets, one file each (FormatSetAAAA.cpp).
std::vector<FormatEntry> formatSet2025();

namespace {

// Fields and headers pair up by position: codval goes under Codigo, cptval under CPT and tipoval
// under Tipo. The entries copy these vectors while the registry is being built, so the registry
// must not be used before this file's static objects exist, for instance from a static initialiser
// in another source file.
const std::vector<const char*> kPlainFields = {"codval", "cptval", "tipoval"};
const std::vector<const char*> kThreeHeaders = {"Codigo", "CPT", "Tipo"};
// Shared by 1001 and 1043, the built-in formats with a deduction layout, both as editor fields and
// as print columns. The print captions below follow the same order, so a field added here needs
// its caption at the same position.
const std::vector<const char*> kDeductionFields = {"codval", "cptval", "deducion", "porcenta"};
const std::vector<const char*> kDeductionCaptions = {"Codigo", "CPT", "deducion", "Porcenta"};
// The percentage column porcenta is not named here. It reaches the parameter table through
// deductionLayout, which makes parameterTableSchema() use deductionParameterSchema() instead of a
// schema built from these names.
const ParameterFields kDeductionParameters = {"codval", "cptval", "deducion"};

// Working table names shared between entries: 1002, 1004, 1007 and 1044 list ALLTRACON2, and the
// other built-in formats that list working tables list ALLTRACON1. They are not output tables,
// whose names completed() builds from the format number, as in alltracon1010.
const char* const kAlltracon1 = "ALLTRACON1";
const char* const kAlltracon2 = "ALLTRACON2";

// The editor of a format of "Otros Formatos " not developed: three fields,
// any save, no print.
ParameterMember plainEditor(const char* caption) {
    // The editor's format number is not set here, because completed() copies it from the entry
    // that holds the editor. Format 1045 uses this editor too, although it has a generator.
    return {.caption = caption, .kind = EditorKind::Plain, .fields = kPlainFields, .headers = kThreeHeaders};
}

// Every built-in format. Fields left out take their defaults (FormatEntry);
// what follows from the rest of the entry is filled in by completed().
std::vector<FormatEntry> builtIn() {
    // The order of the list is the menu order, and each number may appear once, since lookups stop
    // at the first match. Designated initialisers must follow the order in which the members are
    // declared, so a new field goes in its declared place. A short entry is enough for an editor
    // alone: 1017 gives its number and editor, and completed() adds group code 17, concept column
    // cpt17 and the parameters codval, cptval and tipoval. Spaces at the end of captions and
    // messages are part of the text.
    return {
        {.number = 1001,
         .name = "Pagos o Abonos en Cuentas a Terceros",
         .menu = MenuGroup::First,
         .gatedByYear = true,
         .generator = generateFormat1001,
         .groupCode = "01",
         .conceptColumn = "cpt01",
         .parameters = kDeductionParameters,
         .deductionLayout = true,
         .editor = {.caption = "FORMATO 1001 - Pagos o Abonos en Cuentas a Terceros",
                    .kind = EditorKind::Format1001,
                    .fields = kDeductionFields,
                    .headers = {"Codigo", "CPT", "Deducción", "Porcentaje (%)"},
                    .accountTest = true,
                    .routingCode = "1001COD",
                    .printColumns = kDeductionFields,
                    .printCaptions = kDeductionCaptions},
         .minimumAmounts = 2,
         .minimumConcept1 = "5001",
         .minimumConcept2 = "5002",
         .headerCaption = "ENCABEZADO 1001  Pagos o Abonos en Cuentas a Terceros",
         .headerTotal = "pag",
         .workingTables = {kAlltracon1},
         .finalMessage = "Transacción Realizada Con Exito Para Formato 1001 "},
        {.number = 1002,
         .name = "Retenciones en la Fuente Practicadas",
         .menu = MenuGroup::First,
         .generator = generateFormat1002,
         .groupCode = "02",
         .conceptColumn = "cpt02",
         .editor = {.caption = "FORMATO 1002 - Retenciones en la Fuente Practicadas",
                    .kind = EditorKind::Family1002,
                    .fields = {"codvret", "cptvret", "tipovret"},
                    .headers = kThreeHeaders,
                    .accountTest = true,
                    .routingCode = "1002VAB",
                    .printColumns = {"codvret", "cptvret"},
                    .printCaptions = {"Codigo", "CPT"}},
         .headerCaption = "ENCABEZADO 1002  Retenciones en la Fuente Practicadas",
         .headerTotal = "vret",
         .workingTables = {kAlltracon2, "alltracon1002"},
         .finalMessage = "Transaccion Realizada Con Exito Para Formato 1002 "},
        {.number = 1003,
         .name = "Retenciones en la Fuente que le Practicaron",
         .menu = MenuGroup::First,
         .gatedByYear = true,
         .generator = generateFormat1003,
         .groupCode = "03",
         .conceptColumn = "cpt03",
         .editor = {.caption = "FORMATO 1003 - Retenciones en la Fuente que le Practicaron",
                    .kind = EditorKind::Family1002,
                    .fields = {"codret", "cptret", "tiporet"},
                    .headers = kThreeHeaders,
                    .accountTest = true,
                    .routingCode = "1003VRET",
                    .printColumns = {"codret", "cptret"},
                    .printCaptions = {"Codigo", "CPT"}},
         .headerCaption = "ENCABEZADO 1003  Retenciones en la Fuente que le Practicaron",
         .headerTotal = "ret",
         .workingTables = {kAlltracon1, "TmpTra", "TmpMonto"},
         .finalMessage = "Transaccion Realizada Con Exito Para Formato 1003 "},
        {.number = 1004,
         .name = "Descuentos Tributarios",
         .menu = MenuGroup::First,
         .generator = generateFormat1004,
         .groupCode = "04",
         .conceptColumn = "cpt04",
         .editor = {.caption = "FORMATO 1004 - Descuentos Tributarios",
                    .kind = EditorKind::Family1002,
                    .fields = {"codvdes", "cptvdes", "tipovdes"},
                    .headers = kThreeHeaders,
                    .accountTest = true,
                    .routingCode = "1004VPAG",
                    .printColumns = {"codvdes"},
                    .printCaptions = {"Codigo"}},
         .headerCaption = "ENCABEZADO 1004  Descuentos Tributarios",
         .headerTotal = "vdes",
         .workingTables = {kAlltracon2, "alltracon1004"},
         .finalMessage = "Tabla para Formato 1004 realizada con Exito!"},
        {.number = 1005,
         .name = "Impuestos a las Ventas por Pagar - Descontable",
         .menu = MenuGroup::First,
         .gatedByYear = true,
         .generator = generateFormat1005,
         .groupCode = "05",
         .conceptColumn = "cpt05",
         .editor = {.caption = "FORMATO 1005 - Impuestos a las Ventas por Pagar - Descontable",
                    .kind = EditorKind::Family1002,
                    .fields = {"codvimp", "cptvimp", "tipovimp"},
                    .headers = kThreeHeaders,
                    .accountTest = true,
                    .routingCode = "1005VIMP",
                    .printColumns = {"codvimp"},
                    .printCaptions = {"Codigo"}},
         .headerCaption = "ENCABEZADO 1005  Impuestos a las Ventas por Pagar - Descontable",
         .headerTotal = "vimp",
         .workingTables = {kAlltracon1},
         .finalMessage = "Transaccion Realizada Con Exito Para Formato 1005 "},
        {.number = 1006,
         .name = "Impuesto a las Ventas por Pagar - Generado",
         .menu = MenuGroup::First,
         .gatedByYear = true,
         .generator = generateFormat1006,
         .groupCode = "06",
         .conceptColumn = "cpt06",
         .editor = {.caption = "FORMATO 1006 - Impuesto a las Ventas por Pagar - Generado",
                    .kind = EditorKind::Family1002,
                    .fields = {"codvimp", "cptvimp", "tipovimp"},
                    .headers = kThreeHeaders,
                    .accountTest = true,
                    .routingCode = "1006VIMP",
                    .printColumns = {"codvimp", "cptvimp"},
                    .printCaptions = {"Codigo", "CPT"}},
         .headerCaption = "ENCABEZADO 1006  Impuestos a las Ventas por Pagar -  Generado",
         .headerTotal = "vimp",
         .workingTables = {kAlltracon1, "TmpTra", "TmpMonto", "crFinalMenor"},
         .finalMessage = "Transaccion Realizada Con Exito Para Formato 1006 "},
        {.number = 1007,
         .name = "Ingresos Recibidos",
         .menu = MenuGroup::First,
         .gatedByYear = true,
         .generator = generateFormat1007,
         .groupCode = "07",
         .conceptColumn = "cpt07",
         .editor = {.caption = "FORMATO 1007 - Ingresos Recibidos",
                    .kind = EditorKind::Family1002,
                    .fields = {"coding", "cpting", "tipoing"},
                    .headers = kThreeHeaders,
                    .accountTest = true,
                    .routingCode = "1007ING",
                    .printColumns = {"coding", "cpting"},
                    .printCaptions = {"Codigo", "CPT"}},
         .minimumAmounts = 1,
         .headerCaption = "ENCABEZADO 1007  Ingresos Recibidos",
         .headerTotal = "ing",
         .workingTables = {kAlltracon2, "alltracon1007"},
         .finalMessage = "Tabla para Formato 1007 realizada con Exito!"},
        {.number = 1008,
         .name = "Saldo de Cuentas por Cobrar",
         .menu = MenuGroup::First,
         .generator = generateFormat1008,
         .groupCode = "08",
         .conceptColumn = "cpt08",
         .editor = {.caption = "FORMATO 1008 - Saldo de Cuentas por Cobrar",
                    .kind = EditorKind::Family1002,
                    .fields = {"codsal", "cptsal", "tiposal"},
                    .headers = kThreeHeaders,
                    .accountTest = true,
                    .routingCode = "1008SAL",
                    .printColumns = {"codsal", "cptsal"},
                    .printCaptions = {"Codigo", "CPT"}},
         .minimumAmounts = 1,
         .headerCaption = "ENCABEZADO 1008  Saldo de Cuentas por Cobrar",
         .headerTotal = "sal",
         .headerTotalUnsigned = true,
         .workingTables = {kAlltracon1, "validacion", "alltracon1008a"},
         .finalMessage = "Transaccion Realizada Con Exito Para Formato 1008 "},
        {.number = 1009,
         .name = "Saldo de Cuentas por Pagar",
         .menu = MenuGroup::First,
         .gatedByYear = true,
         .generator = generateFormat1009,
         .groupCode = "09",
         .conceptColumn = "cpt09",
         .editor = {.caption = "FORMATO 1009 - Saldo de Cuentas por Pagar",
                    .kind = EditorKind::Family1002,
                    .fields = {"codsal", "cptsal", "tiposal"},
                    .headers = kThreeHeaders,
                    .accountTest = true,
                    .routingCode = "1009SAL",
                    .printColumns = {"codsal", "cptsal"},
                    .printCaptions = {"Codigo", "CPT"}},
         .minimumAmounts = 1,
         .headerCaption = "ENCABEZADO 1009  Saldo de Cuentas por Pagar",
         .headerTotal = "sal",
         .headerTotalUnsigned = true,
         .workingTables = {kAlltracon1, "validacion", "alltracon1009a"},
         .finalMessage = "Transaccion Realizada Con Exito Para Formato 1009 "},
        {.number = 1010,
         .name = "Información de Socios y Accionistas",
         .menu = MenuGroup::First,
         .generator = generateFormat1010,
         .groupCode = "10",
         .conceptColumn = "cpt10",
         .editor = {.caption = "FORMATO 1010 - Información de Socios y Accionistas",
                    .kind = EditorKind::Family1002,
                    .fields = {"codvpar", "cptvpar", "tipovpar"},
                    .headers = kThreeHeaders,
                    .accountTest = true,
                    .routingCode = "1010VAL",
                    .printColumns = {"codvpar"},
                    .printCaptions = {"Codigo"}},
         .headerCaption = "ENCABEZADO 1010  Información de Socios y Accionistas",
         .headerTotal = "vpar",
         .workingTables = {kAlltracon1},
         .finalMessage = "Transaccion Realizada Con Exito Para Formato 1010 "},
        {.number = 1011,
         .name = "Información de las Declaraciones Tributarias",
         .menu = MenuGroup::First,
         .generator = generateFormat1011,
         .groupCode = "11",
         .conceptColumn = "cpt11",
         .editor = {.caption = "FORMATO 1011 - Información de las Declaraciones Tributarias",
                    .kind = EditorKind::Family1002,
                    .fields = {"codsal", "cptsal", "tiposal"},
                    .headers = kThreeHeaders,
                    .accountTest = true,
                    .routingCode = "1011SAL",
                    .printColumns = {"codsal", "cptsal"},
                    .printCaptions = {"Codigo", "CPT"}},
         .headerCaption = "ENCABEZADO 1011  Información de las Declaraciones Tributarias",
         .headerTotal = "sal",
         .workingTables = {kAlltracon1, "TmpTra", "TmpMonto"},
         .finalMessage = "Transaccion Realizada Con Exito Para Formato 1011 "},
        {.number = 1012,
         .name = "Información de las Declaraciones Tributarias",
         .menu = MenuGroup::First,
         .generator = generateFormat1012,
         .groupCode = "12",
         .conceptColumn = "cpt12",
         .editor = {.caption = "FORMATO 1012 - Información de las Declaraciones Tributarias",
                    .kind = EditorKind::Family1002,
                    .fields = {"codval", "cptval", "tipoval"},
                    .headers = kThreeHeaders,
                    .accountTest = true,
                    .routingCode = "1012VAL",
                    .printColumns = {"codval", "cptval"},
                    .printCaptions = {"Codigo", "CPT"}},
         .headerCaption = "ENCABEZADO 1012   Información de las Declaraciones Tributarias",
         .headerTotal = "val",
         .workingTables = {kAlltracon1},
         .finalMessage = "Transaccion Realizada Con Exito Para Formato 1012 "},
        {.number = 1013,
         .editor = {.caption = "FORMATO 1013",
                    .kind = EditorKind::Plain,
                    .fields = kPlainFields,
                    .headers = kThreeHeaders,
                    .accountTest = true,
                    .routingCode = "1013VIMP"}},
        {.number = 1017, .editor = plainEditor("FORMATO 1017")},
        {.number = 1018, .editor = plainEditor("FORMATO 1018")},
        {.number = 1027, .editor = plainEditor("FORMATO 1027")},
        {.number = 1034, .editor = plainEditor("FORMATO 1034")},
        {.number = 1043,
         .name = "Pagos o Abonos en Cuenta para Consorcios o Asociados",
         .generator = generateFormat1043,
         .groupCode = "43",
         .conceptColumn = "cpt43",
         .parameters = kDeductionParameters,
         .deductionLayout = true,
         .editor = {.caption = "FORMATO 1043  -  Pagos o Abonos en Cuenta para Consorcios o Asociados",
                    .kind = EditorKind::Format1043,
                    .fields = kDeductionFields,
                    .headers = {"Código", "CPT", "Deducción", "Porcentaje (%)"},
                    .routingCode = "1043COD",
                    .printColumns = kDeductionFields,
                    .printCaptions = kDeductionCaptions},
         .minimumAmounts = 2,
         .minimumConcept1 = "5001",
         .minimumConcept2 = "5002",
         .workingTables = {kAlltracon1},
         .finalMessage = "Transaccion Realizada Con Exito Para Formato 1043 "},
        {.number = 1044,
         .name = "Retenciones en la Fuente Practicadas a través de Consorcios",
         .generator = generateFormat1044,
         .groupCode = "44",
         .conceptColumn = "cpt44",
         .editor = {.caption = "FORMATO 1044  -  Retenciones en la Fuente Practicadas a través de Consorcios",
                    .kind = EditorKind::Format1044,
                    .fields = {"codvret", "cptvret", "tipovret"},
                    .headers = kThreeHeaders,
                    .printColumns = {"codvret", "cptvret"},
                    .printCaptions = {"Codigo", "CPT"}},
         .workingTables = {kAlltracon2},
         .finalMessage = "Transaccion Realizada Con Exito Para Formato 1044 "},
        {.number = 1045,
         .name = "Ingresos Consorcios y Uniones Temporales",
         .generator = generateFormat1045,
         .groupCode = "45",
         .conceptColumn = "cpt45",
         .editor = plainEditor("FORMATO 1045  -  Ingresos Consorcios y Uniones Temporales"),
         .workingTables = {kAlltracon1, "alltracon1045"},
         .finalMessage = "Transaccion Realizada Con Exito Para Formato 1045 "},
        {.number = 1048, .editor = plainEditor("FORMATO 1048")},
        {.number = 1049, .editor = plainEditor("FORMATO 1049")},
        {.number = 1050, .editor = plainEditor("FORMATO 1050")},
        {.number = 1051, .editor = plainEditor("FORMATO 1051")},
        {.number = 1052, .editor = plainEditor("FORMATO 1052")},
        {.number = 1054, .editor = plainEditor("FORMATO 1054")},
        {.number = 1055, .editor = plainEditor("FORMATO 1055 ")},
    };
}

// What follows from the rest of an entry: the editor's number, the group
// code (the number's last two digits) and its concept column, the parameter
// fields (the editor's first three), the output table and the usual final
// message.
FormatEntry completed(FormatEntry e) {
    // Overwritten without a test, so the number in the editor cannot differ from the number of the
    // entry. The steps below fill only what is still empty, which lets an entry override a derived
    // value. It also means that a completed entry copied under a new number keeps its old names:
    // 1010 renumbered to 1099 would still have group code 10, concept column cpt10 and output
    // table alltracon1010.
    e.editor.format = e.number;
    // Entries of a later set get no derived group code, so one that needs a code has to state it.
    if (e.groupCode.empty() && e.set.empty()) {
        const std::string n = std::to_string(e.number);
        // Format 1013 gives "13". The number needs at least two digits: with one digit the
        // subtraction wraps round and substr throws std::out_of_range.
        e.groupCode = n.substr(n.size() - 2);
    }
    // Runs after the group code is settled because it is built from it: "13" gives "cpt13". An
    // entry still without a group code keeps an empty concept column.
    if (e.conceptColumn.empty() && !e.groupCode.empty()) e.conceptColumn = "cpt" + e.groupCode;
    // An empty code field is taken to mean that no parameters were given. The editor's fields are
    // then read by position, so for 1002 they become codvret, cptvret and tipovret. With fewer
    // than three fields the parameters stay as they are, and the size test keeps the indexing
    // within bounds.
    if (e.parameters.codeField.empty() && e.editor.fields.size() >= 3)
        e.parameters = {e.editor.fields[0], e.editor.fields[1], e.editor.fields[2]};
    // The stem includes the set, so e.set must hold its final value before completed() is called.
    // Entries for which developed() is false get neither an output table nor a final message from
    // here.
    if (e.outputTable.empty() && e.developed()) e.outputTable = "alltracon" + e.stem();
    if (e.finalMessage.empty() && e.developed())
        e.finalMessage = "Transaccion Realizada Con Exito Para Formato " + std::to_string(e.number) + " ";
    return e;
}

// The sets by id, each with its entries in menu order.
struct Registry {
    // Position i here belongs to position i in entries, so both vectors must grow together and
    // keep the same order.
    std::vector<FormatSet> sets;
    std::vector<std::vector<FormatEntry>> entries;  // parallel to sets

    // The reference is to the stored vector itself, so callers that add or erase entries change
    // the catalogue directly.
    std::vector<FormatEntry>& of(std::string_view id) {
        for (size_t i = 0; i < sets.size(); ++i)
            if (sets[i].id == id) return entries[i];
        // An unknown id counts as a programming error. Lookups that must tolerate one call
        // findSet() first, as formatsOf() and findFormat() do; registerFormat() and
        // unregisterFormat() let the exception through.
        throw std::logic_error("no hay un conjunto de formatos " + std::string(id));
    }
};

// The static is built once, on the first call, even when several threads arrive together. Nothing
// locks the object afterwards, so formats should be registered or removed only while no other
// thread is reading. Code that runs during the build, formatSet2025() included, must not call back
// into the registry, because re-entering the initialisation of a local static is undefined
// behaviour.
Registry& registry() {
    static Registry r = [] {
        Registry all;
        // Both ends of a year range are included, and setForYear() takes the first set that fits,
        // so ranges should not overlap. As listed, 2024 belongs to the first set, 2025 to the
        // second and 2026 to none. A new set needs a row here and a loop like the one below to
        // load its entries.
        all.sets = {{.id = "", .name = "formatos de la primera edición", .firstYear = 0, .lastYear = 2024},
                    {.id = "ag2025", .name = "año gravable 2025", .firstYear = 2025, .lastYear = 2025}};
        // Must come before the first of(), which indexes entries with a position found in sets.
        all.entries.resize(all.sets.size());
        for (FormatEntry& e : builtIn()) all.of("").push_back(completed(std::move(e)));
        for (FormatEntry& e : formatSet2025()) {
            // Set before completed() runs, because the stem and the group code depend on it.
            // Without it the entry would be completed as one of the first set, with a derived
            // group code and no set suffix in its table name.
            e.set = "ag2025";
            all.of("ag2025").push_back(completed(std::move(e)));
        }
        return all;
    }();
    return r;
}

}  // namespace

// The set suffix keeps table names apart when two sets hold the same number: 1010 has the stem
// 1010 in the first set and 1010_ag2025 in the second, which gives the output tables alltracon1010
// and alltracon1010_ag2025.
std::string FormatEntry::stem() const {
    return set.empty() ? std::to_string(number) : std::to_string(number) + "_" + set;
}

const std::vector<FormatSet>& formatSets() { return registry().sets; }

// Returns null for a year that no set covers, such as 2026 or a negative one, so callers must test
// the result. The pointer stays good for the life of the registry, since the list of sets does not
// change after the build.
const FormatSet* setForYear(int taxYear) {
    for (const FormatSet& s : registry().sets)
        if (taxYear >= s.firstYear && taxYear <= s.lastYear) return &s;
    return nullptr;
}

// Null means that no set has this id. The functions below use it as a guard before of(), which
// would throw.
const FormatSet* findSet(std::string_view id) {
    for (const FormatSet& s : registry().sets)
        if (s.id == id) return &s;
    return nullptr;
}

// This is the live list, not a copy: registering or removing a format while looping over it
// invalidates the iterators.
const std::vector<FormatEntry>& formats() { return registry().of(""); }

// An unknown set gives an empty list instead of an exception. The vector belongs to the caller,
// but its pointers lead into the registry and should not be kept across registerFormat() or
// unregisterFormat().
std::vector<const FormatEntry*> formatsOf(std::string_view set) {
    std::vector<const FormatEntry*> out;
    if (!findSet(set)) return out;
    for (const FormatEntry& e : registry().of(set)) out.push_back(&e);
    return out;
}

const FormatEntry* findFormat(int number) { return findFormat("", number); }

// Null covers both an unknown set and a number the set lacks. The same number may exist in two
// sets, so an entry of a later set is found only when its set is named.
const FormatEntry* findFormat(std::string_view set, int number) {
    if (!findSet(set)) return nullptr;
    for (const FormatEntry& e : registry().of(set))
        if (e.number == number) return &e;
    return nullptr;
}

// Takes the entry by value so that it can be completed and then moved into the list. Completion
// comes first, so a registered format gets the same derived names as a built-in one. The entry's
// set must already exist, otherwise of() throws.
void registerFormat(FormatEntry entry) {
    entry = completed(std::move(entry));
    auto& all = registry().of(entry.set);
    auto it = std::find_if(all.begin(), all.end(), [&](const FormatEntry& e) { return e.number == entry.number; });
    // Replacing in place keeps the format's position in the menu order, and a pointer obtained
    // earlier now shows the new entry. A new number goes to the end, where push_back may
    // reallocate and invalidate every pointer into this set.
    if (it != all.end()) *it = std::move(entry);
    else all.push_back(std::move(entry));
}

// The number comes before the set here, the reverse of findFormat(). A number the set lacks
// changes nothing, while an unknown set throws.
void unregisterFormat(int number, std::string_view set) {
    auto& all = registry().of(set);
    // remove_if moves the remaining entries forward in their order and erase drops the tail, so a
    // pointer to an entry after the removed one would then show its neighbour or nothing valid.
    all.erase(std::remove_if(all.begin(), all.end(), [&](const FormatEntry& e) { return e.number == number; }),
              all.end());
}

// Lists the first set in menu order, including formats that have an editor but no generator, such
// as 1013.
std::vector<int> parameterFormats() {
    std::vector<int> out;
    for (const FormatEntry& e : formats()) out.push_back(e.number);
    return out;
}

// An unknown number counts as having no header table, so callers need not check that the format
// exists.
bool hasHeaderTable(int format) {
    const FormatEntry* e = findFormat(format);
    return e && e->hasHeader();
}

// An unknown number gets the plain field names instead of an error, so the result always names
// three fields to build a table from. A known format returns what completed() stored, for example
// codret, cptret and tiporet for 1003.
ParameterFields parameterFields(int format) {
    const FormatEntry* e = findFormat(format);
    return e ? e->parameters : ParameterFields{"codval", "cptval", "tipoval"};
}

// Only the SetColumns kind is decided from the entry itself. For the others just the number is
// passed on, and the overload below looks it up in the first set.
Schema parameterTableSchema(const FormatEntry& entry) {
    if (entry.editor.kind == EditorKind::SetColumns) return columnParameterSchema();
    return parameterTableSchema(entry.number);
}

Schema parameterTableSchema(int format) {
    const FormatEntry* e = findFormat(format);
    // The deduction layout is tested first because a schema built from the three parameter fields
    // would lack the percentage column. Of the built-in formats, 1001 and 1043 take this branch;
    // an unregistered number falls through to the plain fields.
    if (e && e->deductionLayout) return deductionParameterSchema();
    return parameterSchema(parameterFields(format));
}

// Covers the first set only, with whatever has been registered or removed by the time of the call.
// Each format gets a parameter template, even one without a generator.
void writeTemplates(const std::filesystem::path& folder) {
    for (const FormatEntry& e : formats()) {
        // A Table made from a schema alone has no rows, so the template carries just the column
        // layout.
        writeDbf(folder / templateName(parameterTableName(e.number)), Table(parameterTableSchema(e.number)));
        // The header layout does not depend on the format; only the file name carries the number.
        if (e.hasHeader()) writeDbf(folder / templateName(headerTableName(e.number)), Table(headerTableSchema()));
    }
}

}  // namespace quenara
