#pragma once
// Layouts of the tables the program owns: the parameter tables FORMnnnn, the
// header tables ENCAnnnn, the minimum amounts valormin, and their templates.
#include <string>
#include <vector>

#include "Schema.h"

namespace quenara {

// The formats with a parameter table, in the order start-up provisions them.
const std::vector<int>& parameterFormats();
// Formats 1001 to 1012 also have a header table.
bool hasHeaderTable(int format);

// Names of the fields a parameter table maps: account code, concept, type
// (1001 and 1043: deducion in place of a type).
struct ParameterFields {
    std::string codeField;
    std::string conceptField;
    std::string typeField;
};
ParameterFields parameterFields(int format);

// Widths: the code holds any account code of the chart, the concept four
// characters.
constexpr int kAccountCodeWidth = 24;
constexpr int kConceptWidth = 4;
constexpr int kTypeWidth = 30;

Schema parameterTableSchema(int format);  // FORM1001 and FORM1043: montoval is the fourth field
Schema headerTableSchema();               // ENCAnnnn
Schema valorminSchema();

std::string parameterTableName(int format);  // "FORM1001.DBF"
std::string headerTableName(int format);     // "ENCA1001.DBF"
std::string templateName(const std::string& tableName);  // "FORM1001.ORG"

}  // namespace quenara

#include <filesystem>
namespace quenara {
// Writes the 27 FORMnnnn.ORG and 12 ENCAnnnn.ORG templates (empty tables of
// the layouts above) into `folder`.
void writeTemplates(const std::filesystem::path& folder);
}  // namespace quenara
