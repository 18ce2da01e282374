// Format 1045, income of consortia and temporary unions: the movements of
// group "45" summed per third party and concept; no header table.
#include "ColumnPick.h"
#include "Formats.h"
#include "MovementSources.h"
#include "Pipeline.h"
#include "TotalsPerKey.h"
#include "WorkingRows.h"

namespace quenara {
namespace {

const Columns kIdentity = {"nid", "cpt", "tdoc", "dv", "apl1", "apl2", "nom1", "nom2", "raz", "dir", "dpto", "mun"};
const Columns kOutput = {"cpt", "tdoc", "nid", "dv", "apl1", "apl2", "nom1", "nom2", "raz", "dir", "dpto", "mun", "pag"};

// ALLTRACON1: the movement's columns (no country) and its amount as `pag`.
std::vector<WorkingColumn> workingColumns() {
    auto c = thirdPartyColumns("cpt45");
    c.push_back(WorkingColumn::from("monto", "pag"));
    return c;
}

}  // namespace

Outcome generateFormat1045(const Workspace& ws, Notifier& notifier) {
    FormatRun run(ws, notifier, 1045);
    if (!run.requireTable("todos", "Debe Unir Movimientos Primero")) return Outcome::Stopped;
    if (!run.parameters({"codval"})) return Outcome::Stopped;
    run.announce();

    // Selection: every movement of group "45", whatever its account, its
    // amount whole.
    const auto todos = run.companyTable("todos");
    const WorkingLayout working(todos, workingColumns());
    ColumnPick toOutput(working.schema(), kOutput);
    const FieldDef total = sumField(working.schema()[working.column("pag")]);
    toOutput.declare(total);
    TotalsPerKey totals(toOutput.schema(), {"cpt", "nid"}, kIdentity, {"pag"});
    DbfAppender alltracon1(run.companyTable("ALLTRACON1"), working.schema(), working.languageDriver());
    streamWorkingRows(todos, run.groupCode(), working, alltracon1, {{totals, columnsOf(working, kOutput)}});
    alltracon1.commit();
    if (!run.requireRows(alltracon1.count())) return Outcome::Stopped;

    // One row per concept and third party; the intermediate table stays in
    // the company folder beside the output table's copy.
    const Table rows = totals.takeRows(total.decimals);
    writeDbf(run.companyTable("alltracon1045"), rows);
    run.writeOutput(rows);
    run.exportWorksheets(rows, {"cpt", "nid"});
    run.finish("Transaccion Realizada Con Exito Para Formato 1045 ");
    return Outcome::Done;
}

}  // namespace quenara
