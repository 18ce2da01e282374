#pragma once
// The company's code page: that of its movement tables, which the tables
// without a mark of their own are read in.
#include "CodePage.h"
#include "Workspace.h"

namespace quenara {

// The code page of the first marked movement table of the company (todos,
// todoscxc, todoscxp, then the monthly tables from month 00); a company
// whose movement tables carry no mark is in 850 in the DOS layout and in
// 1252 in the Windows layout; one without movement tables, in 1252.
CodePage companyCodePage(const Workspace& ws);

// Sets the code page of unmarked tables to the company's; start-up and every
// run call it, since the merge process may write the movement tables while
// the program is open.
void useCompanyCodePage(const Workspace& ws);

}  // namespace quenara
