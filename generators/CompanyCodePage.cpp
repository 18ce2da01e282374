#include "CompanyCodePage.h"

#include "Consolidation.h"
#include "DbfReader.h"
#include "FileNames.h"

namespace quenara {

CodePage companyCodePage(const Workspace& ws) {
    std::vector<std::string> names = {"todos", "todoscxc", "todoscxp"};
    for (int month = 0; month <= 12; ++month) names.push_back(monthlyTableName(ws.windowsLayout, month));
    bool any = false;
    for (const auto& name : names)
        if (auto file = findTable(ws.companyFolder, name)) {
            if (uint8_t mark = storedLanguageDriver(*file)) return codePageOf(mark);
            any = true;
        }
    // Without movement tables there is no text of the accounting system yet:
    // the program's own tables are then in Windows ANSI.
    return any && !ws.windowsLayout ? CodePage::Cp850 : CodePage::Cp1252;
}

void useCompanyCodePage(const Workspace& ws) { setUnmarkedCodePage(companyCodePage(ws)); }

}  // namespace quenara
