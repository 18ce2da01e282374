#pragma once
// Field definitions of a table, looked up by name without regard to case.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenara {

struct FieldDef {
    std::string name;  // as the table file stores it (upper case)
    char type = 'C';   // C N F D L T I B Y M G
    int length = 1;    // bytes in the record
    int decimals = 0;

    static FieldDef text(std::string_view name, int length) { return {upper(name), 'C', length, 0}; }
    static FieldDef numeric(std::string_view name, int length, int decimals = 0) {
        return {upper(name), 'N', length, decimals};
    }
    static FieldDef date(std::string_view name) { return {upper(name), 'D', 8, 0}; }
    static FieldDef dateTime(std::string_view name) { return {upper(name), 'T', 8, 0}; }
    static FieldDef logical(std::string_view name) { return {upper(name), 'L', 1, 0}; }
    static std::string upper(std::string_view s);

    bool isNumeric() const { return type == 'N' || type == 'F' || type == 'I' || type == 'B' || type == 'Y'; }
    bool isText() const { return type == 'C'; }
    friend bool operator==(const FieldDef&, const FieldDef&) = default;
};

bool sameName(std::string_view a, std::string_view b);  // ASCII case-insensitive

class Schema {
public:
    Schema() = default;
    Schema(std::vector<FieldDef> fields) : fields_(std::move(fields)) {}

    const std::vector<FieldDef>& fields() const { return fields_; }
    size_t size() const { return fields_.size(); }
    const FieldDef& operator[](size_t i) const { return fields_[i]; }
    FieldDef& operator[](size_t i) { return fields_[i]; }
    std::optional<size_t> find(std::string_view name) const;
    bool has(std::string_view name) const { return find(name).has_value(); }
    void add(FieldDef f) { fields_.push_back(std::move(f)); }
    int recordLength() const;  // 1 (deleted flag) + the field lengths
    friend bool operator==(const Schema&, const Schema&) = default;

private:
    std::vector<FieldDef> fields_;
};

}  // namespace quenara
