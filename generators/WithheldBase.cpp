/*
 * Rebuilds the base of a withholding from the amount withheld. The constructor scans the chart of
 * accounts once into a map from trimmed code to rate; afterwards lookups only read that map. A
 * lookup picks the percentage for the account and date and leaves the division and rounding to one
 * integer routine.
 */
#include "WithheldBase.h"

#include <stdexcept>

#include "DbfReader.h"

namespace quenara {

Decimal wholeBase(Decimal amount, Decimal percent) {
    if (percent.isZero()) return {};
    // Exact on the scaled units: amount/percent is units(amount)/units(percent).
    __int128 n, q;
    // The product is checked because it can pass 128 bits before the division brings it down
    // again.
    if (__builtin_mul_overflow(amount.units(), static_cast<__int128>(100), &n))
        throw std::overflow_error("base too large");
    const __int128 d = percent.units();
    q = n / d;
    const __int128 r = n % d;
    const __int128 ar = r < 0 ? -r : r, ad = d < 0 ? -d : d;
    // Equivalent to 2·ar >= ad, but without doubling the remainder. For amount 1 at 40 per cent,
    // 100/40 gives q = 2 with half the divisor left, so the result is 3.
    if (ar >= ad - ar) q += ((n < 0) != (d < 0)) ? -1 : 1;
    __int128 units;
    if (__builtin_mul_overflow(q, Decimal::kOne, &units)) throw std::overflow_error("base too large");
    return Decimal::fromUnits(units);
}

WithheldBase::WithheldBase(const std::filesystem::path& chartOfAccounts, std::vector<std::string> specialAccounts,
                           uint8_t textLanguageDriver)
    : special_(std::move(specialAccounts)) {
    DbfReader chart(chartOfAccounts);
    chart.decodeTextAs(textLanguageDriver);
    const size_t codigo = chart.column("codigo"), rate = chart.column("por_ret");
    chart.scan([&](const RawRecord& rec) {
        if (rec.deleted()) return;
        Decimal r = rec.value(rate).asNumber();
        // The first row of a code with a positive rate gives the rate.
        if (r > Decimal()) rates_.try_emplace(std::string(rec.value(codigo).trimmed()), r);
    });
}

Decimal WithheldBase::of(std::string_view account, Date date, Decimal withheld) const {
    std::string_view code = trimBlanks(account);
    auto it = rates_.find(code);
    if (it == rates_.end()) return {};
    // The sign is dropped, so a reversal gets a positive base as well.
    const Decimal amount = withheld.isNegative() ? -withheld : withheld;
    // Special codes match by prefix and replace the chart's rate: 75 withheld gives 100 on 31
    // August 2005 and 150 a day later.
    for (const auto& s : special_)
        if (code.substr(0, s.size()) == s) return wholeBase(amount, Decimal::fromInt(date < shareChange() ? 75 : 50));
    return wholeBase(amount, it->second);
}

}  // namespace quenara
