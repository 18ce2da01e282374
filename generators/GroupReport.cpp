/*
 * Opens a run, streams its movements through one working layout and closes it with the caller's
 * rows. open must succeed before anything else, because it builds the layout that streaming reads.
 */
#include "GroupReport.h"

namespace quenara {

GroupReport::GroupReport(const Workspace& ws, Notifier& notifier, int format, GroupReportSteps steps)
    : FormatRun(ws, notifier, format), steps_(std::move(steps)) {}

bool GroupReport::open() {
    if (!FormatRun::open(steps_.opening)) return false;
    std::vector<WorkingColumn> columns = thirdPartyColumns(conceptColumn());
    columns.insert(columns.end(), steps_.columns.begin(), steps_.columns.end());
    // Built only after the base open succeeds; until then working_ is empty and must not be
    // dereferenced.
    working_.emplace(companyTable("todos"), columns);
    return true;
}

DbfAppender GroupReport::workingTable() const {
    return workingAppender("ALLTRACON1", working_->schema(), working_->languageDriver());
}

bool GroupReport::endStream(DbfAppender& alltracon1) {
    // Committed before the count is tested, so an empty selection also leaves ALLTRACON1
    // committed.
    alltracon1.commit();
    return requireRows(alltracon1.count());
}

bool GroupReport::stream(const std::vector<TotalsFeed>& feeds) {
    DbfAppender alltracon1 = workingTable();
    streamWorkingRows(companyTable("todos"), groupCode(), *working_, alltracon1, feeds);
    return endStream(alltracon1);
}

void GroupReport::report(const Table& rows) { close(rows, {.sortKeys = steps_.sortKeys}); }

}  // namespace quenara
