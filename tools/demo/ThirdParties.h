#pragma once
// The third parties of a demo company: employees, suppliers, customers,
// banks, shareholders and the social-security and tax entities, with DIAN
// identification numbers and check digits, names, addresses and cities.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "DemoRandom.h"

namespace quenara::demo {

// DIAN check digit of an identification number (mod 11, weights 3, 7, 13,
// ... 71 from the rightmost digit).
int checkDigit(std::string_view nid);

enum class Role { Employee, Supplier, Customer, Bank, Shareholder, Entity };
enum class Entity { Eps1, Eps2, Pension, Arp, Caja, Sena, Icbf, Dian, Municipio, Count };

struct Party {
    Role role = Role::Supplier;
    std::string clave;  // key in the directory, the movements' cuenta
    int tdoc = 31;
    std::string nid;
    int dv = 0;
    char regimen = 'C';
    std::string apl1, apl2, nom1, nom2, raz;  // code page 1252
    std::string dir;
    int city = -1;  // index in cities(); -1 abroad
    int pais = 169;
    std::string cityAsTyped;  // the directory's spelling
    std::string phone;
    // A second spelling of the business name or a second address, which
    // some of the movements carry.
    std::string otherRaz, otherDir;
    bool person() const { return tdoc != 31 && raz.empty(); }
    int dpto() const;
    int mun() const;
    std::string fullName() const;  // the directory's nombre
};

struct Parties {
    std::vector<Party> all;
    std::vector<size_t> employees, suppliers, personSuppliers, customers, banks, shareholders;
    size_t entity[static_cast<int>(Entity::Count)] = {};
    const Party& operator[](size_t i) const { return all[i]; }
};

// `count` third parties of the ordinary roles (at least a hundred), plus the
// banks, the shareholders and the entities.
Parties makeParties(Rng rng, size_t count);

// Document type as the directory writes it (CC, NI, CE, PA, DE).
std::string documentLetters(int tdoc);

}  // namespace quenara::demo
