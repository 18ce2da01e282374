#pragma once
// The first opening of a later set by a company: its parameter tables
// proposed from what the company already has.
#include <QWidget>

#include "Notifier.h"
#include "Workspace.h"

namespace quenara {

// True when the proposal was written or was not needed; false when the user
// left it (the set is then not opened).
bool openSetFirstTime(QWidget* parent, const Workspace& ws, Notifier& notifier);

}  // namespace quenara
