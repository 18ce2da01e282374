#pragma once
// The frame of a format that writes every movement of its group, as a
// working row, to ALLTRACON1 and reports rows gathered from them as they
// stream by: movements present, parameters present, notice, the working
// table streamed, empty selection; then output table, worksheets, header
// (when the format has one) and final message. The format keeps its own rule:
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
    std::string missingTodos;            // the message when todos is absent
    Columns parameters;                  // the FORMnnnn columns that must have rows
    std::vector<WorkingColumn> columns;  // ALLTRACON1's
    Columns sortKeys;                    // the worksheets' order
    std::string headerTotal;             // the column summed into ENCAnnnn; empty: no header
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
        return close(alltracon1);
    }

    // Output table, worksheets, header and final message.
    void report(const Table& rows);

private:
    DbfAppender workingTable() const;
    bool close(DbfAppender& alltracon1);
    GroupReportSteps steps_;
    std::optional<WorkingLayout> working_;
};

}  // namespace quenara
