/*
 * Gathers fixed-width keys in record order in one buffer, then writes them out sorted, each with
 * its record number. The sort moves record positions, not keys, so the buffer stays as it was
 * added and more keys may follow a write. The output goes to an AtomicFile: write() commits it at
 * once, writeBeside() leaves that to its caller. read() checks the mark, version and exact size
 * before it takes the entries apart.
 */
#include "CompoundKeyIndex.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "FileOps.h"
#include "RecordRuns.h"
#include "TableError.h"

namespace quenara {
namespace {

constexpr char kMark[] = "QNRKEYIX";
constexpr size_t kNameWidth = 32, kExpressionWidth = 64;
// 112 bytes; read() finds the fields at 8, 10, 12, 16 and 48, so a changed width moves them and
// needs another version.
constexpr size_t kHeaderLength = 8 + 2 + 2 + 4 + kNameWidth + kExpressionWidth;
// Records from which the sort is shared among threads.
constexpr size_t kRecordsPerPart = 16384;

void put(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint64_t get(std::string_view in, size_t at, int bytes) {
    uint64_t v = 0;
    // Without the cast through unsigned char, a byte from 0x80 up could be sign-extended and set
    // all the higher bits.
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return v;
}

}  // namespace

std::string paddedKey(std::string_view text, size_t width) {
    std::string s(text.substr(0, std::min(text.size(), width)));
    s.resize(width, ' ');
    return s;
}

void appendPaddedKey(std::string& out, std::string_view text, size_t width) {
    const size_t n = std::min(text.size(), width);
    out.append(text.data(), n);
    out.append(width - n, ' ');
}

CompoundKeyIndex::CompoundKeyIndex(std::string table, std::string expression, size_t keyLength)
    : table_(std::move(table)), expression_(std::move(expression)), keyLength_(keyLength) {}

void CompoundKeyIndex::add(std::string_view key) {
    // Every key must fill exactly keyLength_ bytes, since key r is found at r * keyLength_.
    const size_t n = std::min(key.size(), keyLength_);
    keys_.append(key.data(), n);
    keys_.append(keyLength_ - n, ' ');
    ++count_;
}

void CompoundKeyIndex::addKeys(std::string_view keys) {
    if (keys.empty()) return;
    // The zero test comes first, as the remainder by zero is undefined.
    if (keyLength_ == 0 || keys.size() % keyLength_ != 0) throw std::invalid_argument("keys of another length");
    keys_.append(keys);
    count_ += static_cast<uint32_t>(keys.size() / keyLength_);
}

void CompoundKeyIndex::write(const std::filesystem::path& file, Durability durability) {
    writeBeside(file, durability)->commit();
}

std::unique_ptr<AtomicFile> CompoundKeyIndex::writeBeside(const std::filesystem::path& file,
                                                          Durability durability) const {
    std::vector<uint32_t> order(count_);
    for (uint32_t r = 0; r < count_; ++r) order[r] = r;
    const char* keys = keys_.data();
    const size_t len = keyLength_;
    // Equal keys are told apart by the record, so the order is the same
    // however the records are shared among the threads that sort them.
    const auto less = [keys, len](uint32_t a, uint32_t b) {
        // memcmp compares unsigned bytes, so the order is that of the stored bytes, not of any
        // alphabet.
        const int c = std::memcmp(keys + size_t(a) * len, keys + size_t(b) * len, len);
        return c != 0 ? c < 0 : a < b;
    };
    // At least one part, even for no records. With threads enough, 40000 records give 2 parts,
    // bounded at 0, 20000 and 40000.
    const size_t parts = std::clamp<size_t>(count_ / kRecordsPerPart, 1, readerThreads());
    std::vector<size_t> bounds(parts + 1);
    for (size_t p = 0; p <= parts; ++p) bounds[p] = count_ * p / parts;
    auto at = [&](size_t p) { return order.begin() + static_cast<std::ptrdiff_t>(bounds[p]); };
    runInOrder(
        parts, parts, [&](size_t p) { std::sort(at(p), at(p + 1), less); }, [](size_t) {});
    // Each part is sorted only within itself until this merge.
    mergeSortedParts(order.begin(), bounds, less);
    std::string header(kMark, 8);
    put(header, 1, 2);
    put(header, keyLength_, 2);
    put(header, count_, 4);
    header += paddedKey(table_, kNameWidth);
    header += paddedKey(expression_, kExpressionWidth);
    auto out = std::make_unique<AtomicFile>(file, durability);
    out->write(header);
    // Entries written in blocks of whole entries, each filled in place.
    const size_t entry = len + 4, perBlock = std::max<size_t>(1, (size_t(1) << 16) / entry);
    std::string block(perBlock * entry, '\0');
    size_t used = 0;
    for (uint32_t r : order) {
        char* e = block.data() + used;
        std::memcpy(e, keys + size_t(r) * len, len);
        // Positions count from 0 in memory, record numbers from 1 in the file.
        const uint32_t number = r + 1;
        for (size_t i = 0; i < 4; ++i) e[len + i] = static_cast<char>((number >> (8 * i)) & 0xFF);
        used += entry;
        if (used == block.size()) {
            out->write(block);
            used = 0;
        }
    }
    // The last block is seldom full; only its filled part is written.
    out->write(std::string_view(block).substr(0, used));
    out->sync();
    return out;
}

CompoundKeyIndex::Contents CompoundKeyIndex::read(const std::filesystem::path& file) {
    const std::string bytes = fileops::readFile(file);
    if (bytes.size() < kHeaderLength || bytes.compare(0, 8, kMark) != 0 || get(bytes, 8, 2) != 1)
        throw TableError(file, "no es un índice de Quenara");
    const size_t keyLength = get(bytes, 10, 2);
    Contents c;
    c.records = static_cast<uint32_t>(get(bytes, 12, 4));
    auto text = [&](size_t at, size_t width) {
        std::string s = bytes.substr(at, width);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    };
    c.table = text(16, kNameWidth);
    c.expression = text(16 + kNameWidth, kExpressionWidth);
    const size_t entry = keyLength + 4;
    // The exact size keeps every read below in bounds: 3 records with 20-byte keys need 112 + 3 *
    // 24 = 184 bytes.
    if (bytes.size() != kHeaderLength + entry * c.records) throw TableError(file, "índice incompleto");
    for (size_t i = 0; i < c.records; ++i) {
        size_t at = kHeaderLength + entry * i;
        c.entries.push_back({bytes.substr(at, keyLength), static_cast<uint32_t>(get(bytes, at + keyLength, 4))});
    }
    return c;
}

}  // namespace quenara
