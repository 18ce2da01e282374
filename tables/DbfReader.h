#pragma once
// Reader of dBase table files: dBase III, dBase IV, FoxBase/FoxPro 2 and the
// variant with date-time fields (0x30, 0x31, 0x32, with the 263-byte area
// after the field descriptors). Records are streamed in blocks and only the
// fields asked for are decoded, so memory follows what a step keeps.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Schema.h"
#include "Table.h"

namespace quenara {

// The variant with date-time fields (versions 0x30, 0x31, 0x32): its header
// carries a 263-byte trailer after the field descriptors, and it holds the
// types T, I, Y and B.
constexpr bool variantWithDateTime(uint8_t version) { return version == 0x30 || version == 0x31 || version == 0x32; }

struct DbfLayout {
    uint8_t version = 0x30;
    uint8_t languageDriver = kCompanyLanguageDriver;      // as stored, 0 resolved to the company's
    uint8_t storedLanguageDriver = 0;                     // the header's byte itself
    uint8_t textLanguageDriver = kCompanyLanguageDriver;  // the code page values decode text into
    uint32_t recordCount = 0;
    uint16_t headerLength = 0;
    uint16_t recordLength = 0;
    Schema schema;             // the visible fields (system fields such as _NullFlags left out)
    std::vector<int> offsets;  // byte offset of each visible field in a record
    bool hasDateTimeArea() const { return variantWithDateTime(version); }
};

// One record as stored: the deletion flag and the fields' bytes.
class RawRecord {
public:
    RawRecord(const DbfLayout& layout, std::string_view bytes, const std::filesystem::path& file)
        : layout_(&layout), bytes_(bytes), file_(&file) {}
    bool deleted() const { return !bytes_.empty() && bytes_[0] == '*'; }
    std::string_view field(size_t i) const {
        return bytes_.substr(static_cast<size_t>(layout_->offsets[i]), static_cast<size_t>(layout_->schema[i].length));
    }
    // The decoded value; a field that holds garbage throws TableError naming
    // the file, the field and the record.
    Value value(size_t i) const;
    std::string_view bytes() const { return bytes_; }
    void setRecordNumber(uint32_t n) { number_ = n; }
    uint32_t recordNumber() const { return number_; }

private:
    const DbfLayout* layout_;
    std::string_view bytes_;
    const std::filesystem::path* file_;
    uint32_t number_ = 0;
};

using RawFilter = std::function<bool(const RawRecord&)>;

class DbfReader {
public:
    // Opens the file and checks its header; throws TableError naming the file.
    explicit DbfReader(std::filesystem::path file);
    ~DbfReader();
    DbfReader(const DbfReader&) = delete;
    DbfReader& operator=(const DbfReader&) = delete;

    const DbfLayout& layout() const { return layout_; }
    // Text values decoded from here on are in the code page of
    // `languageDriver` (the table read into its tables' code page);
    // a character that code page lacks throws TableError naming the file,
    // field and record. Stored bytes (RawRecord::field) are untouched.
    void decodeTextAs(uint8_t languageDriver);
    const Schema& schema() const { return layout_.schema; }
    const std::filesystem::path& file() const { return file_; }
    size_t column(std::string_view name) const;  // throws TableError naming the file and field

    // Every record in stored order, deleted ones too, with its number (1-based).
    void scan(const std::function<void(const RawRecord&)>& visit);

    // The records first+1 to first+count as scan() gives them. They are read
    // from the file opened here with the layout read then, so a table that is
    // replaced or grows meanwhile still gives the records counted at open; a
    // range beyond them throws TableError. Several threads may read at once.
    void scanRecords(uint32_t first, uint32_t count, const std::function<void(const RawRecord&)>& visit) const;

    // The records not marked deleted for which `keep` holds (all when empty),
    // decoded into the asked columns (all when empty), in stored order.
    Table read(const std::vector<std::string>& columns = {}, const RawFilter& keep = {});

private:
    void scanBlocks(uint32_t first, uint32_t count, size_t blockBytes,
                    const std::function<void(const RawRecord&)>& visit) const;

    std::filesystem::path file_;
    int fd_ = -1;
    uint64_t fileSize_ = 0;
    DbfLayout layout_;
};

// The whole table at once, for the program's own small tables.
// The language-driver byte stored in a table file's header; 0 when the file
// carries none, is missing, is not a regular file or is too short (only the
// mark is wanted: reading the table reports what is wrong with it).
uint8_t storedLanguageDriver(const std::filesystem::path& file);

// The visible rows of a table; with `textLanguageDriver`, its text read into
// that driver's code page (see DbfReader::decodeTextAs).
Table readTable(const std::filesystem::path& file, const std::vector<std::string>& columns = {},
                uint8_t textLanguageDriver = 0);

// Why a field cannot stand in a table of the given variant (its type, a
// width its type does not have); empty when it can. The reader refuses such
// a descriptor and the writer such a field, so what one writes the other reads.
std::string fieldProblem(const FieldDef& f, uint8_t version);

// Decodes one field's bytes (used by the reader and the tests).
Value decodeField(const FieldDef& f, std::string_view bytes, uint8_t version, bool& ok);

}  // namespace quenara
