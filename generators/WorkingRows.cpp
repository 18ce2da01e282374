#include "WorkingRows.h"

#include <stdexcept>

#include "TableError.h"

namespace quenara {

void EncodedRecords::add(std::span<const Value> row) {
    if (!failure_.empty()) return;
    const Schema& schema = *schema_;
    const size_t at = bytes_.size();
    bytes_.resize(at + static_cast<size_t>(schema.recordLength()), ' ');
    size_t off = at + 1;  // after the deletion mark, blank
    for (size_t c = 0; c < schema.size(); ++c) {
        // The working tables are written in the writer's own variant.
        if (!encodeField(schema[c], row[c], DbfWriteOptions{}.version, &bytes_[off])) {
            failure_ = "el valor " + row[c].display() + " no cabe en el campo " + schema[c].name;
            bytes_.resize(at);
            return;
        }
        off += static_cast<size_t>(schema[c].length);
    }
    ++count_;
}

void EncodedRecords::appendTo(DbfAppender& table) {
    table.appendEncoded(bytes_, count_);
    if (!failure_.empty()) throw TableError(table.file(), failure_);
}

void streamWorkingRows(const std::filesystem::path& source, const std::string& groupCode,
                       const WorkingLayout& working, DbfAppender& table, const std::vector<TotalsFeed>& feeds,
                       const FinishRow& finish) {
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
