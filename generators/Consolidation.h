#pragma once
// Movement consolidation: the accounting system's monthly movement tables of
// a range of months joined into ALLTRACON (amounts rounded to whole units,
// zero amounts left out), the opening balances in the same shape
// (ALLTRACONX), both together (alltracony), the directory of third parties
// with its city codes (TMDIRX1) and the inconsistencies worksheet
// (ERRORES.XLS). The screen "GENERAR ALLTRACON" and the batch program's
// `consolidar` both run it.
#include <array>
#include <filesystem>
#include <string>

#include "Notifier.h"
#include "Workspace.h"

namespace quenara {

// The months of the screen's lists; the position is the month number - 1.
inline constexpr std::array<const char*, 12> kMonthNames = {"Enero",      "Febrero", "Marzo",     "Abril",
                                                            "Mayo",       "Junio",   "Julio",     "Agosto",
                                                            "Septiembre", "Octubre", "Noviembre", "Diciembre"};

// The data layout of the accounting system: Windows when the company folder
// holds TRACON00.DBF, DOS otherwise.
bool detectWindowsLayout(const std::filesystem::path& companyFolder);

// The movement table of month 0 (opening balances) to 12 in a layout:
// TRACON07.DBF (Windows), TMTRACON.07 (DOS).
std::string monthlyTableName(bool windowsLayout, int month);

// "Generar": `firstMonth` and `lastMonth` are the lists' choices, 1 to 12,
// 0 for a list without a choice. Stores the detected layout in
// `ws.windowsLayout` (also when the run stops at the range or presence
// check). Every outcome is told through `notifier`.
Outcome consolidate(Workspace& ws, int firstMonth, int lastMonth, Notifier& notifier);
// The same on `workers` threads (1: all on the calling thread); the tables
// written are the same whatever the number.
Outcome consolidate(Workspace& ws, int firstMonth, int lastMonth, Notifier& notifier, size_t workers);

}  // namespace quenara
