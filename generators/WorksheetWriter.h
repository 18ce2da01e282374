#pragma once
// The worksheet export: a table as an Excel 2.x (BIFF2) worksheet. First row
// the field names, then one row per record in the table's order; numbers as
// numbers, dates as dates, text as text in the table's code page (declared in
// the file). The file is written beside its target and renamed over it.
#include <filesystem>
#include <string>

#include "Table.h"

namespace quenara {

// Writes `table` to `file` exactly as named. Throws TableError naming the file.
void writeWorksheet(const std::filesystem::path& file, const Table& table);

// The worksheet export: `name` without extension, ".xls" appended, in `folder`.
// Returns the file written.
std::filesystem::path exportWorksheet(const std::filesystem::path& folder, const std::string& name,
                                      const Table& source);

}  // namespace quenara
