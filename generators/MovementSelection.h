#pragma once
// The selection of a format's movements: the records of an accounting
// table whose `grupo` holds the format's group code and whose account passes
// a test on the stored bytes, read by several threads at once. Also the kinds
// the program relies on for the accounting system's fields.
#include <cstdint>
#include <filesystem>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "DbfReader.h"
#include "RecordRuns.h"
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

// The selection opened once and read run by run: the table is cut into runs
// of records, each of which may be scanned on a thread of its own.
class SelectedMovements {
public:
    explicit SelectedMovements(const MovementSelection& selection);
    size_t runs() const { return runs_.size(); }
    // visit(record, values) for every selected record of run `run`, in table
    // order, `values` holding the decoded fields of the selection.
    template <class Visit>
    void scan(size_t run, Visit&& visit) const {
        std::vector<Value> values(fields_.size());
        scanRun(reader_, runs_[run], [&](const RawRecord& rec) {
            if (!accepts(rec)) return;
            for (size_t f = 0; f < values.size(); ++f) values[f] = rec.value(fields_[f]);
            visit(rec, std::span<const Value>(values));
        });
    }

private:
    bool accepts(const RawRecord& rec) const {
        if (rec.deleted()) return false;
        if (!selection_.groupCode.empty() && !holdsCode(rec.field(grupo_), selection_.groupCode)) return false;
        return !selection_.account || selection_.account(rec.field(codigo_));
    }
    // Whether `code` stands anywhere in `field`; a group code, of two bytes
    // and no blank, is looked for a pair of bytes at a time before the
    // blanks that fill most of the field, skipped eight at a time.
    static bool holdsCode(std::string_view field, std::string_view code) {
        if (code.size() != 2 || code[0] == ' ' || code[1] == ' ') return field.find(code) != std::string_view::npos;
        size_t end = field.size();
        constexpr uint64_t kBlanks = 0x2020202020202020ull;
        for (uint64_t w; end >= 8; end -= 8) {
            std::memcpy(&w, field.data() + end - 8, 8);
            if (w != kBlanks) break;
        }
        const char a = code[0], b = code[1];
        for (size_t i = 1; i < end; ++i)
            if (field[i] == b && field[i - 1] == a) return true;
        return false;
    }
    const MovementSelection& selection_;
    DbfReader reader_;
    size_t grupo_ = 0, codigo_ = 0;
    std::vector<size_t> fields_;
    std::vector<RecordRun> runs_;
};

// The selection read by several threads at once: the table is cut into runs
// of records; `prepare` learns how many, `begin(run)` and `visit(run, ...)`
// are called on the run's thread, `done(run)` on the calling thread in table
// order. A step's state per run thus stays apart until `done` folds it in.
void forEachMovementInRuns(const MovementSelection& selection, const std::function<void(size_t runs)>& prepare,
                           const std::function<void(size_t run)>& begin,
                           const std::function<void(size_t run, const RawRecord&, std::span<const Value>)>& visit,
                           const std::function<void(size_t run)>& done);

// A state of type Run per run of records: `make` builds it, `visit` fills it,
// `finish(run, i)` ends it on the thread that filled it (in no particular
// order: for what is folded in shards) and `merge` takes it up, in table order.
template <class Run, class Make, class Visit, class Finish, class Merge>
void forEachMovementInRuns(const MovementSelection& selection, Make make, Visit visit, Finish finish, Merge merge) {
    const SelectedMovements movements(selection);
    std::vector<std::optional<Run>> runs(movements.runs());
    runInOrder(
        runs.size(), readerThreads(),
        [&](size_t i) {
            runs[i].emplace(make());
            Run& run = *runs[i];
            movements.scan(i, [&](const RawRecord& rec, std::span<const Value> values) { visit(run, rec, values); });
            finish(run, i);
        },
        [&](size_t i) {
            merge(*runs[i]);
            runs[i].reset();
        });
}

// The same with nothing to end on the filling thread.
template <class Run, class Make, class Visit, class Merge>
void forEachMovementInRuns(const MovementSelection& selection, Make make, Visit visit, Merge merge) {
    forEachMovementInRuns<Run>(
        selection, make, visit, [](Run&, size_t) {}, merge);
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
