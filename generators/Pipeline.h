#pragma once
// The steps every generator is made of, in the order a run takes them:
// movements present, parameters present, minimum amounts, notice, selection of
// the format's group (MovementSelection.h, WorkingRows.h), empty selection,
// one row per key with its sums (TotalsPerKey.h), small amounts
// (SmallAmounts.h), output table, worksheets, header update, header
// worksheet, clean-up, final message. Every run opens with open() and closes
// with close(), which take the steps the format's registry entry calls for;
// a generator holds only its own steps between them.
#include <cstdint>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DbfWriter.h"
#include "Decimal.h"
#include "FormatRegistry.h"
#include "MinimumAmounts.h"
#include "Notifier.h"
#include "Table.h"
#include "TableOps.h"
#include "Texts.h"
#include "Workspace.h"

namespace quenara {

// Rows per worksheet file of a format's report.
constexpr size_t kRowsPerWorksheet = 5000;
// The country every report writes.
constexpr int kColombia = 169;

// Which run last wrote a table, as the runs record it in the company folder's
// QUENARA.RUN: an id of the run, or nullopt when no run that ended well wrote
// the table since the record began (or the record cannot be read). The record
// travels with the company (a copy, a restored backup) and needs no file
// times: a run forgets each table's line before it writes the table, and
// records its own id for every table it wrote once it ends well.
std::optional<std::string> workingTableWriter(const Workspace& ws, std::string_view name);
std::optional<std::string> outputTableWriter(const Workspace& ws, std::string_view name);

class FormatRun {
public:
    FormatRun(const Workspace& ws, Notifier& notifier, int format);
    ~FormatRun();
    FormatRun(const FormatRun&) = delete;
    FormatRun& operator=(const FormatRun&) = delete;

    int format() const { return format_; }
    // The format's registry entry (one with only the number where none is).
    const FormatEntry& entry() const { return entry_; }
    const Workspace& workspace() const { return ws_; }
    Notifier& notifier() { return notifier_; }
    std::string formatText() const { return std::to_string(format_); }
    std::string groupCode() const;      // the movements' grupo code of the format
    std::string conceptColumn() const;  // the movement table's concept column of the format
    std::filesystem::path companyTable(std::string_view name) const;
    std::filesystem::path outputTable(std::string_view name) const;
    // The language driver of the run's text: that of the movement table
    // todos (the company's when it carries no mark). Text of the other
    // tables a run reads (parameters, chart of accounts) is read into it.
    uint8_t textLanguageDriver() const;

    // When the header update inserts a row for this format.
    enum class HeaderRow {
        WhenEmpty,      // only when ENCAnnnn has no row at all
        WhenNoneOfOwn,  // when it has none of this format, even beside rows of others
    };
    // A table the run needs, and the message when the company folder lacks it.
    struct RequiredTable {
        std::string table;
        std::string message;
    };
    // How a run opens: the tables it needs, the FORMnnnn columns it reads
    // (none named: the entry's account code) and the tables it needs once
    // the parameters are there.
    struct Opening {
        std::vector<RequiredTable> tables = {{"todos", texts::kRunTodos}};
        Columns parameters = {};
        std::vector<RequiredTable> tablesAfterParameters = {};
    };
    struct Opened {
        Table parameters;
        // Zero for a format without a prompt; a later set's threshold in
        // pesos as monto1.
        MinimumAmounts minimum;
    };
    // The opening steps: tables present, parameters present, minimum amounts
    // (formats with the prompt), notice; nullopt once one stops the run.
    std::optional<Opened> open(const Opening& opening);
    std::optional<Opened> open();  // todos and the account code

    // How a run closes: the worksheets' order, the working tables cleaned up
    // before the final message, where the header row goes.
    struct Closing {
        Columns sortKeys = {};
        std::vector<std::string> cleanUp = {};
        HeaderRow headerRow = HeaderRow::WhenEmpty;
        // A single worksheet sorted as the blocks are (unsorted otherwise).
        bool sortSingleWorksheet = false;
    };
    // The closing steps: output table, worksheets, header update and its
    // worksheet (formats with a header table, the entry's total column),
    // clean-up, the entry's final message.
    void close(const Table& output, const Closing& closing);

    // Movements present: the table exists in the company folder, else the
    // message (information icon) and false.
    bool requireTable(std::string_view table, const std::string& message);
    // Parameters present: the visible rows of FORMnnnn (the asked columns),
    // or "Debe Parametrizar Primero El Formato" and nullopt when there is none.
    std::optional<Table> parameters(const std::vector<std::string>& columns);
    // Minimum amounts: the format's row of valormin, or the stop message.
    std::optional<MinimumAmounts> minimumAmounts();
    // A later set's small-amount threshold in pesos: the company's setting in
    // UVT times the tax year's UVT (0: no grouping), or the stop message when
    // the year's UVT is not known.
    std::optional<Decimal> setThreshold();
    // Notice: "Generando formnnnn ...".
    void announce();
    // Empty selection: false with "No hay Registros Con Estas Cuentas" when no row was selected.
    bool requireRows(size_t rows, const std::string& message = "No hay Registros Con Estas Cuentas");

    // Working tables of the company folder (ALLTRACON1, TmpTra, the
    // intermediates...): rebuilt by every run and relied on by no other
    // work, so committed without waiting for the disk (Durability::Working).
    void writeWorkingTable(std::string_view name, const Table& rows) const;
    DbfAppender workingAppender(std::string_view name, Schema schema, uint8_t languageDriver) const;

    // Output table: alltraconnnnn in the output folder. It is written here;
    // its wait for the disk runs beside the steps that follow, and it is put
    // in place before anything they commit.
    void writeOutput(const Table& output);
    // Partitioned worksheet export: formnnnn.xls, or blocks of 5000 rows
    // formnnnn-0.xls, formnnnn-5000.xls, ... each sorted by `sortKeys`.
    void exportWorksheets(const Table& output, const Columns& sortKeys);
    // Header update: the count and total into the rows of this format in
    // ENCAnnnn, or into a row inserted for it as `insert` says.
    void updateHeader(size_t count, Decimal total, HeaderRow insert = HeaderRow::WhenEmpty);
    // Header worksheet: encabezadonnnn.xls from every row of ENCAnnnn.
    void exportHeader();
    // Clean-up of a working table of the company folder.
    void removeCompanyTable(std::string_view name);
    // Final message (information icon); the run's tables recorded as its own.
    void finish(const std::string& message);

private:
    // The output put in place, or its failure thrown, before the next commit.
    void awaitOutput();
    void exportWorksheetFiles(const Table& output, const Columns& sortKeys);
    // The line of a table about to be written taken out of the run record.
    void forgetWriter(const std::string& key) const;
    // The fields of a row inserted into a later set's header table.
    void fillSetHeaderRow(const Schema& schema, std::vector<Value>& row) const;
    const Workspace& ws_;
    Notifier& notifier_;
    int format_;
    FormatEntry entry_;
    std::shared_future<void> outputCommitted_;
    std::string runId_;
    mutable std::mutex recordMutex_;  // tables are written from several threads
    mutable std::vector<std::string> written_;
};

}  // namespace quenara
