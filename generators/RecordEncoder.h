#pragma once
// The bytes of a consolidated table's record, made straight from the bytes
// of a movement table's record.
#include <filesystem>
#include <string>
#include <vector>

#include "ConsolidationLayout.h"

namespace quenara::consolidation {

// Writes a source record as a record of a consolidated table: the thirteen
// columns (the amount given, already rounded), then the added columns blank.
// Text already in the tables' code page and valid dates are copied as
// stored, which is what decoding and encoding them gives; any other field
// goes through its value, so a damaged one is refused as the reader refuses it.
class RecordEncoder {
public:
    // `blanks`: the definitions whose blank values fill the added columns;
    // `file`: the table written, named by a value that does not fit.
    RecordEncoder(const MovementSource& source, const Schema& target, const Schema& blanks, std::filesystem::path file);
    size_t length() const { return blank_.size(); }

    // Appends the record's bytes to `out`.
    void encode(const RawRecord& rec, const Decimal& amount, std::string& out) const;

private:
    enum class Copy { Value, Text, Date, Amount };
    struct Column {
        Copy copy;
        size_t source;       // the source's column
        size_t from, width;  // its bytes in the source record
        size_t to;           // the offset in the written record
        FieldDef field;      // as written
    };

    void put(const FieldDef& f, const Value& v, char* out) const;

    std::filesystem::path file_;
    std::string blank_;  // deletion flag and added columns; the thirteen are written over
    std::vector<Column> columns_;
};

}  // namespace quenara::consolidation
