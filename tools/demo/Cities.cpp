/*
 * Keeps a fixed table of cities in UTF-8 and hands it out in code page 1252, along with a function
 * that turns such upper-case names into mixed case. The list is built on the first call of cities
 * and shared by later callers. titleCase works byte by byte, so it needs text that is already
 * converted, as the names in that list are.
 */
#include "Cities.h"

#include "CodePage.h"

namespace quenara::demo {
namespace {

// Source form of a city: the names are UTF-8 literals here and become code page 1252 strings in
// City.
struct CitySource {
    int dpto, mun;
    const char* name;
    const char* department;
    int weight;
};

// DANE codes (DIVIPOLA).
const CitySource kCities[] = {
    {11, 1, "BOGOTA", "BOGOTA D.C.", 300},
    {5, 1, "MEDELLIN", "ANTIOQUIA", 120},
    {5, 88, "BELLO", "ANTIOQUIA", 10},
    {5, 266, "ENVIGADO", "ANTIOQUIA", 12},
    {5, 360, "ITAGÜÍ", "ANTIOQUIA", 10},
    {5, 615, "RIONEGRO", "ANTIOQUIA", 6},
    {5, 45, "APARTADÓ", "ANTIOQUIA", 3},
    {8, 1, "BARRANQUILLA", "ATLANTICO", 60},
    {8, 758, "SOLEDAD", "ATLANTICO", 8},
    {8, 433, "MALAMBO", "ATLANTICO", 3},
    {13, 1, "CARTAGENA", "BOLIVAR", 30},
    {15, 1, "TUNJA", "BOYACA", 6},
    {15, 238, "DUITAMA", "BOYACA", 4},
    {15, 759, "SOGAMOSO", "BOYACA", 4},
    {17, 1, "MANIZALES", "CALDAS", 14},
    {18, 1, "FLORENCIA", "CAQUETA", 3},
    {19, 1, "POPAYÁN", "CAUCA", 8},
    {20, 1, "VALLEDUPAR", "CESAR", 8},
    {23, 1, "MONTERÍA", "CORDOBA", 8},
    {25, 754, "SOACHA", "CUNDINAMARCA", 10},
    {25, 175, "CHÍA", "CUNDINAMARCA", 8},
    {25, 899, "ZIPAQUIRÁ", "CUNDINAMARCA", 5},
    {25, 290, "FUSAGASUGÁ", "CUNDINAMARCA", 4},
    {25, 269, "FACATATIVÁ", "CUNDINAMARCA", 4},
    {25, 307, "GIRARDOT", "CUNDINAMARCA", 4},
    {27, 1, "QUIBDÓ", "CHOCO", 2},
    {41, 1, "NEIVA", "HUILA", 8},
    {44, 1, "RIOHACHA", "LA GUAJIRA", 3},
    {47, 1, "SANTA MARTA", "MAGDALENA", 10},
    {50, 1, "VILLAVICENCIO", "META", 10},
    {52, 1, "PASTO", "NARIÑO", 8},
    {52, 356, "IPIALES", "NARIÑO", 3},
    {52, 835, "TUMACO", "NARIÑO", 2},
    {54, 1, "CÚCUTA", "NORTE DE SANTANDER", 14},
    {63, 1, "ARMENIA", "QUINDIO", 8},
    {66, 1, "PEREIRA", "RISARALDA", 16},
    {66, 170, "DOSQUEBRADAS", "RISARALDA", 5},
    {68, 1, "BUCARAMANGA", "SANTANDER", 24},
    {68, 276, "FLORIDABLANCA", "SANTANDER", 6},
    {68, 307, "GIRÓN", "SANTANDER", 4},
    {68, 81, "BARRANCABERMEJA", "SANTANDER", 5},
    {68, 547, "PIEDECUESTA", "SANTANDER", 3},
    {70, 1, "SINCELEJO", "SUCRE", 5},
    {73, 1, "IBAGUÉ", "TOLIMA", 12},
    {76, 1, "CALI", "VALLE DEL CAUCA", 80},
    {76, 520, "PALMIRA", "VALLE DEL CAUCA", 8},
    {76, 111, "BUGA", "VALLE DEL CAUCA", 4},
    {76, 109, "BUENAVENTURA", "VALLE DEL CAUCA", 4},
    {76, 834, "TULUÁ", "VALLE DEL CAUCA", 4},
    {76, 364, "JAMUNDÍ", "VALLE DEL CAUCA", 4},
    {81, 1, "ARAUCA", "ARAUCA", 2},
    {85, 1, "YOPAL", "CASANARE", 4},
    {88, 1, "SAN ANDRES", "SAN ANDRES Y PROVIDENCIA", 2},
};

}  // namespace

const std::vector<City>& cities() {
    // Built on first use, once even if several threads call at the same time. Entries keep the
    // order of kCities, so an index into the list stays valid.
    static const std::vector<City> list = [] {
        std::vector<City> v;
        for (const auto& c : kCities)
            v.push_back({c.dpto, c.mun, fromUtf8(c.name, CodePage::Cp1252), fromUtf8(c.department, CodePage::Cp1252),
                         c.weight});
        return v;
    }();
    return list;
}

std::string titleCase(const std::string& upper) {
    std::string out = upper;
    bool first = true;
    for (char& ch : out) {
        // Without the cast, accented bytes would be negative where char is signed, and the ranges
        // below would miss them.
        auto c = static_cast<unsigned char>(ch);
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
        // Upper and lower case lie 32 apart in ASCII and in the accented range alike: Ü, 0xDC,
        // becomes 0xFC.
        if (letter && !first) ch = static_cast<char>(c + 32);
        // A byte that is no letter starts a new word, so BOGOTA D.C. becomes Bogota D.C. with both
        // capitals kept.
        first = !(letter || (c >= 'a' && c <= 'z') || c >= 0xDF);
    }
    return out;
}

}  // namespace quenara::demo
