#pragma once
// The accounting system's tables that the consolidation reads, written into
// a fixture company: monthly and opening-balance movement tables in either
// layout, the directory tmdir and the city table tmciudad.
#include <filesystem>
#include <string>
#include <vector>

#include "CompanyFixture.h"
#include "Consolidation.h"
#include "DbfWriter.h"

namespace quenara::test {

// One row of a movement table; `comproba` names it in the assertions.
struct MovementLine {
    std::string comproba;
    std::string monto = "100";
    std::string ctaDir = "C001";
    bool deleted = false;
};

// A directory row; the other columns hold fixed values.
struct Party {
    std::string clave;
    std::string city;
    std::string address = "CALLE 1";
};

struct City {
    std::string dpto, ciudad, codigo;
};

// The thirteen consolidated columns, in another order, and one column the
// consolidation does not take; written as the accounting system writes
// them, in dBase III.
inline void writeMovementTable(const std::filesystem::path& file, const std::vector<MovementLine>& lines) {
    Table t(Schema({FieldDef::text("codigo", 24), FieldDef::text("tipo_comp", 2), FieldDef::text("comproba", 10),
                    FieldDef::numeric("saldo", 16, 2), FieldDef::date("fecha_com"), FieldDef::text("tipo", 2),
                    FieldDef::text("numero", 10), FieldDef::text("cta_dir", 10), FieldDef::text("detalle", 40),
                    FieldDef::numeric("monto", 16, 2), FieldDef::text("origen", 3), FieldDef::text("tipo_oper", 2),
                    FieldDef::text("nit", 15), FieldDef::date("vence")}));
    std::vector<bool> deleted;
    for (const auto& l : lines) {
        t.appendRow({textValue("1.1.05.01"), textValue("CE"), textValue(l.comproba), numberValue("1"),
                     Value::date(Date::fromYmd(2011, 3, 4)), textValue("CA"), textValue("77"), textValue(l.ctaDir),
                     textValue("PAGO " + l.comproba), numberValue(l.monto), textValue("CON"), textValue("01"),
                     textValue("800100100"), Value::date({})});
        deleted.push_back(l.deleted);
    }
    writeDbf(file, t, &deleted, DbfWriteOptions{0x03});
}

inline void writeMonth(const CompanyFixture& c, bool windows, int month, const std::vector<MovementLine>& lines) {
    writeMovementTable(c.company() / monthlyTableName(windows, month), lines);
}

// The directory of the layout: the Windows one has the check digit and the
// name parts, the DOS one not.
inline void writeDirectory(const CompanyFixture& c, bool windows, const std::vector<Party>& parties) {
    std::vector<FieldDef> f = {FieldDef::text("clave", 10), FieldDef::text("tipo_id", 2), FieldDef::text("direc4", 20)};
    if (windows) f.push_back(FieldDef::text("digitoveri", 1));
    for (auto d : {FieldDef::text("direc1", 60), FieldDef::text("direc3", 25), FieldDef::text("nombre", 80),
                   FieldDef::text("regimen", 1), FieldDef::text("telefono", 15)})
        f.push_back(d);
    if (windows)
        for (const char* n : {"apellido1", "apellido2", "nombre1", "nombre2"}) f.push_back(FieldDef::text(n, 20));
    Table t{Schema(f)};
    for (const auto& p : parties) {
        std::vector<Value> row = {textValue(p.clave), textValue("NI"), textValue("9001" + p.clave)};
        if (windows) row.push_back(textValue("7"));
        for (const auto& v : {p.address, p.city, "TERCERO " + p.clave, std::string("C"), std::string("555")})
            row.push_back(textValue(v));
        if (windows)
            for (const char* v : {"PEREZ", "GOMEZ", "ANA", "MARIA"}) row.push_back(textValue(v));
        t.appendRow(std::move(row));
    }
    writeDbf(c.company() / "TMDIR.DBF", t, nullptr, DbfWriteOptions{0x03});
}

inline void writeCities(const CompanyFixture& c, const std::vector<City>& cities, uint8_t languageDriver = 0x03) {
    Table t(Schema({FieldDef::text("dpto", 2), FieldDef::text("ciudad", 30), FieldDef::text("codigo", 3)}),
            languageDriver);
    for (const auto& city : cities) t.appendRow({textValue(city.dpto), textValue(city.ciudad), textValue(city.codigo)});
    writeDbf(c.launch() / "tmciudad.dbf", t, nullptr, DbfWriteOptions{0x03});
}

// "M01" ... "M12": the row each month of writeConsolidationTables holds.
inline std::string monthRow(int month) { return (month < 10 ? "M0" : "M") + std::to_string(month); }

// Months `from` to `to` with the row monthRow(m) each (its cta_dir sorting
// backwards with the month) and one row whose amount rounds to 0; the
// opening balances A1 (100) and A2 (0.20); one directory row; one city.
inline void writeConsolidationTables(const CompanyFixture& c, bool windows, int from = 1, int to = 12) {
    for (int m = from; m <= to; ++m)
        writeMonth(c, windows, m, {{monthRow(m), "100", std::string("C") + char('Z' - m)}, {"ZERO", "0.20"}});
    writeMovementTable(c.company() / monthlyTableName(windows, 0), {{"A1", "100"}, {"A2", "0.20"}});
    writeDirectory(c, windows, {{"D1", "BOGOTA"}});
    writeCities(c, {{"11", "BOGOTA", "001"}});
}

}  // namespace quenara::test
