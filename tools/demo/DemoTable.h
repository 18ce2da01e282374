#pragma once
// Writes one table file of the accounting system or of the program, record
// by record, into a reusable record buffer. The header carries a fixed date
// of last update, so a seed always gives the same bytes.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FileOps.h"
#include "Schema.h"
#include "Value.h"

namespace quenara::demo {

constexpr uint8_t kFoxPro = 0x30;    // the Windows layout and the program's own tables
constexpr uint8_t kDBaseIII = 0x03;  // the DOS layout

class DemoTable {
public:
    // The demo's texts are Windows ANSI; a table of another code page
    // (`languageDriver`) gets them translated into it.
    DemoTable(std::filesystem::path file, Schema schema, uint8_t version, Date stamp, uint8_t languageDriver = 0x03);

    // A table of the same layout that keeps its records in memory instead
    // of writing them, so that another thread can fill a part of this
    // table; `appendFormatted` then writes them here in order.
    std::unique_ptr<DemoTable> twin() const;
    void appendFormatted(DemoTable& part);

    const Schema& schema() const { return schema_; }
    size_t field(std::string_view name) const;
    size_t offset(size_t f) const { return offsets_[f]; }
    char* record() { return rec_.data(); }

    // Fill the current record (blank text, zero numbers, empty dates when
    // not set). Text longer than its field is a mistake of the demo data.
    void text(size_t f, std::string_view bytes);
    void number(size_t f, int64_t units, int unitDecimals = 0);
    void date(size_t f, Date d);
    void value(size_t f, const Value& v);
    // Writes the current record and starts a blank one.
    void append();
    void clear();  // blanks the current record
    void commit();

    size_t count() const { return count_; }
    const std::filesystem::path& file() const { return file_; }
    uint64_t bytes() const;

private:
    DemoTable(const DemoTable& layout, std::nullptr_t);
    std::string translated(std::string_view bytes) const;
    std::filesystem::path file_;
    std::unique_ptr<AtomicFile> out_;  // none in a twin, which keeps its records in formatted_
    std::string formatted_;
    Schema schema_;
    uint8_t version_;
    uint8_t languageDriver_;
    std::vector<size_t> offsets_;
    std::string blank_;
    std::string rec_;
    Date lastDay_;
    char lastDayText_[8] = {};
    size_t headerLength_ = 0;
    size_t count_ = 0;
};

// A whole small table at once.
void writeRows(const std::filesystem::path& file, const Schema& schema, uint8_t version, Date stamp,
               const std::vector<std::vector<Value>>& rows, uint8_t languageDriver = 0x03);

// Right-aligned fixed-point text of `units` (with `decimals` decimals) in a
// field of `length` bytes; false when it does not fit.
bool formatNumber(char* out, int length, int decimals, int64_t units, int unitDecimals);

}  // namespace quenara::demo
