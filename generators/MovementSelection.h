#pragma once
// The selection of a format's movements: the records of an accounting
// table whose `grupo` holds the format's group code and whose account passes
// a test on the stored bytes, read by several threads at once. Also the kinds
// the program relies on for the accounting system's fields.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "DbfReader.h"
#include "Schema.h"
#include "Table.h"
#include "TableOps.h"

namespace quenara {

// Selection: the movements of `source` whose `grupo` holds the group code
// anywhere and whose account code (`codigo`, as stored) `account` accepts,
// tested on the stored bytes before anything is decoded; a visit gets the
// record and its decoded `fields`, in that order.
struct MovementSelection {
    std::filesystem::path source;
    std::string groupCode;
    std::vector<std::string> fields;
    std::function<bool(std::string_view)> account;
    // The code page the decoded text is wanted in (that of the table read
    // with this one into one working table); 0 keeps the source's.
    uint8_t textLanguageDriver = 0;
};

// The selection read by several threads at once: the table is cut into runs
// of records; `prepare` learns how many, `begin(run)` and `visit(run, ...)`
// are called on the run's thread, `done(run)` on the calling thread in table
// order. A step's state per run thus stays apart until `done` folds it in.
void forEachMovementInRuns(const MovementSelection& selection, const std::function<void(size_t runs)>& prepare,
                           const std::function<void(size_t run)>& begin,
                           const std::function<void(size_t run, const RawRecord&, std::span<const Value>)>& visit,
                           const std::function<void(size_t run)>& done);

// A state of type Run per run of records: `make` builds it, `visit` fills it
// and `merge` takes it up, in table order.
template <class Run, class Make, class Visit, class Merge>
void forEachMovementInRuns(const MovementSelection& selection, Make make, Visit visit, Merge merge) {
    std::vector<std::optional<Run>> runs;
    forEachMovementInRuns(
        selection, [&](size_t n) { runs.resize(n); }, [&](size_t i) { runs[i].emplace(make()); },
        [&](size_t i, const RawRecord& rec, std::span<const Value> values) { visit(*runs[i], rec, values); },
        [&](size_t i) {
            merge(*runs[i]);
            runs[i].reset();
        });
}

// The kind the program relies on for a column of the accounting system's
// tables (todos, todoscxc, todoscxp, tmmae, the monthly tables): amounts and
// codes held as numbers, dates, texts. A field of `fields` that `schema` holds
// with another kind throws TableError naming `table` and the field, so a run
// stops instead of reading amounts as 0 or names as blanks; names the program
// does not know are not checked.
void requireFieldKinds(const std::filesystem::path& table, const Schema& schema, const Columns& fields);
// An empty table with the named fields of a table file (types, widths and
// code page as stored), for declaring working tables before streaming.
Table fieldsOf(const std::filesystem::path& source, const Columns& fields);
// A field under another name, type and width kept.
FieldDef renamed(FieldDef f, std::string_view name);

}  // namespace quenara
