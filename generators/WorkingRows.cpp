#include "WorkingRows.h"

#include <algorithm>
#include <stdexcept>

#include "TableError.h"

namespace quenara {

namespace {
constexpr size_t kBlockBytes = size_t(1) << 20;
}

void EncodedRecords::add(std::span<const Value> row) {
    if (!failure_.empty()) return;
    const Schema& schema = *schema_;
    const size_t length = static_cast<size_t>(schema.recordLength());
    if (blocks_.empty() || blocks_.back().size + length > blocks_.back().bytes.capacity()) {
        blocks_.emplace_back();
        blocks_.back().bytes = platform::ReusedBuffer(std::max(length, kBlockBytes / length * length));
    }
    // The mark and the fields set every byte of the record: the buffer's
    // old bytes are never written out.
    Block& block = blocks_.back();
    char* record = block.bytes.data() + block.size;
    record[0] = ' ';  // not deleted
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
    for (const Block& b : blocks_) table.appendEncoded(std::string_view(b.bytes.data(), b.size), b.count);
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
