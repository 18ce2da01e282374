#pragma once
// Small amounts: rows reported together as one "CUANTIAS MENORES" row per
// concept. The payment formats choose their rows by a rule of their own; the
// income and balance formats take the third parties of certain concepts
// whose amount lies in a band between 0 and the minimum (both bounds
// included).
#include <functional>
#include <string>
#include <vector>

#include "Decimal.h"
#include "Schema.h"
#include "Table.h"
#include "TableOps.h"

namespace quenara {

// The rows for which `small` holds are removed and replaced by one
// "CUANTIAS MENORES" row per concept (ascending), appended at the end, with
// their sums.
void replaceSmallAmounts(Table& rows, const std::function<bool(const RowRef&)>& small, const Columns& sums);

// The fixed values of a "CUANTIAS MENORES" row, given its concept.
void fillSmallAmountsRow(Table& rows, size_t row);

struct SmallAmountBand {
    std::vector<std::string> concepts;
    Decimal low, high;   // inclusive
    std::string amount;  // the column tested

    // -m ≤ amount ≤ 0 (income, payables) and 0 ≤ amount ≤ m (receivables).
    static SmallAmountBand belowZero(std::vector<std::string> concepts, Decimal m, std::string amount) {
        return {std::move(concepts), -m, Decimal(), std::move(amount)};
    }
    static SmallAmountBand aboveZero(std::vector<std::string> concepts, Decimal m, std::string amount) {
        return {std::move(concepts), Decimal(), m, std::move(amount)};
    }
    bool holds(const RowRef& row, size_t cpt, size_t amount) const;
};

// Walks `rows` in order: every row in the band gives a replacement row in
// `replacementLayout` (the fixed values of a "CUANTIAS MENORES" row, its
// concept, and its `sums` rounded to whole numbers as they enter the whole
// amount columns of that layout); those rows are removed from `rows`, and one
// row per concept, ascending, with the replacement rows' sums is appended.
// Returns the replacement rows, one per replaced row, in walk order.
Table replaceWithinBand(Table& rows, const SmallAmountBand& band, const Columns& sums, const Schema& replacementLayout);

// The replacement rows' layout of the income and balance formats: cpt C(4),
// tdoc N(2), nid C(25), dv N(1), apl1, apl2, nom1, nom2 C(60), raz C(250),
// then `middle` (address or nothing), pais N(3), then the whole amounts.
Schema replacementLayout(const std::vector<FieldDef>& middle, const std::vector<std::string>& amounts);

}  // namespace quenara
