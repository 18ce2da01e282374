#pragma once
// The rules the payment formats 1001 and 1043 share: the split of a
// movement's amount between payment and deduction, and which of their rows
// are small amounts reported together as "CUANTIAS MENORES".
#include <functional>
#include <string_view>

#include "Decimal.h"
#include "MinimumAmounts.h"
#include "Table.h"

namespace quenara {

struct PaymentSplit {
    Decimal pag, ded;
};
// `porcenta` per cent to the side `deducion` names ("PAG" or "DED"), the rest
// to the other; a side that is neither gives the rest to both.
PaymentSplit splitPayment(Decimal monto, std::string_view deducion, Decimal porcenta);

// Concept 5001 with `pag` below minimum amount 1, concepts 5002 to 5018 with
// `pag` below minimum amount 2; `cpt` and `pag` are the rows' column indexes.
std::function<bool(const RowRef&)> smallPayment(const MinimumAmounts& minimum, size_t cpt, size_t pag);

}  // namespace quenara
