#pragma once
// File and table names resolve without regard to letter case on every file
// system, as NTFS resolves them: form1001, FORM1001.DBF and Form1001.dbf name
// one file, and so do AÑO1 and año1.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quenara {

// Whether two UTF-8 names are one without regard to case (ASCII and the
// accented letters of Latin-1).
bool sameFileName(std::string_view a, std::string_view b);

// The existing file of `folder` whose name equals `name` without regard to
// case; nullopt when there is none. Two spellings of the name in the folder
// are an error (TableError naming both).
std::optional<std::filesystem::path> findFile(const std::filesystem::path& folder, std::string_view name);

// The existing spelling, or folder / name as given when the file is new.
std::filesystem::path resolveFile(const std::filesystem::path& folder, std::string_view name);

// A table name: ".dbf" is added when the name has no extension
// ("todos" -> todos.dbf, "TMTRACON.00" stays).
std::string tableFileName(std::string_view name);
std::optional<std::filesystem::path> findTable(const std::filesystem::path& folder, std::string_view name);
std::filesystem::path resolveTable(const std::filesystem::path& folder, std::string_view name);
bool tableExists(const std::filesystem::path& folder, std::string_view name);

// A plain folder name: not empty, no separator, not "." or "..", no drive.
bool isPlainFolderName(std::string_view name);

}  // namespace quenara
