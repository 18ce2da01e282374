/*
 * Keeps a parameter table and the working copy edited in its place. buildWorkingCopy takes the
 * visible rows out into the copy, the blank-field helpers test or mark rows there, and
 * saveParameters puts the copy's visible rows back into the table. Rows are removed by setting a
 * deleted flag, and packTable later drops the flagged ones from the file. The copy and the
 * `loaded` rows are matched by row number, so between building and saving, rows of the copy may be
 * flagged or appended but not removed or reordered.
 */
#include "ParameterTable.h"

#include "CodePage.h"
#include "DbfReader.h"
#include "FileNames.h"
#include "Layouts.h"
#include "TableError.h"
#include "TableOps.h"
#include "WorksheetWriter.h"

namespace quenara {

namespace {

// Turns a missing field into a TableError that names the file, so callers can use the index
// without a check of their own.
size_t columnOf(const StoredTable& table, std::string_view field) {
    if (auto c = table.rows().schema().find(field)) return *c;
    throw TableError(table.file(), "falta el campo " + FieldDef::upper(field));
}

bool blank(const Value& v) { return v.trimmed().empty(); }

}  // namespace

std::filesystem::path parameterTablePath(const std::filesystem::path& companyFolder, int format) {
    return resolveTable(companyFolder, parameterTableName(format));
}

std::string workingCopyName(int format) { return workingCopyName(std::to_string(format)); }
std::string workingCopyName(std::string_view stem) { return "TmpFormato" + std::string(stem); }

std::filesystem::path workingCopyPath(const std::filesystem::path& companyFolder, int format) {
    return resolveTable(companyFolder, workingCopyName(format));
}

StoredTable buildWorkingCopy(const std::filesystem::path& companyFolder, int format,
                             const std::vector<std::string>& fields, Table* loaded) {
    return buildWorkingCopy(parameterTablePath(companyFolder, format), workingCopyPath(companyFolder, format), fields,
                            loaded);
}

StoredTable buildWorkingCopy(const std::filesystem::path& table, const std::filesystem::path& copyFile,
                             const std::vector<std::string>& fields, Table* loaded) {
    const StoredTable parameters = StoredTable::load(table);
    // Checked before the copy is created, so a table that lacks a field fails without touching an
    // earlier working copy.
    for (const std::string& f : fields) columnOf(parameters, f);
    StoredTable copy = StoredTable::create(copyFile, Schema(), parameters.rows().languageDriver());
    Table visible = parameters.visible();
    copy.rows() = project(visible, fields);
    // The rows were assigned directly, past the flags, so the flags are sized again to one per
    // row; all are false because only visible rows were taken.
    copy.deleted().assign(copy.rows().rowCount(), false);
    copy.save();
    // Moved only after the projection has read it. Row r here is row r of the copy, which
    // saveParameters depends on.
    if (loaded) *loaded = std::move(visible);
    return copy;
}

bool anyBlank(const StoredTable& table, std::string_view field) {
    const size_t c = columnOf(table, field);
    for (size_t r = 0; r < table.rows().rowCount(); ++r)
        if (!table.deleted()[r] && blank(table.rows().at(r, c))) return true;
    return false;
}

// Only sets flags in memory. The rows keep their places, so the copy still lines up with the
// loaded rows, and saveParameters skips the flagged ones.
bool markBlankDeleted(StoredTable& table, std::string_view field) {
    const size_t c = columnOf(table, field);
    bool any = false;
    for (size_t r = 0; r < table.rows().rowCount(); ++r)
        if (!table.deleted()[r] && blank(table.rows().at(r, c))) {
            table.deleted()[r] = true;
            any = true;
        }
    return any;
}

size_t deleteAccountRows(const std::filesystem::path& table, std::string_view codeField, std::string_view code) {
    StoredTable stored = StoredTable::load(table);
    const size_t c = columnOf(stored, codeField);
    const std::string_view wanted = trimBlanks(code);
    size_t marked = 0;
    for (size_t r = 0; r < stored.rows().rowCount(); ++r)
        if (!stored.deleted()[r] && stored.rows().at(r, c).trimmed() == wanted) {
            stored.deleted()[r] = true;
            ++marked;
        }
    // Without a match the file isn't rewritten.
    if (marked) stored.save();
    return marked;
}

// `values` must name at least one field: with nothing to compare, the first visible row would
// count as a match. Of several identical rows, one goes per call.
bool deleteMatchingRow(const std::filesystem::path& table, const std::vector<std::pair<std::string, Value>>& values) {
    StoredTable stored = StoredTable::load(table);
    std::vector<size_t> columns;
    for (const auto& v : values) columns.push_back(columnOf(stored, v.first));
    // Texts are compared without their padding, so "retp" equals "retp  "; other kinds must be
    // equal as they stand.
    auto same = [](const Value& a, const Value& b) {
        return a.kind() == Value::Kind::Text && b.kind() == Value::Kind::Text ? a.trimmed() == b.trimmed() : a == b;
    };
    for (size_t r = 0; r < stored.rows().rowCount(); ++r) {
        if (stored.deleted()[r]) continue;
        bool all = true;
        for (size_t i = 0; i < values.size() && all; ++i) all = same(stored.rows().at(r, columns[i]), values[i].second);
        if (!all) continue;
        stored.deleted()[r] = true;
        stored.save();
        return true;
    }
    return false;
}

// Each field of a new row is taken from the working copy if it has it, else from the loaded row of
// the same number, else left blank. With no `loaded` given, the fields outside the copy all become
// blank.
void saveParameters(const std::filesystem::path& table, const StoredTable& workingCopy, const Table& loaded) {
    StoredTable stored = StoredTable::load(table);
    const Schema& schema = stored.rows().schema();
    const Schema& source = workingCopy.rows().schema();
    // Where each of the table's fields comes from in the working copy, and
    // for the others in the loaded rows.
    std::vector<std::optional<size_t>> from, carried;
    for (const FieldDef& f : schema.fields()) {
        from.push_back(source.find(f.name));
        carried.push_back(loaded.schema().find(f.name));
    }
    // Without this check, a column of the copy that the table lacks would be dropped silently, and
    // the user's entries with it.
    for (const FieldDef& f : source.fields())
        if (!schema.has(f.name)) throw TableError(table, "falta el campo " + f.name);

    // Must come before the appends, or the new rows would be marked too. The old rows stay in the
    // file until packTable: 3 stored rows and a copy of 4 with 1 flagged leave 6 rows, 3 of them
    // visible.
    stored.deleted().assign(stored.rows().rowCount(), true);
    for (size_t r = 0; r < workingCopy.rows().rowCount(); ++r) {
        if (workingCopy.deleted()[r]) continue;
        std::vector<Value> row;
        row.reserve(schema.size());
        // r also counts the flagged rows skipped above; counting only the written ones would give
        // a row the hidden fields of another account.
        const bool wasLoaded = r < loaded.rowCount();
        for (size_t c = 0; c < schema.size(); ++c)
            row.push_back(from[c]                   ? workingCopy.rows().at(r, *from[c])
                          : wasLoaded && carried[c] ? loaded.at(r, *carried[c])
                                                    : Table::blankOf(schema[c]));
        stored.append(std::move(row));
    }
    stored.save();
}

void packTable(const std::filesystem::path& table) {
    StoredTable stored = StoredTable::load(table);
    // Equal counts mean no row is marked, so the rewrite is spared.
    if (stored.visibleCount() == stored.rows().rowCount()) return;
    stored.pack();
    stored.save();
}

bool accountExists(const std::filesystem::path& companyFolder, std::string_view code, uint8_t languageDriver) {
    DbfReader chart(resolveTable(companyFolder, "tmmae"));
    std::string wanted(trimBlanks(code));
    const CodePage from = codePageOf(languageDriver);
    const CodePage to = codePageOf(chart.layout().languageDriver);
    // The comparison below is on bytes, so the code must first be in the chart's code page; an
    // accented letter may have different bytes in each.
    if (from != to) {
        // A code with a character the chart's code page lacks is in no row of it.
        auto converted = convertText(wanted, from, to);
        if (!converted) return false;
        wanted = *converted;
    }
    const size_t c = chart.column("codigo");
    bool found = false;
    // Compared on the stored bytes; nothing is kept.
    chart.read({"codigo"}, [&](const RawRecord& rec) {
        if (!found && !rec.deleted() && trimBlanks(rec.field(c)) == wanted) found = true;
        return false;
    });
    return found;
}

std::string parameterPrintName(int format) { return parameterPrintName(std::to_string(format)); }
// The escapes are the UTF-8 bytes of "ó". A hex escape runs on over any hex digits after it; the
// "n" that follows isn't one, so the literal needs no split.
std::string parameterPrintName(std::string_view stem) { return "Parametrizaci\xC3\xB3n" + std::string(stem); }

std::filesystem::path writeParameterPrint(const std::filesystem::path& companyFolder, int format,
                                          const StoredTable& workingCopy, const std::vector<std::string>& columns,
                                          Table* written) {
    return writeParameterPrint(resolveFile(companyFolder, parameterPrintName(format) + ".XLS"), workingCopy, columns,
                               written);
}

std::filesystem::path writeParameterPrint(const std::filesystem::path& file, const StoredTable& workingCopy,
                                          const std::vector<std::string>& columns, Table* written) {
    // A missing column is reported before the worksheet is written, so an earlier print stays as
    // it was.
    for (const std::string& f : columns) columnOf(workingCopy, f);
    Table rows = project(workingCopy.visible(), columns);
    writeWorksheet(file, rows);
    // Handed over last, since the move empties `rows`, which the worksheet needs.
    if (written) *written = std::move(rows);
    return file;
}

}  // namespace quenara
