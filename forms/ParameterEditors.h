#pragma once
// The parameter editors by format number, as the menu opens them.
#include "Screen.h"

namespace quenara {

// The parameter editor of `format`, ready to be shown as a child window;
// nullptr while that format's editor is not available.
Screen* createParameterEditor(int format, const ScreenContext& context);

}  // namespace quenara
