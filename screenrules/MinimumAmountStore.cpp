/*
 * Moves base amounts between typed text, messages and the rows of the minimum-amounts table.
 * parseAmount turns text into a Decimal or refuses it, storeMinimumAmounts checks the range and
 * writes the amounts into the format's rows, and groupedAmount turns them back into text for its
 * refusals. writeTmpMonto and removeTmpMonto work on one small table in the company folder, which
 * holds just the amounts of one format. storeMinimumAmounts reports a TableError through the
 * notifier, whereas writeTmpMonto lets it reach the caller.
 */
#include "MinimumAmountStore.h"

#include <vector>

#include "Clock.h"
#include "DbfReader.h"
#include "DbfWriter.h"
#include "FileNames.h"
#include "FileOps.h"
#include "TableError.h"

namespace quenara {
namespace {

constexpr const char* kPromptTable = "TmpMonto.dbf";

// The time part of a DateTime is counted in milliseconds since midnight, here in whole seconds:
// 01:02:03 gives 3723000.
DateTime now() {
    const LocalTime t = Clock::current().now();
    Date d = Date::fromYmd(t.year, t.month, t.day);
    return DateTime{d.julianDay, ((t.hour * 60 + t.minute) * 60 + t.second) * 1000};
}

}  // namespace

Decimal largestMinimumAmount() { return *Decimal::parse("9999999.99"); }

std::string groupedAmount(Decimal amount) { return groupedNumber(amount.toString(2)); }

// The sign is taken off first so that it doesn't count as a digit: with it, "-123456" would become
// "-,123,456". A comma goes before each digit that has a multiple of three digits from itself to
// the end, so "1234567" gets one at positions 1 and 4.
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

// Tells the user what parseAmount takes, so a change to its rules must be made here too.
const char* const kAmountForms =
    "se aceptan 1000000, 1000000.50, 1000000,50, 1.000.000,50 y 1,000,000.50; un punto o una coma seguidos de tres cifras y nada más (1.000, 1,500) se leen de dos maneras";

// Works in two passes: the text is cut into digit runs and separators, then the separators decide
// which runs are thousands groups and which is the decimal part. "1.000.000,50" gives runs 1, 000,
// 000, 50 and separators "..,"; the last differs from the first, so 50 is the decimal part and the
// rest joins into 1000000.50.
std::optional<Decimal> parseAmount(const std::string& text) {
    std::string_view s = trimBlanks(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // The runs of digits and the separators between them; only the last run
    // may be empty (a decimal point with nothing after it: "5.").
    std::vector<std::string_view> runs;
    std::string separators;
    for (size_t i = 0;;) {
        const size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        runs.push_back(s.substr(from, i - from));
        // Refuses an empty text, a lone sign, ".5" and "1..2". From here on there is one run more
        // than there are separators, which the indexing below relies on.
        if (runs.back().empty() && (i < s.size() || separators.empty())) return std::nullopt;
        if (i == s.size()) break;
        if (s[i] != '.' && s[i] != ',') return std::nullopt;
        separators += s[i++];
    }
    // With one separator it is the decimal one, unless three digits follow
    // it: 1.000 and 1,500 read as thousands and as decimals alike. With more,
    // the decimal part is the one after a separator other than the first.
    bool fraction = false;
    if (separators.size() == 1) {
        if (runs[1].size() == 3) return std::nullopt;
        fraction = true;
    } else if (!separators.empty()) {
        fraction = separators.back() != separators.front();
    }
    // The number of separators that group thousands; zero when the text is plain digits, with or
    // without a decimal part.
    const size_t groups = separators.size() - (fraction ? 1 : 0);
    std::string plain = negative ? "-" : "";
    for (size_t g = 0; g <= groups; ++g) {
        const size_t width = runs[g].size();
        // Widths matter only when there are groups, so "1000000,50" may have a long first run,
        // while "1000.000,50" and "1.00.000" are refused.
        if (groups > 0 && (g == 0 ? width > 3 : width != 3)) return std::nullopt;
        // Catches separators mixed among the groups, as in "1,000.000,50", where the last equals
        // the first and so no decimal part was recognised.
        if (g > 0 && separators[g - 1] != separators.front()) return std::nullopt;
        plain += runs[g];
    }
    if (fraction) {
        // Amounts are stored with two decimals, so a third typed digit is refused instead of being
        // rounded away.
        if (runs.back().size() > 2) return std::nullopt;
        plain += '.';
        plain += runs.back();
    }
    return Decimal::parse(plain);
}

Outcome storeMinimumAmounts(const Workspace& ws, int format, Decimal monto1, Decimal monto2, Notifier& notifier) {
    const Decimal limit = largestMinimumAmount();
    const bool second = hasSecondAmount(format);
    const Decimal given[2] = {monto1, monto2};
    // monto2 is checked only for a format that has a second amount; for the others it is ignored
    // here and below. Both amounts must pass before the table is loaded, so a bad second one can't
    // leave the first stored.
    for (int i = 0; i < (second ? 2 : 1); ++i) {
        const Decimal v = given[i];
        // valormin holds no sign: a negative amount is refused as one above
        // the limit is, before anything is written.
        if (v > limit) {
            notifier.message(
                "El monto " + groupedAmount(v) + " es mayor que el permitido (" + groupedAmount(limit) + ")",
                Icon::Stop, Title::Application);
            return Outcome::Stopped;
        }
        if (v < Decimal()) {
            notifier.message(
                "El monto " + groupedAmount(v) + " es menor que el permitido (" + groupedAmount(Decimal()) + ")",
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
        // Taken once, so all rows of the format carry the same time.
        const DateTime stamp = now();
        for (size_t r = 0; r < rows.rowCount(); ++r) {
            // Changes stay in memory until the save after the loop, and rows marked deleted keep
            // their old amounts.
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

// The two amount fields take their definitions and language driver from the source table, so the
// copied values fit. nombre is read only to pick the format's rows; when none matches, the table
// is written without rows.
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
    // A table that isn't there is no error, so this may be called even if none was written.
    if (auto f = findFile(ws.companyFolder, kPromptTable)) fileops::removeFile(*f);
}

}  // namespace quenara
