#pragma once
// The demo company's chart of accounts (codes and names of the Colombian
// chart for merchants, classes 1 to 6) and its parameter tables. The
// accounting system's merge process classifies a movement by the parameter
// tables: a format's group code and concept go to every movement whose
// account one of the format's rows names, so the group codes, the concept
// columns and FORMnnnn always agree.
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Layouts.h"

namespace quenara::demo {

// The formats that have a concept column in the movement tables, in the
// order of the columns (kMovementConceptGroups).
using ConceptFormats = std::array<int, kMovementConceptGroups.size()>;
const ConceptFormats& conceptFormats();

struct ParameterRow {
    std::string code;      // account code (a prefix for the generators)
    std::string cpt;       // concept code, four characters, or blank
    std::string type;      // free text of the type column
    std::string deducion;  // 1001 and 1043: PAG or DED
    int porcenta = 10000;  // 1001 and 1043: hundredths of a per cent
};

struct Account {
    std::string code;  // dotted
    std::string name;  // code page 1252
    int rate = 0;      // por_ret, hundredths of a per cent
    bool summary = false;
    int level = 1;
    // Classification of a movement on this account, booked by the company
    // itself ([0]) or through a consortium ([1]): the group codes and the
    // fifteen concept columns (60 bytes).
    std::string grupo[2];
    std::string concepts[2];
};

class Chart {
public:
    Chart();
    const std::vector<Account>& accounts() const { return accounts_; }
    // A postable account; a code missing from the chart is a mistake of the
    // demo data.
    const Account& account(std::string_view code) const;
    const std::vector<ParameterRow>& parameters(int format) const;

private:
    std::vector<Account> accounts_;
    std::unordered_map<std::string, size_t> byCode_;
    std::vector<std::pair<int, std::vector<ParameterRow>>> parameters_;
};

}  // namespace quenara::demo
