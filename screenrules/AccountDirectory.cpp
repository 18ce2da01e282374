/*
 * Loads the chart of accounts as a two-column list in code order, finds the row a typed prefix
 * lands on, and narrows the list by search terms. A search text goes through parseAccountFilter,
 * which upper-cases and splits it; its terms then go to filterAccounts, which tests them row by
 * row with likeContains. No state is kept between calls, so the caller holds the full list and any
 * filtered one. Terms must already be in upper case and in the table's code page, because
 * filterAccounts folds only the name and compares bytes.
 */
#include "AccountDirectory.h"

#include "DbfReader.h"
#include "FileNames.h"
#include "TableOps.h"

namespace quenara {

namespace {

// The whole of `text` against the whole of `pattern`: "%" any run, "_" any
// one character. A "%" that fails is retried one character further on, so
// the work stays within text length times pattern length.
bool likeMatches(std::string_view text, std::string_view pattern) {
    size_t t = 0, p = 0;
    // npos in starP means no "%" has been met yet, so a mismatch is final.
    size_t starP = std::string_view::npos, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '%') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && (pattern[p] == '_' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (starP != std::string_view::npos) {
            // Text "aab" against "%ab": "b" fails on the second "a", so the "%" takes in the first
            // "a" and "ab" matches from index 1.
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '%') ++p;
    return p == pattern.size();
}

// The value as its field stores it: padded with blanks to the field's width.
std::string stored(const Value& v, const FieldDef& f) {
    std::string s(v.asText());
    // Pads but never cuts. The blanks let the term "CAJA " match a shorter name that ends in
    // "CAJA".
    if (s.size() < static_cast<size_t>(f.length)) s.resize(static_cast<size_t>(f.length), ' ');
    return s;
}

}  // namespace

Table accountDirectory(const std::filesystem::path& companyFolder) {
    DbfReader chart(resolveTable(companyFolder, "tmmae"));
    const size_t aplica = chart.column("aplica");
    Table accounts = chart.read({"codigo", "nombre"},
                                [aplica](const RawRecord& rec) { return trimBlanks(rec.field(aplica)).empty(); });
    return orderBy(accounts, {"codigo"});
}

std::optional<size_t> firstRowStartingWith(const Table& list, size_t column, std::string_view prefix) {
    for (size_t r = 0; r < list.rowCount(); ++r)
        if (list.at(r, column).asText().starts_with(prefix)) return r;
    return std::nullopt;
}

bool likeContains(std::string_view text, std::string_view pattern) {
    std::string wrapped;
    wrapped.reserve(pattern.size() + 2);
    wrapped += '%';
    wrapped += pattern;
    wrapped += '%';
    return likeMatches(text, wrapped);
}

AccountFilter parseAccountFilter(std::string_view text, CodePage cp) {
    const std::string p = upperCase(trimBlanks(text), cp);
    AccountFilter filter;
    if (p.empty()) return filter;
    const size_t plus = p.find('+');
    if (plus == std::string::npos) {
        filter.kind = AccountFilter::Kind::Build;
        filter.terms = {p};
    } else if (p.find('+', plus + 1) == std::string::npos) {
        filter.kind = AccountFilter::Kind::Build;
        // "CAJA+11" gives "CAJA" and "11"; "+11" gives an empty first term, which likeContains
        // turns into "%%" and every row passes.
        filter.terms = {p.substr(0, plus), p.substr(plus + 1)};
    } else {
        filter.kind = AccountFilter::Kind::KeepPrevious;
    }
    return filter;
}

Table filterAccounts(const Table& full, const std::vector<std::string>& terms) {
    const size_t codigo = full.column("codigo");
    const size_t nombre = full.column("nombre");
    const CodePage cp = codePageOf(full.languageDriver());
    const FieldDef& codigoField = full.schema()[codigo];
    const FieldDef& nombreField = full.schema()[nombre];
    return where(full, [&](const RowRef& row) {
        const std::string code = stored(row[codigo], codigoField);
        const std::string name = upperCase(stored(row[nombre], nombreField), cp);
        for (const std::string& term : terms)
            if (!likeContains(code, term) && !likeContains(name, term)) return false;
        return true;
    });
}

}  // namespace quenara
