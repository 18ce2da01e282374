// Format 1010, shareholders and partners: the movements of group "10", one
// row per shareholder with its amounts summed whatever their concept or sign.
#include "ColumnPick.h"
#include "Formats.h"
#include "MovementSources.h"
#include "Pipeline.h"
#include "TotalsPerKey.h"
#include "WorkingRows.h"

namespace quenara {
namespace {

const Columns kIdentity = {"nid", "tdoc", "dv", "apl1", "apl2", "nom1", "nom2", "raz", "dir", "dpto", "mun", "pais", "val"};
const Columns kOutput = {"tdoc", "nid", "dv", "apl1", "apl2", "nom1", "nom2", "raz", "dir", "dpto", "mun", "pais", "val",
                         "vpar"};

// ALLTRACON1: the movement's columns, the country, its amount as `vpar` and
// a `val` of 0.
std::vector<WorkingColumn> workingColumns() {
    auto c = thirdPartyColumns("cpt10");
    c.push_back(WorkingColumn::fixed(FieldDef::numeric("pais", 3), Value::number(kColombia)));
    c.push_back(WorkingColumn::from("monto", "vpar"));
    c.push_back(WorkingColumn::fixed(FieldDef::numeric("val", 20), Value::number(0)));
    return c;
}

}  // namespace

Outcome generateFormat1010(const Workspace& ws, Notifier& notifier) {
    FormatRun run(ws, notifier, 1010);
    if (!run.requireTable("todos", "Debe Ejecutar el proceso 'TODOS'")) return Outcome::Stopped;
    if (!run.parameters({"codvpar"})) return Outcome::Stopped;
    run.announce();

    // Selection: every movement of group "10", whatever its account.
    const auto todos = run.companyTable("todos");
    const WorkingLayout working(todos, workingColumns());
    ColumnPick toOutput(working.schema(), kOutput);
    const FieldDef total = sumField(working.schema()[working.column("vpar")]);
    toOutput.declare(total);
    TotalsPerKey totals(toOutput.schema(), {"nid"}, kIdentity, {"vpar"});
    DbfAppender alltracon1(run.companyTable("ALLTRACON1"), working.schema(), working.languageDriver());
    streamWorkingRows(todos, run.groupCode(), working, alltracon1, {{totals, columnsOf(working, kOutput)}});
    alltracon1.commit();
    if (!run.requireRows(alltracon1.count())) return Outcome::Stopped;

    // One row per shareholder with the identity that sorts first, ascending
    // by `nid`, straight into the output table.
    const Table rows = totals.takeRows(total.decimals);
    run.writeOutput(rows);
    run.exportWorksheets(rows, {"nid"});
    run.updateHeader(rows.rowCount(), sumOf(rows, "vpar"));
    run.exportHeader();
    run.finish("Transaccion Realizada Con Exito Para Formato 1010 ");
    return Outcome::Done;
}

}  // namespace quenara
