#include "Pipeline.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <utility>

#include "Clock.h"
#include "CodePage.h"
#include "DbfReader.h"
#include "DbfWriter.h"
#include "FileNames.h"
#include "FileOps.h"
#include "Layouts.h"
#include "RecordRuns.h"
#include "SetSettings.h"
#include "SortKeys.h"
#include "TableError.h"
#include "TableOps.h"
#include "WorksheetWriter.h"

namespace quenara {
namespace {

constexpr const char* kRunRecord = "QUENARA.RUN";

// The record's keys: the working table's name, or the output's under "exogena/".
std::string workingKey(std::string_view name) { return FieldDef::upper(name); }
std::string outputKey(std::string_view name) { return "exogena/" + FieldDef::upper(name); }

// Table key -> id of the run that wrote it, one "KEY ID" line each.
using RunRecord = std::map<std::string, std::string>;

// The record; nullopt when it cannot be read.
std::optional<RunRecord> readRunRecord(const Workspace& ws) {
    RunRecord record;
    std::string text;
    try {
        auto file = findFile(ws.companyFolder, kRunRecord);
        if (!file) return record;
        text = fileops::readFile(*file);
    } catch (const TableError&) { return std::nullopt; }
    std::istringstream in(text);
    std::string key, id;
    while (in >> key >> id) record[key] = id;
    return record;
}

void writeRunRecord(const Workspace& ws, const RunRecord& record) {
    std::string text;
    for (const auto& [key, id] : record) text += key + ' ' + id + '\n';
    AtomicFile file(resolveFile(ws.companyFolder, kRunRecord), Durability::Working);
    file.write(text);
    file.commit();
}

std::optional<std::string> writerOf(const Workspace& ws, const std::string& key) {
    const auto record = readRunRecord(ws);
    if (!record) return std::nullopt;
    auto it = record->find(key);
    if (it == record->end()) return std::nullopt;
    return it->second;
}

// Unique among the runs of every machine sharing the company: the time and a random number.
std::string newRunId() {
    std::random_device random;
    std::ostringstream id;
    id << std::hex << std::chrono::system_clock::now().time_since_epoch().count() << '-' << random() << random();
    return id.str();
}

}  // namespace

std::optional<std::string> workingTableWriter(const Workspace& ws, std::string_view name) {
    return writerOf(ws, workingKey(name));
}

std::optional<std::string> outputTableWriter(const Workspace& ws, std::string_view name) {
    return writerOf(ws, outputKey(name));
}

FormatRun::FormatRun(const Workspace& ws, Notifier& notifier, int format)
    : ws_(ws), notifier_(notifier), format_(format), runId_(newRunId()) {
    // The format of the set the company works on (the first edition's by default).
    const FormatEntry* e = findFormat(ws.formatSet, format);
    entry_ = e ? *e : FormatEntry{.number = format, .set = ws.formatSet};
}

void FormatRun::forgetWriter(const std::string& key) const {
    std::lock_guard<std::mutex> hold(recordMutex_);
    written_.push_back(key);
    auto record = readRunRecord(ws_);
    if (!record) {
        // A record that cannot be read goes whole: no writer is known.
        fileops::removeFile(resolveFile(ws_.companyFolder, kRunRecord));
        return;
    }
    if (record->erase(key)) writeRunRecord(ws_, *record);
}

// Uses wait() and not get(): a stored failure would otherwise be thrown out of the destructor.
FormatRun::~FormatRun() {
    // A run stopped by a failure still lets the output's commit end.
    if (outputCommitted_.valid()) outputCommitted_.wait();
}

void FormatRun::awaitOutput() {
    if (!outputCommitted_.valid()) return;
    // The member is emptied before get() can throw, so a failure is reported once and later calls
    // return at once.
    std::shared_future<void> committed = std::exchange(outputCommitted_, {});
    committed.get();
}

std::string FormatRun::groupCode() const { return entry_.groupCode; }

std::string FormatRun::conceptColumn() const { return entry_.conceptColumn; }

std::optional<FormatRun::Opened> FormatRun::open(const Opening& opening) {
    for (const auto& t : opening.tables)
        if (!requireTable(t.table, t.message)) return std::nullopt;
    auto rows = parameters(opening.parameters.empty() ? Columns{entry_.parameters.codeField} : opening.parameters);
    if (!rows) return std::nullopt;
    for (const auto& t : opening.tablesAfterParameters)
        if (!requireTable(t.table, t.message)) return std::nullopt;
    Opened opened{std::move(*rows), {}};
    if (entry_.minimumAmounts > 0 && !entry_.set.empty()) {
        auto threshold = setThreshold();
        if (!threshold) return std::nullopt;
        opened.minimum.monto1 = *threshold;
    } else if (entry_.minimumAmounts > 0) {
        auto minimum = minimumAmounts();
        if (!minimum) return std::nullopt;
        opened.minimum = *minimum;
    }
    announce();
    return opened;
}

std::optional<FormatRun::Opened> FormatRun::open() { return open(Opening{}); }

void FormatRun::close(const Table& output, const Closing& closing) {
    writeOutput(output);
    if (closing.sortSingleWorksheet && output.rowCount() <= kRowsPerWorksheet)
        exportWorksheets(orderBy(output, closing.sortKeys), closing.sortKeys);
    else exportWorksheets(output, closing.sortKeys);
    if (entry_.hasHeader()) {
        // A later set's total column is the company's setting.
        Decimal total = sumOf(output,
                              entry_.set.empty() ? entry_.headerTotal : formatSettings(ws_, entry_).totalColumn);
        if (entry_.headerTotalUnsigned && total.isNegative()) total = -total;
        updateHeader(output.rowCount(), total, closing.headerRow);
        exportHeader();
    }
    for (const auto& t : closing.cleanUp) removeCompanyTable(t);
    finish(entry_.finalMessage);
}

std::filesystem::path FormatRun::companyTable(std::string_view name) const {
    return resolveTable(ws_.companyFolder, name);
}

std::filesystem::path FormatRun::outputTable(std::string_view name) const {
    return resolveTable(ws_.outputFolder, name);
}

uint8_t FormatRun::textLanguageDriver() const {
    auto todos = findTable(ws_.companyFolder, "todos");
    return markOf(todos ? storedLanguageDriver(*todos) : 0);
}

bool FormatRun::requireTable(std::string_view table, const std::string& message) {
    if (tableExists(ws_.companyFolder, table)) return true;
    notifier_.message(message, Icon::Information);
    return false;
}

std::optional<Table> FormatRun::parameters(const std::vector<std::string>& columns) {
    auto file = findTable(ws_.companyFolder, parameterTableName(entry_.stem()));
    Table rows = file ? readTable(*file, columns, textLanguageDriver()) : Table();
    if (rows.empty()) {
        // A later set's format is named: its runs go with the first edition's.
        if (entry_.set.empty()) notifier_.message("Debe Parametrizar Primero El Formato", Icon::Information);
        else
            notifier_.message("Debe Parametrizar Primero El Formato " + formatText() + " (" +
                                  parameterTableName(entry_.stem()) + " no tiene filas)",
                              Icon::Information);
        return std::nullopt;
    }
    return rows;
}

std::optional<MinimumAmounts> FormatRun::minimumAmounts() {
    auto amounts = readMinimumAmounts(ws_, format_);
    if (!amounts)
        notifier_.message("Es Necesario Digitar el Monto Mínimo para Generar el Informe", Icon::Stop,
                          Title::Application);
    return amounts;
}

std::optional<Decimal> FormatRun::setThreshold() {
    const Decimal uvts = formatSettings(ws_, entry_).thresholdUvt;
    if (!(uvts > Decimal())) return Decimal();
    auto uvt = uvtOf(ws_, ws_.taxYear);
    if (!uvt) {
        notifier_.message("No se conoce la UVT del año gravable " + std::to_string(ws_.taxYear) +
                              "; agregue el año y su valor a UVT.DBF en la carpeta del programa",
                          Icon::Stop);
        return std::nullopt;
    }
    return uvts * *uvt;
}

// A later set's run names its worksheet as it is written (form1001_ag2025).
void FormatRun::announce() { notifier_.notice("Generando form" + entry_.stem() + " ..."); }

bool FormatRun::requireRows(size_t rows, const std::string& message) {
    if (rows > 0) return true;
    notifier_.message(message, Icon::Information);
    return false;
}

void FormatRun::writeWorkingTable(std::string_view name, const Table& rows) const {
    forgetWriter(workingKey(name));
    writeDbf(companyTable(name), rows, nullptr, kWorkingTable);
}

DbfAppender FormatRun::workingAppender(std::string_view name, Schema schema, uint8_t languageDriver) const {
    forgetWriter(workingKey(name));
    return DbfAppender(companyTable(name), std::move(schema), languageDriver, kWorkingTable);
}

void FormatRun::writeOutput(const Table& output) {
    awaitOutput();
    forgetWriter(outputKey("alltracon" + entry_.stem()));
    std::shared_ptr<AtomicFile> written = writeDbfUncommitted(outputTable("alltracon" + entry_.stem()), output);
    try {
        outputCommitted_ = std::async(std::launch::async, [written] { written->commit(); }).share();
    } catch (const std::system_error&) {
        written->commit();  // no thread to spare: put in place here
    }
}

void FormatRun::exportWorksheets(const Table& output, const Columns& sortKeys) {
    // Each sheet waits, written and synced, for the output to be in place;
    // a failure of the output is told before any of the sheets'.
    try {
        exportWorksheetFiles(output, sortKeys);
    } catch (...) {
        // If the output failed too, this throws its failure in place of the sheet's; otherwise the
        // sheet's own goes on.
        awaitOutput();
        throw;
    }
    awaitOutput();
}

void FormatRun::exportWorksheetFiles(const Table& output, const Columns& sortKeys) {
    const std::function<void()> afterOutput = [committed = outputCommitted_] {
        if (!committed.valid()) return;
        std::shared_future<void> mine = committed;
        mine.get();
    };
    const std::string base = "form" + entry_.stem();
    const size_t n = output.rowCount();
    if (n <= kRowsPerWorksheet) {
        exportWorksheet(ws_.outputFolder, base, output, afterOutput);
        return;
    }
    // The blocks are files of their own, written by several threads. A
    // block takes a few milliseconds to make and far longer to wait for its
    // sync, and the syncs of blocks waiting together end together: more at
    // once than there are cores.
    constexpr size_t kBlocksAtOnce = 16;
    const size_t blocks = (n + kRowsPerWorksheet - 1) / kRowsPerWorksheet;
    std::vector<size_t> keys;
    for (const auto& k : sortKeys) keys.push_back(output.column(k));
    runInOrder(
        blocks, std::max(readerThreads(), kBlocksAtOnce),
        [&](size_t b) {
            // The block's rows in order of the keys, written from the table itself.
            const size_t first = b * kRowsPerWorksheet, last = std::min(n, first + kRowsPerWorksheet);
            std::vector<size_t> rows = PackedKeys(last - first, keys.size(), [&](size_t r, size_t k) -> const Value& {
                                           return output.at(first + r, keys[k]);
                                       }).stableOrder();
            for (size_t& r : rows) r += first;
            exportWorksheet(ws_.outputFolder, base + "-" + std::to_string(first), output, rows, afterOutput);
        },
        [&](size_t b) { notifier_.progress(std::min(n, (b + 1) * kRowsPerWorksheet), n); });
}

void FormatRun::updateHeader(size_t count, Decimal total, HeaderRow insert) {
    awaitOutput();
    // A later set's header table is made by its first run when the company has none yet.
    const auto headerFile = companyTable(headerTableName(entry_.stem()));
    StoredTable header = entry_.set.empty() || findTable(ws_.companyFolder, headerTableName(entry_.stem()))
                             ? StoredTable::load(headerFile)
                             : StoredTable::create(headerFile, headerTableSchema());
    Table& rows = header.rows();
    const size_t cantreg = header.column("cantreg"), valortotal = header.column("valortotal"),
                 formato = header.column("formato");
    auto own = [&](size_t r) {
        return !header.deleted()[r] && rows.at(r, formato).asNumber() == Decimal::fromInt(format_);
    };
    bool inserts = header.visibleCount() == 0;
    if (!inserts && insert == HeaderRow::WhenNoneOfOwn) {
        inserts = true;
        for (size_t r = 0; r < rows.rowCount() && inserts; ++r) inserts = !own(r);
    }
    if (inserts) {
        std::vector<Value> row;
        for (const auto& f : rows.schema().fields()) row.push_back(Table::blankOf(f));
        row[cantreg] = Value::number(static_cast<long long>(count));
        row[valortotal] = Value::number(total);
        row[formato] = Value::number(format_);
        if (!entry_.set.empty()) fillSetHeaderRow(rows.schema(), row);
        header.append(std::move(row));
    } else {
        for (size_t r = 0; r < rows.rowCount(); ++r) {
            if (!own(r)) continue;
            rows.at(r, cantreg) = Value::number(static_cast<long long>(count));
            rows.at(r, valortotal) = Value::number(total);
        }
    }
    header.save();
}

void FormatRun::fillSetHeaderRow(const Schema& schema, std::vector<Value>& row) const {
    // The row of a first sending: the year it is sent in, an insertion,
    // the settings' version, sending number 1, the tax year's dates.
    const LocalTime now = Clock::current().now();
    const Date today = Date::fromYmd(now.year, now.month, now.day);
    const int32_t millis = ((now.hour * 60 + now.minute) * 60 + now.second) * 1000;
    const std::pair<const char*, Value> values[] = {
        {"ano", Value::number(ws_.taxYear + 1)},
        {"codcpt", Value::number(1)},
        {"version", Value::number(formatSettings(ws_, entry_).version)},
        {"numenvio", Value::number(1)},
        {"fecenvio", Value::dateTime(DateTime{today.julianDay, millis})},
        {"fecinicial", Value::date(Date::fromYmd(ws_.taxYear, 1, 1))},
        {"fecfinal", Value::date(Date::fromYmd(ws_.taxYear, 12, 31))},
    };
    for (const auto& [name, value] : values)
        if (auto c = schema.find(name)) row[*c] = value;
}

void FormatRun::exportHeader() {
    awaitOutput();
    Table header = readTable(companyTable(headerTableName(entry_.stem())));
    exportWorksheet(ws_.outputFolder, "encabezado" + entry_.stem(), header);
}

// Waiting first keeps the working table when the output could not be put in place. A table that
// does not exist is passed over.
void FormatRun::removeCompanyTable(std::string_view name) {
    awaitOutput();
    if (auto f = findTable(ws_.companyFolder, name)) fileops::removeFile(*f);
}

void FormatRun::finish(const std::string& message) {
    awaitOutput();
    {
        // Unreadable now, the record keeps the run's tables unknown.
        std::lock_guard<std::mutex> hold(recordMutex_);
        auto record = readRunRecord(ws_);
        if (record && !written_.empty()) {
            for (const std::string& key : written_) (*record)[key] = runId_;
            writeRunRecord(ws_, *record);
        }
    }
    notifier_.message(message, Icon::Information);
}

}  // namespace quenara
