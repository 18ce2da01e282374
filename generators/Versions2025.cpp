// The versions of tax year 2025's formats, as the authority's prevalidation
// of that year takes them: each attribute in order, with its kind, length
// and whether it is required, and where the run takes its value. The
// generators (Formats2025.cpp) and the checks (validation/Set2025Rules.cpp)
// both read these; the submission's schemas are held to them.
#include <initializer_list>
#include <utility>

#include "FormatVersions.h"

namespace quenara {
namespace {

using From = SetColumn::From;

VersionAttribute text(const char* name, int max, bool required = false, int min = 0) {
    return {.name = name, .kind = AttributeKind::Text, .maxLength = max, .required = required, .minLength = min};
}
// A required code is at least 1, unless the format takes 0 (1010's dec).
VersionAttribute code(const char* name, int digits, bool required = false, int least = -1) {
    return {.name = name,
            .kind = AttributeKind::Code,
            .maxLength = digits,
            .required = required,
            .minLength = least >= 0 ? least
                         : required ? 1
                                    : 0};
}
// The movement's field under the attribute's name of the version.
VersionAttribute taken(VersionAttribute a, const char* source) {
    a.source = source;
    return a;
}
// The same value in every row.
VersionAttribute constant(VersionAttribute a, Value v) {
    a.from = From::Constant;
    a.constant = std::move(v);
    return a;
}
// The parameter row's concept, else the movement's own.
VersionAttribute conceptCode() {
    VersionAttribute a = code("cpt", 4, true);
    a.from = From::Concept;
    return a;
}
// The movement's country where it has one, else Colombia.
VersionAttribute country() {
    VersionAttribute a = code("pais", 4, true);
    a.from = From::Country;
    return a;
}
// The place of the entry's amount columns.
VersionAttribute amounts() {
    return {.name = "", .kind = AttributeKind::Amount, .maxLength = 18, .required = true, .from = From::Amounts};
}

// The attributes one after the other, each list in order.
std::vector<VersionAttribute> joined(std::initializer_list<std::vector<VersionAttribute>> parts) {
    std::vector<VersionAttribute> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The third party: document type, number (under the format's name) and,
// where the format has it, the check digit.
std::vector<VersionAttribute> party(bool checkDigit, const char* nid = "nid") {
    std::vector<VersionAttribute> c = {code("tdoc", 2, true), taken(text(nid, 20, true), "nid")};
    if (checkDigit) c.push_back(code("dv", 1));
    return c;
}
// Surnames and first names of a person, or a company's name: each optional.
std::vector<VersionAttribute> names() {
    return {text("apl1", 60), text("apl2", 60), text("nom1", 60), text("nom2", 60), text("raz", 450)};
}
// Surnames and names under the names of 1004 and 2276 (2276's employee has
// the first of each).
std::vector<VersionAttribute> personNames(bool firstRequired) {
    return {taken(text("pap", 60, firstRequired), "apl1"), taken(text("sap", 60), "apl2"),
            taken(text("pno", 60, firstRequired), "nom1"), taken(text("ono", 60), "nom2")};
}
// An optional address (of at least `least` characters where given) and the place.
std::vector<VersionAttribute> address(int length = 200, int least = 0) {
    return {text("dir", length, false, least), code("dpto", 2), code("mun", 3)};
}

// The keys: a third party's rows under a concept, or without one (as
// functions: the generators' descriptions read them while statics are made).
std::vector<const char*> partyKey() { return {"cpt", "tdoc", "nid"}; }
std::vector<const char*> personKey() { return {"tdoc", "nid"}; }

// 1008 and 1009: a balance per third party and concept.
FormatVersion balances(int format) {
    return {.format = format,
            .attributes = joined({{conceptCode()}, party(true), names(), address(200, 2), {country(), amounts()}}),
            .amounts = {.twentyDigits = {"sal"}},
            .key = partyKey()};
}

std::vector<FormatVersion> build() {
    return {
        {.format = 1001,
         .attributes = joined({{conceptCode()}, party(false), names(), address(), {country(), amounts()}}),
         .key = partyKey()},
        {.format = 1003,
         .attributes = joined(
             {{conceptCode()},
              party(true),
              names(),
              {text("dir", 200, true, 8), code("dpto", 2, true), taken(code("mcpo", 3, true), "mun"), amounts()}}),
         .amounts = {.twentyDigits = {"ret"}},
         .key = partyKey()},
        {.format = 1004,
         .attributes = joined({{conceptCode()},
                               party(false, "nit"),
                               personNames(false),
                               {text("raz", 450)},
                               address(250),
                               {country(), constant(text("email", 50), Value::text("")), amounts()}}),
         .key = {"cpt", "tdoc", "nit"}},
        {.format = 1005,
         .attributes = joined({party(true), names(), {amounts()}}),
         .amounts = {.optional = {"ivavcg"}},
         .key = personKey()},
        {.format = 1006,
         .attributes = joined({party(true), names(), {amounts()}}),
         .amounts = {.twentyDigits = {"icon"}},
         .key = personKey()},
        {.format = 1007,
         .attributes = joined({{conceptCode()}, party(false), names(), {country(), amounts()}}),
         .key = partyKey()},
        balances(1008),
        balances(1009),
        // 1010: each partner's share of the nominal value (por, the run's) in
        // hundredths of a per cent (dec).
        {.format = 1010,
         .attributes = joined(
             {party(true),
              names(),
              address(200, 2),
              {country(), amounts(),
               constant({.name = "por", .kind = AttributeKind::Amount, .maxLength = 20, .required = true},
                        Value::number(0)),
               constant(code("dec", 2, true, 0), Value::number(2))}}),
         .key = personKey()},
        {.format = 1011,
         .attributes = {conceptCode(), amounts()},
         .amounts = {.twentyDigits = {"sal"}},
         .key = {"cpt"}},
        {.format = 1012,
         .attributes = joined({{conceptCode()}, party(true), names(), {country(), amounts()}}),
         .amounts = {.twentyDigits = {"val"}},
         .key = partyKey()},
        // The company reports as the general informant; the beneficiary is
        // the movement's third party; the dependants and the joint-account
        // holders are left for the accountant.
        {.format = 2276,
         .attributes = joined(
             {{constant(code("entinfo", 2, true), Value::number(1)), taken(code("tdocb", 2, true), "tdoc"),
               taken(text("nitb", 20, true), "nid")},
              personNames(true),
              address(),
              {country(), amounts(), constant(code("tdocde", 2), Value()), constant(text("nitde", 20), Value::text("")),
               constant(text("identfc", 20), Value::text("")), constant(code("tdocpcc", 2), Value()),
               constant(text("nitpcc", 20), Value::text(""))}}),
         .key = {"entinfo", "tdocb", "nitb", "identfc", "tdocpcc", "nitpcc"}},
    };
}

}  // namespace

const std::vector<FormatVersion>& versions2025() {
    static const std::vector<FormatVersion> all = build();
    return all;
}

}  // namespace quenara
