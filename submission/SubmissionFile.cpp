/*
 * Turns one slice of an output table into the bytes of an XML file to send. submissionXml first
 * finds the column of every attribute in the layout, then writes the header from FileHeader, then
 * one element per row, passing each cell through attributeText. Text goes from the table's code
 * page through UTF-8 to ISO-8859-1. A cell that cannot be written throws CellRefused, so a caller
 * gets the whole document or none of it. Nothing here touches the disk.
 */
#include "SubmissionFile.h"

#include <cstdio>

#include "Value.h"

namespace quenara {
namespace {

std::string twoDigits(int n) { return zeroPadded(n, 2); }

std::string dateText(int year, int month, int day) {
    return zeroPadded(year, 4) + "-" + twoDigits(month) + "-" + twoDigits(day);
}

// The text in ISO-8859-1, escaped for an attribute between double quotes;
// nullopt when a character has no place there (or is a control character,
// which no file of the authority carries).
std::optional<std::string> latin1Attribute(std::string_view bytes, CodePage codePage) {
    // UTF-8 is only the middle step: it gives code points that can be tested and escaped one at a
    // time, whatever the table's code page.
    const std::string utf8 = toUtf8(bytes, codePage);
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const char32_t c = nextUtf8(utf8, i);
        // ISO-8859-1 bytes equal their code points up to 0xFF, so this limit is what lets the
        // default case below cast without loss. It also refuses the bytes that code page 1252
        // leaves undefined, which toUtf8 turns into C1 controls.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c > 0xFF) return std::nullopt;
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += static_cast<char>(c);
        }
    }
    return out;
}

// The value goes in unescaped, which suits the numbers and dates of the header. One call adds
// exactly one line to the file.
void element(std::string& out, const char* name, const std::string& value) {
    out += "    <";
    out += name;
    out += ">" + value + "</";
    out += name;
    out += ">\n";
}

}  // namespace

std::string submissionFileName(const FileHeader& h) {
    // Concept 1, format 1001, version 10, year 2026, number 7 give Dmuisca_0101001102026 followed
    // by 00000007.xml.
    return "Dmuisca_" + zeroPadded(h.code, 2) + zeroPadded(h.format, 5) + zeroPadded(h.version, 2) +
           zeroPadded(h.year, 4) + zeroPadded(h.number, 8) + ".xml";
}

std::string attributeText(const Value& v, CodePage codePage, size_t row, const std::string& field) {
    if (v.kind() == Value::Kind::Number) {
        const Decimal d = v.asNumber();
        // The sign is tested before rounding, so -0.4 is refused too and does not pass as a zero.
        if (d.isNegative()) throw CellRefused(CellRefused::Why::Negative, row, field, v.display());
        return d.rounded(0).toString(0);
    }
    const std::string_view text = v.trimmed();
    auto converted = latin1Attribute(text, codePage);
    if (!converted) throw CellRefused(CellRefused::Why::Unheld, row, field, toUtf8(text, codePage));
    return *converted;
}

std::string submissionXml(const FileHeader& h, const RowLayout& layout, const Table& output, size_t first,
                          CodePage codePage) {
    // Columns are found by name once, in the layout's order, so columns[i] belongs to
    // layout.attributes[i] whatever the table's own order. Row 0 in the exception means that no
    // particular row is at fault.
    std::vector<size_t> columns;
    for (const SchemaAttribute& a : layout.attributes) {
        const auto at = output.schema().find(a.name);
        if (!at) throw CellRefused(CellRefused::Why::MissingColumn, 0, a.name, {});
        columns.push_back(*at);
    }
    std::string out = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
    out += "<mas xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:noNamespaceSchemaLocation=\"" +
           std::to_string(h.format) + ".xsd\">\n";
    out += "  <Cab>\n";
    element(out, "Ano", std::to_string(h.year));
    element(out, "CodCpt", std::to_string(h.code));
    element(out, "Formato", std::to_string(h.format));
    element(out, "Version", std::to_string(h.version));
    element(out, "NumEnvio", std::to_string(h.number));
    element(out, "FecEnvio",
            dateText(h.sent.year, h.sent.month, h.sent.day) + "T" + twoDigits(h.sent.hour) + ":" +
                twoDigits(h.sent.minute) + ":" + twoDigits(h.sent.second));
    element(out, "FecInicial", dateText(h.taxYear, 1, 1));
    element(out, "FecFinal", dateText(h.taxYear, 12, 31));
    element(out, "ValorTotal", h.total.rounded(0).toString(0));
    element(out, "CantReg", std::to_string(h.rows));
    out += "  </Cab>\n";
    for (size_t r = first; r < first + h.rows; ++r) {
        out += "  <" + layout.element;
        for (size_t i = 0; i < columns.size(); ++i) {
            const Value& v = output.at(r, columns[i]);
            const SchemaAttribute& a = layout.attributes[i];
            // The row told is that of the whole output, not of this file: with first = 5000, the
            // file's first row is 5001. The conversion comes before the blank test, so a bad cell
            // is refused even in an optional attribute. Only a numeric zero counts as blank; the
            // text "0" is written.
            std::string text = attributeText(v, codePage, r + 1, a.name);
            // A blank code of an optional attribute (no department abroad,
            // no check digit) is no value at all.
            if (!a.required && (text.empty() || (v.kind() == Value::Kind::Number && v.asNumber().isZero()))) continue;
            out += " " + a.name + "=\"" + text + "\"";
        }
        out += "/>\n";
    }
    out += "</mas>\n";
    return out;
}

}  // namespace quenara
