#pragma once
// The parameter editors' members, one per format, as the format registry
// holds them (EditorKind and ParameterMember are the registry's).
#include <string_view>
#include <vector>

#include "FormatRegistry.h"

namespace quenara {

std::vector<ParameterMember> parameterMembers();
const ParameterMember* parameterMember(int format);  // nullptr for a format without an editor
// The same in a version set ("" the first edition's).
const ParameterMember* parameterMember(std::string_view set, int format);

}  // namespace quenara
