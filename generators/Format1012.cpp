// Format 1012, tax returns: the movements of group "12" totalled per
// account, one row per concept and account named after the account in the
// chart of accounts; no third party.
#include <set>
#include <unordered_map>

#include "Formats.h"
#include "MovementSelection.h"
#include "MovementSources.h"
#include "Pipeline.h"
#include "WorkingRows.h"

namespace quenara {
namespace {

constexpr int kCompanyDocument = 31;
constexpr int kBlankNidWidth = 12;
constexpr int kBlankNameWidth = 60;

// ALLTRACON1: the movement's columns, the country and its amount as `val`.
std::vector<WorkingColumn> workingColumns() {
    auto c = thirdPartyColumns("cpt12");
    c.push_back(WorkingColumn::fixed(FieldDef::numeric("pais", 3), Value::number(kColombia)));
    c.push_back(WorkingColumn::from("monto", "val"));
    return c;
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
    for (size_t r = 0; r < named.rowCount(); ++r)
        names.byCode.try_emplace(std::string(named.at(r, 0).trimmed()), named.at(r, 1));
    return names;
}

}  // namespace

Outcome generateFormat1012(const Workspace& ws, Notifier& notifier) {
    FormatRun run(ws, notifier, 1012);
    if (!run.requireTable("todos", "Debe Ejecutar el proceso 'TODOS'")) return Outcome::Stopped;
    if (!run.parameters({"codval"})) return Outcome::Stopped;
    run.announce();

    // Selection: every movement of group "12", whatever its account; what
    // goes on are the concept-account pairs and the totals per account, both
    // by the trimmed account code.
    const auto todos = run.companyTable("todos");
    const WorkingLayout working(todos, workingColumns());
    const size_t cpt = working.column("cpt"), codigo = working.column("codigo"), val = working.column("val");
    struct Accounts {
        std::set<std::pair<Value, std::string>> pairs;  // ascending by concept, then account
        std::unordered_map<std::string, Decimal> totals;
    };
    Accounts all;
    DbfAppender alltracon1(run.companyTable("ALLTRACON1"), working.schema(), working.languageDriver());
    streamWorkingRows<Accounts>(
        todos, run.groupCode(), working, alltracon1, [] { return Accounts{}; },
        [&](Accounts& a, std::span<const Value> row) {
            std::string account(row[codigo].trimmed());
            a.pairs.emplace(row[cpt], account);
            a.totals[account] += row[val].asNumber();
        },
        [&](Accounts& a) {
            all.pairs.merge(a.pairs);
            for (const auto& [account, total] : a.totals) all.totals[account] += total;
        });
    auto& [pairs, totals] = all;
    alltracon1.commit();
    if (!run.requireRows(alltracon1.count())) return Outcome::Stopped;

    // One row per named pair with its account's total; an account the chart
    // lacks, or marks in `aplica`, is left out with its amounts.
    const AccountNames names = accountNames(run.companyTable("tmmae"), totals, working.languageDriver());
    const Schema& w = working.schema();
    const FieldDef total = sumField(w[val]);
    Table rows(Schema({w[cpt], w[working.column("tdoc")], FieldDef::text("nid", kBlankNidWidth),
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

    run.writeOutput(rows);
    run.exportWorksheets(rows, {"cpt", "nid"});
    run.updateHeader(rows.rowCount(), sumOf(rows, "val"));
    run.exportHeader();
    run.finish("Transaccion Realizada Con Exito Para Formato 1012 ");
    return Outcome::Done;
}

}  // namespace quenara
