#pragma once
// One generator per format, each a composition of the pipeline's steps.
#include "Notifier.h"
#include "Workspace.h"

namespace quenara {

Outcome generateFormat1001(const Workspace& ws, Notifier& notifier);

}  // namespace quenara
