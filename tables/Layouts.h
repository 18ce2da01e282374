#pragma once
// Layouts of the tables the program owns: the parameter tables FORMnnnn, the
// header tables ENCAnnnn, the minimum amounts valormin, and their templates;
// and the layout of the accounting system's classified movements, which the
// program reads. Which format has which is the format registry's (generators/).
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "Schema.h"

namespace quenara {

// Names of the fields a parameter table maps: account code, concept, type
// (1001 and 1043: deducion in place of a type).
struct ParameterFields {
    std::string codeField;
    std::string conceptField;
    std::string typeField;
};

// Widths: the code holds any account code of the chart, the concept four
// characters.
constexpr int kAccountCodeWidth = 24;
constexpr int kConceptWidth = 4;
constexpr int kTypeWidth = 30;

// A parameter table of three fields: account code, concept, type.
Schema parameterSchema(const ParameterFields& fields);
// A parameter table with deductions: codval, cptval, tipoval, montoval (the
// fourth field, by which start-up decides its widening), deducion, porcenta.
Schema deductionParameterSchema();
// The parameter table of a format of a later set (FORMnnnn_ag2025): per
// account code prefix, the concept (blank: the movement's own), the output
// column its movements feed, the sign of the amount that counts ("D" a
// debit adds, "C" a credit adds), the share of the amount (percent), and
// whether the row awaits the accountant's decision ("S") with why.
Schema columnParameterSchema();
// The settings a company keeps for a later set (AJUSTES_ag2025.DBF), one row
// per format: the version, the small-amount threshold in UVT (0: none) and the
// output column whose sum is the header's total.
Schema setSettingsSchema();
// The UVT values by tax year that an installation adds or corrects
// (UVT.DBF in the launch folder): ano, valor.
Schema uvtSchema();
Schema headerTableSchema();  // ENCAnnnn
Schema valorminSchema();

// The accounting system's classified movements (todos, todoscxc, todoscxp),
// as its merge process writes them: the group codes of their concept
// columns cpt01 .. cpt12, cpt43, cpt44, cpt45, in the columns' order (a
// format's group code is its number's last two digits).
inline constexpr std::array<std::string_view, 15> kMovementConceptGroups = {
    "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12", "43", "44", "45"};
Schema movementSchema();

std::string parameterTableName(int format);  // "FORM1001.DBF"
std::string headerTableName(int format);     // "ENCA1001.DBF"
// The same for a format's stem ("1001", "1001_ag2025": FormatEntry::stem()).
std::string parameterTableName(std::string_view stem);   // "FORM1001_ag2025.DBF"
std::string headerTableName(std::string_view stem);      // "ENCA1001_ag2025.DBF"
std::string templateName(const std::string& tableName);  // "FORM1001.ORG"

}  // namespace quenara
