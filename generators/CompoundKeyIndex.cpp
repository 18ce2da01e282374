#include "CompoundKeyIndex.h"

#include <algorithm>
#include <cstring>

#include "FileOps.h"
#include "TableError.h"

namespace quenara {
namespace {

constexpr char kMark[] = "QNRKEYIX";
constexpr size_t kNameWidth = 32, kExpressionWidth = 64;
constexpr size_t kHeaderLength = 8 + 2 + 2 + 4 + kNameWidth + kExpressionWidth;

void put(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint64_t get(std::string_view in, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return v;
}

}  // namespace

std::string paddedKey(std::string_view text, size_t width) {
    std::string s(text.substr(0, std::min(text.size(), width)));
    s.resize(width, ' ');
    return s;
}

CompoundKeyIndex::CompoundKeyIndex(std::string table, std::string expression, size_t keyLength)
    : table_(std::move(table)), expression_(std::move(expression)), keyLength_(keyLength) {}

void CompoundKeyIndex::add(std::string_view key) {
    const size_t n = std::min(key.size(), keyLength_);
    keys_.append(key.data(), n);
    keys_.append(keyLength_ - n, ' ');
    ++count_;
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
    std::stable_sort(order.begin(), order.end(), [keys, len](uint32_t a, uint32_t b) {
        return std::memcmp(keys + size_t(a) * len, keys + size_t(b) * len, len) < 0;
    });
    std::string header(kMark, 8);
    put(header, 1, 2);
    put(header, keyLength_, 2);
    put(header, count_, 4);
    header += paddedKey(table_, kNameWidth);
    header += paddedKey(expression_, kExpressionWidth);
    auto out = std::make_unique<AtomicFile>(file, durability);
    out->write(header);
    std::string block;
    for (uint32_t r : order) {
        block.append(keys + size_t(r) * len, len);
        put(block, r + 1, 4);
        if (block.size() >= (1u << 16)) {
            out->write(block);
            block.clear();
        }
    }
    out->write(block);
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
    if (bytes.size() != kHeaderLength + entry * c.records) throw TableError(file, "índice incompleto");
    for (size_t i = 0; i < c.records; ++i) {
        size_t at = kHeaderLength + entry * i;
        c.entries.push_back({bytes.substr(at, keyLength), static_cast<uint32_t>(get(bytes, at + keyLength, 4))});
    }
    return c;
}

}  // namespace quenara
