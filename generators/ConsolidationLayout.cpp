/*
 * Works out the columns of the consolidated tables from the field definitions of the tables read.
 * Each MovementSource looks up the movement columns once, in the fixed order, so one position
 * means the same field in every source and in the layouts built from them. movementLayout folds
 * the sources' definitions together through widest, and withAddedColumns completes the result as a
 * Schema.
 */
#include "ConsolidationLayout.h"

#include <algorithm>
#include <string>
#include <utility>

#include "TableError.h"

namespace quenara::consolidation {
namespace {

// The sixteen columns ALLTRACON and ALLTRACONX receive after the thirteen,
// left empty for the formats that fill them.
std::vector<FieldDef> addedMovementColumns() {
    return {FieldDef::text("cpt", 4),     FieldDef::numeric("tdoc", 2), FieldDef::text("tdoc1", 2),
            FieldDef::text("nid", 20),    FieldDef::text("munx", 25),   FieldDef::text("nombre", 80),
            FieldDef::text("regimen", 1), FieldDef::numeric("dv", 1),   FieldDef::text("apl1", 60),
            FieldDef::text("apl2", 60),   FieldDef::text("nom1", 60),   FieldDef::text("nom2", 60),
            FieldDef::text("raz", 250),   FieldDef::text("dir", 200),   FieldDef::numeric("dpto", 2),
            FieldDef::numeric("mun", 3)};
}

// The decimal point takes one place of the length: 12 with 2 decimals leaves 9.
int integerDigits(const FieldDef& f) { return f.length - f.decimals - (f.decimals > 0 ? 1 : 0); }

// The rounded amount is a whole number, as wide as the source's field.
FieldDef roundedAmount(const FieldDef& f) {
    // Only N and F lengths count digits; other numeric types get 20 places.
    const bool decimalText = f.type == 'N' || f.type == 'F';
    return FieldDef::numeric(f.name, decimalText ? f.length : 20, 0);
}

}  // namespace

MovementSource::MovementSource(const std::filesystem::path& file) : reader(std::make_unique<DbfReader>(file)) {
    for (const auto& name : kMovementColumns) columns.push_back(reader->column(name));
    if (!reader->schema()[columns[kMonto]].isNumeric()) throw TableError(file, "el campo MONTO no es numérico");
}

size_t fieldOffset(const Schema& schema, size_t column) {
    // Starts at 1 for the deletion flag; `column` may equal the column count, which gives the
    // whole record's length.
    size_t at = 1;
    for (size_t i = 0; i < column; ++i) at += static_cast<size_t>(schema[i].length);
    return at;
}

FieldDef widest(FieldDef a, const FieldDef& b, const std::filesystem::path& file) {
    // N against F is refused too, although both hold decimal text.
    if (a.type != b.type)
        throw TableError(file, "el campo " + b.name + " es de tipo " + std::string(1, b.type) +
                                   " y en los otros meses de tipo " + std::string(1, a.type));
    if (a.type == 'N' || a.type == 'F') {
        const int decimals = std::max(a.decimals, b.decimals);
        // Needs a's old decimals, so they are replaced only afterwards. Lengths 10,0 and 12,4 give
        // 10 + 4 + 1 = 15.
        a.length = std::max(integerDigits(a), integerDigits(b)) + decimals + (decimals > 0 ? 1 : 0);
        a.decimals = decimals;
    } else {
        a.length = std::max(a.length, b.length);
    }
    return a;
}

std::vector<FieldDef> movementLayout(const std::vector<MovementSource*>& sources) {
    std::vector<FieldDef> f;
    for (size_t i = 0; i < kMovementColumns.size(); ++i) {
        FieldDef d = sources.front()->field(i);
        // `sources` must not be empty; a type mismatch names the later table.
        for (size_t s = 1; s < sources.size(); ++s) d = widest(d, sources[s]->field(i), sources[s]->reader->file());
        f.push_back(i == kMonto ? roundedAmount(d) : d);
    }
    return f;
}

Schema withAddedColumns(std::vector<FieldDef> f) {
    // Appended last, so kMonto and kCtaDir still index the result.
    for (auto& d : addedMovementColumns()) f.push_back(std::move(d));
    return Schema(std::move(f));
}

}  // namespace quenara::consolidation
