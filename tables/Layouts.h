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
Schema headerTableSchema();  // ENCAnnnn
Schema valorminSchema();

// The accounting system's classified movements (todos, todoscxc, todoscxp),
// as its merge process writes them: the group codes of their concept
// columns cpt01 .. cpt12, cpt43, cpt44, cpt45, in the columns' order (a
// format's group code is its number's last two digits).
inline constexpr std::array<std::string_view, 15> kMovementConceptGroups = {
    "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12", "43", "44", "45"};
Schema movementSchema();

std::string parameterTableName(int format);              // "FORM1001.DBF"
std::string headerTableName(int format);                 // "ENCA1001.DBF"
std::string templateName(const std::string& tableName);  // "FORM1001.ORG"

}  // namespace quenara
