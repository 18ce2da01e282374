/*
 * Reads an XSD in two ways and reports what a document breaks in it. rowLayoutOf walks the schema
 * as a plain XML tree to learn the row element and its attributes, while SchemaCheck compiles it
 * once and validates document after document against the result. During a check, libxml2 calls
 * keepFirst for its errors, and the first one becomes a SchemaProblem with a line, the names
 * quoted in the message and a Spanish reason. Without a reported error, a failed parse or
 * validation still yields a generic problem.
 */
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <stdexcept>

#include "SubmissionSchemas.h"

namespace quenara {
namespace {

// libxml2 keeps the namespace prefix out of name, so xs:element and xsd:element both match
// "element".
bool named(const xmlNode* n, const char* local) {
    return n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>(local)) == 0;
}

// A missing attribute and an empty one both give "". xmlGetProp returns a copy the caller owns,
// hence the free once the string is built.
std::string property(const xmlNode* n, const char* name) {
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
    std::string s = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
}

// A null parent gives null, so calls can be nested without testing each step. An empty
// nameAttribute accepts the first child with that element name.
const xmlNode* child(const xmlNode* n, const char* local, const std::string& nameAttribute = {}) {
    for (const xmlNode* c = n ? n->children : nullptr; c; c = c->next)
        if (named(c, local) && (nameAttribute.empty() || property(c, "name") == nameAttribute)) return c;
    return nullptr;
}

// What libxml2 reports of a value, said in the accountant's terms.
std::string reasonOf(const std::string& detail) {
    struct Phrase {
        const char* found;
        const char* said;
    };
    // The first phrase found wins, so order decides when a message holds two of them.
    static const Phrase phrases[] = {
        {"is required but missing", "falta y es obligatorio"},
        {"[facet 'pattern']", "no tiene la forma que el esquema pide"},
        {"[facet 'maxLength']", "es más largo de lo que el esquema permite"},
        {"[facet 'minLength']", "es más corto de lo que el esquema pide"},
        {"[facet 'maxInclusive']", "es mayor de lo que el esquema permite"},
        {"[facet 'minInclusive']", "es menor de lo que el esquema permite"},
        {"is not a valid value of the atomic type", "no es un valor del tipo que el esquema pide"},
        {"is not allowed", "no está en el esquema"},
        {"fixed value", "no es el que el esquema fija"},
        {"This element is not expected", "no va en ese lugar"},
        {"Missing child element", "le falta un elemento"},
    };
    for (const Phrase& p : phrases)
        if (detail.find(p.found) != std::string::npos) return p.said;
    return "no cumple el esquema";
}

// 'name' after `marker` in libxml2's text ("attribute 'nid'").
std::string quotedAfter(const std::string& text, const std::string& marker) {
    // The marker ends with the opening quote: in "attribute 'nid'", "attribute '" is 11
    // characters, so begin is 11, end is 14 and the result is nid. A missing marker or closing
    // quote gives an empty string.
    const size_t at = text.find(marker);
    if (at == std::string::npos) return {};
    const size_t begin = at + marker.size();
    const size_t end = text.find('\'', begin);
    return end == std::string::npos ? std::string() : text.substr(begin, end - begin);
}

template <class Error>
void keepFirst(void* data, Error error) {
    // data must point to the optional that check() registers along with this handler.
    auto* found = static_cast<std::optional<SchemaProblem>*>(data);
    // One bad value can raise several errors, such as a failed facet and then an invalid type; the
    // later ones are dropped.
    if (found->has_value() || !error) return;
    const std::string text = error->message ? error->message : "";
    SchemaProblem p;
    p.line = error->line;
    p.element = quotedAfter(text, "Element '");
    p.attribute = quotedAfter(text, "attribute '");
    if (p.attribute.empty()) p.attribute = quotedAfter(text, "The attribute '");
    p.reason = reasonOf(text);
    *found = p;
}

// (The error's type is libxml2's version's: const from 2.12.)
// libxml2's own messages go to the check, not to the standard error.
template <class Error>
void silent(void*, Error) {}

}  // namespace

// Follows element mas, its complexType and its sequence; the second element there names the rows,
// and the top-level complexType of that same name lists their attributes in schema order.
RowLayout rowLayoutOf(std::string_view xsd) {
    xmlInitParser();
    xmlDoc* doc = xmlReadMemory(xsd.data(), static_cast<int>(xsd.size()), "schema.xsd", nullptr, XML_PARSE_NONET);
    if (!doc) throw std::runtime_error("el esquema no es XML bien formado");
    RowLayout layout;
    const xmlNode* root = xmlDocGetRootElement(doc);
    const xmlNode* sequence = child(child(child(root, "element", "mas"), "complexType"), "sequence");
    int position = 0;
    // position advances only on element nodes, because named() is tested first; whitespace and
    // annotations between them do not count.
    for (const xmlNode* e = sequence ? sequence->children : nullptr; e; e = e->next)
        if (named(e, "element") && ++position == 2) layout.element = property(e, "name");
    for (const xmlNode* a = child(child(root, "complexType", layout.element), "attribute"); a; a = a->next)
        if (named(a, "attribute")) layout.attributes.push_back({property(a, "name"), property(a, "use") == "required"});
    // Freed before the test below so that the throw releases it too; layout holds its own strings.
    xmlFreeDoc(doc);
    if (layout.element.empty() || layout.attributes.empty())
        throw std::runtime_error("el esquema no dice el elemento de las filas ni sus atributos");
    return layout;
}

// Owns the libxml2 schema through a raw pointer, which ~SchemaCheck must free.
struct SchemaCheck::Compiled {
    xmlSchemaPtr schema = nullptr;
};

SchemaCheck::SchemaCheck(std::string_view xsd) : compiled_(std::make_unique<Compiled>()) {
    xmlInitParser();  // once, before checks on other threads (the window's runs)
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewMemParserCtxt(xsd.data(), static_cast<int>(xsd.size()));
    xmlSchemaSetParserStructuredErrors(parser, static_cast<xmlStructuredErrorFunc>(silent), nullptr);
    compiled_->schema = parser ? xmlSchemaParse(parser) : nullptr;
    xmlSchemaFreeParserCtxt(parser);
    // The destructor does not run after a throw here, but the schema is null then and compiled_
    // releases itself.
    if (!compiled_->schema) throw std::runtime_error("el esquema no se pudo leer");
}

SchemaCheck::~SchemaCheck() {
    if (compiled_->schema) xmlSchemaFree(compiled_->schema);
}

// Each call has its own parser and validation contexts and shares only the compiled schema, which
// lets planFiles run checks on several threads.
std::optional<SchemaProblem> SchemaCheck::check(std::string_view document) const {
    std::optional<SchemaProblem> found;
    xmlParserCtxtPtr parser = xmlNewParserCtxt();
    // Catches the parser's errors; the validator gets the same handler and target below.
    xmlSetStructuredErrorFunc(&found, static_cast<xmlStructuredErrorFunc>(keepFirst));
    xmlDoc* doc = xmlCtxtReadMemory(parser, document.data(), static_cast<int>(document.size()), "envio.xml", nullptr,
                                    XML_PARSE_NONET);
    if (doc) {
        xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(compiled_->schema);
        xmlSchemaSetValidStructuredErrors(valid, static_cast<xmlStructuredErrorFunc>(keepFirst), &found);
        const int result = xmlSchemaValidateDoc(valid, doc);
        xmlSchemaFreeValidCtxt(valid);
        xmlFreeDoc(doc);
        // Validation can fail without reporting an error, so a nonzero result must still leave a
        // problem.
        if (result != 0 && !found) found = SchemaProblem{0, {}, {}, "no cumple el esquema"};
    } else if (!found) {
        found = SchemaProblem{0, {}, {}, "no es XML bien formado"};
    }
    // The handler outlives this call and points at the local found, so it has to be cleared before
    // returning.
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    xmlFreeParserCtxt(parser);
    return found;
}

}  // namespace quenara
