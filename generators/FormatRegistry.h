#pragma once
// Everything a reporting format is, in one entry: its number and name, its
// generator (or none: "Formato No Desarrollado") with the movements' group
// code and concept column it selects, its parameter table and editor, its
// minimum-amount prompt, its header table and screen, where the menu offers
// it and to which companies, the tables a run writes and its final message.
// The menu, the dispatch, the prompt, the editors, the header screens, the
// start-up provisioning and the generators' opening and closing steps all
// read it.
//
// Adding a format is one entry in FormatRegistry.cpp plus its generator file
// (docs/adding-a-format.md).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "Layouts.h"
#include "Notifier.h"
#include "Workspace.h"

namespace quenara {

using Generator = Outcome (*)(const Workspace& ws, Notifier& notifier);

// Which menu lists hold the format: "Formatos " with "Encabezado" and
// "Parametrizar Formatos 1001 - 1012", or "Otros Formatos " with
// "Parametrizar Otros Formatos".
enum class MenuGroup { First, Other };

// The kinds of parameter editor.
enum class EditorKind {
    Plain,       // 1013, 1017, ...: any save, no print
    Family1002,  // 1002 to 1012: no save with a blank account code
    Format1001,  // deduction and percentage; no leaving while deductions are missing
    Format1043,  // deduction and percentage; warned once about missing deductions
    Format1044,  // as 1002 without account test or F4, any save
    SetColumns,  // a later set's: account, concept, column, sign, percentage, review mark, note
};

// The parameter editor of a format.
struct ParameterMember {
    int format = 0;            // the entry's number; the registry fills it in
    const char* caption = "";  // exact, inner and trailing blanks included
    EditorKind kind = EditorKind::Plain;
    std::vector<const char*> fields = {};         // grid order; the account code first
    std::vector<const char*> headers = {};        // UTF-8
    bool accountTest = false;                     // typed codes must exist in tmmae
    const char* routingCode = nullptr;            // F4 opens the picker with it; nullptr: F4 means nothing
    std::vector<const char*> printColumns = {};   // empty: no "Imprimir"
    std::vector<const char*> printCaptions = {};  // the print window's column headers
};

// A version set: the editions of the formats the authority takes for some
// tax years. The first edition's set (id "") serves every year before the
// later sets; each later set is its own entries, named apart (stem()), so the
// editions of one company live side by side.
struct FormatSet {
    std::string id;    // "" for the first edition; "ag2025", ...
    std::string name;  // as the screens show it: "año gravable 2025"
    int firstYear = 0;
    int lastYear = 0;
    // The tables' and files' names of its formats: "" or "_ag2025".
    std::string suffix() const { return id.empty() ? std::string() : "_" + id; }
};

struct FormatEntry {
    int number = 0;
    // The version set of the entry ("" the first edition's) and the
    // authority's version of the format in it (0 where the set has none).
    std::string set = {};
    int version = 0;
    std::string name = {};  // the authority's name of the format; empty where the program has none
    MenuGroup menu = MenuGroup::Other;
    bool gatedByYear = false;        // offered only to companies started before 2011
    Generator generator = nullptr;   // nullptr: not developed
    std::string groupCode = {};      // the movements' grupo code the generator selects
    std::string conceptColumn = {};  // the movement table's concept column of the format
    // FORMnnnn's account code, concept and type fields; left out, the
    // editor's first three fields.
    ParameterFields parameters = {};
    bool deductionLayout = false;  // FORMnnnn holds montoval, deducion and porcenta (1001, 1043)
    ParameterMember editor = {};
    int minimumAmounts = 0;  // amounts of the prompt before the generator: 0, 1 or 2
    // The prompt's concept labels (two-amount formats).
    const char* minimumConcept1 = "";
    const char* minimumConcept2 = "";
    const char* headerCaption = nullptr;  // the header screen; nullptr: no header table ENCAnnnn
    // The output's column whose total the generator stores as valortotal
    // (its magnitude where `headerTotalUnsigned`).
    const char* headerTotal = nullptr;
    bool headerTotalUnsigned = false;
    // Tables a run writes: the company folder's working tables, the output
    // folder's table (worksheets and the header worksheet follow from it;
    // left out, alltraconnnnn for a developed format).
    std::vector<std::string> workingTables = {};
    std::string outputTable = {};
    std::string finalMessage = {};  // the message of a run that ended well

    // The columns of the output a parameter row of a later set may feed (its
    // `columna`), and the sign of the movement's amount that counts where a
    // row names none: "D" debits, "C" credits.
    std::vector<const char*> amountColumns = {};
    const char* defaultSign = "D";
    // Small amounts: rows below this many UVT of the tax year are grouped as
    // "CUANTÍAS MENORES" (0: no grouping); the company may change it.
    int smallAmountUvt = 0;

    bool developed() const { return generator != nullptr; }
    // The number as the names of the format's tables and files carry it:
    // "1001", or "1001_ag2025" for an entry of a later set.
    std::string stem() const;
    bool hasHeader() const { return headerCaption != nullptr; }
};

// The version sets, first edition first.
const std::vector<FormatSet>& formatSets();
// The set serving a tax year (0: the first edition's); nullptr when none does
// yet (a year whose versions are not published).
const FormatSet* setForYear(int taxYear);
const FormatSet* findSet(std::string_view id);

// Every format of the first edition, in the order of the menu lists and of
// start-up provisioning.
const std::vector<FormatEntry>& formats();
// The formats of a set, in menu order.
std::vector<const FormatEntry*> formatsOf(std::string_view set);
// The entry of a format of the first edition; nullptr for a number no entry has.
const FormatEntry* findFormat(int number);
// The entry of a format in a set; nullptr when the set has none of that number.
const FormatEntry* findFormat(std::string_view set, int number);
// Adds (or replaces) an entry at run time, after the built-in ones; and
// takes one away again (of the first edition's set unless named).
void registerFormat(FormatEntry entry);
void unregisterFormat(int number, std::string_view set = {});

// The formats with a parameter table, in the order start-up provisions them.
std::vector<int> parameterFormats();
// The format has a header table ENCAnnnn.
bool hasHeaderTable(int format);
// The fields a parameter table maps (1001 and 1043: deducion in place of a type).
ParameterFields parameterFields(int format);
// The layout of FORMnnnn (FORM1001 and FORM1043: montoval is the fourth field).
Schema parameterTableSchema(int format);
// The layout of an entry's parameter table (a later set's: columnParameterSchema()).
Schema parameterTableSchema(const FormatEntry& entry);

// Writes the FORMnnnn.ORG and ENCAnnnn.ORG templates (empty tables of the
// layouts above) of every format into `folder`.
void writeTemplates(const std::filesystem::path& folder);

}  // namespace quenara
