// The fixture company of tax year 2025, in either data layout.
#include "Company2025.h"

#include <map>
#include <vector>

#include "CodePage.h"
#include "DbfWriter.h"
#include "FileNames.h"
#include "FormatRegistry.h"
#include "Layouts.h"

namespace quenara::test {

namespace {

// Turns constant tables of third parties, movements and parameter rows into the table files of one
// company, in the code page of the given layout. The constants are held as UTF-8; movements()
// joins each line to its party and converts the text, and writeCompany2025 hands the result to the
// fixture, which lays out the rows. The language driver reaches every table written here, but the
// version reaches only the three movement tables. Since the files go into the fixture's company
// and launch folders, the fixture must already be constructed.
struct Party {
    int tdoc;
    const char* nid;
    int dv;
    const char *apl1, *apl2, *nom1, *nom2, *raz, *dir;
    // All parties but E leave pais at 169; the countries table written below holds a row for both
    // values in use.
    int dpto, mun, pais = 169;
};

// Bogotá is (11, 1), Medellín (5, 1); the NITs carry their check digits.
const Party A{31, "800100100", 1, "", "", "", "", "SERVICIOS ANDINOS S.A.S.", "CALLE 10 # 5-20", 11, 1};
// Parties with tdoc 13 carry the four name parts, an empty raz and dv 0; those with tdoc 31 carry
// raz and a check digit instead.
const Party B{13, "79123456", 0, "PÉREZ", "GÓMEZ", "JOSÉ", "LUIS", "", "CARRERA 7 # 12-30", 5, 1};
// Below 3 UVT without withholding: its one movement is 80000, against 3 x 49799 = 149397 for 2025.
const Party C{13, "52333444", 0, "RUIZ", "DÍAZ", "ANA", "", "", "CALLE 50 # 20-10", 11, 1};
const Party H{13, "41555666", 0, "LÓPEZ", "", "MARÍA", "", "", "CALLE 80 # 30-15", 11, 1};
// Below 3 UVT but with withholding: 100000 on 513530 goes with -4000 on 236525.
const Party D{31, "900200300", 8, "", "", "", "", "FERRETERÍA EL TORNILLO LTDA", "AVENIDA 1 # 2-30", 11, 1};
// The payment of exactly 3 UVT: its only movement is 149397, so changing that amount by one peso
// loses the boundary case.
const Party I{13, "39888777", 0, "CASTRO", "", "LUZ", "", "", "CALLE 3 # 4-50", 5, 1};
// The foreign party: no department, municipality or address, and its own pais, 249.
const Party E{43, "444444001", 0, "", "", "", "", "NORTHWIND SOFTWARE INC", "", 0, 0, 249};
const Party F{13, "1020304050", 0, "MARTÍNEZ", "", "CARLOS", "ANDRÉS", "", "CALLE 100 # 15-20", 11, 1};
const Party S{13, "1030405060", 0, "TORRES", "VEGA", "LUCÍA", "", "", "CARRERA 15 # 90-10", 11, 1};
const Party J{31, "860001022", 7, "", "", "", "", "CLIENTES UNIDOS S.A.", "AVENIDA 68 # 10-10", 11, 1};
const Party K{13, "10203040", 0, "SÁNCHEZ", "", "ELENA", "", "", "CALLE 20 # 8-40", 5, 1};
const Party L{31, "830500600", 6, "", "", "", "", "FUNDACIÓN NIÑOS FELICES", "CALLE 45 # 13-20", 11, 1};
const Party M{13, "71222333", 0, "GARCÍA", "", "PEDRO", "", "", "CALLE 12 # 3-45", 5, 1};
const Party N{31, "860002964", 4, "", "", "", "", "BANCO DE LA SABANA S.A.", "CARRERA 10 # 14-33", 11, 1};
const Party R{31, "890903938", 8, "", "", "", "", "BANCO DEL VALLE DE ABURRÁ S.A.", "CARRERA 48 # 26-85", 5, 1};
const Party P{13, "19444555", 0, "RAMÍREZ", "", "JORGE", "", "", "CALLE 5 # 6-70", 11, 1};
const Party Q{31, "900300400", 5, "", "", "", "", "INVERSIONES LA COLINA S.A.S.", "CALLE 93 # 11-26", 11, 1};

// One movement before it is joined to its party. The party pointer must not be null, as
// movements() dereferences it. Amounts stay text until numberValue parses them, so cents such as
// 0.25 never pass through a binary double.
struct Line {
    const Party* party;
    const char* codigo;
    const char* monto;
    // Keys are concept groups. writeMovements looks up only the groups it knows, so a key outside
    // them is dropped without an error.
    std::map<std::string, std::string> cpt = {};  // "01" -> "5004"
    // Stands before raz in the aggregate, so a line that gives another name must spell out the
    // account too, as the second line of A does.
    const char* cuenta = "C001";
    // Null takes the party's name; an empty string is not null and would be written as an empty
    // name.
    const char* raz = nullptr;  // another name than the party's
};

// In table order: the first movement of a key gives its identity.
const std::vector<Line> kTodos = {
    {&A, "513530", "1000000.25", {{"01", "5004"}}},
    {&A, "513530", "500000.25", {{"01", "5004"}}, "C001", "SERVICIOS ANDINOS"},
    {&A, "236525", "-60000", {{"02", "1303"}}},
    {&A, "512010", "2000000", {{"01", "5004"}}},  // the row's concept 5005 wins
    {&A, "110505", "999"},                        // no row maps cash
    {&A, "143505", "1000000"},
    {&A, "240810", "190000"},
    {&A, "220505", "-2000000", {{"09", "2201"}}},
    {&B, "516005", "1000000"},
    {&B, "531520", "250000"},
    {&B, "236705", "-19000", {{"02", "1308"}}},
    {&C, "513530", "80000", {{"01", "5004"}}},
    {&H, "513530", "40000.50", {{"01", "5004"}}},
    {&D, "513530", "100000", {{"01", "5004"}}},
    {&D, "236525", "-4000", {{"02", "1303"}}},
    {&D, "240810", "38000.49"},
    {&I, "513530", "149397", {{"01", "5004"}}},
    {&E, "513530", "3000000", {{"01", "5004"}}},
    {&E, "236710", "-285000", {{"02", "1303"}}},
    {&E, "413505", "-1200000", {{"07", "4001"}}},
    {&F, "510506", "4000000", {{"01", "5001"}}},
    {&F, "510530", "333333.33", {{"01", "5001"}}},
    {&F, "236505", "-150000", {{"02", "1301"}}},
    {&S, "510506", "2500000.50", {{"01", "5001"}}},
    {&J, "135515", "40000", {{"03", "1303"}}},
    {&J, "414505", "-1000000"},
    {&J, "240805", "-190000"},
    {&J, "240895", "19000"},
    {&J, "413505", "-5000000", {{"07", "4001"}}},
    {&J, "417505", "200000"},
    {&J, "130505", "3000000", {{"08", "1315"}}},
    {&K, "135517", "25000.50", {{"03", "1304"}}},
    {&L, "539520", "2000000"},
    {&M, "249505", "-8000"},
    {&N, "421005", "-35000"},
    {&N, "111005", "1234567.49"},
    {&N, "210505", "-50000"},
    {&R, "111005", "100000"},
    {&P, "310505", "-6000000"},
    {&P, "320505", "-600000"},
    {&Q, "310505", "-4000000"},
};

const std::vector<Line> kTodoscxc = {
    {&J, "130505", "-500000", {{"08", "1315"}}},
    {&M, "130505", "400000", {{"08", "1315"}}},
    {&A, "130505", "9999999", {{"08", "1315"}}, "0000000000"},  // no third party's account
};

const std::vector<Line> kTodoscxp = {
    {&A, "220505", "800000", {{"09", "2201"}}},
    {&D, "233525", "-300000"},
};

// codigo, cpt, columna, signo, porcenta, revisar, nota
using ParameterRow = std::vector<const char*>;
// Cells go into the table by position, so each row must keep the schema's column order. An account
// may appear in several rows: the two 5160 rows give 60 to pago and 40 to pnded, together the full
// 100, and B's 1000000 on 516005 falls under both.
const std::map<int, std::vector<ParameterRow>> kParameters = {
    {1001,
     {{"5135", "", "pago", "", "0", "", ""},
      {"5120", "5005", "pago", "D", "0", "S", "Confirme el concepto de los arrendamientos"},
      {"5105", "", "pago", "", "0", "", ""},
      {"5315", "5016", "pnded", "", "0", "", ""},
      {"5160", "5016", "pago", "", "60", "", ""},
      {"5160", "5016", "pnded", "", "40", "", ""},
      {"236525", "", "retp", "C", "0", "", ""},
      {"236705", "", "comun", "C", "0", "", ""},
      {"236710", "", "ndom", "C", "0", "", ""}}},
    {1003, {{"1355", "", "ret", "", "0", "", ""}, {"4145", "1303", "valor", "C", "0", "", ""}}},
    {1004, {{"539520", "8303", "vdesc", "", "0", "", ""}, {"539520", "8303", "vdescsol", "", "25", "", ""}}},
    {1005, {{"1435", "", "vimp", "", "0", "", ""}, {"240810", "", "ivade", "", "0", "", ""}}},
    {1006,
     {{"240805", "", "imp", "", "0", "", ""},
      {"240895", "", "iva", "D", "0", "", ""},
      {"249505", "", "icon", "", "0", "", ""}}},
    {1007,
     {{"4135", "", "ibru", "", "0", "", ""},
      {"4175", "4001", "dred", "D", "0", "", ""},
      {"4210", "4003", "ibru", "", "0", "", ""}}},
    {1008, {{"1305", "", "sal", "", "0", "", ""}}},
    {1009, {{"2205", "", "sal", "", "0", "", ""}, {"2335", "2206", "sal", "", "0", "", ""}}},
    {1010, {{"3105", "", "valnom", "", "0", "", ""}, {"3205", "", "valprm", "", "0", "", ""}}},
    {1011, {{"1110", "1101", "sal", "", "0", "", ""}, {"2105", "1102", "sal", "C", "0", "", ""}}},
    {1012, {{"1110", "1110", "val", "", "0", "", ""}}},
    {2276,
     {{"510506", "", "pasa", "", "0", "", ""},
      {"510530", "", "cein", "", "0", "", ""},
      {"236505", "", "vare", "C", "0", "", ""}}},
};

// Keeps the order of the lines, which matters because the first movement of a key gives its
// identity.
std::vector<Movement> movements(const std::vector<Line>& lines, const DataLayout& layout) {
    // Only names and addresses pass through this; codes, numbers and amounts are plain ASCII, the
    // same bytes in both code pages.
    auto t = [&](const char* s) { return companyText(layout, s); };
    std::vector<Movement> out;
    for (const Line& l : lines) {
        const Party& p = *l.party;
        Movement m;
        m.codigo = l.codigo;
        m.cpt = l.cpt;
        m.tdoc = p.tdoc;
        m.nid = p.nid;
        m.dv = p.dv;
        m.apl1 = t(p.apl1);
        m.apl2 = t(p.apl2);
        m.nom1 = t(p.nom1);
        m.nom2 = t(p.nom2);
        // The line's name wins over the party's, so one third party can appear under two names, as
        // A does.
        m.raz = t(l.raz ? l.raz : p.raz);
        m.dir = t(p.dir);
        m.dpto = p.dpto;
        m.mun = p.mun;
        m.pais = p.pais;
        m.monto = l.monto;
        m.cuenta = l.cuenta;
        // One date inside the tax year for all movements, in the eight-digit form that
        // writeMovements splits into 2025, 06 and 15.
        m.fecha = "20250615";
        out.push_back(std::move(m));
    }
    return out;
}

}  // namespace

// The language driver selects the code page. É takes two bytes in UTF-8 but one in the tables: C9
// in code page 1252, 90 in code page 850. Field widths in a DBF count bytes, so conversion has to
// come before the value is stored.
std::string companyText(const DataLayout& layout, const std::string& utf8) {
    return fromUtf8(utf8, codePageOf(layout.languageDriver));
}

void writeCompany2025(const CompanyFixture& c, const DataLayout& layout) {
    c.writeMovements(movements(kTodos, layout), "todos", layout.languageDriver, layout.version);
    c.writeMovements(movements(kTodoscxc, layout), "todoscxc", layout.languageDriver, layout.version);
    c.writeMovements(movements(kTodoscxp, layout), "todoscxp", layout.languageDriver, layout.version);
    // A new table for each format, so no rows carry over from one to the next.
    for (const auto& [format, rows] : kParameters) {
        Table t(columnParameterSchema(), layout.languageDriver);
        for (const auto& r : rows) {
            std::vector<Value> row;
            // The schema decides how a cell is stored: numeric columns are parsed, the others are
            // converted to the company's code page.
            for (size_t i = 0; i < r.size(); ++i)
                row.push_back(t.schema()[i].isNumeric() ? numberValue(r[i]) : textValue(companyText(layout, r[i])));
            t.appendRow(std::move(row));
        }
        // Every key of kParameters must be a format of the ag2025 set, because the result of the
        // lookup is dereferenced directly. The format's stem, not its number, names the file.
        writeDbf(resolveTable(c.company(), parameterTableName(findFormat("ag2025", format)->stem())), t);
    }
    // Codes here are text with leading zeros, while the movements hold numbers: dpto 5 and mun 1
    // of a party correspond to "05" and "001".
    Table cities(Schema({FieldDef::text("dpto", 2), FieldDef::text("ciudad", 30), FieldDef::text("codigo", 3),
                         FieldDef::text("nomdpto", 30)}),
                 layout.languageDriver);
    cities.appendRow({textValue("11"), textValue(companyText(layout, "BOGOTÁ")), textValue("001"),
                      textValue(companyText(layout, "BOGOTÁ D.C."))});
    cities.appendRow(
        {textValue("05"), textValue(companyText(layout, "MEDELLÍN")), textValue("001"), textValue("ANTIOQUIA")});
    writeDbf(resolveTable(c.launch(), "tmciudad"), cities);
    // Country codes are numeric, unlike the city codes, and the names are ASCII, so they need no
    // conversion.
    Table countries(Schema({FieldDef::numeric("codigo", 4), FieldDef::text("nombre", 40)}), layout.languageDriver);
    countries.appendRow({numberValue("169"), textValue("COLOMBIA")});
    countries.appendRow({numberValue("249"), textValue("ESTADOS UNIDOS")});
    writeDbf(resolveFile(c.launch(), "PAISES.DBF"), countries);
}

}  // namespace quenara::test
