#pragma once
// A key index of our own beside a working table: the records of the table in
// ascending order of a key built from fixed-width fields. It lives in its own
// file, which no table header names, so no reader of the table is led to it;
// its first bytes are its own mark, which no index format of the dBase
// engines begins with.
//
// Layout (integers little-endian):
//   "QNRKEYIX" (8 bytes), version u16 = 1, key length u16, record count u32,
//   table file name (32 bytes, blank padded), key expression (64 bytes, blank
//   padded), then per record: the key bytes and the record number u32
//   (1-based), ascending by key, equal keys in record order.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FileOps.h"

namespace quenara {

class CompoundKeyIndex {
public:
    // `expression`: the key as written, e.g. "CPT+CTA_DIR"; `keyLength`: the
    // bytes of every key.
    CompoundKeyIndex(std::string table, std::string expression, size_t keyLength);
    // The key of the next record (record numbers follow the calls).
    void add(std::string_view key);
    // The keys of the next records, side by side, the key length each.
    void addKeys(std::string_view keys);
    // Room for `records` keys, for a caller that knows how many will come.
    void reserve(size_t records) { keys_.reserve(records * keyLength_); }
    // Written beside the target and renamed over it.
    void write(const std::filesystem::path& file, Durability durability = Durability::Synced);
    // Written beside the target and synced, for the caller to commit (rename)
    // once the table it indexes is in place.
    std::unique_ptr<AtomicFile> writeBeside(const std::filesystem::path& file,
                                            Durability durability = Durability::Synced) const;

    struct Entry {
        std::string key;
        uint32_t record;
    };
    struct Contents {
        std::string table, expression;
        uint32_t records = 0;
        std::vector<Entry> entries;
    };
    // Reads a file of this layout; throws TableError naming it otherwise.
    static Contents read(const std::filesystem::path& file);

private:
    std::string table_, expression_;
    size_t keyLength_;
    // The keys side by side, keyLength_ bytes each in record order: a large
    // table's index costs its key bytes, not a string per record.
    std::string keys_;
    uint32_t count_ = 0;
};

// A text value as its field stores it: blank padded (or cut) to `width`.
std::string paddedKey(std::string_view text, size_t width);
// The same, appended to `out`.
void appendPaddedKey(std::string& out, std::string_view text, size_t width);

}  // namespace quenara
