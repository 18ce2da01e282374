#pragma once
// The table of members: per format with a parameter editor, its caption,
// fields, headers, account test, F4 routing, print, and which of five kinds
// of editor it is. Plain data, so that it reads without the screens.
#include <vector>

namespace quenara {

enum class EditorKind {
    Plain,       // 1013, 1017, ...: any save, no print
    Family1002,  // 1002 to 1012: no save with a blank account code
    Format1001,  // deduction and percentage; no leaving while deductions are missing
    Format1043,  // deduction and percentage; warned once about missing deductions
    Format1044,  // as 1002 without account test or F4, any save
};

struct ParameterMember {
    int format;
    const char* caption;  // exact, inner and trailing blanks included
    EditorKind kind;
    std::vector<const char*> fields;   // grid order; the account code first
    std::vector<const char*> headers;  // UTF-8
    bool accountTest;                  // typed codes must exist in tmmae
    const char* routingCode;           // F4 opens the picker with it; nullptr: F4 means nothing
    std::vector<const char*> printColumns;   // empty: no "Imprimir"
    std::vector<const char*> printCaptions;  // the print window's column headers
};

const std::vector<ParameterMember>& parameterMembers();
const ParameterMember* parameterMember(int format);  // nullptr for a format without an editor

}  // namespace quenara
