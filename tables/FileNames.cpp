/*
 * Matches names against a folder's real entries instead of asking the system to open them, so the
 * result is the same where the file system itself distinguishes case. The table functions first
 * complete the name through tableFileName, then take the same path as plain files: list the
 * folder, compare folded names, return the spelling found on disk.
 */
#include "FileNames.h"

#include "CodePage.h"
#include "Platform.h"
#include "TableError.h"

namespace quenara {
namespace {

// A character of a UTF-8 name in upper case, as NTFS compares names: the
// ASCII letters and the accented letters of Latin-1 (á and Á, ñ and Ñ, ü and
// Ü, ÿ and Ÿ). A byte that is not UTF-8 stays itself, apart from every
// character.
char32_t nextFolded(std::string_view s, size_t& i) {
    const size_t at = i;
    const char32_t c = nextUtf8(s, i);
    // A real U+FFFD takes three bytes, so a one-byte advance marks a broken byte; values from
    // 0x110000 up lie past the last Unicode character and cannot equal one.
    if (i - at == 1 && c == 0xFFFD) return 0x110000 + static_cast<unsigned char>(s[at]);
    if (c >= U'a' && c <= U'z') return c - 32;
    // 0xF7 is the division sign; minus 32 it would become 0xD7, the multiplication sign.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    if (c == 0xFF) return 0x178;
    return c;
}

}  // namespace

bool sameFileName(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
        if (nextFolded(a, i) != nextFolded(b, j)) return false;
    // Both must be used up, or "ab" would equal "abc".
    return i == a.size() && j == b.size();
}

std::optional<std::filesystem::path> findFile(const std::filesystem::path& folder, std::string_view name) {
    std::optional<std::filesystem::path> found;
    std::vector<std::filesystem::path> names;
    // An empty folder means the current one; a folder that cannot be listed counts as holding no
    // match.
    if (!platform::listFolder(folder.empty() ? "." : folder, names)) return std::nullopt;
    for (const auto& entry : names) {
        std::string entryName = platform::pathToUtf8(entry);
        if (!sameFileName(entryName, name)) continue;
        // The loop goes on after a match just to reach this check.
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
    // A folder named like the table does not count.
    return f && std::filesystem::is_regular_file(platform::longForm(*f));
}

bool isPlainFolderName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
    return true;
}

}  // namespace quenara
