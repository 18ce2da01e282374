// Format 1045, income of consortia and temporary unions: the movements of
// group "45" summed per third party and concept; no header table.
#include "ColumnPick.h"
#include "GroupReport.h"
#include "TotalsPerKey.h"

namespace quenara {
namespace {

const Columns kIdentity = {"nid", "cpt", "tdoc", "dv", "apl1", "apl2", "nom1", "nom2", "raz", "dir", "dpto", "mun"};
const Columns kOutput = {"cpt",  "tdoc", "nid", "dv",   "apl1", "apl2", "nom1",
                         "nom2", "raz",  "dir", "dpto", "mun",  "pag"};

// ALLTRACON1: the movement's columns (no country) and its amount as `pag`.
std::vector<WorkingColumn> workingColumns() { return {WorkingColumn::from("monto", "pag")}; }

}  // namespace

Outcome generateFormat1045(const Workspace& ws, Notifier& notifier) {
    GroupReport run(ws, notifier, 1045,
                    {.columns = workingColumns(),
                     .sortKeys = {"cpt", "nid"},
                     .opening = {.tables = {{"todos", "Debe Unir Movimientos Primero"}}}});
    if (!run.open()) return Outcome::Stopped;

    // Selection: every movement of group "45", whatever its account, its
    // amount whole.
    const WorkingLayout& working = run.working();
    ColumnPick toOutput(working.schema(), kOutput);
    const FieldDef total = sumField(working.schema()[run.column("pag")]);
    toOutput.declare(total);
    TotalsPerKey totals(toOutput.schema(), {"cpt", "nid"}, kIdentity, {"pag"});
    if (!run.stream({{totals, columnsOf(working, kOutput)}})) return Outcome::Stopped;

    // One row per concept and third party; the intermediate table stays in
    // the company folder beside the output table's copy.
    const Table rows = totals.takeRows(total.decimals);
    run.writeWorkingTable("alltracon1045", rows);
    run.report(rows);
    return Outcome::Done;
}

}  // namespace quenara
