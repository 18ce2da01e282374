#include "MinimumAmountStore.h"

#include "Clock.h"
#include "DbfReader.h"
#include "DbfWriter.h"
#include "FileNames.h"
#include "FileOps.h"
#include "TableError.h"

namespace quenara {
namespace {

constexpr const char* kPromptTable = "TmpMonto.dbf";

DateTime now() {
    const LocalTime t = Clock::current().now();
    Date d = Date::fromYmd(t.year, t.month, t.day);
    return DateTime{d.julianDay, ((t.hour * 60 + t.minute) * 60 + t.second) * 1000};
}

}  // namespace

Decimal largestMinimumAmount() { return *Decimal::parse("9999999.99"); }

std::string groupedAmount(Decimal amount) { return groupedNumber(amount.toString(2)); }

std::string groupedNumber(std::string plain) {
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
    } catch (...) { return std::nullopt; }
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
        StoredTable t = StoredTable::load(minimumAmountsTable(ws));
        Table& rows = t.rows();
        size_t nombre = t.column("nombre"), m1 = t.column("monto1"), m2 = t.column("monto2"), fecha = t.column("fecha");
        const DateTime stamp = now();
        for (size_t r = 0; r < rows.rowCount(); ++r) {
            if (t.deleted()[r] || !isMinimumRowOf(rows.at(r, nombre), format)) continue;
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
    DbfReader reader(minimumAmountsTable(ws));
    Table amounts = reader.read({"nombre", "monto1", "monto2"});
    Table out(Schema({reader.schema()[reader.column("monto1")], reader.schema()[reader.column("monto2")]}),
              reader.layout().languageDriver);
    const size_t nombre = amounts.column("nombre"), monto1 = amounts.column("monto1"),
                 monto2 = amounts.column("monto2");
    for (size_t r = 0; r < amounts.rowCount(); ++r)
        if (isMinimumRowOf(amounts.at(r, nombre), format))
            out.appendRow({amounts.at(r, monto1), amounts.at(r, monto2)});
    writeDbf(resolveFile(ws.companyFolder, kPromptTable), out);
}

void removeTmpMonto(const Workspace& ws) {
    if (auto f = findFile(ws.companyFolder, kPromptTable)) fileops::removeFile(*f);
}

}  // namespace quenara
