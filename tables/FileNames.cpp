/*
 * Finds files by listing the folder and comparing each name, so a lookup costs a directory scan.
 * Table lookups first complete the name with tableFileName, then go through findFile like the
 * rest, so its TableError for an ambiguous name reaches their callers too. Nothing is cached: each
 * call lists the folder again.
 */
#include "FileNames.h"

#include "Platform.h"
#include "Schema.h"
#include "TableError.h"

namespace quenara {

std::optional<std::filesystem::path> findFile(const std::filesystem::path& folder, std::string_view name) {
    std::optional<std::filesystem::path> found;
    std::vector<std::filesystem::path> names;
    // A folder that cannot be listed counts as one without the file.
    if (!platform::listFolder(folder.empty() ? "." : folder, names)) return std::nullopt;
    for (const auto& entry : names) {
        std::string entryName = platform::pathToUtf8(entry);
        if (!sameName(entryName, name)) continue;
        // The scan goes on after a match, as only a full pass reveals a second spelling.
        if (found)
            throw TableError(
                folder / platform::pathFromUtf8(name),
                "el nombre existe con dos escrituras: " + platform::pathToUtf8(found->filename()) + " y " + entryName);
        found = folder / entry;
    }
    return found;
}

std::filesystem::path resolveFile(const std::filesystem::path& folder, std::string_view name) {
    if (auto f = findFile(folder, name)) return *f;
    return folder / platform::pathFromUtf8(name);
}

std::string tableFileName(std::string_view name) {
    std::string n(name);
    // A dot anywhere counts as an extension, so "a.b" gets no ".dbf".
    if (n.find('.') == std::string::npos) n += ".dbf";
    return n;
}

std::optional<std::filesystem::path> findTable(const std::filesystem::path& folder, std::string_view name) {
    return findFile(folder, tableFileName(name));
}

std::filesystem::path resolveTable(const std::filesystem::path& folder, std::string_view name) {
    return resolveFile(folder, tableFileName(name));
}

bool tableExists(const std::filesystem::path& folder, std::string_view name) {
    auto f = findTable(folder, name);
    // A folder bearing the table's name does not count.
    return f && std::filesystem::is_regular_file(platform::longForm(*f));
}

bool isPlainFolderName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
    return true;
}

}  // namespace quenara
