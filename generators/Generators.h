#pragma once
// The generators by format number, as the menu entries and the batch
// program's `generar` run them.
#include "FormatRegistry.h"
#include "Notifier.h"
#include "Workspace.h"

namespace quenara {

enum class FormatStatus {
    Developed,    // has a generator
    Undeveloped,  // answers "Formato No Desarrollado"
    Unknown,      // no format of the menu
};

FormatStatus formatStatus(int format);
FormatStatus formatStatus(const FormatEntry* entry);  // nullptr: Unknown

// Runs the generator of `format` to its end (the amounts of the formats with
// a minimum come from valormin). Every outcome is told through `notifier`.
Outcome generate(int format, const Workspace& ws, Notifier& notifier);
// The same for a format whose entry the caller has already looked up.
Outcome generate(const FormatEntry& entry, const Workspace& ws, Notifier& notifier);

// Formats whose menu entry opens the minimum-amount prompt first.
bool hasMinimumAmountPrompt(int format);

}  // namespace quenara
