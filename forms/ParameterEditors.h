#pragma once
// The parameter editors by format number, as the menu opens them.
#include <string_view>

#include "Screen.h"

namespace quenara {

// Whether `format` has a parameter editor in the version set `set` (the
// first edition's 27 formats with a FORMnnnn, or a later set's formats).
bool hasParameterEditor(int format, std::string_view set = {});

// The parameter editor of `format` in the workspace's version set, ready to
// be shown as a child window; nullptr when the format has none, when its
// editor is already open (it is brought to the front) or when it cannot be
// opened (the failure told).
Screen* createParameterEditor(int format, const ScreenContext& context);

// The editor of the workspace's set's correspondence of 1002's withholding
// concepts to 1001's (CORRESP_ag2025), as createParameterEditor gives one.
Screen* createCorrespondenceEditor(const ScreenContext& context);

}  // namespace quenara
