#pragma once
// The minimum amounts of valormin as a generator reads them (the prompt's
// store is in screenrules/MinimumAmountStore.h).
#include <filesystem>
#include <optional>
#include <string>

#include "Decimal.h"
#include "Value.h"
#include "Workspace.h"

namespace quenara {

struct MinimumAmounts {
    Decimal monto1;
    Decimal monto2;
};

// The row named "form" + format (the first of several); nullopt when none.
std::optional<MinimumAmounts> readMinimumAmounts(const Workspace& ws, int format);

// Formats with two amounts (1001 and 1043); the others of the prompt have one.
bool hasSecondAmount(int format);

// valormin of the company folder; throws TableError naming it when it is missing.
std::filesystem::path minimumAmountsTable(const Workspace& ws);
// Whether a row's `nombre` names the format ("form" + number, blanks trimmed).
bool isMinimumRowOf(const Value& nombre, int format);

}  // namespace quenara
