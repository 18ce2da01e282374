#pragma once
// The layout of the consolidated tables: the thirteen columns every movement
// table gives, each as wide as the widest of the months consolidated, then
// the sixteen added empty for the formats that fill them.
#include <filesystem>
#include <memory>
#include <vector>

#include "DbfReader.h"
#include "Schema.h"
#include "TableOps.h"

namespace quenara::consolidation {

// The thirteen columns every consolidated table takes, in this order.
inline const Columns kMovementColumns = {"codigo",  "tipo_comp", "comproba", "fecha_com", "tipo", "numero", "cta_dir",
                                         "detalle", "monto",     "origen",   "tipo_oper", "nit",  "vence"};
constexpr size_t kMonto = 8;
constexpr size_t kCtaDir = 6;

// A monthly or opening-balance table, opened with the thirteen columns found.
struct MovementSource {
    std::unique_ptr<DbfReader> reader;
    std::vector<size_t> columns;

    explicit MovementSource(const std::filesystem::path& file);
    FieldDef field(size_t i) const { return reader->schema()[columns[i]]; }
};

// Where the field `column` of a record of `schema` begins (after the deletion flag).
size_t fieldOffset(const Schema& schema, size_t column);

// One definition that holds the values of both: the widest of each part.
// Fields of different types are refused, naming `file`.
FieldDef widest(FieldDef a, const FieldDef& b, const std::filesystem::path& file);

// The thirteen columns as the consolidated table declares them: for a range
// of months, the widest definition of each column among the months.
std::vector<FieldDef> movementLayout(const std::vector<MovementSource*>& sources);

// The thirteen followed by the sixteen added columns.
Schema withAddedColumns(std::vector<FieldDef> f);

}  // namespace quenara::consolidation
