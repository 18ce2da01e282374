#include "SetFormats.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "CodePage.h"
#include "DbfReader.h"
#include "FileNames.h"
#include "Layouts.h"
#include "MovementSelection.h"
#include "MovementSources.h"
#include "Pipeline.h"
#include "PrefixMatcher.h"
#include "SetSettings.h"
#include "Texts.h"
#include "TotalsPerKey.h"

namespace quenara {
namespace {

// The output's columns with the entry's amounts in place of their marker.
std::vector<SetColumn> expandedColumns(const SetFormat& f, const FormatEntry& entry) {
    std::vector<SetColumn> out;
    for (const SetColumn& c : f.columns) {
        if (c.from != SetColumn::From::Amounts) {
            out.push_back(c);
            continue;
        }
        for (const char* name : entry.amountColumns)
            out.push_back({.field = FieldDef::numeric(name, kSetAmountDigits), .from = SetColumn::From::Amounts});
    }
    return out;
}

// The number a code of digits only stands for; nullopt for anything else.
std::optional<Decimal> codeNumber(std::string_view text) {
    constexpr size_t kMostDigits = 18;
    if (text.empty() || text.size() > kMostDigits) return std::nullopt;
    long long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return Decimal::fromInt(n);
}

// A code or concept as the output's number: blank or not a number gives 0,
// which the validation reports.
Value asCode(const Value& v) {
    if (v.kind() == Value::Kind::Number) return v;
    auto d = codeNumber(v.trimmed());
    return Value::number(d ? *d : Decimal());
}

// The parameter table's rows as the engine counts them.
struct Rule {
    size_t column = 0;  // the output column the amount feeds
    Decimal factor;     // the sign and the share
    bool whole = true;  // the share is 100 %: only the sign applies
    bool negate = false;
    Value cpt;  // null: the movement's own (or its withholding concept)
    bool withholding = false;
};

std::string utf8(std::string_view bytes, uint8_t ld) { return toUtf8(trimBlanks(bytes), codePageOf(ld)); }

// The rows compiled; nullopt once a row's column, sign or concept is one the
// format cannot take (told, naming the table, the account and the value).
std::optional<std::vector<Rule>> compileRules(const Table& parameters, const SetFormat& f, const FormatEntry& entry,
                                              const Schema& output, Notifier& notifier, size_t& toReview) {
    const std::string table = parameterTableName(entry.stem());
    const size_t codigo = parameters.column("codigo"), cpt = parameters.column("cpt"),
                 columna = parameters.column("columna"), signo = parameters.column("signo"),
                 porcenta = parameters.column("porcenta"), revisar = parameters.column("revisar");
    const uint8_t ld = parameters.languageDriver();
    std::vector<Rule> rules;
    toReview = 0;
    for (size_t r = 0; r < parameters.rowCount(); ++r) {
        const std::string account = utf8(parameters.at(r, codigo).asText(), ld);
        Rule rule;
        const std::string column = upperCase(parameters.at(r, columna).trimmed(), CodePage::Cp1252);
        auto named = std::find_if(entry.amountColumns.begin(), entry.amountColumns.end(),
                                  [&](const char* c) { return FieldDef::upper(c) == column; });
        if (named == entry.amountColumns.end()) {
            std::string columns;
            for (const char* c : entry.amountColumns) columns += (columns.empty() ? "" : ", ") + std::string(c);
            notifier.message("La fila de la cuenta " + account + " de " + table + " lleva la columna \"" +
                                 utf8(parameters.at(r, columna).asText(), ld) + "\", que el formato " +
                                 std::to_string(entry.number) + " no tiene (tiene " + columns + ")",
                             Icon::Stop);
            return std::nullopt;
        }
        rule.column = *output.find(*named);
        std::string_view sign = parameters.at(r, signo).trimmed();
        if (sign.empty()) sign = entry.defaultSign;
        if (sign != "D" && sign != "d" && sign != "C" && sign != "c") {
            notifier.message("La fila de la cuenta " + account + " de " + table + " lleva el signo \"" +
                                 utf8(sign, ld) + "\"; debe ser D (débito), C (crédito) o en blanco",
                             Icon::Stop);
            return std::nullopt;
        }
        rule.negate = sign == "C" || sign == "c";
        const Decimal share = parameters.at(r, porcenta).asNumber();
        rule.whole = share.isZero() || share == Decimal::fromInt(100);
        rule.factor = (rule.whole ? Decimal::fromInt(1) : share / Decimal::fromInt(100));
        if (rule.negate) rule.factor = -rule.factor;
        const std::string_view given = parameters.at(r, cpt).trimmed();
        if (!given.empty()) {
            auto number = codeNumber(given);
            if (!number) {
                notifier.message("La fila de la cuenta " + account + " de " + table + " lleva el concepto \"" +
                                     utf8(given, ld) + "\", que no es un número de concepto",
                                 Icon::Stop);
                return std::nullopt;
            }
            rule.cpt = Value::number(*number);
        } else {
            rule.withholding = std::find(f.withholdingColumns.begin(), f.withholdingColumns.end(), *named) !=
                               f.withholdingColumns.end();
        }
        const std::string_view review = parameters.at(r, revisar).trimmed();
        if (review == "S" || review == "s") ++toReview;
        rules.push_back(std::move(rule));
    }
    return rules;
}

// The fixed identity of the small amounts' row over `row`: every column but
// the amounts, the concept and the constants blank, then document type 43,
// number 222222222, the name and Colombia.
void putSmallAmountsIdentity(std::span<Value> row, const std::vector<SetColumn>& columns, const Value& name) {
    for (size_t c = 0; c < columns.size(); ++c) {
        const SetColumn& col = columns[c];
        if (col.from == SetColumn::From::Amounts || col.from == SetColumn::From::Concept ||
            col.from == SetColumn::From::Constant)
            continue;
        const std::string& n = col.field.name;
        if (n == "TDOC" || n == "TDOCB") row[c] = Value::number(kSmallAmountsTdoc);
        else if (n == "NID" || n == "NIT" || n == "NITB") row[c] = Value::text(kSmallAmountsNid);
        else if (n == "RAZ") row[c] = name;
        else if (col.from == SetColumn::From::Country) row[c] = Value::number(kColombia);
        else row[c] = Table::blankOf(col.field);
    }
}

// How the small amounts' rows are made: the rows' key, amounts and concept
// columns, what every column holds.
struct SmallAmountsLayout {
    const std::vector<size_t>& key;
    const std::vector<size_t>& amounts;
    size_t concept_;  // SIZE_MAX: one row for all
    const std::vector<SetColumn>& columns;
    const Value& name;
};

// The rows marked small replaced, per concept, by one row of the small
// amounts' identity with their sums, in its place by the key among the rows
// kept (into a kept row of that very key, should one be there). In place:
// a concept's rows only shrink, so its new row fits where they were.
void foldSmallAmounts(Table& rows, const std::vector<bool>& small, const SmallAmountsLayout& l) {
    const size_t n = rows.rowCount();
    auto moveRow = [&](size_t from, size_t to) {
        auto src = rows.row(from);
        std::move(src.begin(), src.end(), rows.row(to).begin());
    };
    auto keyOrder = [&](std::span<const Value> a, std::span<const Value> b) {
        for (size_t k : l.key)
            if (auto o = a[k] <=> b[k]; o != 0) return o;
        return std::strong_ordering::equal;
    };
    std::vector<Value> folded;
    size_t w = 0;
    for (size_t b = 0; b < n;) {
        size_t e = b + 1;
        while (e < n && (l.concept_ == SIZE_MAX || rows.at(e, l.concept_) == rows.at(b, l.concept_))) ++e;
        folded.clear();
        for (size_t r = b; r < e; ++r) {
            if (!small[r]) continue;
            if (folded.empty()) {
                folded.assign(rows.row(r).begin(), rows.row(r).end());
                putSmallAmountsIdentity(folded, l.columns, l.name);
                for (size_t a : l.amounts) folded[a] = Value::number(0);
            }
            for (size_t a : l.amounts) folded[a] = Value::number(folded[a].asNumber() + rows.at(r, a).asNumber());
        }
        const size_t start = w;
        for (size_t r = b; r < e; ++r)
            if (!small[r]) {
                if (w != r) moveRow(r, w);
                ++w;
            }
        if (!folded.empty()) {
            size_t p = start;
            while (p < w && keyOrder(rows.row(p), folded) < 0) ++p;
            if (p < w && keyOrder(rows.row(p), folded) == 0) {
                for (size_t a : l.amounts)
                    rows.at(p, a) = Value::number(rows.at(p, a).asNumber() + folded[a].asNumber());
            } else {
                for (size_t q = w; q > p; --q) moveRow(q - 1, q);
                std::move(folded.begin(), folded.end(), rows.row(p).begin());
                ++w;
            }
        }
        b = e;
    }
    rows.resizeRows(w);
}

// The small amounts among the rows (exact sums): their measure below the
// threshold, nothing withheld.
std::vector<bool> smallRows(const Table& rows, const SmallAmountRule& rule, Decimal threshold) {
    std::vector<size_t> measured, blockers;
    for (const auto& c : rule.measured) measured.push_back(rows.column(c));
    for (const auto& c : rule.blockers) blockers.push_back(rows.column(c));
    std::vector<bool> small(rows.rowCount());
    for (size_t r = 0; r < rows.rowCount(); ++r) {
        Decimal sum;
        for (size_t c : measured) sum += rows.at(r, c).asNumber();
        if (rule.magnitude && sum.isNegative()) sum = -sum;
        small[r] = sum < threshold && std::none_of(blockers.begin(), blockers.end(),
                                                   [&](size_t c) { return !rows.at(r, c).asNumber().isZero(); });
    }
    return small;
}

// How a movement feeds the totals: the fields a run reads, where each output
// column's value is among them, and what each parameter row counts.
class MovementRows {
public:
    MovementRows(const SetFormat& f, const FormatEntry& entry, const std::vector<SetColumn>& columns,
                 const Schema& layout, std::vector<Rule> rules, const Workspace& ws, const Value& smallName)
        : columns_(columns), rules_(std::move(rules)), smallName_(smallName) {
        codigo_ = field("codigo");
        monto_ = field("monto");
        if (!entry.conceptColumn.empty()) ownConcept_ = field(entry.conceptColumn);
        if (!f.withholdingColumns.empty()) withheldConcept_ = field("cpt02");
        if (f.thirdPartyAccount) cuenta_ = field("cuenta");
        if (f.anonymousToSmallAmounts) nid_ = field("nid");
        if (f.baseFromRate) {
            rate_ = field("porc_ret");
            base_ = *layout.find("valor");
            ret_ = *layout.find("ret");
        }
        source_.assign(columns.size(), SIZE_MAX);
        for (size_t c = 0; c < columns.size(); ++c) {
            if (columns[c].from == SetColumn::From::Field) source_[c] = field(columns[c].source);
            if (columns[c].from == SetColumn::From::Amounts) amounts_.push_back(c);
            if (columns[c].from == SetColumn::From::Concept) concept_ = c;
        }
        for (const auto& c : f.excludedConcepts) excluded_.push_back(*codeNumber(c));
        if (!f.withholdingColumns.empty())
            for (const auto& [from, to] : correspondenceOf(ws)) translated_.emplace(from, asCode(Value::text(to)));
    }

    // The fields to read from a movement table, its country last where it has one.
    Columns fields(bool withCountry) const {
        Columns c = fields_;
        if (withCountry) c.push_back("pais");
        return c;
    }
    size_t codigo() const { return codigo_; }  // among fields()
    const std::vector<size_t>& amounts() const { return amounts_; }
    size_t conceptColumn() const { return concept_; }

    // Adds movement `m` to `totals` once per parameter row of `matches`;
    // false when none counted it. `row` is the caller's scratch.
    bool add(std::span<const Value> m, bool withCountry, const std::vector<size_t>& matches, std::vector<Value>& row,
             TotalsPerKey& totals) const {
        if (cuenta_ != SIZE_MAX && !hasThirdPartyAccount(m[cuenta_].asText())) return false;
        fillIdentity(m, withCountry, row);
        const Value own = ownConcept_ == SIZE_MAX ? Value() : asCode(m[ownConcept_]);
        const Decimal amount = m[monto_].asNumber();
        bool counted = false;
        for (size_t p : matches) {
            const Rule& rule = rules_[p];
            const Value& cpt = conceptOf(rule, m, own);
            if (std::find(excluded_.begin(), excluded_.end(), cpt.asNumber()) != excluded_.end()) continue;
            if (concept_ != SIZE_MAX) row[concept_] = cpt;
            for (size_t a : amounts_) row[a] = zero_;
            const Decimal counts = rule.whole ? (rule.negate ? -amount : amount) : amount * rule.factor;
            row[rule.column] = Value::number(counts);
            if (rule.column == ret_ && !m[rate_].asNumber().isZero())
                row[base_] = Value::number(counts * Decimal::fromInt(100) / m[rate_].asNumber());
            totals.add(row);
            counted = true;
        }
        return counted;
    }

private:
    size_t field(const std::string& name) {
        auto it = std::find(fields_.begin(), fields_.end(), name);
        if (it != fields_.end()) return static_cast<size_t>(it - fields_.begin());
        fields_.push_back(name);
        return fields_.size() - 1;
    }
    // The row's concept, else the withholding's translated, else the movement's own.
    const Value& conceptOf(const Rule& rule, std::span<const Value> m, const Value& own) const {
        if (!rule.cpt.isNull()) return rule.cpt;
        if (rule.withholding) {
            auto it = translated_.find(m[withheldConcept_].trimmed());
            if (it != translated_.end()) return it->second;
        }
        return own;
    }
    void fillIdentity(std::span<const Value> m, bool withCountry, std::vector<Value>& row) const {
        row.resize(columns_.size());
        for (size_t c = 0; c < columns_.size(); ++c) {
            const SetColumn& col = columns_[c];
            if (col.from == SetColumn::From::Field)
                row[c] = col.field.isNumeric() ? asCode(m[source_[c]]) : Value::text(m[source_[c]].trimmed());
            else if (col.from == SetColumn::From::Country)
                row[c] = !withCountry || m[fields_.size()].asNumber().isZero() ? Value::number(kColombia)
                                                                               : m[fields_.size()];
            else if (col.from == SetColumn::From::Constant) row[c] = col.constant;
        }
        if (nid_ != SIZE_MAX && m[nid_].trimmed().empty()) putSmallAmountsIdentity(row, columns_, smallName_);
    }

    const std::vector<SetColumn>& columns_;
    std::vector<Rule> rules_;
    const Value& smallName_;
    const Value zero_ = Value::number(0);
    Columns fields_;
    size_t codigo_ = 0, monto_ = 0, ownConcept_ = SIZE_MAX, withheldConcept_ = SIZE_MAX, cuenta_ = SIZE_MAX,
           nid_ = SIZE_MAX, rate_ = SIZE_MAX, base_ = SIZE_MAX, ret_ = SIZE_MAX, concept_ = SIZE_MAX;
    std::vector<size_t> source_, amounts_;
    std::vector<Decimal> excluded_;
    std::map<std::string, Value, std::less<>> translated_;
};

}  // namespace

SetColumn fieldColumn(FieldDef f, std::string source) {
    if (source.empty()) source = f.name;
    return {.field = std::move(f), .from = SetColumn::From::Field, .source = std::move(source)};
}
SetColumn constantColumn(FieldDef f, Value v) {
    return {.field = std::move(f), .from = SetColumn::From::Constant, .constant = std::move(v)};
}
SetColumn amountColumns() { return {.field = {}, .from = SetColumn::From::Amounts}; }

std::string smallAmountsName(uint8_t languageDriver) {
    // Code page 437 has no Í: the name without its accent there.
    auto exact = fromUtf8Exact("CUANTÍAS MENORES", codePageOf(languageDriver));
    return exact ? *exact : "CUANTIAS MENORES";
}

Outcome runSetFormat(const SetFormat& f, const Workspace& ws, Notifier& notifier) {
    FormatRun run(ws, notifier, f.number);
    const FormatEntry& entry = run.entry();
    if (entry.set.empty()) throw std::logic_error("el formato no es de un conjunto posterior");
    FormatRun::Opening opening{.tables = {},
                               .parameters = {"codigo", "cpt", "columna", "signo", "porcenta", "revisar"}};
    for (const auto& t : f.sources)
        opening.tables.push_back({t, f.missingSource.empty() ? std::string(texts::kRunTodos) : f.missingSource});

    // The output's layout; the header's total must be one of its columns.
    const std::vector<SetColumn> columns = expandedColumns(f, entry);
    std::vector<FieldDef> fields;
    Columns amounts;
    for (const SetColumn& c : columns) {
        fields.push_back(c.field);
        if (c.from == SetColumn::From::Amounts) amounts.push_back(c.field.name);
    }
    const Schema layout(std::move(fields));
    const uint8_t ld = run.textLanguageDriver();

    auto opened = run.open(opening);
    if (!opened) return Outcome::Stopped;
    const Table& parameters = opened->parameters;
    const Decimal threshold = opened->minimum.monto1;
    const std::string totalColumn = formatSettings(ws, entry).totalColumn;
    if (entry.hasHeader() && !layout.find(totalColumn)) {
        notifier.message("La columna del total del encabezado en " + setSettingsTableName(*findSet(entry.set)) + " (" +
                             totalColumn + ") no es una columna del formato " + std::to_string(f.number),
                         Icon::Stop);
        return Outcome::Stopped;
    }
    size_t toReview = 0;
    auto rules = compileRules(parameters, f, entry, layout, notifier, toReview);
    if (!rules) return Outcome::Stopped;
    if (toReview > 0)
        notifier.notice("Filas por revisar en " + parameterTableName(entry.stem()) + ": " + std::to_string(toReview) +
                        "; se generó con ellas tal como están");
    const Value smallName = Value::text(smallAmountsName(ld));
    const MovementRows movementRows(f, entry, columns, layout, std::move(*rules), ws, smallName);

    // Selection: the movements whose account a parameter row prefixes, table
    // after table, totalled per key by the reader threads in table order.
    const PrefixMatcher byAccount(parameters, "codigo");
    const TotalsPerKey emptyTotals(layout, f.key, {}, amounts, TotalsPerKey::Identity::First);
    TotalsInShards totals(emptyTotals);
    size_t runsBefore = 0, selected = 0;
    struct Run {
        TotalsPerKey totals;
        size_t count = 0;
        std::vector<size_t> matches = {};
        std::vector<Value> row = {};
    };
    for (const auto& name : f.sources) {
        const auto table = run.companyTable(name);
        const bool withCountry = DbfReader(table).schema().find("pais").has_value();
        const size_t codigo = movementRows.codigo();
        MovementSelection selection{table,
                                    {},
                                    movementRows.fields(withCountry),
                                    [&](std::string_view account) { return byAccount.matchesAny(account); },
                                    ld};
        forEachMovementInRuns<Run>(
            selection, [&] { return Run{emptyTotals}; },
            [&](Run& r, const RawRecord&, std::span<const Value> m) {
                byAccount.match(m[codigo].asText(), r.matches);
                if (movementRows.add(m, withCountry, r.matches, r.row, r.totals)) ++r.count;
            },
            [&](Run& r, size_t i) { totals.fold(runsBefore + i, std::move(r.totals)); },
            [&](Run& r) { selected += r.count; });
        runsBefore = totals.runsFolded();
    }
    if (!run.requireRows(selected)) return Outcome::Stopped;

    // One row per key with its exact sums, the small amounts folded, then
    // whole pesos and the format's own step.
    Table rows = totals.take().takeRows(Decimal::kScale);
    const std::vector<size_t>& amountAt = movementRows.amounts();
    if (f.small && threshold > Decimal()) {
        std::vector<size_t> keyAt;
        for (const auto& k : f.key) keyAt.push_back(*layout.find(k));
        foldSmallAmounts(rows, smallRows(rows, *f.small, threshold),
                         {keyAt, amountAt, movementRows.conceptColumn(), columns, smallName});
    }
    for (size_t c : amountAt)
        for (size_t r = 0; r < rows.rowCount(); ++r) rows.at(r, c) = Value::number(rows.at(r, c).asNumber().rounded(0));
    // A row whose every amount comes to nothing (movements that cancel out,
    // a balance closed) has nothing to report, and the authority refuses it.
    std::vector<bool> empty(rows.rowCount());
    for (size_t r = 0; r < rows.rowCount(); ++r)
        empty[r] = std::all_of(amountAt.begin(), amountAt.end(),
                               [&](size_t c) { return rows.at(r, c).asNumber().isZero(); });
    rows.removeRows(empty);
    rows.setLanguageDriver(ld);
    if (f.finish) f.finish(rows);
    run.close(rows, {.sortKeys = f.key});
    return Outcome::Done;
}

}  // namespace quenara
