/*
 * Packs working rows end to end as fixed-length table records in one string, then hands the whole
 * string and its row count to the appender in a single call.
 */
#include "WorkingSelection.h"

#include "TableError.h"

namespace quenara {

void EncodedRows::append(std::span<const Value> row) {
    const Schema& schema = table_->schema();
    // Working tables are written in the appender's own variant.
    const uint8_t version = DbfWriteOptions{}.version;
    const size_t at = records_.size();
    // The blank fill also sets the record's first byte, the deletion mark, so the fields start one
    // byte further on.
    records_.resize(at + static_cast<size_t>(schema.recordLength()), ' ');
    size_t off = at + 1;
    for (size_t c = 0; c < schema.size(); ++c) {
        if (!encodeField(schema[c], row[c], version, &records_[off]))
            throw TableError(table_->file(), "el valor " + row[c].display() + " no cabe en el campo " + schema[c].name);
        off += static_cast<size_t>(schema[c].length);
    }
    ++count_;
}

void EncodedRows::moveTo(DbfAppender& table) {
    table.appendEncoded(records_, count_);
    records_.clear();
    records_.shrink_to_fit();
    count_ = 0;
}

}  // namespace quenara
