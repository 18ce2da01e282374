// Format 1010, shareholders and partners: the movements of group "10", one
// row per shareholder with its amounts summed whatever their concept or sign.
#include "ColumnPick.h"
#include "GroupReport.h"
#include "TotalsPerKey.h"

namespace quenara {
namespace {

const Columns kIdentity = {"nid", "tdoc", "dv",   "apl1", "apl2", "nom1", "nom2",
                           "raz", "dir",  "dpto", "mun",  "pais", "val"};
const Columns kOutput = {"tdoc", "nid", "dv",   "apl1", "apl2", "nom1", "nom2",
                         "raz",  "dir", "dpto", "mun",  "pais", "val",  "vpar"};

// ALLTRACON1: the movement's columns, the country, its amount as `vpar` and
// a `val` of 0.
std::vector<WorkingColumn> workingColumns() {
    return {WorkingColumn::fixed(FieldDef::numeric("pais", 3), Value::number(kColombia)),
            WorkingColumn::from("monto", "vpar"), WorkingColumn::fixed(FieldDef::numeric("val", 20), Value::number(0))};
}

}  // namespace

Outcome generateFormat1010(const Workspace& ws, Notifier& notifier) {
    GroupReport run(ws, notifier, 1010, {.columns = workingColumns(), .sortKeys = {"nid"}});
    if (!run.open()) return Outcome::Stopped;

    // Selection: every movement of group "10", whatever its account.
    const WorkingLayout& working = run.working();
    ColumnPick toOutput(working.schema(), kOutput);
    const FieldDef total = sumField(working.schema()[run.column("vpar")]);
    toOutput.declare(total);
    TotalsPerKey totals(toOutput.schema(), {"nid"}, kIdentity, {"vpar"});
    if (!run.stream({{totals, columnsOf(working, kOutput)}})) return Outcome::Stopped;

    // One row per shareholder with the identity that sorts first, ascending
    // by `nid`, straight into the output table.
    run.report(totals.takeRows(total.decimals));
    return Outcome::Done;
}

}  // namespace quenara
