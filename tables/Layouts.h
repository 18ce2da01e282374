#pragma once
// Layouts of the tables the program owns: the parameter tables FORMnnnn, the
// header tables ENCAnnnn, the minimum amounts valormin, and their templates.
// Which format has which is the format registry's (generators/).
#include <string>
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

std::string parameterTableName(int format);              // "FORM1001.DBF"
std::string headerTableName(int format);                 // "ENCA1001.DBF"
std::string templateName(const std::string& tableName);  // "FORM1001.ORG"

}  // namespace quenara
