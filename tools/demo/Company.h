#pragma once
// One company folder of the demo installation: the accounting system's
// tables (chart of accounts, directory, classified movements, monthly
// movements) and the program's own tables, filled so that every developed
// format has something to report.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Chart.h"

namespace quenara::demo {

struct CompanyPlan {
    int year = 2011;  // the reported year
    bool windowsLayout = true;
    uint8_t languageDriver = 0x03;  // of the accounting system's tables: 0x03 Windows ANSI, 0x02 DOS 850
    size_t movements = 20000;       // rows of todos
    uint64_t seed = 1;
    unsigned threads = 0;       // that format the movements; 0: the machine's cores, at most 8 (the bytes are the same)
    bool consolidated = false;  // also ALLTRACON.DBF
    std::string capitalAccount = "3.1.05.05";  // a limited company keeps its partners' shares in 3.1.15.05
    // Books closed for the later formats: the shares credited, the bank's
    // lines under the bank, no return beyond what was sold, no balance
    // without its third party or against its account, wrong-side balances
    // reclassified on 31 December.
    bool closingEntries = false;
};

struct WrittenTable {
    std::string name;
    size_t rows = 0;
    uint64_t bytes = 0;
};

std::vector<WrittenTable> writeCompany(const std::filesystem::path& folder, const CompanyPlan& plan,
                                       const Chart& chart);

}  // namespace quenara::demo
