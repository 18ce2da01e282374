#include "Startup.h"

#include "DbfReader.h"
#include "DbfWriter.h"
#include "FileNames.h"
#include "FileOps.h"
#include "Layouts.h"
#include "TableError.h"
#include "Value.h"

namespace quenara {
namespace {

constexpr const char* kControlTable = "TMCTL.ORG";
constexpr const char* kMinimumAmounts = "valormin.dbf";

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Step 12: the company's table, else a leftover of the launch folder (moved),
// else a copy of its template.
Outcome provision(const Workspace& ws, const std::string& tableName, Notifier& notifier) {
    if (findFile(ws.companyFolder, tableName)) return Outcome::Done;
    if (auto leftover = findFile(ws.launchFolder, tableName)) {
        fileops::moveFile(*leftover, ws.companyFolder / tableName);
        return Outcome::Done;
    }
    auto templ = findFile(ws.launchFolder, templateName(tableName));
    if (!templ) {
        notifier.message("No se encontró la plantilla " + (ws.launchFolder / templateName(tableName)).string(),
                         Icon::Stop);
        return Outcome::Stopped;
    }
    fileops::copyFile(*templ, ws.companyFolder / tableName);
    return Outcome::Done;
}

std::vector<Value> minimumRow(int n) {
    return {Value::text("form10" + twoDigits(n)), Value::number(0), Value::number(0), Value::number(0),
            Value::number(0),  Value::text(""),                  Value::dateTime({})};
}

// Steps 13 and 14: create valormin with 55 rows, or complete an old one.
void minimumAmounts(const Workspace& ws) {
    auto existing = findFile(ws.companyFolder, kMinimumAmounts);
    if (!existing) {
        StoredTable t = StoredTable::create(ws.companyFolder / kMinimumAmounts, valorminSchema());
        for (int n = 1; n <= 55; ++n) t.append(minimumRow(n));
        t.save();
        return;
    }
    StoredTable t = StoredTable::load(*existing);
    size_t nombre = t.rows().column("nombre");
    std::optional<Value> greatest;
    for (size_t r = 0; r < t.rows().rowCount(); ++r) {
        if (t.deleted()[r]) continue;
        const Value& v = t.rows().at(r, nombre);
        if (!greatest || v > *greatest) greatest = v;
    }
    if (!greatest) return;
    std::string_view name = greatest->trimmed();
    std::string lastTwo(name.size() >= 2 ? name.substr(name.size() - 2) : name);
    int number = 0;
    try {
        auto d = Decimal::parse(lastTwo);
        number = d ? static_cast<int>(d->toInt64Rounded()) : 0;
    } catch (...) {
        number = 0;  // not a number reads as 0, as the original's VAL()
    }
    if (number >= 13) return;
    for (int n = number + 1; n <= 56; ++n) t.append(minimumRow(std::max(n, 0)));
    t.save();
}

// Step 15: deducion and porcenta added, montoval widened to two decimals.
void upgradeLayout(const Workspace& ws, int format) {
    auto file = findFile(ws.companyFolder, parameterTableName(format));
    if (!file) return;
    StoredTable t = StoredTable::load(*file);
    const Schema before = t.rows().schema();
    bool changed = false;
    if (!before.has("deducion")) {
        t.addField(FieldDef::text("deducion", 3), Value::text("PAG"));
        changed = true;
    }
    if (!before.has("porcenta")) {
        t.addField(FieldDef::numeric("porcenta", 6, 2), Value::number(100));
        changed = true;
    }
    if (before.size() >= 4 && before[3].decimals == 0 && t.rows().schema().has("montoval")) {
        t.alterField("montoval", FieldDef::numeric("montoval", 20, 2));
        changed = true;
    }
    if (changed) t.save();
}

}  // namespace

int companyStartYear(const std::filesystem::path& controlTable, const std::string& companyCode) {
    DbfReader reader(controlTable);
    size_t camino = reader.column("camino");
    size_t fecha = reader.column("fecha_ini");
    std::string_view code = trimBlanks(companyCode);
    int year = 0;
    bool found = false;
    reader.scan([&](const RawRecord& rec) {
        if (found || rec.deleted()) return;
        Value v = rec.value(camino);
        std::string_view c = v.trimmed();
        if (c.size() >= code.size() && c.substr(0, code.size()) == code) {
            year = rec.value(fecha).asDate().year();
            found = true;
        }
    });
    return year;
}

StartupResult startUp(const std::vector<std::string>& arguments, const std::filesystem::path& launchFolder,
                      Notifier& notifier) {
    StartupResult result;
    if (arguments.empty() || trimBlanks(arguments[0]).empty()) {
        notifier.message("Debe indicar el código de la empresa como primer argumento", Icon::Stop);
        result.outcome = Outcome::Stopped;
        return result;
    }
    std::string code(trimBlanks(arguments[0]));
    if (!isPlainFolderName(code)) {
        notifier.message("El código de empresa \"" + code + "\" no es un nombre de carpeta válido", Icon::Stop);
        result.outcome = Outcome::Stopped;
        return result;
    }
    Workspace ws;
    ws.launchFolder = std::filesystem::absolute(launchFolder).lexically_normal();
    if (ws.launchFolder.has_filename() == false) ws.launchFolder = ws.launchFolder.parent_path();
    ws.companyCode = code;
    try {
        auto control = findFile(ws.launchFolder, kControlTable);
        if (!control) {
            notifier.message("No se encontró la tabla de control " + (ws.launchFolder / kControlTable).string(),
                             Icon::Stop);
            result.outcome = Outcome::Stopped;
            return result;
        }
        ws.startYear = companyStartYear(*control, code);

        auto company = findFile(ws.launchFolder, code);
        ws.companyFolder = company ? *company : ws.launchFolder / code;
        if (!company || !std::filesystem::is_directory(*company)) {
            notifier.message("No existe la carpeta de la empresa " + ws.companyFolder.string(), Icon::Stop);
            result.outcome = Outcome::Stopped;
            return result;
        }
        ws.windowsLayout = tableExists(ws.companyFolder, "TRACON00.DBF");

        auto output = findFile(ws.companyFolder, "exogena");
        ws.outputFolder = output ? *output : ws.companyFolder / "exogena";
        if (!output) fileops::createDirectory(ws.outputFolder);
        notifier.notice("Las Tablas de los reportes se guardaran En " + ws.outputFolderText());

        for (int format : parameterFormats()) {
            if (provision(ws, parameterTableName(format), notifier) != Outcome::Done ||
                (hasHeaderTable(format) && provision(ws, headerTableName(format), notifier) != Outcome::Done)) {
                result.outcome = Outcome::Stopped;
                return result;
            }
        }
        minimumAmounts(ws);
        upgradeLayout(ws, 1001);
        upgradeLayout(ws, 1043);
    } catch (const TableError& e) {
        notifier.message("No se pudo completar el inicio: " + std::string(e.what()), Icon::Stop);
        result.outcome = Outcome::Failed;
        return result;
    }
    result.workspace = std::move(ws);
    return result;
}

}  // namespace quenara
