#pragma once
// The lists of the account picker, "Directorio de Cuentas", over the chart of
// accounts tmmae: the full list, where typing positions it, and the filter.
// Everything compares the tables' own bytes; the search texts are data that
// is matched here, never part of a query's text.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CodePage.h"
#include "Table.h"

namespace quenara {

// `codigo` and `nombre` of every visible row of tmmae whose `aplica` is
// blank, ascending by `codigo`, in tmmae's code page. Throws TableError
// naming tmmae when it cannot be read.
Table accountDirectory(const std::filesystem::path& companyFolder);

// The first row from the top whose `column` begins with `prefix` (as stored,
// letter case counting); an empty prefix is the first row. nullopt when no
// row begins so.
std::optional<size_t> firstRowStartingWith(const Table& list, size_t column, std::string_view prefix);

// Whether `pattern` occurs in `text` as an SQL LIKE with "%" added at both
// ends reads it: "_" stands for any one character, "%" for any run of
// characters (none included), every other character for itself.
bool likeContains(std::string_view text, std::string_view pattern);

// What "FILTRAR" is asked to do with a search text.
struct AccountFilter {
    enum class Kind {
        Clear,         // blank text: back to the full list
        Build,         // a new filtered list from the full list
        KeepPrevious,  // two or more "+": the previous filtered list again
    };
    Kind kind = Kind::Clear;
    // Build: one term, or the two around the "+" (inner blanks kept, either
    // may be empty); upper case, in the list's code page.
    std::vector<std::string> terms;
};

// Reads a search text given in the list's code page: trimmed, put in upper
// case and split at its "+".
AccountFilter parseAccountFilter(std::string_view text, CodePage cp);

// The rows of `full`, in its order, for which every term occurs in `codigo`
// or in the upper-cased `nombre`, each taken as stored (padded to its
// field's width).
Table filterAccounts(const Table& full, const std::vector<std::string>& terms);

}  // namespace quenara
