// Sales tax and discount formats: 1004, tax discounts per concept and third
// party with the payments made to it; 1005, deductible sales tax per third
// party; 1006, sales tax generated per third party, those of at most
// 1,000,000 reported together. None of them uses a minimum amount or tests
// the movement's account against the parameters: the merge process has
// already classified the movements.
#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

#include "DbfWriter.h"
#include "MovementSources.h"
#include "Pipeline.h"
#include "PrefixMatcher.h"
#include "SmallAmounts.h"
#include "TotalsPerKey.h"
#include "RecordRuns.h"
#include "WorkingRows.h"

namespace quenara {
namespace {

// The output columns of the formats reported per third party, before the tax.
const Columns kThirdParty = {"tdoc", "nid", "dv", "apl1", "apl2", "nom1", "nom2", "raz"};

Columns columnsAnd(Columns c, std::initializer_list<const char*> more) {
    c.insert(c.end(), more.begin(), more.end());
    return c;
}

// The columns a step keeps of the working rows: their layout (the summed
// ones twenty digits wide) and where each stands in a working row.
struct KeptColumns {
    Schema schema;
    std::vector<size_t> from;
};
KeptColumns keptColumns(const WorkingLayout& working, const Columns& names, const Columns& sums) {
    return {fieldsNamed(working.schema(), names, sums), columnsOf(working, names)};
}

int decimalsOf(const Schema& s, std::string_view column) { return s[*s.find(column)].decimals; }

}  // namespace

// 1005: one row per third party with its deductible tax of every concept;
// only third parties whose tax nets above 0 are reported.
Outcome generateFormat1005(const Workspace& ws, Notifier& notifier) {
    FormatRun run(ws, notifier, 1005);
    if (!run.open()) return Outcome::Stopped;

    // Selection into ALLTRACON1, summed per third party as it streams by; the
    // identity that sorts first (address included) names the third party.
    const auto todos = run.companyTable("todos");
    auto columns = thirdPartyColumns(run.conceptColumn());
    columns.push_back(WorkingColumn::from("monto", "vimp"));
    const WorkingLayout working(todos, columns);
    const Columns identity = {"nid", "tdoc", "dv", "apl1", "apl2", "nom1", "nom2", "raz", "dir", "dpto", "mun"};
    const KeptColumns perThirdParty = keptColumns(working, columnsAnd(identity, {"vimp"}), {"vimp"});
    TotalsPerKey totals(perThirdParty.schema, {"nid"}, identity, {"vimp"});
    DbfAppender alltracon1 = run.workingAppender("ALLTRACON1", working.schema(), working.languageDriver());
    streamWorkingRows(todos, run.groupCode(), working, alltracon1, {{totals, perThirdParty.from}});
    alltracon1.commit();
    if (!run.requireRows(alltracon1.count())) return Outcome::Stopped;

    const Table perNid = totals.takeRows(decimalsOf(perThirdParty.schema, "vimp"));
    const size_t vimp = perNid.column("vimp");
    const Table output = project(where(perNid, [&](const RowRef& r) { return r[vimp].asNumber() > Decimal(); }),
                                 columnsAnd(kThirdParty, {"vimp"}));
    run.close(output, {.sortKeys = {"nid"}});
    return Outcome::Done;
}

namespace {

// 1006's small amounts: the rate groups of at most this much tax, on the
// absolute value, are reported together.
const Decimal kSmallTax = Decimal::fromInt(1000000);

Decimal absolute(Decimal d) { return d.isNegative() ? -d : d; }

}  // namespace

// 1006: the generated tax per third party and rate; only groups that net
// below 0 are reported, those of at most 1,000,000 together as one
// "CUANTIAS MENORES" row.
Outcome generateFormat1006(const Workspace& ws, Notifier& notifier) {
    FormatRun run(ws, notifier, 1006);
    if (!run.open()) return Outcome::Stopped;

    // Selection into ALLTRACON1 (no address), with identity groups (TmpTra)
    // and rate groups (TmpMonto) summed as it streams by.
    const auto todos = run.companyTable("todos");
    std::vector<WorkingColumn> columns;
    for (auto& c : thirdPartyColumns(run.conceptColumn()))
        if (c.field != "dir" && c.field != "dpto" && c.field != "mun") columns.push_back(std::move(c));
    columns.push_back(WorkingColumn::from("porc_iva"));
    columns.push_back(WorkingColumn::from("monto", "vimp"));
    const WorkingLayout working(todos, columns);
    const Columns identity = {"nid", "tdoc", "dv", "apl1", "apl2", "nom1", "nom2", "raz"};
    KeptColumns identities = keptColumns(working, columnsAnd(identity, {"vimp"}), {"vimp"});
    identities.schema[identity.size()] = renamed(identities.schema[identity.size()], "monto");
    const KeptColumns amounts = keptColumns(working, {"nid", "vimp", "porc_iva"}, {"vimp"});
    TotalsPerKey identityGroups(identities.schema, identity, {}, {"monto"}, TotalsPerKey::Identity::First);
    TotalsPerKey amountGroups(amounts.schema, {"nid", "porc_iva"}, {}, {"vimp"}, TotalsPerKey::Identity::First);
    DbfAppender alltracon1 = run.workingAppender("ALLTRACON1", working.schema(), working.languageDriver());
    streamWorkingRows(todos, run.groupCode(), working, alltracon1,
                      {{identityGroups, identities.from}, {amountGroups, amounts.from}});
    alltracon1.commit();
    if (!run.requireRows(alltracon1.count())) return Outcome::Stopped;

    const Table tmpTra = identityGroups.takeRows(decimalsOf(identities.schema, "monto"));
    run.writeWorkingTable("TmpTra", tmpTra);
    const size_t vimp = *amounts.schema.find("vimp");
    const Table tmpMonto = where(amountGroups.takeRows(decimalsOf(amounts.schema, "vimp")),
                                 [&](const RowRef& r) { return r[vimp].asNumber().isNegative(); });
    run.writeWorkingTable("TmpMonto", tmpMonto);

    // Small groups, one row each, and their total.
    auto small = [&](const RowRef& r) { return absolute(r[vimp].asNumber()) <= kSmallTax; };
    Table crFinalMenor = project(where(tmpMonto, small), {"vimp"});
    const size_t smallVimp = crFinalMenor.column("vimp");
    crFinalMenor.schema()[smallVimp] = renamed(crFinalMenor.schema()[smallVimp], "monto");
    run.writeWorkingTable("crFinalMenor", crFinalMenor);
    const Decimal smallTotal = sumOf(crFinalMenor, "monto");

    // Large groups under the identity that sorts first. A third party with
    // large groups at several rates is one row with their sum: one row per
    // key must not drop a rate's tax from the report and its total.
    const Table large = groupSum(where(tmpMonto, [&](const RowRef& r) { return !small(r); }), {"nid"}, {"vimp"});
    Table output = project(innerJoin(large, firstPerKey(tmpTra, {"nid"}), {"nid"}), columnsAnd(kThirdParty, {"vimp"}));
    if (!smallTotal.isZero()) {
        output.appendBlankRow();
        const size_t last = output.rowCount() - 1;
        fillSmallAmountsRow(output, last);
        output.at(last, output.column("vimp")) = Value::number(smallTotal);
    }
    output = orderBy(output, {"nid"});

    run.close(output, {.sortKeys = {"nid"}});
    return Outcome::Done;
}

namespace {

// Movement types of the consolidated table that pay a third party.
constexpr std::array<std::string_view, 5> kPaymentTypes = {"CA", "AT", "AB", "FE", "CE"};

// 1004's working rows kept per run: the discount groups and the accounts
// they are booked on.
struct DiscountRun {
    TotalsPerKey groups;
    std::unordered_set<std::string> accounts;
};

// The discount accounts as codes that begin the accounts under them. A
// discount booked without an account is on no account: as an empty code it
// would begin every account and leave out every payment.
Table accountCodes(const std::unordered_set<std::string>& accounts) {
    size_t width = 1;
    for (const auto& a : accounts) width = std::max(width, a.size());
    Table t(Schema({FieldDef::text("codigo", static_cast<int>(width))}));
    for (const auto& a : accounts)
        if (!a.empty()) t.appendRow({Value::text(a)});
    return t;
}

// Payments per third party of `thirdParties`: the amounts of the consolidated
// movements of a payment type booked on no discount account. A movement
// without identification is nobody's payment.
std::unordered_map<std::string, Decimal> paymentsTo(const std::filesystem::path& alltracon,
                                                    const std::unordered_set<std::string>& thirdParties,
                                                    const PrefixMatcher& discountAccounts) {
    DbfReader reader(alltracon);
    const size_t nid = reader.column("nid"), codigo = reader.column("codigo"), tipo = reader.column("tipo"),
                 monto = reader.column("monto");
    const auto runs = recordRuns(reader.layout().recordCount, 32768);
    std::vector<std::unordered_map<std::string, Decimal>> perRun(runs.size());
    std::unordered_map<std::string, Decimal> total;
    runInOrder(
        runs.size(), readerThreads(),
        [&](size_t i) {
            auto& sums = perRun[i];
            scanRun(reader, runs[i], [&](const RawRecord& rec) {
                if (rec.deleted()) return;
                const std::string_view type = trimBlanks(rec.field(tipo));
                if (std::find(kPaymentTypes.begin(), kPaymentTypes.end(), type) == kPaymentTypes.end()) return;
                const std::string who(trimBlanks(rec.field(nid)));
                if (who.empty() || !thirdParties.count(who)) return;
                if (discountAccounts.matchesAny(rec.field(codigo))) return;
                sums[who] += rec.value(monto).asNumber();
            });
        },
        [&](size_t i) {
            for (const auto& [who, amount] : perRun[i]) total[who] += amount;
            perRun[i] = {};
        });
    return total;
}

}  // namespace

// 1004: the discounts summed per third party's identity and concept, each
// row with the payments made to that third party.
Outcome generateFormat1004(const Workspace& ws, Notifier& notifier) {
    FormatRun run(ws, notifier, 1004);
    // The payments come from the consolidated table: without it every
    // payment would silently be 0.
    if (!run.open({.tables = {{"todos", texts::kRunTodos}, {"ALLTRACON.DBF", "Debe Unir Movimientos Primero"}}}))
        return Outcome::Stopped;

    // Selection into ALLTRACON2, grouped per identity and concept as it
    // streams by, the discount accounts noted.
    const auto todos = run.companyTable("todos");
    auto columns = thirdPartyColumns(run.conceptColumn());
    columns.push_back(WorkingColumn::from("monto", "vdes"));
    columns.push_back(WorkingColumn::fixed(FieldDef::numeric("vpag", 20), Value::number(0)));
    const WorkingLayout working(todos, columns);
    const Columns identity = {"nid", "cpt", "tdoc", "dv", "apl1", "apl2", "nom1", "nom2", "raz", "dir", "dpto", "mun"};
    const KeptColumns perIdentity = keptColumns(
        working,
        {"cpt", "tdoc", "nid", "dv", "apl1", "apl2", "nom1", "nom2", "raz", "dir", "dpto", "mun", "vpag", "vdes"},
        {"vdes"});
    auto newRun = [&] {
        return DiscountRun{TotalsPerKey(perIdentity.schema, identity, {}, {"vdes"}, TotalsPerKey::Identity::First), {}};
    };
    DiscountRun discounts = newRun();
    TotalsInShards groups(discounts.groups);
    const size_t codigo = working.column("codigo");
    DbfAppender alltracon2 = run.workingAppender("ALLTRACON2", working.schema(), working.languageDriver());
    streamWorkingRows<DiscountRun>(
        todos, run.groupCode(), working, alltracon2, newRun,
        [&](DiscountRun& d, std::span<const Value> row) {
            d.groups.add(row, perIdentity.from);
            d.accounts.emplace(row[codigo].trimmed());
        },
        [&](DiscountRun& d, size_t i) { groups.fold(i, std::move(d.groups)); },
        [&](DiscountRun& d) { discounts.accounts.merge(d.accounts); }, {});
    discounts.groups = groups.take();
    alltracon2.commit();
    if (!run.requireRows(alltracon2.count())) return Outcome::Stopped;

    // Every row of a third party receives the payments made to it, whole.
    Table rows = discounts.groups.takeRows(decimalsOf(perIdentity.schema, "vdes"));
    const size_t nid = rows.column("nid"), vpag = rows.column("vpag");
    std::unordered_set<std::string> thirdParties;
    for (size_t r = 0; r < rows.rowCount(); ++r) thirdParties.emplace(rows.at(r, nid).asText());
    const PrefixMatcher discountAccounts(accountCodes(discounts.accounts), "codigo");
    const auto payments = paymentsTo(run.companyTable("ALLTRACON.DBF"), thirdParties, discountAccounts);
    for (size_t r = 0; r < rows.rowCount(); ++r)
        if (auto p = payments.find(std::string(rows.at(r, nid).asText())); p != payments.end())
            rows.at(r, vpag) = Value::number(p->second.rounded(0));
    run.writeWorkingTable("alltracon1004", rows);

    const Table output = project(rows, {"cpt", "nid", "vpag", "vdes"});
    run.close(output, {.sortKeys = {"cpt", "nid"}});
    return Outcome::Done;
}

}  // namespace quenara
