// What the authority's prevalidation of tax year 2025 requires of each
// format's rows: its attributes (the version's description,
// generators/Versions2025.cpp, with its key), the third party's columns, and the
// concept lists in force. The lists are a start the installation extends
// (CONCEPTOS_ag2025.DBF): the authority adds concepts without a new version.
#include <utility>

#include "SetValidation.h"

namespace quenara {
namespace {

std::vector<VersionSchema> build() {
    std::vector<VersionSchema> s;
    s.reserve(12);  // the pointers handed back below stay good
    // A format whose rows are a third party's under a concept.
    auto party = [&](int format) {
        VersionSchema v;
        v.format = format;
        const FormatVersion& version = *formatVersion("ag2025", format);
        v.attributes = expandedAttributes(version, *findFormat("ag2025", format));
        v.key = version.key;
        v.conceptColumn = "cpt";
        v.documentType = "tdoc";
        v.identification = "nid";
        s.push_back(std::move(v));
        return &s.back();
    };
    // A third party's without a concept.
    auto person = [&](int format) { party(format)->conceptColumn = nullptr; };

    party(1001)->withholdings = {"retp", "reta", "comun", "ndom"};
    VersionSchema* v1003 = party(1003);
    v1003->takesType43 = false;
    v1003->municipality = "mcpo";
    VersionSchema* v1004 = party(1004);
    v1004->identification = "nit";
    for (int format : {1005, 1006}) person(format);
    for (int format : {1007, 1008, 1009}) party(format);
    person(1010);
    VersionSchema* v1011 = party(1011);
    v1011->documentType = v1011->identification = nullptr;
    party(1012);
    VersionSchema* v2276 = party(2276);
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
