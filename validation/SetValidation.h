#pragma once
// The check of a format of a later version set (año gravable 2025, ...) as
// the authority's prevalidation of that year checks it: every attribute of
// the format's current version with what it requires (present, length,
// digits), the current document types, the format's key, its concepts, its
// small-amounts row and the header of the tax year.
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "FormatRegistry.h"
#include "FormatVersions.h"
#include "Validation.h"

namespace quenara {

// One attribute as the format's version describes it (FormatVersions.h).
using Attribute = VersionAttribute;

// What the checks need to know of a format's current version.
struct VersionSchema {
    int format = 0;
    std::vector<Attribute> attributes;    // in the version's order, the amounts each in its place
    std::vector<const char*> key;         // no two rows share these
    const char* conceptColumn = nullptr;  // the concept attribute; nullptr: none
    // The third party's document type and identification (nullptr: the
    // format reports none), other document types of the row, and whether
    // type 43 is one of the format's.
    const char* documentType = nullptr;
    const char* identification = nullptr;
    std::vector<const char*> otherDocumentTypes = {};
    bool takesType43 = true;
    // The withholdings a small-amounts row must not carry.
    std::vector<const char*> withholdings = {};
    const char* municipality = "mun";
};

// The schema of a format of a set; nullptr when the set has none for it.
const VersionSchema* versionSchema(std::string_view set, int format);

// The concepts a set's formats take, by format: the built-in lists, with the
// rows of the launch folder's CONCEPTOS<suffix>.DBF (formato, cpt) added. A
// format without any list takes every concept.
using ConceptLists = std::map<int, std::set<int>>;
ConceptLists setConcepts(const std::filesystem::path& launchFolder, const FormatSet& set);
// The name of that table: "CONCEPTOS_ag2025.DBF".
std::string conceptTableName(const FormatSet& set);

// The authority's country codes an installation gives in the launch folder's
// PAISES.DBF (codigo): the program knows no list of its own, so without
// the table countries are checked only for being present.
std::set<int> setCountries(const std::filesystem::path& launchFolder);

// The output's columns the version has and it lacks (COLUMNA).
std::vector<Problem> missingVersionColumns(const Table& output, const VersionSchema& schema, const std::string& table);

// The problems of the rows of `output`, in row order (then rule order), the
// header's first. `concepts`: the format's list (nullptr or empty: any);
// `countries` likewise.
std::vector<Problem> checkSetOutput(const Table& output, const VersionSchema& schema, const Cities& cities,
                                    const std::set<int>* concepts, const std::optional<HeaderCheck>& header,
                                    const std::set<int>* countries = nullptr);

// The built-in data of the tax year 2025 set.
const std::vector<VersionSchema>& schemas2025();
const ConceptLists& concepts2025();

}  // namespace quenara
