// Format 1043, payments or credits to consortia or associates: the rows,
// concepts and small amounts of format 1001, but every movement of group
// "43" is taken once, and its amount is split afterwards by the last
// parameter row whose code begins its account, only when the parameter rows
// differ in side or percentage. No header table.
#include "ColumnPick.h"
#include "MovementSources.h"
#include "PaymentRules.h"
#include "Pipeline.h"
#include "PrefixMatcher.h"
#include "SmallAmounts.h"
#include "TotalsPerKey.h"
#include "WorkingRows.h"

namespace quenara {
namespace {

const Columns kIdentity = {"nid",  "cpt", "tdoc", "dv",   "apl1", "apl2", "nom1",
                           "nom2", "raz", "dir",  "dpto", "mun",  "pais"};
const Columns kOutput = {"cpt", "tdoc", "nid",  "dv",  "apl1", "apl2", "nom1", "nom2",
                         "raz", "dir",  "dpto", "mun", "pais", "pag",  "ded"};

// ALLTRACON1: the movement's columns, the country, its amount as `pag` and
// a `ded` of 0.
std::vector<WorkingColumn> workingColumns(const std::string& conceptColumn) {
    auto c = thirdPartyColumns(conceptColumn);
    c.push_back(WorkingColumn::fixed(FieldDef::numeric("pais", 3), Value::number(kColombia)));
    c.push_back(WorkingColumn::from("monto", "pag"));
    c.push_back(WorkingColumn::fixed(FieldDef::numeric("ded", 20, 4), Value::number(0)));
    return c;
}

// Parameter rows that all carry one side and one percentage split nothing.
bool splits(const Table& parameters) {
    return distinctRows(parameters, {"deducion"}).rowCount() > 1 ||
           distinctRows(parameters, {"porcenta"}).rowCount() > 1;
}

}  // namespace

Outcome generateFormat1043(const Workspace& ws, Notifier& notifier) {
    FormatRun run(ws, notifier, 1043);
    auto opened = run.open({.parameters = {"codval", "cptval", "deducion", "porcenta"}});
    if (!opened) return Outcome::Stopped;
    const Table* parameters = &opened->parameters;

    // Selection: every movement of group "43" once, whatever its account,
    // with its whole amount as `pag`; the split, where it applies, follows in
    // the same pass, movement by movement.
    const auto todos = run.companyTable("todos");
    const WorkingLayout working(todos, workingColumns(run.conceptColumn()));
    const size_t codigo = working.column("codigo"), pag = working.column("pag"), ded = working.column("ded");

    const bool splitting = splits(*parameters);
    const size_t deducion = parameters->column("deducion"), porcenta = parameters->column("porcenta");
    const PrefixMatcher byAccount(*parameters, "codval");

    // The output has format 1001's columns and amounts of four decimals.
    ColumnPick toOutput(working.schema(), kOutput);
    toOutput.declare(FieldDef::numeric("pag", 20, 4)).declare(FieldDef::numeric("ded", 20, 4));
    TotalsPerKey totals(toOutput.schema(), {"cpt", "nid"}, kIdentity, {"pag", "ded"});
    DbfAppender alltracon1 = run.workingAppender("ALLTRACON1", working.schema(), working.languageDriver());
    auto split = [&](std::span<const Value>, std::vector<Value>& row) {
        PaymentSplit share{row[pag].asNumber(), Decimal()};
        if (splitting) {
            std::vector<size_t> matches;
            byAccount.match(row[codigo].trimmed(), matches);
            if (!matches.empty()) {
                const size_t p = matches.back();  // the last matching row wins
                share = splitPayment(share.pag, parameters->at(p, deducion).trimmed(),
                                     parameters->at(p, porcenta).asNumber());
            }
        }
        // The sums take the shares whole; the working table holds them to
        // the decimals of its columns.
        row[pag] = Value::number(share.pag);
        row[ded] = Value::number(share.ded);
        return true;
    };
    streamWorkingRows(todos, run.groupCode(), working, alltracon1, {{totals, columnsOf(working, kOutput)}}, split);
    alltracon1.commit();
    if (!run.requireRows(alltracon1.count())) return Outcome::Stopped;

    // One row per third party and concept; the intermediate table lives
    // until the clean-up.
    Table rows = totals.takeRows(4);
    run.writeWorkingTable("alltracon1043", rows);
    replaceSmallAmounts(rows, smallPayment(opened->minimum, rows.column("cpt"), rows.column("pag")), {"pag", "ded"});
    run.close(rows, {.sortKeys = {"cpt", "nid"}, .cleanUp = {"alltracon1043"}});
    return Outcome::Done;
}

}  // namespace quenara
