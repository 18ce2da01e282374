#include "Pipeline.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <numeric>
#include <optional>
#include <set>

#include "CodePage.h"
#include "FileNames.h"
#include "FileOps.h"
#include "RecordRuns.h"
#include "Layouts.h"
#include "TableError.h"
#include "WorksheetWriter.h"

namespace quenara {

FormatRun::FormatRun(const Workspace& ws, Notifier& notifier, int format)
    : ws_(ws), notifier_(notifier), format_(format) {}

std::string FormatRun::groupCode() const {
    std::string f = formatText();
    return f.substr(f.size() - 2);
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
    auto file = findTable(ws_.companyFolder, parameterTableName(format_));
    Table rows = file ? readTable(*file, columns, textLanguageDriver()) : Table();
    if (rows.empty()) {
        notifier_.message("Debe Parametrizar Primero El Formato", Icon::Information);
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

void FormatRun::announce() { notifier_.notice("Generando form" + formatText() + " ..."); }

bool FormatRun::requireRows(size_t rows, const std::string& message) {
    if (rows > 0) return true;
    notifier_.message(message, Icon::Information);
    return false;
}

void FormatRun::writeOutput(const Table& output) { writeDbf(outputTable("alltracon" + formatText()), output); }

void FormatRun::exportWorksheets(const Table& output, const Columns& sortKeys) {
    const std::string base = "form" + formatText();
    const size_t n = output.rowCount();
    if (n <= kRowsPerWorksheet) {
        exportWorksheet(ws_.outputFolder, base, output);
        return;
    }
    // The blocks are files of their own, written by several threads.
    const size_t blocks = (n + kRowsPerWorksheet - 1) / kRowsPerWorksheet;
    runInOrder(
        blocks, readerThreads(),
        [&](size_t b) {
            const size_t first = b * kRowsPerWorksheet, last = std::min(n, first + kRowsPerWorksheet);
            Table block(output.schema(), output.languageDriver());
            block.reserve(last - first);
            for (size_t r = first; r < last; ++r) block.appendRow(output.row(r));
            exportWorksheet(ws_.outputFolder, base + "-" + std::to_string(first), orderBy(block, sortKeys));
        },
        [&](size_t b) { notifier_.progress(std::min(n, (b + 1) * kRowsPerWorksheet), n); });
}

void FormatRun::updateHeader(size_t count, Decimal total) {
    StoredTable header = StoredTable::load(companyTable(headerTableName(format_)));
    Table& rows = header.rows();
    size_t cantreg = header.column("cantreg"), valortotal = header.column("valortotal"),
           formato = header.column("formato");
    if (header.visibleCount() == 0) {
        std::vector<Value> row;
        for (const auto& f : rows.schema().fields()) row.push_back(Table::blankOf(f));
        row[cantreg] = Value::number(static_cast<long long>(count));
        row[valortotal] = Value::number(total);
        row[formato] = Value::number(format_);
        header.append(std::move(row));
    } else {
        for (size_t r = 0; r < rows.rowCount(); ++r) {
            if (header.deleted()[r] || rows.at(r, formato).asNumber() != Decimal::fromInt(format_)) continue;
            rows.at(r, cantreg) = Value::number(static_cast<long long>(count));
            rows.at(r, valortotal) = Value::number(total);
        }
    }
    header.save();
}

void FormatRun::exportHeader() {
    Table header = readTable(companyTable(headerTableName(format_)));
    exportWorksheet(ws_.outputFolder, "encabezado" + formatText(), header);
}

void FormatRun::removeCompanyTable(std::string_view name) {
    if (auto f = findTable(ws_.companyFolder, name)) fileops::removeFile(*f);
}

void FormatRun::finish(const std::string& message) { notifier_.message(message, Icon::Information); }

void forEachMovement(const MovementSelection& selection,
                     const std::function<void(const RawRecord&, std::span<const Value>)>& visit) {
    DbfReader reader(selection.source);
    if (selection.textLanguageDriver) reader.decodeTextAs(selection.textLanguageDriver);
    const size_t grupo = reader.column("grupo");
    std::vector<size_t> fields;
    for (const auto& f : selection.fields) fields.push_back(reader.column(f));
    requireFieldKinds(selection.source, reader.schema(), selection.fields);
    requireFieldKinds(selection.source, reader.schema(), {"grupo", "codigo"});
    const std::string& code = selection.groupCode;
    const size_t codigo = selection.account ? reader.column("codigo") : 0;
    std::vector<Value> values(fields.size());
    reader.scan([&](const RawRecord& rec) {
        if (rec.deleted()) return;
        std::string_view g = rec.field(grupo);
        if (!code.empty() && g.find(code) == std::string_view::npos) return;
        if (selection.account && !selection.account(rec.field(codigo))) return;
        for (size_t i = 0; i < fields.size(); ++i) values[i] = rec.value(fields[i]);
        visit(rec, values);
    });
}

namespace {

// The selection's tests on the stored bytes, and the fields it decodes.
struct SelectionFilter {
    SelectionFilter(const MovementSelection& s, const DbfReader& reader)
        : selection(s), grupo(reader.column("grupo")), codigo(s.account ? reader.column("codigo") : 0) {
        for (const auto& f : s.fields) fields.push_back(reader.column(f));
        requireFieldKinds(s.source, reader.schema(), s.fields);
        requireFieldKinds(s.source, reader.schema(), {"grupo", "codigo"});
    }
    bool accepts(const RawRecord& rec) const {
        if (rec.deleted()) return false;
        if (!selection.groupCode.empty() && rec.field(grupo).find(selection.groupCode) == std::string_view::npos)
            return false;
        return !selection.account || selection.account(rec.field(codigo));
    }
    const MovementSelection& selection;
    size_t grupo, codigo;
    std::vector<size_t> fields;
};

constexpr uint32_t kRecordsPerRun = 32768;
// A selection kept whole reads shorter runs: fewer decoded rows wait ahead of
// the result.
constexpr uint32_t kRecordsPerSelectedRun = 8192;

}  // namespace

void forEachMovementInRuns(const MovementSelection& selection, const std::function<void(size_t runs)>& prepare,
                           const std::function<void(size_t run)>& begin,
                           const std::function<void(size_t run, const RawRecord&, std::span<const Value>)>& visit,
                           const std::function<void(size_t run)>& done) {
    DbfReader reader(selection.source);
    if (selection.textLanguageDriver) reader.decodeTextAs(selection.textLanguageDriver);
    const SelectionFilter filter(selection, reader);
    const auto runs = recordRuns(reader.layout().recordCount, kRecordsPerRun);
    prepare(runs.size());
    runInOrder(
        runs.size(), readerThreads(),
        [&](size_t i) {
            begin(i);
            std::vector<Value> values(filter.fields.size());
            scanRun(reader, runs[i], [&](const RawRecord& rec) {
                if (!filter.accepts(rec)) return;
                for (size_t f = 0; f < values.size(); ++f) values[f] = rec.value(filter.fields[f]);
                visit(i, rec, values);
            });
        },
        done);
}

Table selectMovements(const MovementSelection& selection) {
    // One pass over the runs: each decodes what it selects into rows of its
    // own, taken up into the result in table order.
    DbfReader reader(selection.source);
    if (selection.textLanguageDriver) reader.decodeTextAs(selection.textLanguageDriver);
    const SelectionFilter filter(selection, reader);
    const auto runs = recordRuns(reader.layout().recordCount, kRecordsPerSelectedRun);
    std::vector<FieldDef> defs;
    for (size_t f : filter.fields) defs.push_back(reader.schema()[f]);
    Table out(Schema(std::move(defs)), reader.layout().languageDriver);
    std::vector<Table> perRun(runs.size());
    // Room is made ahead from the share of records selected so far, so that
    // rows seldom move in memory while a run's rows and the result grow.
    std::atomic<uint64_t> scanned{0}, selected{0};
    auto projected = [&](uint64_t records) {
        const uint64_t s = scanned.load();
        return s ? static_cast<size_t>(records * selected.load() / s + records / 64) : 0;
    };
    size_t room = 0;
    runInOrder(
        runs.size(), readerThreads(),
        [&](size_t i) {
            Table rows(out.schema(), out.languageDriver());
            rows.reserve(projected(runs[i].count));
            std::vector<Value> values(filter.fields.size());
            scanRun(reader, runs[i], [&](const RawRecord& rec) {
                if (!filter.accepts(rec)) return;
                for (size_t f = 0; f < values.size(); ++f) values[f] = rec.value(filter.fields[f]);
                rows.appendRow(std::move(values));  // moves the cells; the vector serves the next record
            });
            scanned += runs[i].count;
            selected += rows.rowCount();
            perRun[i] = std::move(rows);
        },
        [&](size_t i) {
            const size_t needed = out.rowCount() + perRun[i].rowCount();
            if (needed > room) {
                room = std::max(needed, projected(reader.layout().recordCount) * 5 / 4);
                out.reserve(room);
            }
            out.appendRows(std::move(perRun[i]));
            perRun[i] = Table();
        });
    return out;
}

PrefixMatcher::PrefixMatcher(const Table& parameters, std::string_view codeColumn) {
    size_t c = parameters.column(codeColumn);
    for (size_t r = 0; r < parameters.rowCount(); ++r) {
        std::string code(parameters.at(r, c).trimmed());
        byCode_[code].push_back(r);
        if (std::find(lengths_.begin(), lengths_.end(), code.size()) == lengths_.end()) lengths_.push_back(code.size());
    }
    std::sort(lengths_.begin(), lengths_.end());
}

void PrefixMatcher::match(std::string_view account, std::vector<size_t>& rows) const {
    rows.clear();
    std::string key;
    for (size_t len : lengths_) {
        if (len > account.size()) break;
        key.assign(account.substr(0, len));
        auto it = byCode_.find(key);
        if (it != byCode_.end()) rows.insert(rows.end(), it->second.begin(), it->second.end());
    }
    std::sort(rows.begin(), rows.end());
}

bool PrefixMatcher::matchesAny(std::string_view account) const {
    std::string key;
    for (size_t len : lengths_) {
        if (len > account.size()) break;
        key.assign(account.substr(0, len));
        if (byCode_.count(key)) return true;
    }
    return false;
}

TotalsPerKey::TotalsPerKey(Schema schema, const Columns& keys, const Columns& identity, const Columns& sums,
                           Identity rule)
    : schema_(std::move(schema)), rule_(rule) {
    auto idx = [&](const Columns& cols) {
        std::vector<size_t> out;
        for (const auto& c : cols) {
            auto i = schema_.find(c);
            if (!i) throw std::out_of_range("no field named " + c);
            out.push_back(*i);
        }
        return out;
    };
    keys_ = idx(keys);
    identity_ = idx(identity);
    sums_ = idx(sums);
    all_.resize(schema_.size());
    std::iota(all_.begin(), all_.end(), 0);
}

template <class Get>
size_t TotalsPerKey::hashOf(Get get) const {
    size_t h = 1469598103934665603ull;
    for (size_t k : keys_) h = (h ^ get(k).hash()) * 1099511628211ull;
    return h;
}

// `get(c)` gives the new row's value of column c of this schema.
template <class Get>
void TotalsPerKey::addWith(Get get) {
    const size_t h = hashOf(get);
    auto [bucket, fresh] = buckets_.try_emplace(h, UINT32_MAX);
    for (uint32_t i = bucket->second; i != UINT32_MAX; i = entries_[i].next) {
        Entry& e = entries_[i];
        if (e.hash != h) continue;
        bool same = true;
        for (size_t k : keys_)
            if (!(e.row[k] == get(k))) { same = false; break; }
        if (!same) continue;
        for (size_t s = 0; s < sums_.size(); ++s) e.sums[s] += get(sums_[s]).asNumber();
        if (rule_ == Identity::Least) {
            for (size_t c : identity_) {
                auto cmp = get(c) <=> e.row[c];
                if (cmp < 0) {
                    for (size_t n = 0; n < e.row.size(); ++n) e.row[n] = get(n);
                    break;
                }
                if (cmp > 0) break;
            }
        }
        return;
    }
    Entry e;
    e.row.reserve(schema_.size());
    for (size_t n = 0; n < schema_.size(); ++n) e.row.push_back(get(n));
    for (size_t s : sums_) e.sums.push_back(get(s).asNumber());
    e.hash = h;
    e.next = bucket->second;
    bucket->second = static_cast<uint32_t>(entries_.size());
    entries_.push_back(std::move(e));
}

void TotalsPerKey::add(std::span<const Value> row) {
    addWith([&](size_t c) -> const Value& { return row[c]; });
}

void TotalsPerKey::add(std::span<const Value> source, const std::vector<size_t>& columns) {
    addWith([&](size_t c) -> const Value& { return source[columns[c]]; });
}

void TotalsPerKey::merge(TotalsPerKey&& later) {
    // The later entries keep their hashes and are moved over, not copied: a
    // key not seen yet takes the later entry whole, a known one adds its sums
    // (and takes its row, under the least identity, when that sorts first).
    for (Entry& e : later.entries_) {
        auto [bucket, fresh] = buckets_.try_emplace(e.hash, UINT32_MAX);
        Entry* known = nullptr;
        for (uint32_t i = bucket->second; i != UINT32_MAX && !known; i = entries_[i].next) {
            Entry& x = entries_[i];
            if (x.hash != e.hash) continue;
            bool same = true;
            for (size_t k : keys_)
                if (!(x.row[k] == e.row[k])) { same = false; break; }
            if (same) known = &x;
        }
        if (!known) {
            e.next = bucket->second;
            bucket->second = static_cast<uint32_t>(entries_.size());
            entries_.push_back(std::move(e));
            continue;
        }
        for (size_t s = 0; s < sums_.size(); ++s) known->sums[s] += e.sums[s];
        if (rule_ == Identity::Least) {
            for (size_t c : identity_) {
                auto cmp = e.row[c] <=> known->row[c];
                if (cmp < 0) {
                    known->row = std::move(e.row);
                    break;
                }
                if (cmp > 0) break;
            }
        }
    }
    later.entries_.clear();
    later.buckets_.clear();
}

std::vector<size_t> TotalsPerKey::order() const {
    std::vector<size_t> order(entries_.size());
    std::iota(order.begin(), order.end(), 0);
    bool allText = true;
    for (size_t k : keys_) allText = allText && schema_[k].type == 'C';
    if (allText) {
        // Text keys padded to one width each and set end to end sort as the
        // padded comparison of the values would, with one memory compare.
        std::vector<size_t> width(keys_.size());
        for (size_t i = 0; i < keys_.size(); ++i) {
            width[i] = static_cast<size_t>(schema_[keys_[i]].length);
            for (const Entry& e : entries_) width[i] = std::max(width[i], e.row[keys_[i]].asText().size());
        }
        std::vector<std::string> sortKey(entries_.size());
        for (size_t n = 0; n < entries_.size(); ++n) {
            std::string& key = sortKey[n];
            for (size_t i = 0; i < keys_.size(); ++i) {
                std::string_view v = entries_[n].row[keys_[i]].asText();
                key.append(v);
                key.append(width[i] - v.size(), ' ');
            }
        }
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return sortKey[a] < sortKey[b]; });
        return order;
    }
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        for (size_t k : keys_) {
            auto c = entries_[a].row[k] <=> entries_[b].row[k];
            if (c != 0) return c < 0;
        }
        return false;
    });
    return order;
}

Table TotalsPerKey::rows(int places) const {
    Table out(schema_);
    out.reserve(entries_.size());
    std::vector<Value> row;
    for (size_t i : order()) {
        row = entries_[i].row;
        for (size_t s = 0; s < sums_.size(); ++s) row[sums_[s]] = Value::number(entries_[i].sums[s].rounded(places));
        out.appendRow(row);
    }
    return out;
}

Table TotalsPerKey::takeRows(int places) {
    const std::vector<size_t> sorted = order();
    buckets_.clear();
    Table out(schema_);
    out.reserve(entries_.size());
    for (size_t i : sorted) {
        std::vector<Value>& row = entries_[i].row;
        for (size_t s = 0; s < sums_.size(); ++s) row[sums_[s]] = Value::number(entries_[i].sums[s].rounded(places));
        out.appendRow(std::move(row));
        row = {};
    }
    entries_.clear();
    entries_.shrink_to_fit();
    return out;
}

void fillSmallAmountsRow(Table& rows, size_t r) {
    const Schema& s = rows.schema();
    for (size_t c = 0; c < s.size(); ++c) {
        const std::string& name = s[c].name;
        if (name == "CPT") continue;
        if (name == "TDOC") rows.at(r, c) = Value::number(43);
        else if (name == "NID") rows.at(r, c) = Value::text("222222222");
        else if (name == "RAZ") rows.at(r, c) = Value::text("CUANTIAS MENORES");
        else if (name == "DIR") rows.at(r, c) = Value::text("***Sin Direccion***");
        else if (name == "PAIS") rows.at(r, c) = Value::number(kColombia);
        else rows.at(r, c) = Table::blankOf(s[c]);
    }
}

void replaceSmallAmounts(Table& rows, const std::function<bool(const RowRef&)>& small, const Columns& sums) {
    Table replacements(rows.schema(), rows.languageDriver());
    std::vector<bool> remove(rows.rowCount(), false);
    std::vector<size_t> sumCols;
    for (const auto& c : sums) sumCols.push_back(rows.column(c));
    for (size_t r = 0; r < rows.rowCount(); ++r) {
        if (!small(rows.ref(r))) continue;
        remove[r] = true;
        replacements.appendRow(rows.row(r));
        size_t last = replacements.rowCount() - 1;
        std::vector<Value> keep;
        for (size_t c : sumCols) keep.push_back(replacements.at(last, c));
        fillSmallAmountsRow(replacements, last);
        for (size_t i = 0; i < sumCols.size(); ++i) replacements.at(last, sumCols[i]) = keep[i];
    }
    if (replacements.empty()) return;
    rows.removeRows(remove);
    Columns identity;
    for (const auto& f : rows.schema().fields())
        if (std::find_if(sums.begin(), sums.end(), [&](const std::string& s) { return sameName(s, f.name); }) ==
            sums.end())
            identity.push_back(f.name);
    // Every column but the concept is fixed, so this is one row per concept.
    Table grouped = groupSum(replacements, identity, sums);
    Columns order;
    for (const auto& f : rows.schema().fields()) order.push_back(f.name);
    Table appended = project(grouped, order);
    for (size_t r = 0; r < appended.rowCount(); ++r) rows.appendRow(appended.row(r));
}

}  // namespace quenara

namespace quenara {

namespace {

enum class FieldKind { Text, Number, Date };

std::optional<FieldKind> expectedKind(std::string_view field) {
    static const std::set<std::string, std::less<>> numbers = {"TDOC", "DV",       "DPTO",     "MUN",
                                                               "PAIS", "MONTO",    "PORC_RET", "PORC_IVA",
                                                               "POR_RET"};
    static const std::set<std::string, std::less<>> texts = {"CUENTA", "COMPROBA", "CODIGO", "TIPO", "NID",
                                                             "REGIMEN", "APL1",    "APL2",   "NOM1", "NOM2",
                                                             "RAZ",     "DIR",     "GRUPO",  "APLICA"};
    const std::string name = FieldDef::upper(field);
    if (numbers.count(name)) return FieldKind::Number;
    if (name == "FECHA_COM") return FieldKind::Date;
    if (texts.count(name) || (name.size() == 5 && name.starts_with("CPT"))) return FieldKind::Text;
    return std::nullopt;
}

}  // namespace

void requireFieldKinds(const std::filesystem::path& table, const Schema& schema, const Columns& fields) {
    for (const auto& name : fields) {
        auto kind = expectedKind(name);
        auto i = schema.find(name);
        if (!kind || !i) continue;  // a missing field is named by the column lookup
        const FieldDef& f = schema[*i];
        const bool ok = *kind == FieldKind::Number ? f.isNumeric()
                        : *kind == FieldKind::Date ? (f.type == 'D' || f.type == 'T')
                                                   : f.isText();
        if (!ok)
            throw TableError(table, "el campo " + f.name + " es de tipo " + std::string(1, f.type) + " y debe ser " +
                                        (*kind == FieldKind::Number ? "numérico" :
                                         *kind == FieldKind::Date   ? "de fecha" : "de texto"));
    }
}

Table fieldsOf(const std::filesystem::path& source, const Columns& fields) {
    DbfReader reader(source);
    requireFieldKinds(source, reader.schema(), fields);
    std::vector<FieldDef> defs;
    for (const auto& f : fields) defs.push_back(reader.schema()[reader.column(f)]);
    return Table(Schema(std::move(defs)), reader.layout().languageDriver);
}

FieldDef renamed(FieldDef f, std::string_view name) {
    f.name = FieldDef::upper(name);
    return f;
}

}  // namespace quenara
