#pragma once
// The worksheet export: a table as an Excel 2.x (BIFF2) worksheet. First row
// the field names, then one row per record in the table's order; numbers as
// numbers, dates as dates, text as text in the table's code page (declared in
// the file). The file is written beside its target and renamed over it.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "Table.h"

namespace quenara {

// The Excel 2.x sheet's limits; the header row counts as one of the rows.
constexpr size_t kWorksheetMaxRows = 16384;
constexpr size_t kWorksheetMaxColumns = 256;

// Writes `table` to `file` exactly as named. Throws TableError naming the file,
// leaving an existing file as it was, when the table exceeds the limits or the
// file cannot be written.
// `beforeCommit`, when given, runs once the sheet is written and synced and
// before it is put in place (a file that must be in place first).
void writeWorksheet(const std::filesystem::path& file, const Table& table,
                    const std::function<void()>& beforeCommit = {});
// The same for the rows `rows` of `table`, in that order.
void writeWorksheet(const std::filesystem::path& file, const Table& table, std::span<const size_t> rows,
                    const std::function<void()>& beforeCommit = {});

// The worksheet export: `name` without extension, ".xls" appended, in `folder`.
// Returns the file written.
std::filesystem::path exportWorksheet(const std::filesystem::path& folder, const std::string& name, const Table& source,
                                      const std::function<void()>& beforeCommit = {});
std::filesystem::path exportWorksheet(const std::filesystem::path& folder, const std::string& name, const Table& source,
                                      std::span<const size_t> rows, const std::function<void()>& beforeCommit = {});

}  // namespace quenara
