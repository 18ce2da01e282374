#pragma once
// The formats of a later version set, each version described once: its
// attributes in the authority's order, what the authority takes of each
// (kind, length, required) and where the set's engine takes its value. The
// generator builds its output's columns from it, the check of the outputs
// its attributes; the XML schemas of submission/schemas are held to it.
#include <string_view>
#include <vector>

#include "FormatRegistry.h"
#include "SetFormats.h"

namespace quenara {

// What one attribute of a row holds: text (a length in characters), a code
// (digits) or an amount (whole pesos, no sign).
enum class AttributeKind { Text, Code, Amount };

struct VersionAttribute {
    const char* name;
    AttributeKind kind;
    int maxLength;  // the authority's: characters of a text, digits of a code or amount
    bool required = false;
    // The least length of a text given (1003's dir: 8); the least value of a
    // code, below which it is missing (a blank number reads 0).
    int minLength = 0;
    // Where the generator takes the value; From::Amounts marks the place of
    // the entry's amount columns (FormatEntry::amountColumns).
    SetColumn::From from = SetColumn::From::Field;
    const char* source = nullptr;  // the movement's field; nullptr: the attribute's own name
    Value constant = {};
};

// The amounts of a version: as their marker says (required, 18 digits),
// but these.
struct VersionAmounts {
    std::vector<const char*> twentyDigits = {};
    std::vector<const char*> optional = {};
};

struct FormatVersion {
    int format = 0;
    std::vector<VersionAttribute> attributes;  // in the version's order, the amounts as one marker
    VersionAmounts amounts = {};
    std::vector<const char*> key = {};  // no two rows share these: the run's totals, the check's repeats
};

// The description of a format of a set; nullptr when the set has none.
const FormatVersion* formatVersion(std::string_view set, int format);

// The attributes, the entry's amounts each in its place.
std::vector<VersionAttribute> expandedAttributes(const FormatVersion& version, const FormatEntry& entry);

// The output's field of an attribute: a code of its digits, an amount
// N(20,0) (sign kept until the check), a text as long as the authority
// takes but at most 250 (dBase text fields end at 254; the tables have
// always had 250).
FieldDef outputField(const VersionAttribute& attribute);

// The output's columns the set's engine writes.
std::vector<SetColumn> setColumns(const FormatVersion& version);

// The descriptions of tax year 2025's formats.
const std::vector<FormatVersion>& versions2025();

}  // namespace quenara
