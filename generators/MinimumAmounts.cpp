/*
 * Finds a format's minimum amounts in the company folder's table of them, one row per name. A
 * missing table makes minimumAmountsTable throw, but readMinimumAmounts returns nullopt, just as
 * when no row matches.
 */
#include "MinimumAmounts.h"

#include "DbfReader.h"
#include "FileNames.h"
#include "FormatRegistry.h"
#include "TableError.h"

namespace quenara {
namespace {

constexpr const char* kMinimumAmounts = "valormin.dbf";

}  // namespace

// Format 1001 matches the name "form1001"; the comparison is case-sensitive.
bool isMinimumRowOf(const Value& nombre, int format) { return nombre.trimmed() == "form" + std::to_string(format); }

std::filesystem::path minimumAmountsTable(const Workspace& ws) {
    auto f = findFile(ws.companyFolder, kMinimumAmounts);
    if (!f) throw TableError(ws.companyFolder / kMinimumAmounts, "no existe la tabla de montos mínimos");
    return *f;
}

bool hasSecondAmount(int format) {
    const FormatEntry* e = findFormat(format);
    return e && e->minimumAmounts == 2;
}

// Both amounts are returned whatever the format uses; hasSecondAmount tells whether it has a
// second one.
std::optional<MinimumAmounts> readMinimumAmounts(const Workspace& ws, int format) {
    auto file = findFile(ws.companyFolder, kMinimumAmounts);
    if (!file) return std::nullopt;
    Table t = readTable(*file, {"nombre", "monto1", "monto2"});
    const size_t nombre = t.column("nombre"), monto1 = t.column("monto1"), monto2 = t.column("monto2");
    // The first matching row wins, so later duplicates are ignored.
    for (size_t r = 0; r < t.rowCount(); ++r)
        if (isMinimumRowOf(t.at(r, nombre), format))
            return MinimumAmounts{t.at(r, monto1).asNumber(), t.at(r, monto2).asNumber()};
    return std::nullopt;
}

}  // namespace quenara
