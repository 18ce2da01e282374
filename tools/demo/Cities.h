#pragma once
// Colombian cities with their DANE department and municipality codes, as
// the accounting system's city table holds them.
#include <string>
#include <vector>

namespace quenara::demo {

struct City {
    int dpto = 0;
    int mun = 0;
    std::string name;        // upper case, code page 1252
    std::string department;  // upper case, code page 1252
    int weight = 1;          // how often third parties live there
};

const std::vector<City>& cities();
// A city name as people type it in the directory: mixed case, blanks around,
// accented letters in code page 1252.
std::string titleCase(const std::string& upperCp1252);

}  // namespace quenara::demo
