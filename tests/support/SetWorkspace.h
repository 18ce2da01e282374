#pragma once
// A fixture's company working on tax year 2025, the set of that year serving it.
#include "CompanyFixture.h"

namespace quenara::test {

inline Workspace setWorkspace(const CompanyFixture& company) {
    Workspace ws = company.ws();
    ws.taxYear = 2025;
    ws.formatSet = "ag2025";
    return ws;
}

}  // namespace quenara::test
