/*
 * Answers what a format run needs to know about a tax year and a version set, preferring tables on
 * disk over values built into the program. Each lookup falls back at its own grain: the UVT by
 * year, the settings by format, the concept pairs only by whole table. Reading never creates a
 * table; provisioning and storing a threshold do. Format rows are matched by number, so the order
 * of rows matters only where a number or concept repeats.
 */
#include "SetSettings.h"

#include <array>
#include <stdexcept>
#include <utility>

#include "DbfReader.h"
#include "DbfWriter.h"
#include "FileNames.h"
#include "Layouts.h"
#include "TableError.h"

namespace quenara {
namespace {

// The UVT the authority fixed for each tax year (pesos).
constexpr std::array<std::pair<int, int>, 3> kUvt = {{{2024, 47065}, {2025, 49799}, {2026, 52374}}};

// A null headerTotal becomes an empty string here, because building a std::string from a null
// pointer is undefined.
FormatSettings registryValues(const FormatEntry& entry) {
    return {entry.version, Decimal::fromInt(entry.smallAmountUvt), entry.headerTotal ? entry.headerTotal : ""};
}

std::vector<Value> settingsRow(const FormatEntry& entry) {
    const FormatSettings s = registryValues(entry);
    return {Value::number(entry.number), Value::number(s.version), Value::number(s.thresholdUvt),
            Value::text(s.totalColumn)};
}

}  // namespace

std::optional<Decimal> knownUvt(int taxYear) {
    for (const auto& [year, value] : kUvt)
        if (year == taxYear) return Decimal::fromInt(value);
    return std::nullopt;
}

std::optional<Decimal> uvtOf(const Workspace& ws, int taxYear) {
    if (auto file = findTable(ws.launchFolder, "UVT")) {
        Table t = readTable(*file, {"ano", "valor"});
        const size_t ano = t.column("ano"), valor = t.column("valor");
        // The first row with the year and a value above zero wins. A 2025 row holding 0 is passed
        // over, so without another 2025 row the result is the built-in 49799.
        for (size_t r = 0; r < t.rowCount(); ++r)
            if (t.at(r, ano).asNumber() == Decimal::fromInt(taxYear) && t.at(r, valor).asNumber() > Decimal())
                return t.at(r, valor).asNumber();
    }
    return knownUvt(taxYear);
}

std::string setSettingsTableName(const FormatSet& set) { return "AJUSTES" + set.suffix() + ".DBF"; }

void provisionSetSettings(const Workspace& ws, const FormatSet& set) {
    const std::string name = setSettingsTableName(set);
    auto file = findFile(ws.companyFolder, name);
    StoredTable t = file ? StoredTable::load(*file) : StoredTable::create(ws.companyFolder / name, setSettingsSchema());
    const size_t formato = t.column("formato");
    // Starting from true for a new table gets it saved even when the set lists no formats.
    bool added = !file;
    for (const FormatEntry* e : formatsOf(set.id)) {
        bool present = false;
        // A row marked deleted does not count as present, so its format gets a fresh row with the
        // registry's values.
        for (size_t r = 0; r < t.rows().rowCount() && !present; ++r)
            present = !t.deleted()[r] && t.rows().at(r, formato).asNumber() == Decimal::fromInt(e->number);
        if (present) continue;
        t.append(settingsRow(*e));
        added = true;
    }
    // A table that already had every format is not rewritten.
    if (added) t.save();
}

FormatSettings formatSettings(const Workspace& ws, const FormatEntry& entry) {
    FormatSettings s = registryValues(entry);
    const FormatSet* set = findSet(entry.set);
    if (!set) return s;
    auto file = findFile(ws.companyFolder, setSettingsTableName(*set));
    if (!file) return s;
    Table t = readTable(*file, {"formato", "version", "umbral", "totalcol"});
    const size_t formato = t.column("formato"), version = t.column("version"), umbral = t.column("umbral"),
                 totalcol = t.column("totalcol");
    for (size_t r = 0; r < t.rowCount(); ++r) {
        if (t.at(r, formato).asNumber() != Decimal::fromInt(entry.number)) continue;
        s.version = static_cast<int>(t.at(r, version).asNumber().toInt64Rounded());
        s.thresholdUvt = t.at(r, umbral).asNumber();
        const std::string column(t.at(r, totalcol).trimmed());
        // A blank total column keeps the registry's, while version and threshold are taken as
        // stored: a threshold of 0 in the row replaces a registry value of 5.
        if (!column.empty()) s.totalColumn = column;
        break;
    }
    return s;
}

void storeThreshold(const Workspace& ws, const FormatEntry& entry, Decimal thresholdUvt) {
    const FormatSet* set = findSet(entry.set);
    if (!set) throw std::logic_error("el formato no es de un conjunto posterior");
    // Provisioning comes first so that the load below finds a file, and the loop a live row for
    // any format the set lists.
    provisionSetSettings(ws, *set);
    StoredTable t = StoredTable::load(resolveFile(ws.companyFolder, setSettingsTableName(*set)));
    const size_t formato = t.column("formato"), umbral = t.column("umbral");
    // There is no stop at the first match: when a format has duplicate rows, all live ones take
    // the threshold, whichever is read later.
    for (size_t r = 0; r < t.rows().rowCount(); ++r)
        if (!t.deleted()[r] && t.rows().at(r, formato).asNumber() == Decimal::fromInt(entry.number))
            t.rows().at(r, umbral) = Value::number(thresholdUvt);
    t.save();
}

std::string correspondenceStem(std::string_view setId) { return "CORRESP_" + std::string(setId); }
std::string correspondenceTableName(std::string_view setId) { return correspondenceStem(setId) + ".DBF"; }

Schema correspondenceSchema() {
    return Schema({FieldDef::text("cpt1002", kConceptWidth), FieldDef::text("cpt1001", kConceptWidth)});
}

const std::vector<std::pair<std::string, std::string>>& defaultCorrespondence() {
    static const std::vector<std::pair<std::string, std::string>> pairs = {
        {"1302", "5007"}, {"1303", "5004"}, {"1304", "5002"}, {"1305", "5003"},
        {"1306", "5006"}, {"1307", "5005"}, {"1308", "5016"}};
    return pairs;
}

std::map<std::string, std::string> correspondenceOf(const Workspace& ws) {
    std::map<std::string, std::string> out;
    const FormatSet* set = findSet(ws.formatSet);
    auto file = set && !set->id.empty() ? findFile(ws.companyFolder, correspondenceTableName(set->id)) : std::nullopt;
    // An existing table replaces the defaults entirely: if it lists only 1302, then 1303 has no
    // pair, and if it has no usable rows the map is empty.
    if (!file) {
        out.insert(defaultCorrespondence().begin(), defaultCorrespondence().end());
        return out;
    }
    const Table t = readTable(*file, {"cpt1002", "cpt1001"});
    const size_t from = t.column("cpt1002"), to = t.column("cpt1001");
    for (size_t r = 0; r < t.rowCount(); ++r) {
        const std::string a(t.at(r, from).trimmed()), b(t.at(r, to).trimmed());
        // emplace leaves a concept already in the map alone, so 1302 with 5007 followed by 1302
        // with 5004 stays 5007; assigning by index would let the last row win.
        if (!a.empty() && !b.empty()) out.emplace(a, b);
    }
    return out;
}

}  // namespace quenara
