#pragma once
// The tax year a company works on (año gravable) and the version set of
// formats that serves it. Asked for in the batch program (--ag) or chosen in
// the window, where the choice is remembered in the company folder
// (QUENARA.AG); else the year the company's header tables cover; else none,
// and the first edition's formats serve.
#include <optional>
#include <string>

#include "Notifier.h"
#include "Workspace.h"

namespace quenara {

// The year remembered in the company folder; nullopt when none is (or the
// file holds no year).
std::optional<int> rememberedTaxYear(const Workspace& ws);
// Remembers the year for the company's next session (written beside and
// renamed over).
void rememberTaxYear(const Workspace& ws, int taxYear);
// The latest year the company's header tables of the first edition cover
// (their fecinicial, else ano); 0 when none says.
int headerTaxYear(const Workspace& ws);
// The year a session starts on: remembered, else the headers'.
int defaultTaxYear(const Workspace& ws);

// Sets the workspace's tax year and set; a set other than the first
// edition's has its settings table provisioned. False, with a message
// naming the year, when no set serves it.
bool chooseTaxYear(Workspace& ws, int taxYear, Notifier& notifier);
// The text of the years the program has formats for, for messages.
std::string taxYearsServed();

}  // namespace quenara
