#pragma once
// What a later version set needs beyond its entries: the UVT of each tax
// year, and the settings a company keeps per format of the set (version,
// small-amount threshold in UVT, the column the header's total sums), which
// the authority's rules leave open or may change without a new program.
#include <filesystem>
#include <map>
#include <string_view>
#include <utility>
#include <vector>
#include <optional>
#include <string>

#include "Decimal.h"
#include "FormatRegistry.h"
#include "Schema.h"
#include "Workspace.h"

namespace quenara {

// The UVT of a tax year in pesos: the launch folder's UVT.DBF where it holds
// the year (an installation adds a year or corrects one there), else the
// values the program knows (2024 to 2026); nullopt when neither has it.
std::optional<Decimal> uvtOf(const Workspace& ws, int taxYear);
// The years the program knows by itself, with their values.
std::optional<Decimal> knownUvt(int taxYear);

// A format's settings in its set.
struct FormatSettings {
    int version = 0;
    Decimal thresholdUvt;     // small amounts below this many UVT are grouped; 0: none
    std::string totalColumn;  // the output column the header's total sums
};

// The company's settings table of a set: "AJUSTES" + suffix + ".DBF".
std::string setSettingsTableName(const FormatSet& set);
// Writes the settings table of the set when the company has none, and adds
// the rows of formats it lacks, from the registry's values; rows the company
// changed are kept.
void provisionSetSettings(const Workspace& ws, const FormatSet& set);
// The settings of `entry` (a format of a later set): the company's row, else
// the registry's values.
FormatSettings formatSettings(const Workspace& ws, const FormatEntry& entry);
// Stores a format's threshold (the minimum-amount prompt of a later set).
void storeThreshold(const Workspace& ws, const FormatEntry& entry, Decimal thresholdUvt);

// The company's correspondence of the first edition's 1002 withholding
// concepts to 1001's concepts (CORRESP_<set>.DBF: cpt1002 C(4), cpt1001
// C(4)), which the accountant may edit.
std::string correspondenceStem(std::string_view setId);       // "CORRESP_ag2025"
std::string correspondenceTableName(std::string_view setId);  // "CORRESP_ag2025.DBF"
Schema correspondenceSchema();
// What the program proposes: 1302 -> 5007, 1303 -> 5004, ... 1308 -> 5016.
const std::vector<std::pair<std::string, std::string>>& defaultCorrespondence();
// The pairs of the workspace's set (trimmed; rows with a blank side left
// out; the first row of a concept holds); the defaults where the company has
// no table. Throws TableError naming a table that cannot be read.
std::map<std::string, std::string> correspondenceOf(const Workspace& ws);

}  // namespace quenara
