#pragma once
// The batch program run in this process on a fixture's company (EMP01).
#include <sstream>
#include <string>
#include <vector>

#include "Cli.h"
#include "CompanyFixture.h"

namespace quenara::test {

struct CliRun {
    int status;
    std::string out, err;
};

inline CliRun cli(const CompanyFixture& c, std::vector<std::string> args) {
    std::ostringstream out, err;
    args.insert(args.begin(), "EMP01");
    int status = runCli(args, c.launch(), out, err);
    return {status, out.str(), err.str()};
}

}  // namespace quenara::test
