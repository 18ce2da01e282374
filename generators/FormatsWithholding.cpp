// Withholding formats: 1002, withholdings the company made; 1044, the same
// made through consortia; 1003, withholdings others made on the company. Each
// reports per third party and concept the withheld amount and its base,
// which the accounting data do not hold and each format rebuilds.
#include <algorithm>

#include "DbfWriter.h"
#include "MovementSources.h"
#include "Pipeline.h"
#include "RecordRuns.h"
#include "TotalsPerKey.h"
#include "WithheldBase.h"
#include "WorkingRows.h"

namespace quenara {
namespace {

const Columns kIdentity = {"cpt", "tdoc", "nid", "dv", "apl1", "apl2", "nom1", "nom2", "raz", "dir", "dpto", "mun"};

Columns withCountry(Columns c, bool country) {
    if (country) c.push_back("pais");
    return c;
}

// 1002 and 1044 differ only in data.
struct WithholdingFormat {
    int format;
    std::vector<std::string> requiredTables;   // each answered by "Debe Unir Movimientos Primero"
    bool testsAccount;                         // movements without a third party's account left out
    bool writesCountry;                        // pais 169 in the working and output tables
    std::vector<std::string> specialAccounts;  // 75 / 50 % shares
    bool reportsWithheldPositive;              // sign rule: net withholdings as positive, reversals as 0
    bool keepsIntermediate;
};

const WithholdingFormat k1002 = {.format = 1002,
                                 .requiredTables = {"todos"},
                                 .testsAccount = true,
                                 .writesCountry = true,
                                 .specialAccounts = {"2.3.67.01", "2.4.36.25", "1.6.75"},
                                 .reportsWithheldPositive = true,
                                 .keepsIntermediate = true};
// 1044 tests for the consolidated movement table, but its movements come
// from todos, so both must be there.
const WithholdingFormat k1044 = {.format = 1044,
                                 .requiredTables = {"ALLTRACON.DBF", "todos"},
                                 .testsAccount = false,
                                 .writesCountry = false,
                                 .specialAccounts = {"2.3.67.01", "2.4.36", "1.6.75"},
                                 .reportsWithheldPositive = false,
                                 .keepsIntermediate = false};

// ALLTRACON2: the third party's columns with the voucher date after `nid`,
// then the country (1002), the withheld amount and a base of 0.
std::vector<WorkingColumn> withholdingColumns(const WithholdingFormat& f, const std::string& conceptColumn) {
    auto c = thirdPartyColumns(conceptColumn);
    auto nid = std::find_if(c.begin(), c.end(), [](const WorkingColumn& w) { return w.field == "nid"; });
    c.insert(nid + 1, WorkingColumn::from("fecha_com"));
    if (f.writesCountry) c.push_back(WorkingColumn::fixed(FieldDef::numeric("pais", 3), Value::number(kColombia)));
    c.push_back(WorkingColumn::from("monto", "vret"));
    c.push_back(WorkingColumn::fixed(FieldDef::numeric("vabo", 20), Value::number(0)));
    return c;
}

Outcome generateWithholding(const WithholdingFormat& f, const Workspace& ws, Notifier& notifier) {
    FormatRun run(ws, notifier, f.format);
    FormatRun::Opening opening{.tables = {}};
    for (const auto& t : f.requiredTables) opening.tables.push_back({t, "Debe Unir Movimientos Primero"});
    if (!run.open(opening)) return Outcome::Stopped;

    // Selection into ALLTRACON2; account groups: what one third party had
    // withheld under one concept, on one account, on one date.
    const auto todos = run.companyTable("todos");
    const WorkingLayout working(todos, withholdingColumns(f, run.conceptColumn()));
    const Columns identity = withCountry(kIdentity, f.writesCountry);
    Columns groupColumns = identity;
    for (const char* c : {"codigo", "vabo", "vret", "fecha_com"}) groupColumns.push_back(c);
    Columns groupKeys = {"nid", "cpt"};
    for (const auto& c : identity)
        if (c != "nid" && c != "cpt") groupKeys.push_back(c);
    groupKeys.push_back("codigo");
    groupKeys.push_back("fecha_com");
    const Schema groupLayout = fieldsNamed(working.schema(), groupColumns, {"vret"});

    // Groups per account and date: nearly every movement has one of its own.
    TotalsPerKey accountGroups(groupLayout, groupKeys, {}, {"vret"}, TotalsPerKey::Identity::First,
                               TotalsPerKey::Repeats::Seldom);
    DbfAppender alltracon2 = run.workingAppender("ALLTRACON2", working.schema(), working.languageDriver());
    const size_t cuenta = working.field("cuenta");
    FinishRow thirdPartiesOnly;
    if (f.testsAccount)
        thirdPartiesOnly = [cuenta](std::span<const Value> m, std::vector<Value>&) {
            return hasThirdPartyAccount(m[cuenta].asText());
        };
    streamWorkingRows(todos, run.groupCode(), working, alltracon2, {{accountGroups, columnsOf(working, groupColumns)}},
                      thirdPartiesOnly);
    alltracon2.commit();
    if (!run.requireRows(alltracon2.count())) return Outcome::Stopped;

    // Base of each account group, from the rate of its account.
    Table accounts = accountGroups.takeRows(groupLayout[*groupLayout.find("vret")].decimals);
    {
        const WithheldBase base(run.companyTable("tmmae"), f.specialAccounts, working.languageDriver());
        const size_t codigo = accounts.column("codigo"), fecha = accounts.column("fecha_com"),
                     vret = accounts.column("vret"), vabo = accounts.column("vabo");
        forStretchesInParallel(accounts.rowCount(), 8192, [&](size_t, size_t first, size_t last) {
            for (size_t r = first; r < last; ++r)
                accounts.at(r, vabo) = Value::number(base.of(
                    accounts.at(r, codigo).asText(), accounts.at(r, fecha).asDate(), accounts.at(r, vret).asNumber()));
        });
    }
    const std::string intermediate = "alltracon" + run.formatText();
    std::future<void> intermediateWritten = startInBackground([&] { run.writeWorkingTable(intermediate, accounts); });

    // One row per third party's identity and concept, with its sums; the
    // account groups come in the order of their own key, which leaves only
    // the concept and the document type to sort.
    Table output = groupSum(accounts, identity, {"vabo", "vret"}, groupKeys);
    if (f.reportsWithheldPositive) {
        const size_t vret = output.column("vret");
        for (size_t r = 0; r < output.rowCount(); ++r) {
            Decimal v = output.at(r, vret).asNumber();
            output.at(r, vret) = Value::number(v > Decimal() ? Decimal() : -v);
        }
    }
    intermediateWritten.get();  // the output only once every working file is in place
    FormatRun::Closing closing{.sortKeys = {"cpt", "nid"}};
    if (!f.keepsIntermediate) closing.cleanUp.push_back(intermediate);
    run.close(output, closing);
    return Outcome::Done;
}

}  // namespace

Outcome generateFormat1002(const Workspace& ws, Notifier& notifier) { return generateWithholding(k1002, ws, notifier); }

Outcome generateFormat1044(const Workspace& ws, Notifier& notifier) { return generateWithholding(k1044, ws, notifier); }

// 1003: the base comes from the rate each movement carries.
Outcome generateFormat1003(const Workspace& ws, Notifier& notifier) {
    FormatRun run(ws, notifier, 1003);
    if (!run.open()) return Outcome::Stopped;

    // Selection into ALLTRACON1, with the movement's own country and rate.
    const auto todos = run.companyTable("todos");
    auto columns = thirdPartyColumns(run.conceptColumn());
    columns.push_back(WorkingColumn::from("pais"));
    columns.push_back(WorkingColumn::from("monto", "ret"));
    columns.push_back(WorkingColumn::from("porc_ret"));
    const WorkingLayout working(todos, columns);

    // Identity groups (TmpTra) and amount groups per rate (TmpMonto), as the
    // working rows stream by.
    const Columns identityColumns = {"cpt",  "nid", "tdoc", "dv",   "apl1", "apl2", "nom1",
                                     "nom2", "raz", "dir",  "dpto", "mun",  "pais"};
    const Columns identityOrder = {"nid",  "cpt", "tdoc", "dv",   "apl1", "apl2", "nom1",
                                   "nom2", "raz", "dir",  "dpto", "mun",  "pais"};
    const Columns amountColumns = {"cpt", "nid", "ret", "porc_ret"};
    const Schema identityLayout = fieldsNamed(working.schema(), identityColumns, {});
    const Schema amountLayout = fieldsNamed(working.schema(), amountColumns, {"ret"});
    TotalsPerKey identities(identityLayout, identityOrder, {}, {}, TotalsPerKey::Identity::First);
    TotalsPerKey amounts(amountLayout, {"nid", "cpt", "porc_ret"}, {}, {"ret"}, TotalsPerKey::Identity::First);
    DbfAppender alltracon1 = run.workingAppender("ALLTRACON1", working.schema(), working.languageDriver());
    streamWorkingRows(
        todos, run.groupCode(), working, alltracon1,
        {{identities, columnsOf(working, identityColumns)}, {amounts, columnsOf(working, amountColumns)}});
    alltracon1.commit();
    if (!run.requireRows(alltracon1.count())) return Outcome::Stopped;

    const Table tmpTra = identities.takeRows(0);
    run.writeWorkingTable("TmpTra", tmpTra);
    const size_t ret = *amountLayout.find("ret"), porcRet = *amountLayout.find("porc_ret");
    Table tmpMonto = where(amounts.takeRows(amountLayout[ret].decimals),
                           [&](const RowRef& r) { return !r[ret].asNumber().isZero(); });
    run.writeWorkingTable("TmpMonto", tmpMonto);

    // The base of each rate group (none at rate 0), then one row per concept
    // and third party with the withheld amounts and bases of all its rates,
    // under the identity that sorts first.
    addComputedColumn(tmpMonto, FieldDef::numeric("base", 20), [&](const RowRef& r) {
        return Value::number(wholeBase(r[ret].asNumber(), r[porcRet].asNumber()));
    });
    const Table perKey = groupSum(tmpMonto, {"cpt", "nid"}, {"ret", "base"});
    const Table survivors = firstPerKey(tmpTra, {"cpt", "nid"});
    Columns outputColumns = kIdentity;
    for (const char* c : {"pais", "base", "ret"}) outputColumns.push_back(c);
    const Table output = project(innerJoin(perKey, survivors, {"cpt", "nid"}), outputColumns);

    // 1003 looks for a row of its own in the header table.
    run.close(output, {.sortKeys = {"cpt", "nid"}, .headerRow = FormatRun::HeaderRow::WhenNoneOfOwn});
    return Outcome::Done;
}

}  // namespace quenara
