#include "WorkingRows.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "TableError.h"

namespace quenara {

namespace {
// Below the size the allocator maps afresh, so a run's blocks reuse the
// memory of the runs already written.
constexpr size_t kBlockBytes = size_t(64) << 10;
}  // namespace

EncodedRecords::EncodedRecords(const Schema& schema) : schema_(&schema) {
    // The types whose encoding writes every byte of the field, valid or not.
    fieldsFillThemselves_ = std::all_of(schema.fields().begin(), schema.fields().end(), [](const FieldDef& f) {
        return f.type == 'C' || f.type == 'N' || f.type == 'F' || ((f.type == 'D' || f.type == 'T') && f.length == 8);
    });
}

void EncodedRecords::add(std::span<const Value> row) {
    if (!failure_.empty()) return;
    const Schema& schema = *schema_;
    const size_t length = static_cast<size_t>(schema.recordLength());
    if (blocks_.empty() || blocks_.back().size + length > blocks_.back().capacity) {
        Block b;
        b.capacity = std::max(length, kBlockBytes / length * length);
        b.bytes.reset(new char[b.capacity]);
        blocks_.push_back(std::move(b));
    }
    Block& block = blocks_.back();
    char* record = block.bytes.get() + block.size;
    if (fieldsFillThemselves_) record[0] = ' ';  // the deletion mark, blank
    else std::memset(record, ' ', length);
    size_t off = 1;
    for (size_t c = 0; c < schema.size(); ++c) {
        // The working tables are written in the writer's own variant.
        if (!encodeField(schema[c], row[c], DbfWriteOptions{}.version, record + off)) {
            failure_ = "el valor " + row[c].display() + " no cabe en el campo " + schema[c].name;
            return;
        }
        off += static_cast<size_t>(schema[c].length);
    }
    block.size += length;
    ++block.count;
}

void EncodedRecords::appendTo(DbfAppender& table) {
    for (const Block& b : blocks_) table.appendEncoded(std::string_view(b.bytes.get(), b.size), b.count);
    blocks_.clear();
    if (!failure_.empty()) throw TableError(table.file(), failure_);
}

void streamWorkingRows(const std::filesystem::path& source, const std::string& groupCode, const WorkingLayout& working,
                       DbfAppender& table, const std::vector<TotalsFeed>& feeds, const FinishRow& finish) {
    // Each run starts from copies of the totals as they are now: empty.
    std::vector<TotalsPerKey> empty;
    for (const auto& f : feeds) {
        if (f.totals.size() != 0) throw std::logic_error("totals fed by the selection must start empty");
        empty.push_back(f.totals);
    }
    streamWorkingRows<std::vector<TotalsPerKey>>(
        source, groupCode, working, table, [&] { return empty; },
        [&](std::vector<TotalsPerKey>& totals, std::span<const Value> row) {
            for (size_t i = 0; i < feeds.size(); ++i) totals[i].add(row, feeds[i].columns);
        },
        [&](std::vector<TotalsPerKey>& totals) {
            for (size_t i = 0; i < feeds.size(); ++i) feeds[i].totals.merge(std::move(totals[i]));
        },
        finish);
}

std::vector<size_t> columnsOf(const WorkingLayout& working, const Columns& names) {
    std::vector<size_t> columns;
    for (const auto& n : names) {
        auto c = working.schema().find(n);
        if (!c) throw std::out_of_range("no field named " + n);
        columns.push_back(*c);
    }
    return columns;
}

}  // namespace quenara
