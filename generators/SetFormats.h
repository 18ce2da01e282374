#pragma once
// The formats of a later version set, as data run by one engine: each names
// its movement tables, the output's columns in the authority's order (where
// each value comes from), the key of its rows and its small-amount rule. The
// parameter table FORMnnnn_<set> says which accounts count, in which column,
// with which sign and share and under which concept.
//
// A run: the movements whose account a parameter row prefixes (a movement
// matching several rows counts in each), one row per key with the exact sums
// and the identity of its first movement, the small amounts folded into one
// "CUANTÍAS MENORES" row per concept, every amount rounded half away from
// zero to whole pesos, then the output, its worksheets and the header.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Notifier.h"
#include "Schema.h"
#include "Table.h"
#include "TableOps.h"
#include "Workspace.h"

namespace quenara {

// One column of the output, in the authority's order.
struct SetColumn {
    enum class From {
        Field,     // the movement's field `source`, in the column's type
        Concept,   // the parameter row's concept, else the movement's own
        Country,   // the movement's pais where non-zero, else Colombia
        Constant,  // `constant` in every row
        Amounts,   // here the entry's amount columns, N(20,0) each (kSetAmountDigits)
    };
    FieldDef field;
    From from = From::Field;
    std::string source = {};
    Value constant = {};
};

// Which rows are small amounts: the sum of `measured` (its magnitude where
// `magnitude`) below the threshold, and every one of `blockers` zero.
struct SmallAmountRule {
    Columns measured;
    Columns blockers = {};
    bool magnitude = false;
};

struct SetFormat {
    int number = 0;
    // The movement tables read, in order; each must be there.
    std::vector<std::string> sources = {"todos"};
    std::string missingSource = {};  // the message when one is not; empty: the run's usual one
    bool thirdPartyAccount = false;  // movements without a third party's account left out
    std::vector<SetColumn> columns;
    Columns key;
    std::optional<SmallAmountRule> small = {};
    // Concepts whose movements are another format's (1001: labour, 2276's).
    std::vector<std::string> excludedConcepts = {};
    // Columns whose blank-concept rows take the movement's withholding
    // concept (cpt02) translated by the company's correspondence table.
    Columns withholdingColumns = {};
    // Movements without a third party's number go to the small amounts' row.
    bool anonymousToSmallAmounts = false;
    // The withheld amount's base rebuilt from the movement's rate: `ret`
    // rows add ret × 100 ÷ porc_ret to `valor`.
    bool baseFromRate = false;
    // A format's own step on the finished rows (whole pesos, sorted).
    std::function<void(Table&)> finish = {};
};

// Runs the format of the workspace's set. Every outcome is told through `notifier`.
Outcome runSetFormat(const SetFormat& format, const Workspace& ws, Notifier& notifier);

// Column makers for the descriptions.
SetColumn fieldColumn(FieldDef f, std::string source = {});  // source left out: the column's own name
SetColumn constantColumn(FieldDef f, Value v);
SetColumn amountColumns();

// The digits of every amount column of the output: whole pesos, sign kept.
constexpr int kSetAmountDigits = 20;

// The text of the small amounts' row in a table's code page.
std::string smallAmountsName(uint8_t languageDriver);
// The number the small amounts' row and anonymous parties are reported under.
constexpr const char* kSmallAmountsNid = "222222222";
constexpr int kSmallAmountsTdoc = 43;

}  // namespace quenara
