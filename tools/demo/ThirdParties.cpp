/*
 * Makes up the demo's directory of third parties from a single random stream. makeParties asks a
 * Builder for banks, public bodies, shareholders, employees, suppliers and customers in a fixed
 * order and appends them to one vector; the role lists hold indices into that vector, which stay
 * valid while it grows. The Builder keeps what must not repeat across parties: document numbers
 * already taken and the last key given. What is drawn depends on everything drawn before, so
 * adding, dropping or moving one draw changes every later party of the same seed.
 */
#include "ThirdParties.h"

#include <algorithm>
#include <unordered_set>

#include "Cities.h"
#include "CodePage.h"

namespace quenara::demo {
namespace {

// These tables are picked from uniformly and their lengths come from the arrays, so adding or
// removing an entry changes which name a given draw yields.
const char* const kSurnames[] = {
    "RODRÍGUEZ", "GÓMEZ",   "GONZÁLEZ",  "MARTÍNEZ",   "GARCÍA",  "LÓPEZ",    "HERNÁNDEZ", "SÁNCHEZ", "RAMÍREZ",
    "PÉREZ",     "DÍAZ",    "MUÑOZ",     "ROJAS",      "MORENO",  "JIMÉNEZ",  "CASTRO",    "RUIZ",    "ÁLVAREZ",
    "ROMERO",    "SUÁREZ",  "TORRES",    "VARGAS",     "OSPINA",  "CASTAÑO",  "CASTAÑEDA", "PEÑA",    "NÚÑEZ",
    "IBÁÑEZ",    "OCAMPO",  "RESTREPO",  "ARANGO",     "CARDONA", "QUINTERO", "VALENCIA",  "MEJÍA",   "GIRALDO",
    "BETANCUR",  "ZAPATA",  "MONTOYA",   "SALAZAR",    "OCAÑA",   "LONDOÑO",  "PATIÑO",    "BOLAÑOS", "ESCOBAR",
    "CÁRDENAS",  "MENDOZA", "GUTIÉRREZ", "CORTÉS",     "AGUILAR", "MOLINA",   "RÍOS",      "ORTIZ",   "HERRERA",
    "MEDINA",    "CARO",    "BERMÚDEZ",  "VILLAMIZAR", "ACEVEDO", "DUQUE",    "PARRA",     "CUÉLLAR", "BURBANO"};
const char* const kMen[] = {"JOSÉ",      "JUAN",   "CARLOS",  "LUIS",  "ANDRÉS", "JORGE",     "JAIME",
                            "HERNÁN",    "MIGUEL", "ÁLVARO",  "OSCAR", "FABIO",  "GERMÁN",    "JULIÁN",
                            "SEBASTIÁN", "RAMÓN",  "NICOLÁS", "DAVID", "FELIPE", "ALEJANDRO", "MAURICIO",
                            "GUSTAVO",   "HÉCTOR", "IVÁN",    "RUBÉN", "EDGAR",  "WILSON"};
const char* const kWomen[] = {"MARÍA",    "ANA",     "LUZ",      "SANDRA",  "CLAUDIA", "MARTHA",    "ÁNGELA",
                              "PATRICIA", "GLORIA",  "BEATRIZ",  "DIANA",   "PAOLA",   "CAROLINA",  "LILIANA",
                              "MÓNICA",   "NATALIA", "ADRIANA",  "YOLANDA", "SOFÍA",   "VALENTINA", "INÉS",
                              "LUCÍA",    "PILAR",   "CONSUELO", "XIMENA",  "NUBIA",   "ESPERANZA"};
const char* const kMenSecond[] = {"ANTONIO", "ALBERTO", "ENRIQUE", "FERNANDO", "EDUARDO",  "ERNESTO", "DE JESÚS",
                                  "JOSÉ",    "MARÍA",   "DAVID",   "ANDRÉS",   "MAURICIO", "ALFONSO"};
const char* const kWomenSecond[] = {"DEL PILAR", "ISABEL",     "EUGENIA",  "ANDREA", "CRISTINA",  "ALEJANDRA",
                                    "MARÍA",     "DEL CARMEN", "FERNANDA", "LUCÍA",  "ESPERANZA", "DEL SOCORRO"};
const char* const kTrades[] = {"DISTRIBUIDORA",
                               "COMERCIALIZADORA",
                               "INVERSIONES",
                               "CONSTRUCTORA",
                               "TRANSPORTES",
                               "SERVICIOS INTEGRALES",
                               "INDUSTRIAS",
                               "LABORATORIOS",
                               "FERRETERÍA",
                               "PAPELERÍA",
                               "SUMINISTROS",
                               "ASESORÍAS",
                               "SOLUCIONES TECNOLÓGICAS",
                               "SEGURIDAD PRIVADA",
                               "ALIMENTOS",
                               "CONFECCIONES",
                               "IMPORTADORA",
                               "TEXTILES",
                               "LOGÍSTICA",
                               "AGENCIA DE ADUANAS",
                               "CONSULTORES",
                               "MONTAJES ELÉCTRICOS",
                               "ASEO Y MANTENIMIENTO",
                               "PUBLICIDAD"};
const char* const kCores[] = {"ANDINA",     "DEL PACÍFICO",  "LOS ALPES",   "EL DORADO",     "SAN JORGE",
                              "LA MONTAÑA", "NUEVO MILENIO", "DEL CARIBE",  "DEL ORIENTE",   "LA SABANA",
                              "CAFETERA",   "SANTA FE",      "EL PORVENIR", "DEL MAGDALENA", "LA CORDILLERA",
                              "LOS ANDES",  "EL NOGAL",      "SAN MARTÍN",  "LA CANDELARIA", "DEL NORTE",
                              "GUADALUPE",  "LA ESPERANZA",  "EL TRÉBOL",   "LA CEIBA",      "DEL LLANO",
                              "EL PEÑÓN",   "LOS CEREZOS",   "ALTAMIRA",    "SAN FERNANDO",  "LA ALDEA"};
// Repeated entries serve as weights: S.A.S. comes up three times in eight, LTDA twice in eight,
// the others once.
const char* const kSuffixes[] = {"S.A.", "S.A.S.", "S.A.S.", "S.A.S.", "LTDA", "LTDA", "& CIA S. EN C.", "E.U."};
const char* const kStreets[] = {"CALLE", "CARRERA", "AVENIDA",  "TRANSVERSAL", "DIAGONAL",
                                "CL",    "CRA",     "AV CALLE", "AV CARRERA"};
// Each text brings its own leading space because address() appends it directly; the three empty
// ones leave a quarter of the addresses without a unit.
const char* const kUnits[] = {"",
                              "",
                              "",
                              " OFICINA 502",
                              " OF 201",
                              " APTO 301",
                              " LOCAL 12",
                              " BODEGA 3",
                              " PISO 4",
                              " INTERIOR 2",
                              " TORRE B APTO 1104",
                              " SUR"};

// The city is plain text here, since foreign() copies it straight into cityAsTyped instead of
// drawing from the list of cities.
struct Foreign {
    const char* raz;
    int pais;
    const char* city;
};
const Foreign kForeign[] = {
    {"GLOBAL SUPPLY INC", 249, "MIAMI"},
    {"TECH SOLUTIONS LLC", 249, "HOUSTON"},
    {"IMPORTACIONES DEL ISTMO S.A.", 580, "CIUDAD DE PANAMÁ"},
    {"DISTRIBUIDORA QUITEÑA CIA LTDA", 239, "QUITO"},
    {"COMERCIAL CARACAS C.A.", 850, "CARACAS"},
    {"SISTEMAS IBÉRICOS S.L.", 245, "MADRID"},
    {"SOLUCIONES MEXICANAS S.A. DE C.V.", 493, "MÉXICO D.F."},
    {"ANDES TRADING S.A.C.", 589, "LIMA"},
};

// A null nid means that the number drawn for an ordinary company is kept.
struct Fixed {
    Entity entity;
    const char* raz;
    const char* nid;  // public numbers of public bodies; made up otherwise
};
// Each row names its own entity, so the order matters only to the random draws, unlike that of the
// banks below.
const Fixed kEntities[] = {
    {Entity::Eps1, "EPS SALUD INTEGRAL S.A.", nullptr},
    {Entity::Eps2, "EPS NUEVA VIDA S.A.", nullptr},
    {Entity::Pension, "FONDO DE PENSIONES Y CESANTÍAS HORIZONTE S.A.", nullptr},
    {Entity::Arp, "ARP RIESGOS LABORALES DEL CENTRO S.A.", nullptr},
    {Entity::Caja, "CAJA DE COMPENSACIÓN FAMILIAR DE LA SABANA", nullptr},
    {Entity::Sena, "SERVICIO NACIONAL DE APRENDIZAJE SENA", "899999034"},
    {Entity::Icbf, "INSTITUTO COLOMBIANO DE BIENESTAR FAMILIAR", "899999239"},
    {Entity::Dian, "DIRECCIÓN DE IMPUESTOS Y ADUANAS NACIONALES", "800197268"},
    {Entity::Municipio, "SECRETARÍA DE HACIENDA DISTRITAL DE BOGOTÁ", "899999061"},
};
// In the order of the bank accounts of the chart.
const char* const kBanks[] = {"BANCO ANDINO S.A.", "BANCO DEL CAFÉ S.A.", "BANCO MERCANTIL DEL SUR S.A.",
                              "BANCO POPULAR DE LA SABANA S.A.", "CORPORACIÓN FINANCIERA DEL VALLE S.A."};

// The literals above are UTF-8, while the party texts are built in Windows ANSI with one byte per
// character. Convert each literal once, before joining it to text that is already converted.
std::string cp(const char* utf8) { return fromUtf8(utf8, CodePage::Cp1252); }

class Builder {
public:
    // The public numbers are reserved before anything is drawn. Some lie in the ranges used below
    // (800197268 is within the companies' 800000000 to 830999999), so a made-up party could
    // otherwise receive one first.
    explicit Builder(Rng rng) : rng_(rng) {
        for (size_t i = 0; i < cities().size(); ++i) totalWeight_ += cities()[i].weight;
        for (const auto& e : kEntities)
            if (e.nid) used_.insert(std::stoll(e.nid));
    }

    // Legacy keys run 01000, 01001 and so on; their leading zero keeps them distinct as text from
    // the ordinary keys, which start above 10000.
    std::string nextClave(bool legacy) {
        if (legacy) {
            std::string key(1, '0');
            return key += std::to_string(1000 + legacyKey_++);
        }
        // Steps of 1 to 7 leave gaps in the numbering but keep the keys strictly rising, hence
        // unique.
        key_ += static_cast<int>(rng_.between(1, 7));
        return std::to_string(key_);
    }

    // Draws again until the number is new. The range must hold more free numbers than are asked of
    // it, since only a free one ends the loop.
    std::string uniqueNid(int64_t lo, int64_t hi) {
        for (;;) {
            int64_t n = rng_.between(lo, hi);
            if (used_.insert(n).second) return std::to_string(n);
        }
    }

    // Weighted choice: the draw is reduced by each city's weight until it falls below zero. With
    // weights 5, 3 and 2, a draw of 6 becomes 1, then -2, and selects the second city.
    int cityIndex() {
        int64_t w = rng_.between(0, totalWeight_ - 1);
        for (size_t i = 0; i < cities().size(); ++i) {
            w -= cities()[i].weight;
            if (w < 0) return static_cast<int>(i);
        }
        // The draw is at most the total less one, so subtracting all the weights makes it negative
        // and the loop has returned by then.
        return 0;
    }

    // Gives texts such as "CALLE 45B # 12-80 OF 201"; about 15 in a hundred street numbers carry a
    // letter from A to D.
    std::string address() {
        std::string s = cp(rng_.pick(kStreets));
        s += ' ';
        s += std::to_string(rng_.between(1, 170));
        if (rng_.chance(150)) s += std::string(1, static_cast<char>('A' + rng_.below(4)));
        // The escape is already a code page 1252 byte and must not go through cp(). The space
        // after it also ends the hex escape, which would swallow a following hex digit.
        s += rng_.chance(100) ? " N\xBA " : " # ";  // the º of code page 1252
        // Drawn one at a time: the order of an expression's operands is the compiler's.
        const int second = rng_.between(1, 99);
        s += std::to_string(rng_.between(1, 120)) + "-" + std::to_string(second);
        s += cp(rng_.pick(kUnits));
        return s;
    }

    // How a person types the city into the directory.
    std::string typed(const Party& p) {
        // Without a city of the list there is nothing to vary, and no number is drawn.
        if (p.city < 0) return p.cityAsTyped;
        const std::string& name = cities()[static_cast<size_t>(p.city)].name;
        // One draw decides the spelling: 60 in a hundred as listed, 22 in title case, 12 in title
        // case with a space at both ends, 6 with a small initial. For department 11, the
        // unaccented form takes 6 of the first 60.
        int r = static_cast<int>(rng_.below(100));
        if (cities()[static_cast<size_t>(p.city)].dpto == 11 && r < 6) return "BOGOTA D.C.";
        if (r < 60) return name;
        if (r < 82) return titleCase(name);
        if (r < 94) {
            std::string spaced(1, ' ');
            spaced += titleCase(name);
            return spaced += ' ';
        }
        std::string lower = titleCase(name);
        // Adding 32 lowers A to Z and also the accented capitals of code page 1252 (0xC1 becomes
        // 0xE1). It relies on a non-empty name whose first byte is a capital.
        lower[0] = static_cast<char>(static_cast<unsigned char>(lower[0]) + 32);
        return lower;
    }

    // The city must be chosen before typed() runs, which reads it. About one party in fifty also
    // gets a second address.
    void located(Party& p) {
        p.city = cityIndex();
        p.dir = address();
        p.cityAsTyped = typed(p);
        p.phone = "TEL " + std::to_string(rng_.between(2000000, 7999999));
        if (rng_.chance(20)) p.otherDir = address();
    }

    Party person(Role role) {
        Party p;
        p.role = role;
        p.tdoc = 13;
        // Seven in ten get an eight-digit number, the rest a ten-digit one.
        p.nid = rng_.chance(700) ? uniqueNid(10000000, 99999999) : uniqueNid(1000000000, 1140000000);
        // The replaced number stays in used_, so nobody else receives it either.
        if (rng_.chance(15)) {
            p.tdoc = 22;  // foreigner resident in Colombia
            p.nid = uniqueNid(100000, 999999);
        }
        // Computed only now, because the number may just have been replaced.
        p.dv = checkDigit(p.nid);
        bool woman = rng_.chance(480);
        p.apl1 = cp(rng_.pick(kSurnames));
        p.apl2 = rng_.chance(950) ? cp(rng_.pick(kSurnames)) : "";
        // Whichever list applies, exactly one draw is spent.
        p.nom1 = cp(woman ? rng_.pick(kWomen) : rng_.pick(kMen));
        if (rng_.chance(650)) p.nom2 = cp(woman ? rng_.pick(kWomenSecond) : rng_.pick(kMenSecond));
        // An employee skips this draw altogether, so the role affects how many numbers a person
        // consumes.
        p.regimen = role == Role::Employee ? ' ' : (rng_.chance(800) ? 'S' : 'C');
        p.clave = nextClave(rng_.chance(10));
        located(p);
        return p;
    }

    Party company(Role role) {
        Party p;
        p.role = role;
        p.tdoc = 31;
        int r = static_cast<int>(rng_.below(100));
        // Shares of 40, 10, 15 and 35 in a hundred for the four ranges; a draw of 57, for example,
        // falls in the one starting at 890000000.
        p.nid = r < 40   ? uniqueNid(800000000, 830999999)
                : r < 50 ? uniqueNid(860000000, 860999999)
                : r < 65 ? uniqueNid(890000000, 891999999)
                         : uniqueNid(900000000, 900499999);
        p.dv = checkDigit(p.nid);
        // Suffix and core are drawn into variables first so that the order of the three draws is
        // fixed; inside one expression the compiler could choose it.
        const std::string suffix = cp(rng_.pick(kSuffixes));
        const std::string core = cp(rng_.pick(kCores));
        p.raz = cp(rng_.pick(kTrades)) + " " + core + " " + suffix;
        p.regimen = rng_.chance(120) ? 'G' : 'C';
        p.clave = nextClave(rng_.chance(10));
        located(p);
        if (rng_.chance(30)) {
            // The second spelling is the name without its dots, so "S.A.S." becomes "SAS". A name
            // that has none, as with LTDA, gets a final dot instead, so the two spellings always
            // differ.
            p.otherRaz = p.raz;
            p.otherRaz.erase(std::remove(p.otherRaz.begin(), p.otherRaz.end(), '.'), p.otherRaz.end());
            if (p.otherRaz == p.raz) p.otherRaz += ".";
        }
        return p;
    }

    // Does not call located(), which would give the party a city of the list. Its number range
    // overlaps those of the companies, and used_ keeps them apart.
    Party foreign(Role role) {
        const Foreign& f = rng_.pick(kForeign);
        Party p;
        p.role = role;
        p.tdoc = 42;
        p.nid = uniqueNid(100000000, 999999999);
        p.dv = checkDigit(p.nid);
        p.raz = cp(f.raz);
        p.regimen = 'C';
        p.pais = f.pais;
        p.clave = nextClave(false);
        p.dir = address();
        p.cityAsTyped = cp(f.city);
        p.phone = "TEL " + std::to_string(rng_.between(2000000, 7999999));
        return p;
    }

    // Starts from a random company to obtain key, address and phone, then overwrites what
    // identifies it. The second spelling is cleared because it came from the random name, and the
    // check digit must follow a replaced number.
    Party fixed(const char* raz, const char* nid, Role role) {
        Party p = company(role);
        p.raz = cp(raz);
        p.otherRaz.clear();
        if (nid) {
            p.nid = nid;
            p.dv = checkDigit(p.nid);
        }
        p.regimen = 'E';
        if (role == Role::Bank) p.regimen = 'G';
        return p;
    }

    // Lets makeParties choose the kind of each party from the same stream that fills it in.
    Rng& rng() { return rng_; }

private:
    Rng rng_;
    int64_t totalWeight_ = 0;
    int key_ = 10000;
    int legacyKey_ = 0;
    std::unordered_set<int64_t> used_;
};

}  // namespace

// Weights the digits from the right, so the last one counts 3 times, and takes the sum modulo 11.
// For 800197268 the sum is 733, the remainder 7 and the digit 4. The text must hold digits only;
// beyond fifteen, the leading ones are ignored.
int checkDigit(std::string_view nid) {
    static const int weights[15] = {3, 7, 13, 17, 19, 23, 29, 37, 41, 43, 47, 53, 59, 67, 71};
    int sum = 0;
    size_t n = nid.size();
    for (size_t i = 0; i < n && i < 15; ++i) sum += (nid[n - 1 - i] - '0') * weights[i];
    int r = sum % 11;
    // Remainders 0 and 1 stand as they are, since 11 - r would give 11 or 10, which is no single
    // digit.
    return r > 1 ? 11 - r : r;
}

// A code outside the list yields an empty text instead of an error.
std::string documentLetters(int tdoc) {
    switch (tdoc) {
        case 13: return "CC";
        case 22: return "CE";
        case 31: return "NI";
        case 41: return "PA";
        case 42: return "DE";
        default: return "";
    }
}

// Zero stands for a party whose city is not in the list.
int Party::dpto() const { return city < 0 ? 0 : cities()[static_cast<size_t>(city)].dpto; }
int Party::mun() const { return city < 0 ? 0 : cities()[static_cast<size_t>(city)].mun; }

// A business name wins; otherwise the name reads surnames first. Empty parts are skipped, so a
// missing second surname leaves no double space.
std::string Party::fullName() const {
    if (!raz.empty()) return raz;
    std::string s = apl1;
    for (const std::string* part : {&apl2, &nom1, &nom2})
        if (!part->empty()) s += " " + *part;
    return s;
}

Parties makeParties(Rng rng, size_t count) {
    Builder b(rng);
    Parties out;
    // Returns the position of the new party, and also records it in the role's list when one is
    // given.
    auto add = [&](Party p, std::vector<size_t>* list) {
        out.all.push_back(std::move(p));
        if (list) list->push_back(out.all.size() - 1);
        return out.all.size() - 1;
    };
    // The count covers employees, suppliers and customers; the 5 banks, 9 entities and 6
    // shareholders come on top. The minimum of 100 gives 8 employees, 50 suppliers and 42
    // customers, 120 parties in all.
    count = std::max<size_t>(count, 100);
    for (const char* name : kBanks) add(b.fixed(name, nullptr, Role::Bank), &out.banks);
    for (const auto& e : kEntities)
        out.entity[static_cast<int>(e.entity)] = add(b.fixed(e.raz, e.nid, Role::Entity), nullptr);
    // The first four shareholders are people, the last two companies.
    for (int i = 0; i < 6; ++i)
        add(i < 4 ? b.person(Role::Shareholder) : b.company(Role::Shareholder), &out.shareholders);
    // Only the companies have a business name. Its first word is replaced, so "PAPELERÍA ANDINA
    // LTDA" becomes "INVERSIONES ANDINA LTDA".
    for (auto i : out.shareholders)
        if (out.all[i].raz.size() > 0)
            out.all[i].raz = "INVERSIONES " + out.all[i].raz.substr(out.all[i].raz.find(' ') + 1);
    size_t employees = std::max<size_t>(8, count / 12);
    for (size_t i = 0; i < employees; ++i) add(b.person(Role::Employee), &out.employees);
    size_t rest = count - employees;
    size_t suppliers = rest * 11 / 20;
    for (size_t i = 0; i < suppliers; ++i) {
        int r = static_cast<int>(b.rng().below(100));
        // About 30 in a hundred suppliers are people, 3 foreign and 67 companies. The people are
        // listed twice, among all suppliers and in personSuppliers.
        if (r < 30) {
            size_t k = add(b.person(Role::Supplier), &out.suppliers);
            out.personSuppliers.push_back(k);
        } else if (r < 33) {
            add(b.foreign(Role::Supplier), &out.suppliers);
        } else {
            add(b.company(Role::Supplier), &out.suppliers);
        }
    }
    for (size_t i = suppliers; i < rest; ++i) {
        int r = static_cast<int>(b.rng().below(100));
        // Customers split into about 45 people, 3 foreign firms and 52 companies in a hundred.
        if (r < 45) add(b.person(Role::Customer), &out.customers);
        else if (r < 48) add(b.foreign(Role::Customer), &out.customers);
        else add(b.company(Role::Customer), &out.customers);
    }
    return out;
}

}  // namespace quenara::demo
