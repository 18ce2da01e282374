// The generators of tax year 2025's formats: each is its description for
// the set's engine (SetFormats.h), the columns of the authority's version
// (Versions2025.cpp) plus the rules of its own.
#include "FormatVersions.h"

#include <utility>

#include "FormatRegistry.h"

namespace quenara {
namespace {

// The output's columns and the key of the format's version (Versions2025.cpp).
std::vector<SetColumn> columnsOf(int format) { return setColumns(*formatVersion("ag2025", format)); }
Columns keyOf(int format) {
    const auto& key = formatVersion("ag2025", format)->key;
    return Columns(key.begin(), key.end());
}

const std::string kMergeFirst = "Debe Ejecutar el proceso Unir Movimientos Primero ";

const SetFormat k1001 = {
    .number = 1001,
    .columns = columnsOf(1001),
    .key = keyOf(1001),
    // A row that carried withholding keeps its own third party.
    .small = SmallAmountRule{.measured = {"pago", "pnded", "ided", "inded"},
                             .blockers = {"retp", "reta", "comun", "ndom"}},
    // Labour payments are 2276's.
    .excludedConcepts = {"5001"},
    .withholdingColumns = {"retp", "reta", "comun", "ndom"},
};

const SetFormat k1003 = {
    .number = 1003,
    .columns = columnsOf(1003),
    .key = keyOf(1003),
    .baseFromRate = true,
};

const SetFormat k1004 = {
    .number = 1004,
    .columns = columnsOf(1004),
    .key = keyOf(1004),
};

const SetFormat k1005 = {
    .number = 1005,
    .columns = columnsOf(1005),
    .key = keyOf(1005),
};

const SetFormat k1006 = {
    .number = 1006,
    .columns = columnsOf(1006),
    .key = keyOf(1006),
    .anonymousToSmallAmounts = true,
};

const SetFormat k1007 = {
    .number = 1007,
    .columns = columnsOf(1007),
    .key = keyOf(1007),
    .small = SmallAmountRule{.measured = {"ibru"}},
};

// 1008 and 1009: the movements, then the balances table.
SetFormat balances(int number, const char* table) {
    return {.number = number,
            .sources = {"todos", table},
            .missingSource = kMergeFirst,
            .thirdPartyAccount = true,
            .columns = columnsOf(number),
            .key = keyOf(number),
            .small = SmallAmountRule{.measured = {"sal"}, .magnitude = true}};
}
const SetFormat k1008 = balances(1008, "todoscxc");
const SetFormat k1009 = balances(1009, "todoscxp");

// 1010: each partner's share of the nominal value, in as many decimals of a
// per cent as the row's dec says.
void partnersShares(Table& rows) {
    const size_t valnom = rows.column("valnom"), por = rows.column("por"), dec = rows.column("dec");
    Decimal total;
    for (size_t r = 0; r < rows.rowCount(); ++r) total += rows.at(r, valnom).asNumber();
    for (size_t r = 0; r < rows.rowCount(); ++r) {
        Decimal scale = Decimal::fromInt(100);
        for (long long d = rows.at(r, dec).asNumber().toInt64Rounded(); d > 0; --d)
            scale = scale * Decimal::fromInt(10);
        rows.at(r, por) = Value::number(total.isZero() ? Decimal()
                                                       : (rows.at(r, valnom).asNumber() * scale / total).rounded(0));
    }
}

const SetFormat k1010 = {
    .number = 1010,
    .columns = columnsOf(1010),
    .key = keyOf(1010),
    .finish = partnersShares,
};

const SetFormat k1011 = {
    .number = 1011,
    .columns = columnsOf(1011),
    .key = keyOf(1011),
};

const SetFormat k1012 = {
    .number = 1012,
    .columns = columnsOf(1012),
    .key = keyOf(1012),
};

const SetFormat k2276 = {
    .number = 2276,
    .columns = columnsOf(2276),
    .key = keyOf(2276),
};

template <const SetFormat& described>
Outcome generateDescribed(const Workspace& ws, Notifier& notifier) {
    return runSetFormat(described, ws, notifier);
}

}  // namespace

Generator generator2025(int format) {
    // By number, not by the descriptions, which may not be built yet while
    // the registry is.
    const std::pair<int, Generator> all[] = {
        {1001, generateDescribed<k1001>}, {1003, generateDescribed<k1003>}, {1004, generateDescribed<k1004>},
        {1005, generateDescribed<k1005>}, {1006, generateDescribed<k1006>}, {1007, generateDescribed<k1007>},
        {1008, generateDescribed<k1008>}, {1009, generateDescribed<k1009>}, {1010, generateDescribed<k1010>},
        {1011, generateDescribed<k1011>}, {1012, generateDescribed<k1012>}, {2276, generateDescribed<k2276>}};
    for (const auto& [number, generator] : all)
        if (number == format) return generator;
    return nullptr;
}

}  // namespace quenara
