#pragma once
// Table files built byte by byte, for tests that need files no writer of ours
// would produce: every header value can be set on its own.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenara::test {

struct RawField {
    std::string name;
    char type = 'C';
    int length = 1;
    int decimals = 0;
    uint8_t flags = 0;  // byte 18 of the descriptor (system column 0x01)
};

struct DbfImage {
    uint8_t version = 0x03;
    uint8_t languageDriver = 0x03;
    std::vector<RawField> fields;
    std::vector<std::string> records;      // each: deletion flag + field bytes
    std::optional<uint32_t> recordCount;   // defaults to records.size()
    std::optional<uint16_t> headerLength;  // defaults to what the descriptors take
    std::optional<uint16_t> recordLength;  // defaults to 1 + the field lengths
    bool terminator = true;                // 0x0D after the descriptors
    std::string afterTerminator;           // extra header bytes (before the 263-byte area)
    char areaFill = '\0';                  // fill of the 263-byte area of 0x30..0x32
    bool eofMarker = true;

    bool hasDateTimeArea() const { return version == 0x30 || version == 0x31 || version == 0x32; }

    std::string bytes() const {
        std::string h(32, '\0');
        h[0] = static_cast<char>(version);
        h[1] = 112;  // last update 2012-05-29
        h[2] = 5;
        h[3] = 29;
        put32(&h[4], recordCount.value_or(static_cast<uint32_t>(records.size())));
        int recLen = 1;
        for (const auto& f : fields) recLen += f.length;
        h[29] = static_cast<char>(languageDriver);
        int offset = 1;
        for (const auto& f : fields) {
            std::string d(32, '\0');
            std::memcpy(d.data(), f.name.data(), std::min<size_t>(f.name.size(), 11));
            d[11] = f.type;
            if (hasDateTimeArea()) put32(&d[12], static_cast<uint32_t>(offset));
            d[16] = static_cast<char>(f.length & 0xFF);
            d[17] = static_cast<char>(f.decimals);
            d[18] = static_cast<char>(f.flags);
            offset += f.length;
            h += d;
        }
        h += terminator ? '\x0D' : ' ';
        h += afterTerminator;
        if (hasDateTimeArea()) h += std::string(263, areaFill);
        put16(&h[8], headerLength.value_or(static_cast<uint16_t>(h.size())));
        put16(&h[10], recordLength.value_or(static_cast<uint16_t>(recLen)));
        std::string out = h;
        for (const auto& r : records) out += r;
        if (eofMarker) out += '\x1A';
        return out;
    }

    static void put32(char* p, uint32_t v) {
        for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    static void put16(char* p, uint16_t v) {
        p[0] = static_cast<char>(v & 0xFF);
        p[1] = static_cast<char>(v >> 8);
    }
};

// One record: the deletion flag, then the fields' bytes as given.
inline std::string record(bool deleted, std::initializer_list<std::string_view> fields) {
    std::string r(1, deleted ? '*' : ' ');
    for (auto f : fields) r += f;
    return r;
}

// Little-endian bytes of an integer, as the binary fields store it.
inline std::string le32(uint32_t v) {
    std::string s(4, '\0');
    DbfImage::put32(s.data(), v);
    return s;
}
inline std::string le64(uint64_t v) { return le32(static_cast<uint32_t>(v)) + le32(static_cast<uint32_t>(v >> 32)); }

inline void writeBytes(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Clears a table's code-page mark, as older programs leave it (our writer
// always marks its tables).
inline void clearLanguageDriver(const std::filesystem::path& table) {
    std::fstream io(table, std::ios::in | std::ios::out | std::ios::binary);
    io.seekp(29);
    io.put('\0');
}

inline std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace quenara::test
