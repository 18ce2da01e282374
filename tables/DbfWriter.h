#pragma once
// Writer of the program's own tables, in the variant with date-time fields
// (version 0x30) unless an existing table's version is kept. The file is
// written beside its target and renamed over it only when complete.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "FileOps.h"
#include "Table.h"

namespace quenara {

struct DbfWriteOptions {
    uint8_t version = 0x30;
    Durability durability = Durability::Synced;
};

// A working table of a run (see Durability::Working).
inline constexpr DbfWriteOptions kWorkingTable{.durability = Durability::Working};

// Writes `table` as a table file. `deleted`, when given, marks rows deleted
// (one flag per row). Text longer than its field is cut to the field's width,
// as every dBase engine does; a number that does not fit its field throws
// TableError naming the file and the field, and leaves the old file as it was.
void writeDbf(const std::filesystem::path& file, const Table& table, const std::vector<bool>* deleted = nullptr,
              DbfWriteOptions options = {});
// The same, written but neither synced nor put in place: the caller commits
// it (AtomicFile::commit syncs it first), from any thread, after whatever
// must come first.
std::unique_ptr<AtomicFile> writeDbfUncommitted(const std::filesystem::path& file, const Table& table,
                                                const std::vector<bool>* deleted = nullptr,
                                                DbfWriteOptions options = {});

// Writes a large table record by record, without holding it in memory; the
// record count is set when the file is committed.
class DbfAppender {
public:
    DbfAppender(const std::filesystem::path& file, Schema schema, uint8_t languageDriver = kCompanyLanguageDriver,
                DbfWriteOptions options = {});
    const Schema& schema() const { return schema_; }
    const std::filesystem::path& file() const { return out_.target(); }
    void append(std::span<const Value> row, bool deleted = false);
    // Records already encoded for this schema (see encodeField), `count` of them.
    void appendEncoded(std::string_view records, size_t count) {
        out_.write(records);
        count_ += count;
    }
    // The first step of commit() (see AtomicFile::sync): the table complete and synced.
    void sync();
    void commit();
    size_t count() const { return count_; }

private:
    AtomicFile out_;
    Schema schema_;
    uint8_t languageDriver_;
    uint8_t version_;
    std::string record_;
    size_t count_ = 0;
    bool synced_ = false;
};

// Encodes one value into the bytes of its field; false when it does not fit.
bool encodeField(const FieldDef& f, const Value& v, uint8_t version, char* out);

// A table file held whole in memory with its deletion marks, for the tables
// the program keeps (parameters, headers, minimum amounts): every change is a
// new complete file renamed over the old one.
class StoredTable {
public:
    static StoredTable load(const std::filesystem::path& file);  // deleted rows included
    static StoredTable create(const std::filesystem::path& file, Schema schema,
                              uint8_t languageDriver = kCompanyLanguageDriver);

    const std::filesystem::path& file() const { return file_; }
    Table& rows() { return rows_; }
    const Table& rows() const { return rows_; }
    std::vector<bool>& deleted() { return deleted_; }
    const std::vector<bool>& deleted() const { return deleted_; }
    uint8_t version() const { return version_; }

    // A field's index; a table without it throws TableError naming the file.
    size_t column(std::string_view name) const;
    Table visible() const;  // the rows not marked deleted
    size_t visibleCount() const;
    void append(std::vector<Value> row);  // a visible row
    void pack();                          // drop the marked rows
    // Adds a field at the end, every row holding `fill`.
    void addField(FieldDef f, const Value& fill);
    // Changes a field's definition keeping its values (a wider numeric field).
    void alterField(std::string_view name, FieldDef f);
    void save() const;  // write beside, rename over

private:
    std::filesystem::path file_;
    Table rows_;
    std::vector<bool> deleted_;
    uint8_t version_ = 0x30;
};

}  // namespace quenara
