/*
 * Keeps the company's table of sendings and the yearly sheet made from it. An export reads the
 * rows to choose its numbers, appends reservations before its files are written, then settles them
 * as written or removes them. Each operation works from the table on disk and holds nothing
 * between calls, so a reservation must be saved before it can be settled. The sheet takes only
 * written rows, so it comes after settling.
 */
#include "Sendings.h"

#include <algorithm>

#include "DbfWriter.h"
#include "FileNames.h"
#include "Table.h"
#include "TableOps.h"
#include "WorksheetWriter.h"

namespace quenara {
namespace {

constexpr const char* kReserved = "RESERVADO";
constexpr const char* kWritten = "ESCRITO";

// Time of day goes in as milliseconds since midnight: 13:05:09 is 47109 seconds, stored as
// 47109000.
Value timeValue(const LocalTime& t) {
    const Date day = Date::fromYmd(t.year, t.month, t.day);
    return Value::dateTime(DateTime{day.julianDay, ((t.hour * 60 + t.minute) * 60 + t.second) * 1000});
}

// The inverse of timeValue: 47109 seconds give hour 13, minute 785 % 60 = 5 and second 9. An empty
// date gives a default LocalTime. The round trip matters because replacedSendings groups the files
// of one export by equal times.
LocalTime localTimeOf(const Value& v) {
    const DateTime dt = v.asDateTime();
    LocalTime t;
    if (dt.empty()) return t;
    Date{dt.julianDay}.toYmd(t.year, t.month, t.day);
    const int seconds = dt.millis / 1000;
    t.hour = seconds / 3600;
    t.minute = seconds / 60 % 60;
    t.second = seconds % 60;
    return t;
}

long long whole(const Value& v) { return v.asNumber().toInt64Rounded(); }

std::filesystem::path tableFile(const Workspace& ws) { return resolveFile(ws.companyFolder, kSendingsTable); }

// A company without the table starts from sendingsSchema.
StoredTable openTable(const Workspace& ws) {
    const auto file = findFile(ws.companyFolder, kSendingsTable);
    return file ? StoredTable::load(*file) : StoredTable::create(tableFile(ws), sendingsSchema());
}

}  // namespace

// The widths follow the file names: numenvio holds the eight digits that a name carries, and
// archivo has room for the 33 characters lastNumberOfFiles expects. Other functions find columns
// by name, so a renamed field must change there too.
Schema sendingsSchema() {
    return Schema({FieldDef::numeric("ano", 4), FieldDef::numeric("numenvio", 8), FieldDef::numeric("formato", 4),
                   FieldDef::numeric("codcpt", 1), FieldDef::text("archivo", 40), FieldDef::numeric("cantreg", 5),
                   FieldDef::numeric("valortotal", 20), FieldDef::dateTime("fecha"), FieldDef::numeric("reemplaza", 8),
                   FieldDef::text("estado", 10)});
}

std::vector<Sending> readSendings(const Workspace& ws) {
    std::vector<Sending> out;
    if (!findFile(ws.companyFolder, kSendingsTable)) return out;
    const StoredTable stored = StoredTable::load(tableFile(ws));
    const Table t = stored.visible();
    // Positions come from stored but index t, which relies on visible() keeping the columns in the
    // same order.
    const size_t ano = stored.column("ano"), number = stored.column("numenvio"), format = stored.column("formato"),
                 codcpt = stored.column("codcpt"), file = stored.column("archivo"), rows = stored.column("cantreg"),
                 total = stored.column("valortotal"), date = stored.column("fecha"),
                 replaces = stored.column("reemplaza"), state = stored.column("estado");
    for (size_t r = 0; r < t.rowCount(); ++r) {
        Sending s;
        s.year = static_cast<int>(whole(t.at(r, ano)));
        s.number = whole(t.at(r, number));
        s.format = static_cast<int>(whole(t.at(r, format)));
        s.code = static_cast<int>(whole(t.at(r, codcpt)));
        s.file = std::string(t.at(r, file).trimmed());
        s.rows = static_cast<size_t>(whole(t.at(r, rows)));
        s.total = t.at(r, total).asNumber();
        s.date = localTimeOf(t.at(r, date));
        s.replaces = whole(t.at(r, replaces));
        // A state other than ESCRITO reads as not written.
        s.written = t.at(r, state).trimmed() == kWritten;
        out.push_back(s);
    }
    return out;
}

long long lastNumber(const std::vector<Sending>& sendings, int year) {
    // Starting at 0 makes the first number of a year 1, since planFiles adds one. With 3, 7 and 5
    // in the year the result is 7 and the next file gets 8, unless the output folder already holds
    // a higher number.
    long long last = 0;
    for (const Sending& s : sendings)
        if (s.year == year) last = std::max(last, s.number);
    return last;
}

void reserveSendings(const Workspace& ws, const std::vector<Sending>& reserved) {
    StoredTable table = openTable(ws);
    for (const Sending& s : reserved) {
        // Sized from the table itself, so a column not set below keeps a default Value.
        std::vector<Value> row(table.rows().columnCount());
        row[table.column("ano")] = Value::number(s.year);
        row[table.column("numenvio")] = Value::number(s.number);
        row[table.column("formato")] = Value::number(s.format);
        row[table.column("codcpt")] = Value::number(s.code);
        row[table.column("archivo")] = Value::text(s.file);
        row[table.column("cantreg")] = Value::number(static_cast<long long>(s.rows));
        row[table.column("valortotal")] = Value::number(s.total);
        row[table.column("fecha")] = timeValue(s.date);
        row[table.column("reemplaza")] = Value::number(s.replaces);
        // The state is fixed here; the written flag of the Sending passed in is ignored.
        row[table.column("estado")] = Value::text(kReserved);
        table.append(std::move(row));
    }
    // One save after the loop puts the whole batch on disk together.
    table.save();
}

void settleSendings(const Workspace& ws, int year, const std::vector<long long>& numbers, bool written) {
    StoredTable table = StoredTable::load(tableFile(ws));
    const size_t ano = table.column("ano"), number = table.column("numenvio"), state = table.column("estado");
    std::vector<bool> taken(table.rows().rowCount(), false);
    for (size_t r = 0; r < table.rows().rowCount(); ++r) {
        // Only a live row of this year, still RESERVADO and with a listed number, is touched. Rows
        // already ESCRITO stay as they are, so settling the same numbers again changes nothing.
        if (table.deleted()[r] || whole(table.rows().at(r, ano)) != year ||
            table.rows().at(r, state).trimmed() != kReserved ||
            std::find(numbers.begin(), numbers.end(), whole(table.rows().at(r, number))) == numbers.end())
            continue;
        if (written) table.rows().at(r, state) = Value::text(kWritten);
        else taken[r] = true;
    }
    if (!written) {
        table.rows().removeRows(taken);
        // The deleted flags run parallel to the rows, so they must lose the same positions. With
        // taken {1,0,0} and deleted {0,1,0}, the flags kept are {1,0}; otherwise a mark would fall
        // on the wrong row.
        std::vector<bool> kept;
        for (size_t r = 0; r < taken.size(); ++r)
            if (!taken[r]) kept.push_back(table.deleted()[r]);
        table.deleted() = kept;
    }
    table.save();
}

std::filesystem::path writeSendingsSheet(const Workspace& ws, int year) {
    std::vector<Sending> sent;
    for (const Sending& s : readSendings(ws))
        if (s.year == year && s.written) sent.push_back(s);
    // Table order is the order of appending, so the sheet needs its own sort.
    std::sort(sent.begin(), sent.end(), [](const Sending& a, const Sending& b) { return a.number < b.number; });
    // Leaves out ano and estado, which are the same for every row selected. appendRow takes its
    // values by position, so they must follow this column order, which differs from that of
    // sendingsSchema.
    Table sheet(
        Schema({FieldDef::numeric("numenvio", 8), FieldDef::numeric("codcpt", 1), FieldDef::numeric("formato", 4),
                FieldDef::numeric("cantreg", 5), FieldDef::numeric("valortotal", 20), FieldDef::dateTime("fecha"),
                FieldDef::text("archivo", 40), FieldDef::numeric("reemplaza", 8)}));
    for (const Sending& s : sent)
        sheet.appendRow({Value::number(s.number), Value::number(s.code), Value::number(s.format),
                         Value::number(static_cast<long long>(s.rows)), Value::number(s.total), timeValue(s.date),
                         Value::text(s.file), Value::number(s.replaces)});
    // For 2025 the name passed is envios-2025. A year with no written sendings still exports a
    // sheet, without rows.
    return exportWorksheet(ws.outputFolder, "envios-" + std::to_string(year), sheet);
}

}  // namespace quenara
