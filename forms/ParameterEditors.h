#pragma once
// The parameter editors by format number, as the menu opens them.
#include "Screen.h"

namespace quenara {

// Whether `format` has a parameter editor (the 27 formats with a FORMnnnn).
bool hasParameterEditor(int format);
// The same among the formats of the workspace's set.
bool hasParameterEditor(int format, const Workspace& ws);

// The parameter editor of `format` in the workspace's set, ready to be shown as a child window;
// nullptr when the format has none, when its editor is already open (it is
// brought to the front) or when it cannot be opened (the failure told).
Screen* createParameterEditor(int format, const ScreenContext& context);

}  // namespace quenara
