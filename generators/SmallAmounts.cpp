/*
 * Takes the rows that count as small out of a table and appends one summed row per concept in
 * their place. Both routes stamp the same fixed cells through fillSmallAmountsRow, so grouping on
 * every column outside the sums comes down to grouping by concept. replaceSmallAmounts accepts any
 * predicate and works in the table's own schema. replaceWithinBand tests a SmallAmountBand,
 * collects its replacements in a separate layout and maps their totals back by field name.
 */
#include "SmallAmounts.h"

#include <algorithm>

#include "Pipeline.h"
#include "RecordRuns.h"

namespace quenara {

void fillSmallAmountsRow(Table& rows, size_t r) {
    const Schema& s = rows.schema();
    for (size_t c = 0; c < s.size(); ++c) {
        const std::string& name = s[c].name;
        // Callers write the concept after this call, and the sums too, since the last branch
        // blanks them.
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
    // A replacement keeps only its row's concept and sums: the rest is the
    // fixed row, made once.
    Table replacements(rows.schema(), rows.languageDriver());
    replacements.appendBlankRow();
    fillSmallAmountsRow(replacements, 0);
    // The fixed row is copied out because clearRows then empties the table, which goes on to
    // collect the real replacements.
    std::vector<Value> row(replacements.row(0).begin(), replacements.row(0).end());
    replacements.clearRows();
    std::vector<size_t> kept = {rows.column("cpt")};
    for (const auto& c : sums) kept.push_back(rows.column(c));
    const std::vector<size_t> replaced = indexesWhere(rows.rowCount(), [&](size_t r) { return small(rows.ref(r)); });
    if (replaced.empty()) return;
    std::vector<bool> remove(rows.rowCount(), false);
    for (size_t r : replaced) {
        remove[r] = true;
        // One buffer serves all replaced rows: each pass overwrites every kept column, so nothing
        // carries over from the row before.
        for (size_t c : kept) row[c] = rows.at(r, c);
        replacements.appendRow(row);
    }
    // `remove` has one flag per original row, so the removal has to come before the totals are
    // appended.
    rows.removeRows(remove);
    Columns identity;
    for (const auto& f : rows.schema().fields())
        if (std::find_if(sums.begin(), sums.end(), [&](const std::string& s) { return sameName(s, f.name); }) ==
            sums.end())
            identity.push_back(f.name);
    // Every column but the concept is fixed, so this is one row per concept.
    Table grouped = groupSum(replacements, identity, sums);
    // appendRow takes cells by position, so the grouped columns are first put in the order of
    // `rows`.
    Columns order;
    for (const auto& f : rows.schema().fields()) order.push_back(f.name);
    Table appended = project(grouped, order);
    for (size_t r = 0; r < appended.rowCount(); ++r) rows.appendRow(appended.row(r));
}

// Takes column indexes so that the caller looks the names up once per table, not per row. With
// belowZero and m = 500, the amounts -500 and 0 hold, while -501 and 1 do not.
bool SmallAmountBand::holds(const RowRef& row, size_t cpt, size_t amount) const {
    std::string_view c = row[cpt].asText();
    if (std::find(concepts.begin(), concepts.end(), c) == concepts.end()) return false;
    const Decimal v = row[amount].asNumber();
    return low <= v && v <= high;
}

Schema replacementLayout(const std::vector<FieldDef>& middle, const std::vector<std::string>& amounts) {
    std::vector<FieldDef> f = {FieldDef::text("cpt", 4),   FieldDef::numeric("tdoc", 2), FieldDef::text("nid", 25),
                               FieldDef::numeric("dv", 1), FieldDef::text("apl1", 60),   FieldDef::text("apl2", 60),
                               FieldDef::text("nom1", 60), FieldDef::text("nom2", 60),   FieldDef::text("raz", 250)};
    f.insert(f.end(), middle.begin(), middle.end());
    f.push_back(FieldDef::numeric("pais", 3));
    for (const auto& a : amounts) f.push_back(FieldDef::numeric(a, 20));
    return Schema(std::move(f));
}

Table replaceWithinBand(Table& rows, const SmallAmountBand& band, const Columns& sums, const Schema& layout) {
    const size_t cpt = rows.column("cpt"), amount = rows.column(band.amount);
    // `from` and `to` run in parallel: the same sum's column in `rows` and in `layout`. Every sum,
    // and cpt, must be a field of `layout`, as the result of find is dereferenced directly.
    std::vector<size_t> from, to;
    for (const auto& s : sums) {
        from.push_back(rows.column(s));
        to.push_back(*layout.find(s));
    }
    const size_t layoutCpt = *layout.find("cpt");
    Table replacements(layout, rows.languageDriver());
    std::vector<bool> remove(rows.rowCount(), false);
    for (size_t r = 0; r < rows.rowCount(); ++r) {
        if (!band.holds(rows.ref(r), cpt, amount)) continue;
        remove[r] = true;
        replacements.appendBlankRow();
        const size_t last = replacements.rowCount() - 1;
        fillSmallAmountsRow(replacements, last);
        replacements.at(last, layoutCpt) = rows.at(r, cpt);
        // Rounding comes before summing, so 10.4 and 10.4 total 20, where rounding their sum would
        // give 21. The band was tested on the unrounded amount.
        for (size_t i = 0; i < from.size(); ++i)
            replacements.at(last, to[i]) = Value::number(rows.at(r, from[i]).asNumber().rounded(0));
    }
    if (replacements.empty()) return replacements;
    rows.removeRows(remove);

    // Every column but the concept is fixed: one row per concept, ascending.
    Columns identity;
    for (const auto& f : layout.fields())
        if (std::none_of(sums.begin(), sums.end(), [&](const std::string& s) { return sameName(s, f.name); }))
            identity.push_back(f.name);
    const Table perConcept = groupSum(replacements, identity, sums);
    // For each column of `rows`, its index in the totals, or -1 where the layout has no such
    // field; those cells are appended blank. Layout fields that `rows` lacks survive only in the
    // returned table.
    std::vector<int> source;
    for (const auto& f : rows.schema().fields()) {
        auto i = perConcept.schema().find(f.name);
        source.push_back(i ? static_cast<int>(*i) : -1);
    }
    std::vector<Value> row(rows.columnCount());
    for (size_t r = 0; r < perConcept.rowCount(); ++r) {
        for (size_t c = 0; c < row.size(); ++c)
            row[c] = source[c] < 0 ? Table::blankOf(rows.schema()[c])
                                   : perConcept.at(r, static_cast<size_t>(source[c]));
        rows.appendRow(row);
    }
    return replacements;
}

}  // namespace quenara
