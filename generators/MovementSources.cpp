/*
 * Describes how a movement becomes a row of a format's working table. The layout reads the
 * source's field definitions once, keeps a map from working columns to movement values, and uses
 * it to fill rows and to tell which columns could be copied as stored. A second source must pass
 * the same-fields check before its movements go through the same layout. Beside it stand the test
 * on third-party accounts and the helpers that derive schemas for totals.
 */
#include "MovementSources.h"

#include <algorithm>
#include <stdexcept>

#include "DbfReader.h"
#include "MovementSelection.h"
#include "Platform.h"
#include "TableError.h"

namespace quenara {

std::vector<WorkingColumn> thirdPartyColumns(const std::string& conceptField) {
    std::vector<WorkingColumn> c = {WorkingColumn::from("cuenta", "cta_dir"), WorkingColumn::from("comproba"),
                                    WorkingColumn::from("codigo"), WorkingColumn::from("tipo"),
                                    WorkingColumn::from(conceptField, "cpt")};
    for (const char* f : {"tdoc", "nid", "dv", "regimen", "apl1", "apl2", "nom1", "nom2", "raz", "dir", "dpto", "mun"})
        c.push_back(WorkingColumn::from(f));
    return c;
}

// Two passes that must agree: the first collects the movement fields, skipping constants, and the
// second walks the columns again with `next` counting those same fields. Columns of field A, a
// constant and field B give fields {A, B} and the map {0, -1, 1}.
WorkingLayout::WorkingLayout(const std::filesystem::path& source, std::vector<WorkingColumn> columns)
    : source_(source), columns_(std::move(columns)) {
    for (const auto& c : columns_)
        if (!c.field.empty()) fields_.push_back(c.field);
    Table read = fieldsOf(source, fields_);
    sourceFields_ = read.schema();
    languageDriver_ = read.languageDriver();
    std::vector<FieldDef> defs;
    int next = 0;
    for (const auto& c : columns_) {
        if (c.field.empty()) {
            defs.push_back(c.constantField);
            fieldOf_.push_back(-1);
            continue;
        }
        const FieldDef& f = sourceFields_[static_cast<size_t>(next)];
        defs.push_back(c.name.empty() ? f : renamed(f, c.name));
        fieldOf_.push_back(next++);
    }
    schema_ = Schema(std::move(defs));
    // Looked up by its working name. Without such a column `nid_` keeps SIZE_MAX, which no column
    // index equals, so nothing gets trimmed.
    if (auto n = schema_.find("nid")) nid_ = *n;
}

size_t WorkingLayout::field(std::string_view name) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (sameName(fields_[i], name)) return i;
    throw std::out_of_range("no field named " + std::string(name));
}

// `row` is resized and every column overwritten, so a caller can reuse one vector for all
// movements.
void WorkingLayout::fill(std::span<const Value> movement, std::vector<Value>& row) const {
    row.resize(columns_.size());
    for (size_t i = 0; i < columns_.size(); ++i) {
        int f = fieldOf_[i];
        if (f < 0) row[i] = columns_[i].constant;
        else if (i == nid_) row[i] = Value::text(movement[static_cast<size_t>(f)].trimmed());
        else row[i] = movement[static_cast<size_t>(f)];
    }
}

std::vector<StoredField> WorkingLayout::storedFields(const std::filesystem::path& source) const {
    std::vector<std::pair<size_t, size_t>> copied;
    // `nid` is left out because fill() trims it, so its value may differ from the stored bytes;
    // constants have no stored field at all.
    for (size_t i = 0; i < columns_.size(); ++i)
        if (fieldOf_[i] >= 0 && i != nid_) copied.emplace_back(i, static_cast<size_t>(fieldOf_[i]));
    return quenara::storedFields(source, fields_, schema_, copied);
}

// A column qualifies only if type, length and decimals all match the source's. An amount of width
// 16 going into a sum field of width 20 is dropped, as its stored bytes would not fit the wider
// column as they are.
std::vector<StoredField> storedFields(const std::filesystem::path& source, const Columns& fields, const Schema& working,
                                      const std::vector<std::pair<size_t, size_t>>& copied) {
    DbfReader reader(source);
    std::vector<StoredField> stored;
    for (const auto& [column, value] : copied) {
        const FieldDef& w = working[column];
        const FieldDef& f = reader.schema()[reader.column(fields[value])];
        const bool kept = w.type == 'N' || w.type == 'F' || w.type == 'D';
        if (kept && f.type == w.type && f.length == w.length && f.decimals == w.decimals)
            stored.push_back({column, value, reader.column(fields[value])});
    }
    // Sorted by working column, whatever order `copied` came in.
    std::sort(stored.begin(), stored.end(),
              [](const StoredField& a, const StoredField& b) { return a.column < b.column; });
    return stored;
}

// Both schemas follow the order of `fields_`, so they are compared by position. The first
// difference throws.
void WorkingLayout::requireSameFields(const std::filesystem::path& other) const {
    Table read = fieldsOf(other, fields_);  // a missing field is already named by the reader
    for (size_t i = 0; i < fields_.size(); ++i) {
        const FieldDef& a = sourceFields_[i];
        const FieldDef& b = read.schema()[i];
        if (a.type != b.type || a.length != b.length || a.decimals != b.decimals)
            throw TableError(other, "el campo " + b.name + " no tiene el mismo tipo y ancho que en " +
                                        platform::pathToUtf8(source_.filename()));
    }
}

// "00012" is kept, since its five characters differ from the zeros; "000" is compared over three
// characters and left out; an empty account compares nothing with nothing, which counts as equal.
bool hasThirdPartyAccount(std::string_view cuenta) {
    static constexpr std::string_view zeros = "00000";
    std::string_view t = trimBlanks(cuenta);
    size_t n = std::min(t.size(), zeros.size());
    return t.substr(0, n) != zeros.substr(0, n);
}

Schema fieldsNamed(const Schema& from, const Columns& names, const Columns& sums) {
    std::vector<FieldDef> f;
    for (const auto& n : names) {
        auto i = from.find(n);
        if (!i) throw std::out_of_range("no field named " + n);
        FieldDef d = from[*i];
        // Widening leaves the field's name and its position as they were.
        if (std::any_of(sums.begin(), sums.end(), [&](const std::string& s) { return sameName(s, n); }))
            d = sumField(d);
        f.push_back(d);
    }
    return Schema(std::move(f));
}

// Takes only the decimals from `amount`, and its name when none is given.
FieldDef sumField(const FieldDef& amount, std::string_view name) {
    FieldDef f = FieldDef::numeric(name.empty() ? std::string_view(amount.name) : name, 20, amount.decimals);
    return f;
}

}  // namespace quenara
