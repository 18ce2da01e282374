#include "Startup.h"

#include <algorithm>
#include <optional>

#include "CodePage.h"
#include "CompanyCodePage.h"
#include "CompanyLock.h"
#include "DbfReader.h"
#include "DbfWriter.h"
#include "ExecutablePath.h"
#include "FileNames.h"
#include "FileOps.h"
#include "FormatRegistry.h"
#include "Layouts.h"
#include "Platform.h"
#include "TableError.h"
#include "Value.h"

namespace quenara {
namespace {

constexpr const char* kControlTable = "TMCTL.ORG";
constexpr const char* kMinimumAmounts = "valormin.dbf";

// The company's table, else a leftover of the launch folder (moved),
// else a copy of its template. Where each table comes from is settled for all
// of them before the first is written, so a missing template stops start-up
// with nothing changed.
struct Provision {
    std::string tableName;
    std::optional<std::filesystem::path> from;  // none when the company has it
    bool move = false;
};

std::vector<std::string> provisionedTables() {
    std::vector<std::string> names;
    for (int format : parameterFormats()) {
        names.push_back(parameterTableName(format));
        if (hasHeaderTable(format)) names.push_back(headerTableName(format));
    }
    return names;
}

// A template of the launch folder, else the one installed with the program.
std::optional<std::filesystem::path> findTemplate(const Workspace& ws, const std::filesystem::path& installed,
                                                  const std::string& name) {
    if (auto launch = findFile(ws.launchFolder, name)) return launch;
    if (installed.empty()) return std::nullopt;
    return findFile(installed, name);
}

// False, after telling the user, when a needed template is missing; throws
// TableError naming a source that cannot be read (a folder or a pipe in its
// place), so that start-up stops before it writes anything.
bool planProvisioning(const Workspace& ws, const std::filesystem::path& installedTemplates,
                      std::vector<Provision>& plan, Notifier& notifier) {
    for (const std::string& name : provisionedTables()) {
        Provision p{name, std::nullopt, false};
        if (!findFile(ws.companyFolder, name)) {
            if (auto leftover = findFile(ws.launchFolder, name)) {
                p.from = *leftover;
                p.move = true;
            } else if (auto templ = findTemplate(ws, installedTemplates, templateName(name))) {
                p.from = *templ;
            } else {
                notifier.message(
                    "No se encontró la plantilla " + platform::pathToUtf8(ws.launchFolder / templateName(name)),
                    Icon::Stop);
                return false;
            }
            fileops::checkReadable(*p.from);
        }
        plan.push_back(std::move(p));
    }
    return true;
}

void provision(const Workspace& ws, const Provision& p) {
    if (!p.from) return;
    if (p.move) fileops::moveFile(*p.from, ws.companyFolder / p.tableName);
    else fileops::copyFile(*p.from, ws.companyFolder / p.tableName);
}

// The number a text begins with (blanks first skipped), 0 when it begins
// with none: "12" -> 12, "5x" -> 5, "xx" -> 0.
int leadingNumber(std::string_view text) {
    text = trimBlanks(text);
    bool negative = false;
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && n < 100000; ++i) n = n * 10 + (text[i] - '0');
    return negative ? -n : n;
}

std::vector<Value> minimumRow(int n) {
    return {Value::text("form10" + zeroPadded(n, 2)),
            Value::number(0),
            Value::number(0),
            Value::number(0),
            Value::number(0),
            Value::text(""),
            Value::dateTime({})};
}

// Minimum amounts: create valormin with 55 rows, or complete an old one.
void minimumAmounts(const Workspace& ws) {
    auto existing = findFile(ws.companyFolder, kMinimumAmounts);
    if (!existing) {
        StoredTable t = StoredTable::create(ws.companyFolder / kMinimumAmounts, valorminSchema());
        for (int n = 1; n <= 55; ++n) t.append(minimumRow(n));
        t.save();
        return;
    }
    StoredTable t = StoredTable::load(*existing);
    if (!t.rows().schema().has("nombre")) throw TableError(*existing, "la tabla no tiene el campo NOMBRE");
    size_t nombre = t.rows().column("nombre");
    std::optional<Value> greatest;
    for (size_t r = 0; r < t.rows().rowCount(); ++r) {
        if (t.deleted()[r]) continue;
        const Value& v = t.rows().at(r, nombre);
        if (!greatest || v > *greatest) greatest = v;
    }
    if (!greatest) return;
    std::string_view name = greatest->trimmed();
    int number = leadingNumber(name.size() >= 2 ? name.substr(name.size() - 2) : name);
    if (number >= 13) return;
    // The added rows follow the table's own fields, whatever their order.
    for (int n = std::max(number + 1, 1); n <= 56; ++n) {
        std::vector<Value> row;
        for (const auto& f : t.rows().schema().fields()) row.push_back(Table::blankOf(f));
        row[nombre] = Value::text("form10" + zeroPadded(n, 2));
        t.append(std::move(row));
    }
    t.save();
}

// Layout upgrade of the parameter tables with deductions (FORM1001 and FORM1043):
// deducion and porcenta added, montoval widened to two decimals.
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

std::optional<int> companyStartYear(const std::filesystem::path& controlTable, const std::string& companyCode) {
    DbfReader reader(controlTable);
    size_t camino = reader.column("camino");
    size_t fecha = reader.column("fecha_ini");
    // The code as the table stores it: in the table's code page (AÑO1 is
    // one byte shorter there than in UTF-8).
    const auto stored = fromUtf8Exact(trimBlanks(companyCode), codePageOf(reader.layout().textLanguageDriver));
    if (!stored) return std::nullopt;
    std::string_view code = *stored;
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

std::filesystem::path installedTemplateFolder() {
    auto program = executablePath();
    if (program.empty()) return {};
    return program.parent_path().parent_path() / "share" / "quenara";
}

StartupResult startUp(const std::vector<std::string>& arguments, const std::filesystem::path& launchFolder,
                      Notifier& notifier, const std::filesystem::path& installedTemplates) {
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
    // A launch folder deleted or moved while the program starts (or while
    // the accounting system waits in it) has no path the system can give.
    std::error_code ec;
    if (!launchFolder.empty()) ws.launchFolder = platform::absolutePath(launchFolder, ec);
    if (launchFolder.empty() || ec) {
        notifier.message(
            "No se pudo leer la carpeta desde la que se abrió el programa (fue borrada o movida); "
            "ábralo desde la carpeta de instalación del sistema contable",
            Icon::Stop);
        result.outcome = Outcome::Stopped;
        return result;
    }
    if (ws.launchFolder.has_filename() == false) ws.launchFolder = ws.launchFolder.parent_path();
    ws.companyCode = code;
    try {
        auto control = findFile(ws.launchFolder, kControlTable);
        if (!control) {
            notifier.message(
                "No se encontró la tabla de control " + platform::pathToUtf8(ws.launchFolder / kControlTable),
                Icon::Stop);
            result.outcome = Outcome::Stopped;
            return result;
        }
        auto company = findFile(ws.launchFolder, code);
        ws.companyFolder = company ? *company : ws.launchFolder / platform::pathFromUtf8(code);
        if (!company || !std::filesystem::is_directory(platform::longForm(*company))) {
            notifier.message("No existe la carpeta de la empresa " + platform::pathToUtf8(ws.companyFolder),
                             Icon::Stop);
            result.outcome = Outcome::Stopped;
            return result;
        }
        ws.windowsLayout = tableExists(ws.companyFolder, "TRACON00.DBF");
        useCompanyCodePage(ws);
        // Read once the company's code page is known: an unmarked control
        // table is in it.
        if (auto year = companyStartYear(*control, code)) ws.startYear = *year;
        else
            notifier.message("El código de empresa \"" + code + "\" tiene caracteres que la tabla de control " +
                                 platform::pathToUtf8(*control) + " no puede guardar; no se leyó su fecha de inicio",
                             Icon::Information);

        std::vector<Provision> plan;
        if (!planProvisioning(ws, installedTemplates, plan, notifier)) {
            result.outcome = Outcome::Stopped;
            return result;
        }

        auto output = findFile(ws.companyFolder, "exogena");
        ws.outputFolder = output ? *output : ws.companyFolder / "exogena";
        if (!output) fileops::createDirectory(ws.outputFolder);
        else if (!std::filesystem::is_directory(platform::longForm(*output)))
            throw TableError(*output, "existe pero no es una carpeta");
        // Provisioning writes the tables another run of the company reads;
        // planned again once the company is held, since another start-up
        // may have provisioned it meanwhile.
        Outcome refusal = Outcome::Stopped;
        const auto lock = holdCompany(ws.companyFolder, code, notifier, &refusal);
        if (!lock) {
            result.outcome = refusal;
            return result;
        }
        plan.clear();
        if (!planProvisioning(ws, installedTemplates, plan, notifier)) {
            result.outcome = Outcome::Stopped;
            return result;
        }
        notifier.notice("Las Tablas de los reportes se guardaran En " + ws.outputFolderText());

        // A run the system killed leaves the temporary files of its writes
        // (hundreds of MB after a consolidation); nothing else removes them.
        for (const auto& folder : {ws.launchFolder, ws.companyFolder, ws.outputFolder})
            fileops::removeAbandonedTemporaries(folder);

        for (const Provision& p : plan) provision(ws, p);
        minimumAmounts(ws);
        for (const FormatEntry& f : formats())
            if (f.deductionLayout) upgradeLayout(ws, f.number);
    } catch (const std::exception& e) {
        // TableError names the file; a failure of the file system names its paths.
        notifier.message("No se pudo completar el inicio: " + std::string(e.what()), Icon::Stop);
        result.outcome = Outcome::Failed;
        return result;
    }
    result.workspace = std::move(ws);
    return result;
}

}  // namespace quenara
