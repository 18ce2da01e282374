// What the authority's prevalidation of tax year 2025 requires of each
// format's rows: its attributes in the version's order, the key, the third
// party's columns, and the concept lists in force. The lists are a start the
// installation extends (CONCEPTOS_ag2025.DBF): the authority adds concepts
// without a new version.
#include <utility>

#include "SetValidation.h"

namespace quenara {
namespace {

Attribute text(const char* name, int max, bool required = false, int min = 0) {
    return {name, AttributeKind::Text, max, required, min};
}
// A required code is at least 1, unless the format takes 0 (1010's dec).
Attribute code(const char* name, int digits, bool required = false, int least = -1) {
    return {name, AttributeKind::Code, digits, required, least >= 0 ? least : required ? 1 : 0};
}
Attribute amount(const char* name, bool required = true) { return {name, AttributeKind::Amount, 20, required}; }

// The attributes one after the other, each list in order.
std::vector<Attribute> join(std::initializer_list<std::vector<Attribute>> parts) {
    std::vector<Attribute> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<Attribute> amounts(std::initializer_list<const char*> names) {
    std::vector<Attribute> out;
    for (const char* n : names) out.push_back(amount(n));
    return out;
}

// Surnames and names of a person, or a company's name: each optional.
const std::vector<Attribute> kNames = {text("apl1", 60), text("apl2", 60), text("nom1", 60), text("nom2", 60),
                                       text("raz", 450)};
const std::vector<Attribute> kThirdParty = {code("cpt", 4, true), code("tdoc", 2, true), text("nid", 20, true)};
const std::vector<Attribute> kPerson = {code("tdoc", 2, true), text("nid", 20, true), code("dv", 1)};
// An optional address of at least two characters, and the place.
const std::vector<Attribute> kPlace = {text("dir", 200, false, 2), code("dpto", 2), code("mun", 3),
                                       code("pais", 4, true)};
const std::vector<const char*> kPartyKey = {"cpt", "tdoc", "nid"};
const std::vector<const char*> kPersonKey = {"tdoc", "nid"};

std::vector<VersionSchema> build() {
    std::vector<VersionSchema> s;
    s.reserve(12);  // the pointers handed back below stay good
    auto party = [&](int format, std::vector<Attribute> attributes) {
        VersionSchema v;
        v.format = format;
        v.attributes = std::move(attributes);
        v.key = kPartyKey;
        v.conceptColumn = "cpt";
        v.documentType = "tdoc";
        v.identification = "nid";
        s.push_back(std::move(v));
        return &s.back();
    };
    auto person = [&](int format, std::vector<Attribute> attributes) {
        VersionSchema* v = party(format, std::move(attributes));
        v->key = kPersonKey;
        v->conceptColumn = nullptr;
    };

    party(1001, join({kThirdParty,
                      kNames,
                      {text("dir", 200), code("dpto", 2), code("mun", 3), code("pais", 4, true)},
                      amounts({"pago", "pnded", "ided", "inded", "retp", "reta", "comun", "ndom"})}))
        ->withholdings = {"retp", "reta", "comun", "ndom"};
    VersionSchema* v1003 = party(1003, join({kThirdParty,
                                             {code("dv", 1)},
                                             kNames,
                                             {text("dir", 200, true, 8), code("dpto", 2, true), code("mcpo", 3, true)},
                                             amounts({"valor", "ret"})}));
    v1003->takesType43 = false;
    v1003->municipality = "mcpo";
    VersionSchema* v1004 = party(
        1004, join({{code("cpt", 4, true), code("tdoc", 2, true), text("nit", 20, true), text("pap", 60),
                     text("sap", 60), text("pno", 60), text("ono", 60), text("raz", 450), text("dir", 250),
                     code("dpto", 2), code("mun", 3), code("pais", 4, true), text("email", 50)},
                    amounts({"vdesc", "vdescsol"})}));
    v1004->key = {"cpt", "tdoc", "nit"};
    v1004->identification = "nit";
    person(1005, join({kPerson, kNames, amounts({"vimp", "ivade"}), {amount("ivavcg", false)}}));
    person(1006, join({kPerson, kNames, amounts({"imp", "iva", "icon"})}));
    party(1007, join({kThirdParty, kNames, {code("pais", 4, true)}, amounts({"ibru", "dred"})}));
    for (int format : {1008, 1009})
        party(format, join({kThirdParty, {code("dv", 1)}, kNames, kPlace, amounts({"sal"})}));
    person(1010, join({kPerson, kNames, kPlace, amounts({"valnom", "valprm", "por"}), {code("dec", 2, true, 0)}}));
    VersionSchema* v1011 = party(1011, {code("cpt", 4, true), amount("sal")});
    v1011->key = {"cpt"};
    v1011->documentType = v1011->identification = nullptr;
    party(1012, join({kThirdParty, {code("dv", 1)}, kNames, {code("pais", 4, true)}, amounts({"val"})}));
    VersionSchema* v2276 = party(
        2276,
        join({{code("entinfo", 2, true), code("tdocb", 2, true), text("nitb", 20, true), text("pap", 60, true),
               text("sap", 60), text("pno", 60, true), text("ono", 60)},
              {text("dir", 200), code("dpto", 2), code("mun", 3), code("pais", 4, true)},
              amounts({"pasa",   "paec", "pabop", "vaex",  "paho", "pase", "paco",  "papre",    "pavia", "paga",
                       "patra",  "vapo", "potro", "cein",  "ceco", "auce", "peju",  "tingbtp",  "apos",  "apof",
                       "aprais", "apov", "apafc", "apavc", "vare", "ivav", "rfiva", "pagahuvt", "vilap"}),
              {code("tdocde", 2), text("nitde", 20), text("identfc", 20), code("tdocpcc", 2), text("nitpcc", 20)}}));
    v2276->key = {"entinfo", "tdocb", "nitb", "identfc", "tdocpcc", "nitpcc"};
    v2276->conceptColumn = nullptr;
    v2276->documentType = "tdocb";
    v2276->identification = "nitb";
    v2276->otherDocumentTypes = {"tdocde", "tdocpcc"};
    v2276->takesType43 = false;
    return s;
}

// Concept codes and ranges of codes, first to last.
std::set<int> codes(std::initializer_list<std::pair<int, int>> ranges) {
    std::set<int> out;
    for (auto [first, last] : ranges)
        for (int c = first; c <= last; ++c) out.insert(c);
    return out;
}

}  // namespace

const std::vector<VersionSchema>& schemas2025() {
    static const std::vector<VersionSchema> all = build();
    return all;
}

const ConceptLists& concepts2025() {
    static const ConceptLists all = {
        {1001, codes({{5002, 5008},
                      {5010, 5016},
                      {5018, 5020},
                      {5023, 5035},
                      {5044, 5048},
                      {5053, 5056},
                      {5058, 5061},
                      {5063, 5076},
                      {5079, 5102}})},
        {1003, codes({{1301, 1314}, {1320, 1320}})},
        {1004, codes({{8303, 8303}, {8305, 8305}, {8316, 8329}, {8331, 8334}, {8336, 8340}})},
        {1007, codes({{4001, 4021}})},
        {1008, codes({{1315, 1318}})},
        {1009, codes({{2201, 2204}, {2206, 2209}, {2211, 2217}})},
        // 1011's list is long and grows: its families.
        {1011, codes({{1100, 1199}, {1500, 1699}, {8100, 8299}, {9000, 9299}})},
        {1012, codes({{1110, 1110}, {1115, 1115}, {1200, 1206}})},
    };
    return all;
}

}  // namespace quenara
