/*
 * Takes a format through its stages: open() checks the inputs and builds the working layout,
 * stream() fills ALLTRACON1 and the feeds' totals, report() delivers the rows made from them.
 * stream() dereferences working_, which open() alone sets, so it may run only after open() has
 * returned true.
 */
#include "GroupReport.h"

namespace quenara {

GroupReport::GroupReport(const Workspace& ws, Notifier& notifier, int format, GroupReportSteps steps)
    : FormatRun(ws, notifier, format), steps_(std::move(steps)) {}

bool GroupReport::open() {
    if (!requireTable("todos", steps_.missingTodos)) return false;
    if (!parameters(steps_.parameters)) return false;
    announce();
    working_.emplace(companyTable("todos"), steps_.columns);
    return true;
}

DbfAppender GroupReport::workingTable() const {
    return workingAppender("ALLTRACON1", working_->schema(), working_->languageDriver());
}

bool GroupReport::close(DbfAppender& alltracon1) {
    // The commit precedes the row test, so an empty selection also leaves ALLTRACON1 committed.
    alltracon1.commit();
    return requireRows(alltracon1.count());
}

bool GroupReport::stream(const std::vector<TotalsFeed>& feeds) {
    DbfAppender alltracon1 = workingTable();
    streamWorkingRows(companyTable("todos"), groupCode(), *working_, alltracon1, feeds);
    return close(alltracon1);
}

void GroupReport::report(const Table& rows) {
    writeOutput(rows);
    exportWorksheets(rows, steps_.sortKeys);
    if (!steps_.headerTotal.empty()) {
        updateHeader(rows.rowCount(), sumOf(rows, steps_.headerTotal));
        exportHeader();
    }
    finish("Transaccion Realizada Con Exito Para Formato " + formatText() + " ");
}

}  // namespace quenara
