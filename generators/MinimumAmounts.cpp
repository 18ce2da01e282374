#include "MinimumAmounts.h"

#include "Clock.h"
#include "DbfReader.h"
#include "DbfWriter.h"
#include "FileNames.h"
#include "FileOps.h"
#include "FormatRegistry.h"
#include "TableError.h"

namespace quenara {
namespace {

constexpr const char* kMinimumAmounts = "valormin.dbf";
constexpr const char* kPromptTable = "TmpMonto.dbf";

std::string rowName(int format) { return "form" + std::to_string(format); }

bool isRowOf(const Table& t, size_t r, size_t nombre, int format) {
    return t.at(r, nombre).trimmed() == rowName(format);
}

DateTime now() {
    const LocalTime t = Clock::current().now();
    Date d = Date::fromYmd(t.year, t.month, t.day);
    return DateTime{d.julianDay, ((t.hour * 60 + t.minute) * 60 + t.second) * 1000};
}

std::filesystem::path minimumTable(const Workspace& ws) {
    auto f = findFile(ws.companyFolder, kMinimumAmounts);
    if (!f) throw TableError(ws.companyFolder / kMinimumAmounts, "no existe la tabla de montos mínimos");
    return *f;
}

}  // namespace

bool hasSecondAmount(int format) {
    const FormatEntry* e = findFormat(format);
    return e && e->minimumAmounts == 2;
}

Decimal largestMinimumAmount() { return *Decimal::parse("9999999.99"); }

std::optional<MinimumAmounts> readMinimumAmounts(const Workspace& ws, int format) {
    auto file = findFile(ws.companyFolder, kMinimumAmounts);
    if (!file) return std::nullopt;
    Table t = readTable(*file, {"nombre", "monto1", "monto2"});
    for (size_t r = 0; r < t.rowCount(); ++r)
        if (isRowOf(t, r, 0, format)) return MinimumAmounts{t.at(r, 1).asNumber(), t.at(r, 2).asNumber()};
    return std::nullopt;
}

std::string groupedAmount(Decimal amount) {
    std::string plain = amount.toString(2);
    const bool negative = !plain.empty() && plain[0] == '-';
    if (negative) plain.erase(0, 1);
    const size_t point = plain.find('.');
    const std::string whole = plain.substr(0, point);
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
        grouped += whole[i];
    }
    return (negative ? "-" : "") + grouped + (point == std::string::npos ? "" : plain.substr(point));
}

std::optional<Decimal> parseAmount(const std::string& text) {
    std::string plain;
    for (char c : text)
        if (c != ',' && c != ' ') plain += c;
    try {
        return Decimal::parse(plain);
    } catch (...) {
        return std::nullopt;
    }
}

Outcome storeMinimumAmounts(const Workspace& ws, int format, Decimal monto1, Decimal monto2, Notifier& notifier) {
    const Decimal limit = largestMinimumAmount();
    const bool second = hasSecondAmount(format);
    const Decimal given[2] = {monto1, monto2};
    for (int i = 0; i < (second ? 2 : 1); ++i) {
        const Decimal v = given[i];
        if (v > limit || v < -limit) {
            notifier.message(
                "El monto " + groupedAmount(v) + " es mayor que el permitido (" + groupedAmount(limit) + ")",
                Icon::Stop, Title::Application);
            return Outcome::Stopped;
        }
    }
    // A table that cannot be read or rewritten is told naming it; the old
    // file stays whole.
    try {
        StoredTable t = StoredTable::load(minimumTable(ws));
        Table& rows = t.rows();
        size_t nombre = t.column("nombre"), m1 = t.column("monto1"), m2 = t.column("monto2"),
               fecha = t.column("fecha");
        const DateTime stamp = now();
        for (size_t r = 0; r < rows.rowCount(); ++r) {
            if (t.deleted()[r] || !isRowOf(rows, r, nombre, format)) continue;
            rows.at(r, m1) = Value::number(monto1.rounded(2));
            if (second) rows.at(r, m2) = Value::number(monto2.rounded(2));
            rows.at(r, fecha) = Value::dateTime(stamp);
        }
        t.save();
    } catch (const TableError& e) {
        notifier.message(e.message(), Icon::Stop, Title::Application);
        return Outcome::Failed;
    }
    notifier.message("Con Este Monto Base se generará el Formato " + std::to_string(format), Icon::Information,
                     Title::Application);
    return Outcome::Done;
}

void writeTmpMonto(const Workspace& ws, int format) {
    DbfReader reader(minimumTable(ws));
    Table amounts = reader.read({"nombre", "monto1", "monto2"});
    Table out(Schema({reader.schema()[reader.column("monto1")], reader.schema()[reader.column("monto2")]}),
              reader.layout().languageDriver);
    for (size_t r = 0; r < amounts.rowCount(); ++r)
        if (isRowOf(amounts, r, 0, format)) out.appendRow({amounts.at(r, 1), amounts.at(r, 2)});
    writeDbf(resolveFile(ws.companyFolder, kPromptTable), out);
}

void removeTmpMonto(const Workspace& ws) {
    if (auto f = findFile(ws.companyFolder, kPromptTable)) fileops::removeFile(*f);
}

}  // namespace quenara
