#pragma once
// Selection into a format's working table, read by several threads: every
// selected movement becomes a working row, which goes to the working table in
// table order and is handed, with the state of its run of records, to the
// steps that keep something of it (totals per key, the accounts seen). The
// runs' states are taken up in table order, so what a step keeps is the same
// as if the table had been read from first record to last.
#include <span>
#include <string>
#include <vector>

#include "DbfWriter.h"
#include "MovementSources.h"
#include "Pipeline.h"

namespace quenara {

// Working rows of one run of records, encoded as records of their table and
// appended to it when the run is taken up.
class EncodedRows {
public:
    explicit EncodedRows(const DbfAppender& table) : table_(&table) {}
    void append(std::span<const Value> row);
    // Appends the rows to their table and leaves this empty.
    void moveTo(DbfAppender& table);

private:
    const DbfAppender* table_;
    std::string records_;
    size_t count_ = 0;
};

// Streams `selection` (whose fields are `layout.fields()`), writes each
// working row to `working` and commits it; `make()` builds a run's State,
// `visit(state, row)` sees each working row on the run's thread and
// `merge(state)` takes a run up. Returns the number of working rows.
template <class State, class Make, class Visit, class Merge>
size_t selectIntoWorkingTable(const MovementSelection& selection, const WorkingLayout& layout, DbfAppender& working,
                              Make make, Visit visit, Merge merge) {
    struct Run {
        EncodedRows rows;
        State state;
    };
    forEachMovementInRuns<Run>(
        selection, [&] { return Run{EncodedRows(working), make()}; },
        [&](Run& r, const RawRecord&, std::span<const Value> movement) {
            thread_local std::vector<Value> row;
            layout.fill(movement, row);
            r.rows.append(row);
            visit(r.state, std::span<const Value>(row));
        },
        [&](Run& r) {
            r.rows.moveTo(working);
            merge(r.state);
        });
    working.commit();
    return working.count();
}

}  // namespace quenara
