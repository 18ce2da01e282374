/*
 * Settles which tax year a company works on and which format set serves it. The year comes from
 * the first line of a small file in the company folder or, failing that, from the dates in its
 * header tables. chooseTaxYear then finds the set and puts year and set id into the workspace. It
 * does not store the year: rememberTaxYear is a separate call, so a caller can wait until the
 * choice has held.
 */
#include "TaxYear.h"

#include <algorithm>
#include <charconv>

#include "DbfReader.h"
#include "FileNames.h"
#include "FileOps.h"
#include "FormatRegistry.h"
#include "Layouts.h"
#include "SetSettings.h"

namespace quenara {
namespace {

constexpr const char* kRemembered = "QUENARA.AG";

// A year the program can take: four digits.
bool plausibleYear(long long y) { return y >= 1900 && y <= 9999; }

}  // namespace

std::optional<int> rememberedTaxYear(const Workspace& ws) {
    auto file = findFile(ws.companyFolder, kRemembered);
    if (!file) return std::nullopt;
    const std::string text = fileops::readFile(*file);
    // Without a newline, find gives npos and substr takes the whole text.
    std::string line = text.substr(0, text.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    int year = 0;
    auto r = std::from_chars(line.data(), line.data() + line.size(), year);
    // The number must fill the line: "2024x" stops before the x and is refused, as are an empty
    // line and 1899.
    if (r.ec != std::errc() || r.ptr != line.data() + line.size() || !plausibleYear(year)) return std::nullopt;
    return year;
}

void rememberTaxYear(const Workspace& ws, int taxYear) {
    AtomicFile file(resolveFile(ws.companyFolder, kRemembered));
    file.write(std::to_string(taxYear) + "\n");
    file.commit();
}

int headerTaxYear(const Workspace& ws) {
    int latest = 0;
    auto consider = [&](const std::string& table) {
        auto file = findFile(ws.companyFolder, table);
        if (!file) return;
        try {
            Table t = readTable(*file, {"ano", "fecinicial"});
            const size_t ano = t.column("ano"), inicial = t.column("fecinicial");
            for (size_t r = 0; r < t.rowCount(); ++r) {
                long long y = 0;
                // A filled fecinicial decides alone: when its year is implausible the row is
                // passed over, and ano is not tried.
                if (const Date d = t.at(r, inicial).asDate(); !d.empty()) y = d.year();
                else y = t.at(r, ano).asNumber().toInt64Rounded();
                if (plausibleYear(y)) latest = std::max(latest, static_cast<int>(y));
            }
        } catch (const std::exception&) {
            // A damaged header table says nothing of the year; its editor and
            // the runs that use it tell the damage.
        }
    };
    // The headers the accountant fills in; a later set's are written by its
    // own runs, and would make the year of a trial run the default.
    for (const FormatEntry& e : formats())
        if (e.hasHeader()) consider(headerTableName(e.number));
    return latest;
}

int defaultTaxYear(const Workspace& ws) {
    if (auto y = rememberedTaxYear(ws)) return *y;
    return headerTaxYear(ws);
}

std::string taxYearsServed() {
    std::string out;
    for (const FormatSet& s : formatSets()) {
        if (!out.empty()) out += ", ";
        // A first year of 0 marks a set with no lower bound: 0 to 2023 reads "hasta 2023".
        if (s.firstYear == 0) out += "hasta " + std::to_string(s.lastYear);
        else if (s.firstYear == s.lastYear) out += std::to_string(s.firstYear);
        else out += std::to_string(s.firstYear) + " a " + std::to_string(s.lastYear);
    }
    return out;
}

bool chooseTaxYear(Workspace& ws, int taxYear, Notifier& notifier) {
    const FormatSet* set = setForYear(taxYear);
    if (!set) {
        notifier.message("Quenara no tiene todavía los formatos del año gravable " + std::to_string(taxYear) +
                             " (tiene los de los años " + taxYearsServed() + ")",
                         Icon::Stop);
        return false;
    }
    // Reached only with a set in hand, so a refusal leaves the workspace untouched. Should
    // provisioning throw, both fields have already changed and the caller has to restore them.
    ws.taxYear = taxYear;
    ws.formatSet = set->id;
    if (!set->id.empty()) provisionSetSettings(ws, *set);
    return true;
}

}  // namespace quenara
