#pragma once
// The selection of a format streamed into its working table by several
// reader threads. Each run of records turns its movements into working rows,
// encodes them there as records of the working table and adds them to a
// state of its own (totals per key, index keys); the calling thread takes the
// runs up in table order, so the table, the first row of every key and the
// sums come out as one pass over the movements leaves them.
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "DbfWriter.h"
#include "MovementSources.h"
#include "MovementSelection.h"
#include "TotalsPerKey.h"

namespace quenara {

// A run's working rows, encoded as records of their table. A row that does
// not fit its table is remembered and the rest of the run is left out; the
// failure is raised when the run is taken up, so the value named is the
// first that does not fit in table order, as one writer would name it.
class EncodedRecords {
public:
    explicit EncodedRecords(const Schema& schema);
    void add(std::span<const Value> row);
    // The same for the working row of a movement: the columns of `stored`
    // that still hold the movement's value keep the record's own bytes where
    // those are the very bytes the value is written as, and are not written
    // again from the value.
    void add(std::span<const Value> row, const RawRecord& record, std::span<const Value> movement,
             std::span<const StoredField> stored);
    // Writes the run's records to `table`, then raises its failure, if any.
    void appendTo(DbfAppender& table);

private:
    // Room for one more record at the end of the last block.
    char* newRecord();
    // Writes column c of `row` at `out`; false (the failure remembered) when it does not fit.
    bool encode(size_t c, std::span<const Value> row, char* out);
    void keep();
    // Blocks of whole records, each allocated once at its full size, so a
    // run's records are never moved while they grow.
    struct Block {
        std::unique_ptr<char[]> bytes;  // not cleared first when every field writes all of its bytes
        size_t size = 0, capacity = 0, count = 0;
    };
    const Schema* schema_;
    bool fieldsFillThemselves_ = false;
    std::vector<Block> blocks_;
    std::string failure_;  // empty while every row fits
};

// How a movement's working row is finished beyond the layout's own columns:
// `movement` holds the values of the layout's fields, `row` the filled
// working row, which it may change; false leaves the movement out.
using FinishRow = std::function<bool(std::span<const Value> movement, std::vector<Value>& row)>;

// The movements of `source` whose `grupo` holds `groupCode`, as working rows
// of `working`, written to `table` in table order. On each run's thread:
// `finish` (when given) and then `add(state, row)` for every row kept, into
// the run's state built by `make`; on the calling thread, in table order,
// `merge(state)` once the run's records are written. `finish`, `make` and
// `add` must touch nothing shared but what they only read.
template <class State, class Make, class Add, class Fold, class Merge>
void streamWorkingRows(const std::filesystem::path& source, const std::string& groupCode, const WorkingLayout& working,
                       DbfAppender& table, Make make, Add add, Fold fold, Merge merge, const FinishRow& finish) {
    const std::vector<StoredField> stored = working.storedFields(source);
    struct Run {
        EncodedRecords records;
        State state;
        std::vector<Value> row;
    };
    forEachMovementInRuns<Run>(
        MovementSelection{source, groupCode, working.fields(), {}, working.languageDriver()},
        [&] {
            return Run{EncodedRecords(table.schema()), make(), {}};
        },
        [&](Run& r, const RawRecord& rec, std::span<const Value> movement) {
            working.fill(movement, r.row);
            if (finish && !finish(movement, r.row)) return;
            r.records.add(r.row, rec, movement, stored);
            add(r.state, std::as_const(r.row));
        },
        [&](Run& r, size_t run) { fold(r.state, run); },
        [&](Run& r) {
            r.records.appendTo(table);
            merge(r.state);
        });
}

// The same with nothing for the filling thread to fold.
template <class State, class Make, class Add, class Merge>
void streamWorkingRows(const std::filesystem::path& source, const std::string& groupCode, const WorkingLayout& working,
                       DbfAppender& table, Make make, Add add, Merge merge, const FinishRow& finish = {}) {
    streamWorkingRows<State>(
        source, groupCode, working, table, make, add, [](State&, size_t) {}, merge, finish);
}

// Totals per key fed with some columns of every working row kept.
struct TotalsFeed {
    TotalsPerKey& totals;
    std::vector<size_t> columns;  // per column of the totals' layout, the working row's column
};

// The common case: the kept rows go to `table` and to each feed's totals,
// every run gathering its own totals from an empty copy of them.
void streamWorkingRows(const std::filesystem::path& source, const std::string& groupCode, const WorkingLayout& working,
                       DbfAppender& table, const std::vector<TotalsFeed>& feeds, const FinishRow& finish = {});

// The working table's column of each name, in the order named.
std::vector<size_t> columnsOf(const WorkingLayout& working, const Columns& names);

}  // namespace quenara
