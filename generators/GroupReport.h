#pragma once
// The frame of a format that writes every movement of its group, as a
// working row, to ALLTRACON1 and reports rows gathered from them as they
// stream by: the run's opening steps, the working table streamed, empty
// selection; then the run's closing steps. The format keeps its own rule:
// the working columns, what it gathers and the rows it makes of that.
#include <optional>
#include <string>
#include <vector>

#include "DbfWriter.h"
#include "MovementSources.h"
#include "Pipeline.h"
#include "WorkingRows.h"

namespace quenara {

struct GroupReportSteps {
    // ALLTRACON1's columns after those of the movement's third party (with
    // the format's concept column).
    std::vector<WorkingColumn> columns;
    Columns sortKeys;                 // the worksheets' order
    FormatRun::Opening opening = {};  // the tables and parameters the run needs
};

class GroupReport : public FormatRun {
public:
    GroupReport(const Workspace& ws, Notifier& notifier, int format, GroupReportSteps steps);

    // Movements and parameters present, then the notice; false when the run
    // stops. The working layout is known from here on.
    bool open();
    const WorkingLayout& working() const { return *working_; }
    // The column of the working table named `name`.
    size_t column(std::string_view name) const { return working_->column(name); }

    // The working rows streamed to ALLTRACON1 and to the feeds' totals;
    // false (with the empty-selection message) when none was selected.
    bool stream(const std::vector<TotalsFeed>& feeds);
    // The same with a state per run of records (see streamWorkingRows).
    template <class State, class Make, class Add, class Merge>
    bool stream(Make make, Add add, Merge merge) {
        DbfAppender alltracon1 = workingTable();
        streamWorkingRows<State>(companyTable("todos"), groupCode(), *working_, alltracon1, make, add, merge);
        return endStream(alltracon1);
    }

    // The closing steps (FormatRun::close) in the worksheets' order.
    void report(const Table& rows);

private:
    DbfAppender workingTable() const;
    bool endStream(DbfAppender& alltracon1);
    GroupReportSteps steps_;
    std::optional<WorkingLayout> working_;
};

}  // namespace quenara
