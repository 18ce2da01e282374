// Each schema the files are written and checked by says of its row what the
// format's version description says: the attributes in order, which are
// required, and their lengths and digits. Either changed alone, the two part.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FormatRegistry.h"
#include "FormatVersions.h"
#include "SubmissionSchemas.h"

using namespace quenara;

namespace {

// The value of `name="..."` within `tag`; empty when it has none.
std::string property(const std::string& tag, const std::string& name) {
    const std::string open = " " + name + "=\"";
    const size_t a = tag.find(open);
    if (a == std::string::npos) return {};
    const size_t from = a + open.size();
    return tag.substr(from, tag.find('"', from) - from);
}

// The value of the facet `<xs:facet value="..."/>` within `body`; empty when none.
std::string facet(const std::string& body, const std::string& name) {
    const size_t a = body.find("<xs:" + name + " ");
    return a == std::string::npos ? std::string() : property(body.substr(a, body.find('>', a) - a), "value");
}

// One attribute as "name R|o text|digits least..most" (a text's least length
// only; a code's or amount's digits only), the comparable words of both sides.
std::string shown(const std::string& name, bool required, bool text, int least, int most) {
    return name + (required ? " R " : " o ") + (text ? "text " + std::to_string(least) + ".." : "digits ") +
           std::to_string(most);
}

// The row element's attributes as the schema gives them: lengths from
// minLength/maxLength, a pattern's {least,most} or maxInclusive's digits.
std::vector<std::string> fromSchema(const std::string& xsd) {
    const std::string element = rowLayoutOf(xsd).element;
    const size_t begin = xsd.find("<xs:complexType name=\"" + element + "\">");
    const std::string row = xsd.substr(begin, xsd.find("</xs:complexType>", begin) - begin);
    std::vector<std::string> out;
    for (size_t at = row.find("<xs:attribute "); at != std::string::npos; at = row.find("<xs:attribute ", at + 1)) {
        const std::string tag = row.substr(at, row.find('>', at) - at);
        const std::string body = row.substr(at, row.find("</xs:attribute>", at) - at);
        const std::string pattern = facet(body, "pattern");
        int least = 0, most = 0;
        if (const size_t brace = pattern.find('{'); brace != std::string::npos) {
            const size_t comma = pattern.find(',', brace);
            least = std::stoi(pattern.substr(brace + 1));
            most = comma == std::string::npos ? least : std::stoi(pattern.substr(comma + 1));
        }
        if (!facet(body, "minLength").empty()) least = std::stoi(facet(body, "minLength"));
        if (!facet(body, "maxLength").empty()) most = std::stoi(facet(body, "maxLength"));
        if (!facet(body, "maxInclusive").empty()) most = static_cast<int>(facet(body, "maxInclusive").size());
        const bool text = !facet(body, "maxLength").empty() || pattern.find("A-Z") != std::string::npos;
        out.push_back(shown(property(tag, "name"), property(tag, "use") == "required", text, least, most));
    }
    return out;
}

// The version's attributes as the description gives them; a text given has
// at least one character.
std::vector<std::string> fromDescription(const FormatVersion& version, const FormatEntry& entry) {
    std::vector<std::string> out;
    for (const VersionAttribute& a : expandedAttributes(version, entry)) {
        const bool text = a.kind == AttributeKind::Text;
        out.push_back(shown(a.name, a.required, text, text ? std::max(a.minLength, 1) : 0, a.maxLength));
    }
    return out;
}

}  // namespace

TEST(SubmissionSchemas, EveryRowAgreesWithItsVersionDescription) {
    const auto& schemas = embeddedSchemas();
    EXPECT_EQ(schemas.size(), formatsOf("ag2025").size());
    for (const FormatEntry* e : formatsOf("ag2025")) {
        const FormatVersion* version = formatVersion("ag2025", e->number);
        const auto xsd = schemas.find({"ag2025", e->number});
        ASSERT_TRUE(version && xsd != schemas.end()) << e->number;
        EXPECT_EQ(fromDescription(*version, *e), fromSchema(std::string(xsd->second))) << e->number;
    }
}
