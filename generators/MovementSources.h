#pragma once
// What the formats read from the classified movement tables: the working
// table's columns (movement fields under their working names, constants
// between them), the test that leaves out movements without a third party's
// account, and the rule that two tables read as one give the same columns.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Schema.h"
#include "Table.h"
#include "TableOps.h"

namespace quenara {

// One column of a working table: a field of the movement (under its own name
// or another), or a constant the format writes in every row.
struct WorkingColumn {
    std::string field;  // the movement's field; empty for a constant
    std::string name;   // the working table's name; empty keeps the field's
    FieldDef constantField;
    Value constant;

    static WorkingColumn from(std::string field, std::string name = {}) {
        return {std::move(field), std::move(name), {}, {}};
    }
    static WorkingColumn fixed(FieldDef f, Value v) { return {{}, {}, std::move(f), std::move(v)}; }
};

// A working column copied from a field of the movement: its column, the
// movement's value (among the selection's fields) and the field in the
// stored record.
struct StoredField {
    size_t column;
    size_t value;
    size_t field;
};

// The columns that every working table starts with, the concept column given:
// cta_dir (cuenta), comproba, codigo, tipo, cpt, tdoc, nid, dv, regimen,
// apl1, apl2, nom1, nom2, raz, dir, dpto, mun.
std::vector<WorkingColumn> thirdPartyColumns(const std::string& conceptField);

// The working table of a format over one movement table: the fields to read
// (in the order the selection hands them over), the working table's schema
// (movement fields keep their types and widths) and how a movement becomes a
// working row. `nid` is stored with its blanks trimmed at both ends.
class WorkingLayout {
public:
    WorkingLayout(const std::filesystem::path& source, std::vector<WorkingColumn> columns);

    const Columns& fields() const { return fields_; }
    const Schema& schema() const { return schema_; }
    uint8_t languageDriver() const { return languageDriver_; }
    size_t column(std::string_view name) const { return *schema_.find(name); }
    // The position of the movement field `name` among fields().
    size_t field(std::string_view name) const;
    // `movement` holds the values of fields(), in that order.
    void fill(std::span<const Value> movement, std::vector<Value>& row) const;
    // The numeric and date columns fill() copies from a field of `source`
    // (this layout's table or one of the same fields) unchanged.
    std::vector<StoredField> storedFields(const std::filesystem::path& source) const;

    // A second movement table read into the same working table must give the
    // same fields with the same types and widths; otherwise a TableError
    // naming that table.
    void requireSameFields(const std::filesystem::path& other) const;

private:
    std::filesystem::path source_;
    std::vector<WorkingColumn> columns_;
    Columns fields_;
    Schema sourceFields_;
    Schema schema_;
    std::vector<int> fieldOf_;  // per working column: index into fields(), or -1 for a constant
    size_t nid_ = SIZE_MAX;
    uint8_t languageDriver_ = kCompanyLanguageDriver;
};

// The numeric and date columns among `copied` (working column, movement
// value) of fields `fields` of `source`.
std::vector<StoredField> storedFields(const std::filesystem::path& source, const Columns& fields, const Schema& working,
                                      const std::vector<std::pair<size_t, size_t>>& copied);

// The account test of the formats that report per third party's account: the
// trimmed `cuenta` must not agree with "00000" over the length of the shorter
// of the two, so an empty account, one of one to five zeros and one that
// begins with five zeros are left out.
bool hasThirdPartyAccount(std::string_view cuenta);

// The fields of `from` named, in that order; those in `sums` as sumField.
Schema fieldsNamed(const Schema& from, const Columns& names, const Columns& sums = {});

// A field of a sum: the same type and decimals, twenty digits wide, so the
// total of many amounts fits.
FieldDef sumField(const FieldDef& amount, std::string_view name = {});

}  // namespace quenara
