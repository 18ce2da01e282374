/*
 * Turns the description of a format's version into the shapes its users need. formatVersion()
 * finds the description, and the other functions work from its attributes, keeping their order.
 * expandedAttributes() replaces the amounts marker with the entry's own amount columns, while
 * setColumns() passes the marker on as a single column and builds the other fields through
 * outputField().
 */
#include "FormatVersions.h"

#include <algorithm>

namespace quenara {
namespace {

// The widest text the output tables hold.
constexpr int kOutputTextWidth = 250;

bool listed(const std::vector<const char*>& names, const char* name) {
    // Compared as string_view, since comparing two const char* would compare addresses, not text.
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return std::string_view(n) == name; });
}

}  // namespace

const FormatVersion* formatVersion(std::string_view set, int format) {
    if (set != "ag2025") return nullptr;
    // The result points into the list versions2025() holds, so the caller does not own it.
    for (const FormatVersion& v : versions2025())
        if (v.format == format) return &v;
    return nullptr;
}

std::vector<VersionAttribute> expandedAttributes(const FormatVersion& version, const FormatEntry& entry) {
    std::vector<VersionAttribute> out;
    for (const VersionAttribute& a : version.attributes) {
        if (a.from != SetColumn::From::Amounts) {
            out.push_back(a);
            continue;
        }
        // The version's lists override the marker per column: with a required marker of 18 digits,
        // a name in both lists comes out with 20 digits and not required. An entry without amount
        // columns adds nothing here.
        for (const char* name : entry.amountColumns)
            out.push_back({.name = name,
                           .kind = AttributeKind::Amount,
                           .maxLength = listed(version.amounts.twentyDigits, name) ? 20 : a.maxLength,
                           .required = a.required && !listed(version.amounts.optional, name),
                           .from = SetColumn::From::Amounts});
    }
    return out;
}

FieldDef outputField(const VersionAttribute& a) {
    switch (a.kind) {
        case AttributeKind::Text: return FieldDef::text(a.name, std::min(a.maxLength, kOutputTextWidth));
        case AttributeKind::Code: return FieldDef::numeric(a.name, a.maxLength);
        case AttributeKind::Amount: break;
    }
    // Amounts break out of the switch to here, so their maxLength does not affect the field's
    // width.
    return FieldDef::numeric(a.name, kSetAmountDigits);
}

std::vector<SetColumn> setColumns(const FormatVersion& version) {
    std::vector<SetColumn> out;
    for (const VersionAttribute& a : version.attributes) {
        switch (a.from) {
            case SetColumn::From::Amounts: out.push_back(amountColumns()); break;
            case SetColumn::From::Field: out.push_back(fieldColumn(outputField(a), a.source ? a.source : "")); break;
            case SetColumn::From::Constant: out.push_back(constantColumn(outputField(a), a.constant)); break;
            case SetColumn::From::Concept:
            case SetColumn::From::Country: out.push_back({.field = outputField(a), .from = a.from}); break;
        }
    }
    return out;
}

}  // namespace quenara
