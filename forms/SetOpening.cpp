#include "SetOpening.h"

namespace quenara {

// Stand-in until the proposal lands: nothing is proposed.
bool openSetFirstTime(QWidget*, const Workspace&, Notifier&) { return true; }

}  // namespace quenara
