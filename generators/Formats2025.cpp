// The generators of tax year 2025's formats: each is its description for
// the set's engine (SetFormats.h), the columns in the order of the
// authority's version, plus the rules of its own.
#include "SetFormats.h"

#include <utility>

#include "FormatRegistry.h"

namespace quenara {
namespace {

SetColumn code(const char* name, int digits, const char* source = "") {
    return fieldColumn(FieldDef::numeric(name, digits), source);
}
SetColumn text(const char* name, int length, const char* source = "") {
    return fieldColumn(FieldDef::text(name, length), source);
}

// The columns of a description, given as runs of them.
std::vector<SetColumn> joined(std::initializer_list<std::vector<SetColumn>> parts) {
    std::vector<SetColumn> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The third party: document type, number (under the format's names) and, where
// the format has it, the check digit.
std::vector<SetColumn> party(bool checkDigit, const char* nid = "nid") {
    std::vector<SetColumn> c = {code("tdoc", 2), text(nid, 20, "nid")};
    if (checkDigit) c.push_back(code("dv", 1));
    return c;
}
// The names: surnames and first names of a person, or a company's name.
std::vector<SetColumn> names() {
    return {text("apl1", 60), text("apl2", 60), text("nom1", 60), text("nom2", 60), text("raz", 250)};
}
// Surnames and names under the names of 1004 and 2276.
std::vector<SetColumn> personNames() {
    return {text("pap", 60, "apl1"), text("sap", 60, "apl2"), text("pno", 60, "nom1"), text("ono", 60, "nom2")};
}
std::vector<SetColumn> address(int length = 200) { return {text("dir", length), code("dpto", 2), code("mun", 3)}; }

const Columns kPartyKey = {"cpt", "tdoc", "nid"};
const std::string kMergeFirst = "Debe Ejecutar el proceso Unir Movimientos Primero ";

const SetFormat k1001 = {
    .number = 1001,
    .columns = joined({{conceptColumn()}, party(false), names(), address(), {countryColumn(), amountColumns()}}),
    .key = kPartyKey,
    // A row that carried withholding keeps its own third party.
    .small = SmallAmountRule{.measured = {"pago", "pnded", "ided", "inded"},
                             .blockers = {"retp", "reta", "comun", "ndom"}},
    // Labour payments are 2276's.
    .excludedConcepts = {"5001"},
    .withholdingColumns = {"retp", "reta", "comun", "ndom"},
};

const SetFormat k1003 = {
    .number = 1003,
    .columns = joined({{conceptColumn()},
                       party(true),
                       names(),
                       {text("dir", 200), code("dpto", 2), code("mcpo", 3, "mun"), amountColumns()}}),
    .key = kPartyKey,
    .baseFromRate = true,
};

const SetFormat k1004 = {
    .number = 1004,
    .columns = joined(
        {{conceptColumn()},
         party(false, "nit"),
         personNames(),
         {text("raz", 250)},
         address(250),
         {countryColumn(), constantColumn(FieldDef::text("email", 50), Value::text("")), amountColumns()}}),
    .key = {"cpt", "tdoc", "nit"},
};

const SetFormat k1005 = {
    .number = 1005,
    .columns = joined({party(true), names(), {amountColumns()}}),
    .key = {"tdoc", "nid"},
};

const SetFormat k1006 = {
    .number = 1006,
    .columns = joined({party(true), names(), {amountColumns()}}),
    .key = {"tdoc", "nid"},
    .anonymousToSmallAmounts = true,
};

const SetFormat k1007 = {
    .number = 1007,
    .columns = joined({{conceptColumn()}, party(false), names(), {countryColumn(), amountColumns()}}),
    .key = kPartyKey,
    .small = SmallAmountRule{.measured = {"ibru"}},
};

// 1008 and 1009: the movements, then the balances table.
SetFormat balances(int number, const char* table) {
    return {.number = number,
            .sources = {"todos", table},
            .missingSource = kMergeFirst,
            .thirdPartyAccount = true,
            .columns = joined({{conceptColumn()}, party(true), names(), address(), {countryColumn(), amountColumns()}}),
            .key = kPartyKey,
            .small = SmallAmountRule{.measured = {"sal"}, .magnitude = true}};
}
const SetFormat k1008 = balances(1008, "todoscxc");
const SetFormat k1009 = balances(1009, "todoscxp");

// 1010: each partner's share of the nominal value, in hundredths of a per cent.
constexpr int kShareDecimals = 2;
void partnersShares(Table& rows) {
    const size_t valnom = rows.column("valnom"), por = rows.column("por");
    Decimal total;
    for (size_t r = 0; r < rows.rowCount(); ++r) total += rows.at(r, valnom).asNumber();
    Decimal scale = Decimal::fromInt(100);
    for (int d = 0; d < kShareDecimals; ++d) scale = scale * Decimal::fromInt(10);
    for (size_t r = 0; r < rows.rowCount(); ++r)
        rows.at(r, por) = Value::number(total.isZero() ? Decimal()
                                                       : (rows.at(r, valnom).asNumber() * scale / total).rounded(0));
}

const SetFormat k1010 = {
    .number = 1010,
    .columns = joined(
        {party(true),
         names(),
         address(),
         {countryColumn(), amountColumns(), constantColumn(FieldDef::numeric("por", 20), Value::number(0)),
          constantColumn(FieldDef::numeric("dec", 2), Value::number(kShareDecimals))}}),
    .key = {"tdoc", "nid"},
    .finish = partnersShares,
};

const SetFormat k1011 = {
    .number = 1011,
    .columns = {conceptColumn(), amountColumns()},
    .key = {"cpt"},
};

const SetFormat k1012 = {
    .number = 1012,
    .columns = joined({{conceptColumn()}, party(true), names(), {countryColumn(), amountColumns()}}),
    .key = kPartyKey,
};

// 2276: the company reports as the general informant; the beneficiary is
// the movement's third party; the dependants and the joint-account holders
// are left for the accountant.
const SetFormat k2276 = {
    .number = 2276,
    .columns = joined({{constantColumn(FieldDef::numeric("entinfo", 2), Value::number(1)), code("tdocb", 2, "tdoc"),
                        text("nitb", 20, "nid")},
                       personNames(),
                       address(),
                       {countryColumn(), amountColumns(), constantColumn(FieldDef::numeric("tdocde", 2), Value()),
                        constantColumn(FieldDef::text("nitde", 20), Value::text("")),
                        constantColumn(FieldDef::text("identfc", 20), Value::text("")),
                        constantColumn(FieldDef::numeric("tdocpcc", 2), Value()),
                        constantColumn(FieldDef::text("nitpcc", 20), Value::text(""))}}),
    .key = {"entinfo", "tdocb", "nitb", "identfc", "tdocpcc", "nitpcc"},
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
