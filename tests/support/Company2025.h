#pragma once
// The fixture company of tax year 2025: a few third parties whose movements
// meet every rule of the set's formats (a payment with withholding and one
// without under one third party, payments below 3 UVT with and without
// withholding, a payment of exactly 3 UVT, labour payments, balances below
// 12 UVT, a foreign party without a tax number), and the set's parameter
// tables that map their accounts. Its expected rows are worked out by hand
// in tests/app/TestTaxYear2025.cpp.
#include <cstdint>
#include <ostream>
#include <string>

#include "CompanyFixture.h"

namespace quenara::test {

// How the accounting system wrote the company's movement tables.
struct DataLayout {
    const char* name;        // for the tests' names
    uint8_t languageDriver;  // 0x03 code page 1252, 0x02 code page 850
    uint8_t version;         // 0x30 the Windows layout, 0x03 the DOS one
};
inline void PrintTo(const DataLayout& layout, std::ostream* os) { *os << layout.name; }
inline constexpr DataLayout kWindowsLayout{"Windows1252", 0x03, 0x30};
inline constexpr DataLayout kDosLayout{"Dos850", 0x02, 0x03};

// Writes todos, todoscxc, todoscxp, the parameter table of every format of
// the set, and the launch folder's cities (Bogotá and Medellín) and
// countries (Colombia and the United States).
void writeCompany2025(const CompanyFixture& c, const DataLayout& layout);

// Text of the fixture (UTF-8) as the company's tables hold it.
std::string companyText(const DataLayout& layout, const std::string& utf8);

}  // namespace quenara::test
