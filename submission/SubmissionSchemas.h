#pragma once
// The program's own schema of each format it sends (submission/schemas/
// SET/NNNN.xsd, embedded at build time), what the writer reads from it (the row
// element and its attributes in order, each required or not), and the check
// of a written file against it with libxml2.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quenara {

// The embedded schemas by version set and format number: a later set
// brings its own schema of a format whose version changes.
using SchemaKey = std::pair<std::string_view, int>;
const std::map<SchemaKey, std::string_view>& embeddedSchemas();

struct SchemaAttribute {
    std::string name;
    bool required = false;
};

// The element of one row and its attributes, in the schema's order.
struct RowLayout {
    std::string element;
    std::vector<SchemaAttribute> attributes;
};

// Read from the schema text (the second element of the root's sequence is
// the row's). Throws std::runtime_error when the schema is not one of ours.
RowLayout rowLayoutOf(std::string_view xsd);

// What the check found wrong first: the document's line, the element and
// attribute (empty when the fault is the element's), the value, and what
// is wrong, in Spanish.
struct SchemaProblem {
    int line = 0;
    std::string element;
    std::string attribute;
    std::string reason;
};

// A schema compiled once, for the checks of every file of a format.
class SchemaCheck {
public:
    explicit SchemaCheck(std::string_view xsd);  // throws std::runtime_error when it does not compile
    ~SchemaCheck();
    SchemaCheck(const SchemaCheck&) = delete;
    SchemaCheck& operator=(const SchemaCheck&) = delete;
    // nullopt when the document (its bytes as written) is valid.
    std::optional<SchemaProblem> check(std::string_view document) const;

private:
    struct Compiled;
    std::unique_ptr<Compiled> compiled_;
};

}  // namespace quenara
