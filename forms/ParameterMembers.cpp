/*
 * Answers lookups of a format's editor member from the format registry: the list holds copies,
 * while the pointers reach into the entry that findFormat returns.
 */
#include "ParameterMembers.h"

namespace quenara {

std::vector<ParameterMember> parameterMembers() {
    std::vector<ParameterMember> members;
    for (const FormatEntry& e : formats()) members.push_back(e.editor);
    return members;
}

const ParameterMember* parameterMember(int format) { return parameterMember("", format); }

const ParameterMember* parameterMember(std::string_view set, int format) {
    const FormatEntry* e = findFormat(set, format);
    return e ? &e->editor : nullptr;
}

}  // namespace quenara
