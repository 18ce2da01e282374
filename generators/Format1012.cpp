// Format 1012, tax returns: the movements of group "12" totalled per
// account, one row per concept and account named after the account in the
// chart of accounts; no third party.
#include <set>
#include <unordered_map>

#include "DbfReader.h"
#include "GroupReport.h"
#include "MovementSelection.h"

namespace quenara {
namespace {

constexpr int kCompanyDocument = 31;
constexpr int kBlankNidWidth = 12;
constexpr int kBlankNameWidth = 60;

// ALLTRACON1: the movement's columns, the country and its amount as `val`.
std::vector<WorkingColumn> workingColumns() {
    return {WorkingColumn::fixed(FieldDef::numeric("pais", 3), Value::number(kColombia)),
            WorkingColumn::from("monto", "val")};
}

// The names the chart of accounts gives to the accounts of `totals` (by
// trimmed code), for the accounts it offers for reporting (an empty
// `aplica`); the first such row of an account counts.
struct AccountNames {
    FieldDef field;
    std::unordered_map<std::string, Value> byCode;
};
AccountNames accountNames(const std::filesystem::path& tmmae, const std::unordered_map<std::string, Decimal>& totals,
                          uint8_t textLanguageDriver) {
    DbfReader reader(tmmae);
    reader.decodeTextAs(textLanguageDriver);
    const size_t codigo = reader.column("codigo"), aplica = reader.column("aplica");
    AccountNames names{renamed(reader.schema()[reader.column("nombre")], "raz"), {}};
    const Table named = reader.read({"codigo", "nombre"}, [&](const RawRecord& r) {
        return trimBlanks(r.field(aplica)).empty() && totals.count(std::string(r.value(codigo).trimmed()));
    });
    const size_t code = named.column("codigo"), name = named.column("nombre");
    for (size_t r = 0; r < named.rowCount(); ++r)
        names.byCode.try_emplace(std::string(named.at(r, code).trimmed()), named.at(r, name));
    return names;
}

}  // namespace

Outcome generateFormat1012(const Workspace& ws, Notifier& notifier) {
    GroupReport run(ws, notifier, 1012, {.columns = workingColumns(), .sortKeys = {"cpt", "nid"}});
    if (!run.open()) return Outcome::Stopped;

    // Selection: every movement of group "12", whatever its account; what
    // goes on are the concept-account pairs and the totals per account, both
    // by the trimmed account code.
    const WorkingLayout& working = run.working();
    const size_t cpt = run.column("cpt"), codigo = run.column("codigo"), val = run.column("val");
    struct Accounts {
        std::set<std::pair<Value, std::string>> pairs;  // ascending by concept, then account
        std::unordered_map<std::string, Decimal> totals;
    };
    Accounts all;
    const bool selected = run.stream<Accounts>([] { return Accounts{}; },
                                               [&](Accounts& a, std::span<const Value> row) {
                                                   std::string account(row[codigo].trimmed());
                                                   a.pairs.emplace(row[cpt], account);
                                                   a.totals[account] += row[val].asNumber();
                                               },
                                               [&](Accounts& a) {
                                                   all.pairs.merge(a.pairs);
                                                   for (const auto& [account, total] : a.totals)
                                                       all.totals[account] += total;
                                               });
    if (!selected) return Outcome::Stopped;
    auto& [pairs, totals] = all;

    // One row per named pair with its account's total; an account the chart
    // lacks, or marks in `aplica`, is left out with its amounts.
    const AccountNames names = accountNames(run.companyTable("tmmae"), totals, working.languageDriver());
    const Schema& w = working.schema();
    const FieldDef total = sumField(w[val]);
    Table rows(Schema({w[cpt], w[run.column("tdoc")], FieldDef::text("nid", kBlankNidWidth),
                       FieldDef::text("apl1", kBlankNameWidth), FieldDef::text("apl2", kBlankNameWidth),
                       FieldDef::text("nom1", kBlankNameWidth), FieldDef::text("nom2", kBlankNameWidth), names.field,
                       FieldDef::numeric("pais", 3), total}),
               working.languageDriver());
    const Value blank = Value::text("");
    for (const auto& [conceptCode, account] : pairs) {
        auto name = names.byCode.find(account);
        if (name == names.byCode.end()) continue;
        rows.appendRow({conceptCode, Value::number(kCompanyDocument), blank, blank, blank, blank, blank, name->second,
                        Value::number(kColombia), Value::number(totals[account])});
    }
    run.report(rows);
    return Outcome::Done;
}

}  // namespace quenara
