#pragma once
// The steps every generator is made of, in the order a run takes them:
// movements present, parameters present, minimum amounts, notice, selection of
// the format's group, empty selection, one row per key with its sums, small
// amounts, output table, worksheets, header update, header worksheet,
// clean-up, final message. Each format composes the steps it needs.
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "DbfReader.h"
#include "DbfWriter.h"
#include "MinimumAmounts.h"
#include "Notifier.h"
#include "Table.h"
#include "TableOps.h"
#include "Workspace.h"

namespace quenara {

// Rows per worksheet file of a format's report.
constexpr size_t kRowsPerWorksheet = 5000;
// The country every report writes.
constexpr int kColombia = 169;

class FormatRun {
public:
    FormatRun(const Workspace& ws, Notifier& notifier, int format);

    int format() const { return format_; }
    const Workspace& workspace() const { return ws_; }
    Notifier& notifier() { return notifier_; }
    std::string formatText() const { return std::to_string(format_); }
    std::string groupCode() const;  // the format number's last two digits
    std::filesystem::path companyTable(std::string_view name) const;
    std::filesystem::path outputTable(std::string_view name) const;
    // The language driver of the run's text: that of the movement table
    // todos (the company's when it carries no mark). Text of the other
    // tables a run reads (parameters, chart of accounts) is read into it.
    uint8_t textLanguageDriver() const;

    // Movements present: the table exists in the company folder, else the
    // message (information icon) and false.
    bool requireTable(std::string_view table, const std::string& message);
    // Parameters present: the visible rows of FORMnnnn (the asked columns),
    // or "Debe Parametrizar Primero El Formato" and nullopt when there is none.
    std::optional<Table> parameters(const std::vector<std::string>& columns);
    // Minimum amounts: the format's row of valormin, or the stop message.
    std::optional<MinimumAmounts> minimumAmounts();
    // Notice: "Generando formnnnn ...".
    void announce();
    // Empty selection: false with "No hay Registros Con Estas Cuentas" when no row was selected.
    bool requireRows(size_t rows, const std::string& message = "No hay Registros Con Estas Cuentas");

    // Output table: alltraconnnnn in the output folder.
    void writeOutput(const Table& output);
    // Partitioned worksheet export: formnnnn.xls, or blocks of 5000 rows
    // formnnnn-0.xls, formnnnn-5000.xls, ... each sorted by `sortKeys`.
    void exportWorksheets(const Table& output, const Columns& sortKeys);
    // Header update: the count and total into ENCAnnnn (a row inserted when
    // the table has none, else the rows of this format).
    void updateHeader(size_t count, Decimal total);
    // Header worksheet: encabezadonnnn.xls from every row of ENCAnnnn.
    void exportHeader();
    // Clean-up of a working table of the company folder.
    void removeCompanyTable(std::string_view name);
    // Final message (information icon).
    void finish(const std::string& message);

private:
    const Workspace& ws_;
    Notifier& notifier_;
    int format_;
};

// Selection: streams the movements of `source` whose `grupo` holds the
// group code anywhere and whose account code (`codigo`, as stored) `account`
// accepts, tested on the stored bytes before anything is decoded; `visit`
// gets the record and its decoded `fields`, in that order.
struct MovementSelection {
    std::filesystem::path source;
    std::string groupCode;
    std::vector<std::string> fields;
    std::function<bool(std::string_view)> account;
    // The code page the decoded text is wanted in (that of the table read
    // with this one into one working table); 0 keeps the source's.
    uint8_t textLanguageDriver = 0;
};
void forEachMovement(const MovementSelection& selection,
                     const std::function<void(const RawRecord&, std::span<const Value>)>& visit);

// The same selection read by several threads at once: the table is cut into
// runs of records; `prepare` learns how many, `begin(run)` and `visit(run, ...)`
// are called on the run's thread, `done(run)` on the calling thread in table
// order. A step's state per run thus stays apart until `done` folds it in.
void forEachMovementInRuns(const MovementSelection& selection, const std::function<void(size_t runs)>& prepare,
                           const std::function<void(size_t run)>& begin,
                           const std::function<void(size_t run, const RawRecord&, std::span<const Value>)>& visit,
                           const std::function<void(size_t run)>& done);

// The selected movements as a table of their `fields`, in table order, read
// by several threads.
Table selectMovements(const MovementSelection& selection);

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

// Parameter rows matched by account-code prefix: a row matches every account
// code that begins with its trimmed code (an empty code matches all).
class PrefixMatcher {
public:
    PrefixMatcher(const Table& parameters, std::string_view codeColumn);
    // Rows of the parameter table matching `account` (the stored bytes), in
    // the table's order.
    void match(std::string_view account, std::vector<size_t>& rows) const;
    bool matchesAny(std::string_view account) const;

private:
    std::vector<size_t> lengths_;
    std::unordered_map<std::string, std::vector<size_t>> byCode_;
};

// One row per key with its sums and the identity that sorts first (or the
// first seen), ascending by the key: identity groups, amount groups, their
// join and one row per key, in one pass over the working rows.
class TotalsPerKey {
public:
    enum class Identity { Least, First };
    // `schema`: the rows' columns. `keys`: the order of the result. `identity`:
    // the columns compared, in order, to choose the surviving identity.
    TotalsPerKey(Schema schema, const Columns& keys, const Columns& identity, const Columns& sums,
                 Identity rule = Identity::Least);
    void add(std::span<const Value> row);
    // The same for a row of another layout: column i of this one's schema is
    // source[columns[i]]; nothing is copied unless the row is kept.
    void add(std::span<const Value> source, const std::vector<size_t>& columns);
    // Folds in the totals of rows that came after this one's (a later run).
    void merge(TotalsPerKey&& later);
    size_t size() const { return entries_.size(); }
    // The rows ascending by the keys; the sums rounded to `places` decimals.
    Table rows(int places) const;
    // The same, handing the totals over and leaving this empty.
    Table takeRows(int places);

private:
    struct Entry {
        std::vector<Value> row;
        std::vector<Decimal> sums;
        size_t hash = 0;
        uint32_t next = UINT32_MAX;  // the next entry of the same hash bucket
    };
    template <class Get>
    size_t hashOf(Get get) const;
    template <class Get>
    void addWith(Get get);
    Schema schema_;
    std::vector<size_t> keys_, identity_, sums_, all_;
    Identity rule_;
    std::unordered_map<size_t, uint32_t> buckets_;  // hash -> first entry
    std::vector<Entry> entries_;
    std::vector<size_t> order() const;
};

// Small amounts: the rows for which `small` holds are removed and replaced by
// one "CUANTIAS MENORES" row per concept (ascending), appended at the end,
// with their sums.
void replaceSmallAmounts(Table& rows, const std::function<bool(const RowRef&)>& small, const Columns& sums);

// The fixed values of a "CUANTIAS MENORES" row, given its concept.
void fillSmallAmountsRow(Table& rows, size_t row);

}  // namespace quenara

namespace quenara {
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
