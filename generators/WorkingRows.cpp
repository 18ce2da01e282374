#include "WorkingRows.h"

#include <algorithm>
#include <cstring>
#include <memory>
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

char* EncodedRecords::newRecord() {
    const size_t length = static_cast<size_t>(schema_->recordLength());
    if (blocks_.empty() || blocks_.back().size + length > blocks_.back().capacity) {
        Block b;
        b.capacity = std::max(length, kBlockBytes / length * length);
        b.bytes.reset(new char[b.capacity]);
        blocks_.push_back(std::move(b));
    }
    char* record = blocks_.back().bytes.get() + blocks_.back().size;
    if (fieldsFillThemselves_) record[0] = ' ';  // the deletion mark, blank
    else std::memset(record, ' ', length);
    return record;
}

bool EncodedRecords::encode(size_t c, std::span<const Value> row, char* out) {
    // The working tables are written in the writer's own variant.
    if (encodeField((*schema_)[c], row[c], DbfWriteOptions{}.version, out)) return true;
    failure_ = "el valor " + row[c].display() + " no cabe en el campo " + (*schema_)[c].name;
    return false;
}

void EncodedRecords::keep() {
    blocks_.back().size += static_cast<size_t>(schema_->recordLength());
    ++blocks_.back().count;
}

void EncodedRecords::add(std::span<const Value> row) {
    if (!failure_.empty()) return;
    char* out = newRecord() + 1;
    for (size_t c = 0; c < schema_->size(); ++c) {
        if (!encode(c, row, out)) return;
        out += (*schema_)[c].length;
    }
    keep();
}

namespace {

// Whether `b` is what the writer makes of the number it holds: right-aligned,
// no leading zeros, exactly the field's decimals, no negative zero.
bool numberAsWritten(const FieldDef& f, std::string_view b) {
    if (f.decimals > Decimal::kScale) return false;
    size_t i = 0;
    const size_t n = b.size();
    while (i < n && b[i] == ' ') ++i;
    const bool negative = i < n && b[i] == '-';
    if (negative) ++i;
    const size_t whole = i;
    while (i < n && b[i] >= '0' && b[i] <= '9') ++i;
    const size_t wholeDigits = i - whole;
    // Up to 18 whole digits: every such amount reads back exactly.
    if (wholeDigits == 0 || wholeDigits > 18 || (wholeDigits > 1 && b[whole] == '0')) return false;
    bool zero = wholeDigits == 1 && b[whole] == '0';
    if (f.decimals > 0) {
        if (i == n || b[i] != '.') return false;
        const size_t fraction = ++i;
        for (; i < n && b[i] >= '0' && b[i] <= '9'; ++i) zero = zero && b[i] == '0';
        if (i - fraction != static_cast<size_t>(f.decimals)) return false;
    }
    return i == n && !(negative && zero);
}

// Whether `b` is what the writer makes of the date it holds: eight blanks
// for none, else its eight digits.
bool dateAsWritten(std::string_view b) {
    if (b.size() != 8) return false;
    return b == "        " || Date::validDigits(b);
}

}  // namespace

void EncodedRecords::add(std::span<const Value> row, const RawRecord& record, std::span<const Value> movement,
                         std::span<const StoredField> stored) {
    if (!failure_.empty()) return;
    const Schema& schema = *schema_;
    char* const start = newRecord() + 1;
    // The offset of every column in the record, and which of them are copied.
    size_t next = 0;
    char* out = start;
    for (size_t c = 0; c < schema.size(); ++c) {
        const size_t length = static_cast<size_t>(schema[c].length);
        bool copied = false;
        if (next < stored.size() && stored[next].column == c) {
            const StoredField& s = stored[next++];
            const std::string_view bytes = record.field(s.field);
            copied = row[c] == movement[s.value] && bytes.size() == length &&
                     (schema[c].type == 'D' ? dateAsWritten(bytes) : numberAsWritten(schema[c], bytes));
            if (copied) std::memcpy(out, bytes.data(), length);
        }
        if (!copied && !encode(c, row, out)) return;
        out += length;
    }
    keep();
}

void EncodedRecords::appendTo(DbfAppender& table) {
    for (const Block& b : blocks_) table.appendEncoded(std::string_view(b.bytes.get(), b.size), b.count);
    blocks_.clear();
    if (!failure_.empty()) throw TableError(table.file(), failure_);
}

void streamWorkingRows(const std::filesystem::path& source, const std::string& groupCode, const WorkingLayout& working,
                       DbfAppender& table, const std::vector<TotalsFeed>& feeds, const FinishRow& finish) {
    // Each run starts from copies of the totals as they are now: empty; the
    // thread that filled a run folds it in.
    std::vector<TotalsPerKey> empty;
    std::vector<std::unique_ptr<TotalsInShards>> folded;
    for (const auto& f : feeds) {
        if (f.totals.size() != 0) throw std::logic_error("totals fed by the selection must start empty");
        empty.push_back(f.totals);
        folded.push_back(std::make_unique<TotalsInShards>(f.totals));
    }
    streamWorkingRows<std::vector<TotalsPerKey>>(
        source, groupCode, working, table, [&] { return empty; },
        [&](std::vector<TotalsPerKey>& totals, std::span<const Value> row) {
            for (size_t i = 0; i < feeds.size(); ++i) totals[i].add(row, feeds[i].columns);
        },
        [&](std::vector<TotalsPerKey>& totals, size_t run) {
            for (size_t i = 0; i < feeds.size(); ++i) folded[i]->fold(run, std::move(totals[i]));
        },
        [](std::vector<TotalsPerKey>&) {}, finish);
    for (size_t i = 0; i < feeds.size(); ++i) feeds[i].totals = folded[i]->take();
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
