// The fixture's launch folder and started company, written anew for each test.
#include "CompanyFixture.h"

#include <fstream>
#include <stdexcept>

#include "DbfBytes.h"
#include "DbfReader.h"
#include "DbfWriter.h"
#include "FileNames.h"
#include "FormatRegistry.h"
#include "Layouts.h"
#include "Startup.h"

namespace quenara::test {

// Builds a launch folder with one started company, then writes the tables a test needs and reads
// back what the program made of them. The constructor runs the real start-up and keeps the
// workspace it returns; the reading and writing methods take their folders from that workspace.
// Some writers create a whole table and replace an earlier one, while writeParameters and
// setMinimum load a table that must exist, change it and save it. The methods are const because
// their changes are on disk, not in the object.
std::vector<std::string> Recorder::lines() const {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.kind + ": " + e.text);
    return out;
}

Value textValue(const std::string& s) { return Value::text(s); }
// Text that does not parse becomes a default Decimal instead of raising an error, so a mistyped
// amount shows up only in a test's results.
Value numberValue(const std::string& s) { return Value::number(Decimal::parse(s).value_or(Decimal())); }

// The control table, the templates and the company folder are all in place before startUp runs on
// the launch folder. The start date is 1 January of startYear.
CompanyFixture::CompanyFixture(const std::string& code, int startYear) {
    Table control(Schema({FieldDef::text("camino", 10), FieldDef::date("fecha_ini")}));
    control.appendRow({Value::text(code), Value::date(Date::fromYmd(startYear, 1, 1))});
    writeDbf(dir_ / "TMCTL.ORG", control);
    writeTemplates(dir_.path());
    std::filesystem::create_directory(dir_ / code);
    Recorder quiet;
    auto start = startUp({code}, dir_.path(), quiet);
    // Stops the test here instead of letting it run on a company that never started; it also
    // guards the dereference of the workspace below.
    if (start.outcome != Outcome::Done) throw std::runtime_error("fixture start-up failed");
    ws_ = *start.workspace;
}

// Builds each row by position, so the order of the cells must follow movementSchema exactly; a
// field added there needs its value at the same place here.
void CompanyFixture::writeMovements(const std::vector<Movement>& movements, const std::string& table,
                                    uint8_t languageDriver, uint8_t version) const {
    Table t{movementSchema(), languageDriver};
    for (const auto& m : movements) {
        std::vector<Value> row = {textValue(m.cuenta), textValue("V1"), textValue(m.codigo), textValue(m.tipo)};
        // Walks the known groups, not the movement's own map, so every row has the same width: a
        // movement with only "01" gets empty text in the other groups.
        for (std::string_view g : kMovementConceptGroups) {
            auto it = m.cpt.find(std::string(g));
            row.push_back(textValue(it == m.cpt.end() ? "" : it->second));
        }
        // Stays a default date unless fecha has eight characters; "20250615" gives 2025, 6 and 15.
        Date fecha;
        if (m.fecha.size() == 8)
            fecha = Date::fromYmd(std::stoi(m.fecha.substr(0, 4)), std::stoi(m.fecha.substr(4, 2)),
                                  std::stoi(m.fecha.substr(6, 2)));
        for (auto v : {Value::number(m.tdoc), textValue(m.nid), Value::number(m.dv), textValue("C"), textValue(m.apl1),
                       textValue(m.apl2), textValue(m.nom1), textValue(m.nom2), textValue(m.raz), textValue(m.dir),
                       Value::number(m.dpto), Value::number(m.mun), Value::number(m.pais), numberValue(m.monto),
                       Value::date(fecha), numberValue(m.porcRet), numberValue(m.porcIva), textValue(m.grupo)})
            row.push_back(v);
        t.appendRow(std::move(row));
    }
    const auto file = resolveTable(ws_.companyFolder, table);
    writeDbf(file, t, nullptr, DbfWriteOptions{version});
    // Must follow writeDbf, as it works on the finished file.
    if (languageDriver == 0) clearLanguageDriver(file);
}

// Replaces all rows of an existing parameter table but keeps its schema. Nothing reaches the disk
// until save.
void CompanyFixture::writeParameters(int format, const std::vector<std::map<std::string, std::string>>& rows) const {
    StoredTable t = StoredTable::load(resolveTable(ws_.companyFolder, parameterTableName(format)));
    t.rows().clearRows();
    // The deletion marks belong to the old rows, so they are cleared together with them.
    t.deleted().clear();
    for (const auto& r : rows) {
        std::vector<Value> row;
        // Goes by the table's fields, so the order of keys in r does not matter and a key that
        // names no field is ignored. A field without a value becomes 0 or empty text.
        for (const auto& f : t.rows().schema().fields()) {
            std::string value;
            // Compares with sameName instead of looking the key up; if two keys match one field,
            // the later in map order wins.
            for (const auto& [k, v] : r)
                if (sameName(k, f.name)) value = v;
            row.push_back(f.isNumeric() ? numberValue(value.empty() ? "0" : value) : textValue(value));
        }
        t.append(std::move(row));
    }
    t.save();
}

// Finds rows by name, such as "form1001" for format 1001, and changes every match. With no match
// the table is saved with its values as they were.
void CompanyFixture::setMinimum(int format, const std::string& monto1, const std::string& monto2) const {
    StoredTable t = StoredTable::load(resolveTable(ws_.companyFolder, "valormin"));
    size_t n = t.rows().column("nombre");
    for (size_t r = 0; r < t.rows().rowCount(); ++r)
        if (t.rows().at(r, n).trimmed() == "form" + std::to_string(format)) {
            t.rows().at(r, t.rows().column("monto1")) = numberValue(monto1);
            t.rows().at(r, t.rows().column("monto2")) = numberValue(monto2);
        }
    t.save();
}

// Writes the whole tmmae table, the same one as writeChartNames, so the later of the two calls
// replaces the earlier.
void CompanyFixture::writeChartRates(const std::vector<std::pair<std::string, std::string>>& rates) const {
    Table t(Schema({FieldDef::text("codigo", 24), FieldDef::text("nombre", 40), FieldDef::text("aplica", 1),
                    FieldDef::numeric("por_ret", 6, 2)}));
    for (const auto& [codigo, rate] : rates)
        t.appendRow({textValue(codigo), textValue("CUENTA " + codigo), textValue(""), numberValue(rate)});
    writeDbf(resolveTable(ws_.companyFolder, "tmmae"), t);
}

// Names are stored as given, so the caller must pass them already in the code page of
// languageDriver. All rates are 0.
void CompanyFixture::writeChartNames(const std::vector<std::pair<std::string, std::string>>& names,
                                     uint8_t languageDriver) const {
    Table t(Schema({FieldDef::text("codigo", 24), FieldDef::text("nombre", 40), FieldDef::text("aplica", 1),
                    FieldDef::numeric("por_ret", 6, 2)}),
            languageDriver);
    for (const auto& [codigo, nombre] : names)
        t.appendRow({textValue(codigo), textValue(nombre), textValue(""), numberValue("0")});
    writeDbf(resolveTable(ws_.companyFolder, "tmmae"), t);
}

// Only account and amount vary; voucher type, number and date are the same in each row. The table
// is written with version 0x03.
void CompanyFixture::writeMonthTable(const std::string& name,
                                     const std::vector<std::pair<std::string, std::string>>& rows) const {
    Table t(Schema({FieldDef::text("codigo", 24), FieldDef::text("tipo_comp", 2), FieldDef::text("comproba", 10),
                    FieldDef::date("fecha_com"), FieldDef::numeric("monto", 18, 2)}));
    for (const auto& [codigo, monto] : rows)
        t.appendRow({textValue(codigo), textValue("CI"), textValue("1"), Value::date(Date::fromYmd(2011, 1, 1)),
                     numberValue(monto)});
    writeDbf(resolveTable(ws_.companyFolder, name), t, nullptr, DbfWriteOptions{0x03});
}

Table CompanyFixture::readCompany(const std::string& table) const {
    return readTable(resolveTable(ws_.companyFolder, table));
}

Table CompanyFixture::readOutput(const std::string& table) const {
    return readTable(resolveTable(ws_.outputFolder, table));
}

// Maps each file's relative path to its full contents, so comparing two snapshots shows files
// added, removed or changed. Timestamps play no part.
std::map<std::string, std::string> CompanyFixture::snapshot(const std::filesystem::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        // Folders are skipped, so an empty one leaves no trace in the result.
        if (!e.is_regular_file()) continue;
        // Binary mode keeps the bytes exact; text mode on Windows would alter line ends and stop
        // at the 1A byte that ends a DBF file.
        std::ifstream in(e.path(), std::ios::binary);
        out[std::filesystem::relative(e.path(), folder).string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return out;
}

}  // namespace quenara::test
