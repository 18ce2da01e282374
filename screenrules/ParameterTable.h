#pragma once
// The rules of a format's parameter table FORMnnnn as its editor keeps it:
// the working copy TmpFormatonnnn the editor works on, the save that
// replaces the table's rows by the working copy's, the deletion of one
// account's rows at once, the removal of marked rows on closing, the test of
// a typed account code against the chart of accounts, and the print.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "DbfWriter.h"
#include "Table.h"

namespace quenara {

// FORMnnnn in the company folder, in whatever spelling the folder holds it.
std::filesystem::path parameterTablePath(const std::filesystem::path& companyFolder, int format);
// "TmpFormato1002": the editor's working copy, a table of the company folder.
std::string workingCopyName(int format);
std::filesystem::path workingCopyPath(const std::filesystem::path& companyFolder, int format);
// The same of a table named by its stem ("1001_ag2025", "CORRESP_ag2025"):
// "TmpFormato1001_ag2025".
std::string workingCopyName(std::string_view stem);

// Builds the working copy afresh, replacing any earlier file of its name:
// the `fields` of every visible row of the parameter table, in the table's
// order, with the table's field types and code page. `fields` start with the
// account code. `loaded`, when given, receives those rows whole, every field
// of the table: what a save carries into the fields the editor does not show.
// Throws TableError naming the file that cannot be read or written, or the
// table that lacks one of the fields.
StoredTable buildWorkingCopy(const std::filesystem::path& companyFolder, int format,
                             const std::vector<std::string>& fields, Table* loaded = nullptr);
// The same from the parameter table `table` into the file `copy`.
StoredTable buildWorkingCopy(const std::filesystem::path& table, const std::filesystem::path& copy,
                             const std::vector<std::string>& fields, Table* loaded = nullptr);

// True when a visible row of `table` holds nothing but blanks in `field`.
bool anyBlank(const StoredTable& table, std::string_view field);

// Marks deleted the visible rows whose `field` is blank; false when there
// was none. The caller saves.
bool markBlankDeleted(StoredTable& table, std::string_view field);

// Marks deleted, in the parameter table file, every visible row whose
// account code, trimmed, equals `code` trimmed, and saves it at once: a code
// that only begins like others ("2.3.65" beside "2.3.65.01") takes no other
// row with it. An empty `code` takes the rows whose code is blank. Returns
// the rows marked.
size_t deleteAccountRows(const std::filesystem::path& table, std::string_view codeField, std::string_view code);

// Marks deleted, in the parameter table file, the first visible row whose
// fields named in `values` hold those values (text trimmed), and saves it at
// once: a later set's table keeps an account on several rows (a column each),
// and only the row removed goes. False when no row matches.
bool deleteMatchingRow(const std::filesystem::path& table, const std::vector<std::pair<std::string, Value>>& values);

// The save: every row of the parameter table is marked deleted and every
// visible row of the working copy appended after them, in its order, by
// field name. The table's other fields (the account descriptions `tipoval`
// of 1001, its `montoval`, ...) come from `loaded`, the rows the copy was
// built from: row r of the copy is row r of `loaded` while r is below its
// count, and rows appended since, past them, have those fields blank or zero.
void saveParameters(const std::filesystem::path& table, const StoredTable& workingCopy, const Table& loaded = {});

// Removes the marked rows from the file; a table without any is left as it
// is.
void packTable(const std::filesystem::path& table);

// Whether the chart of accounts tmmae holds a row whose `codigo` equals
// `code`, both trimmed: exact, letter case included, whatever the row's
// `aplica`. `code` is in the code page of `languageDriver`. Throws
// TableError naming tmmae when it cannot be read.
bool accountExists(const std::filesystem::path& companyFolder, std::string_view code, uint8_t languageDriver);

// The print's report name: "Parametrización1002" (UTF-8, as the file's name).
std::string parameterPrintName(int format);
std::string parameterPrintName(std::string_view stem);  // "Parametrización1001_ag2025"

// Writes the print: the visible rows of the working copy, in its order, with
// the `columns` (field names in the first row), as the worksheet report
// name + ".XLS" in the company folder, replacing an earlier one. Returns the
// file and hands back the rows written. Throws TableError naming the file.
std::filesystem::path writeParameterPrint(const std::filesystem::path& companyFolder, int format,
                                          const StoredTable& workingCopy, const std::vector<std::string>& columns,
                                          Table* written = nullptr);
// The same into `file`.
std::filesystem::path writeParameterPrint(const std::filesystem::path& file, const StoredTable& workingCopy,
                                          const std::vector<std::string>& columns, Table* written = nullptr);

}  // namespace quenara
