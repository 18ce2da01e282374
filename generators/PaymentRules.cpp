/*
 * Computes how a payment is divided and builds the test for small amounts.
 */
#include "PaymentRules.h"

namespace quenara {

// 1000 at 30 with "PAG" gives pag 300 and ded 700; with "DED" the two swap.
PaymentSplit splitPayment(Decimal monto, std::string_view deducion, Decimal porcenta) {
    static const Decimal hundred = Decimal::fromInt(100);
    const Decimal named = monto * porcenta / hundred;
    const Decimal rest = monto * (hundred - porcenta) / hundred;
    return {deducion == "PAG" ? named : rest, deducion == "DED" ? named : rest};
}

// The minimums and codes are captured by value, so the test may outlive its arguments. An amount
// equal to the minimum is not small.
std::function<bool(const RowRef&)> smallPayment(const MinimumAmounts& minimum, size_t cpt, size_t pag) {
    return [minimum, cpt, pag, first = Value::text("5001"), from = Value::text("5002"),
            to = Value::text("5018")](const RowRef& r) {
        const Value& code = r[cpt];
        const Decimal amount = r[pag].asNumber();
        if (code == first) return amount < minimum.monto1;
        return code >= from && code <= to && amount < minimum.monto2;
    };
}

}  // namespace quenara
