#include "Submission.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "Clock.h"
#include "CodePage.h"
#include "DbfReader.h"
#include "FileNames.h"
#include "FileOps.h"
#include "FormatRegistry.h"
#include "Layouts.h"
#include "Platform.h"
#include "RecordRuns.h"
#include "Sendings.h"
#include "SetSettings.h"
#include "SubmissionFile.h"
#include "SubmissionSchemas.h"
#include "TableError.h"

namespace quenara {
namespace {

constexpr size_t kRowsPerFile = 5000;

// An export stopped at what the user must change; nothing was written.
struct Refusal {
    std::string text;
};

std::string rowsText(size_t n) { return std::to_string(n) + (n == 1 ? " fila" : " filas"); }

// One format's part of the export: its output and the files it makes.
struct FormatPart {
    const FormatEntry* entry = nullptr;
    std::string outputName;  // alltracon<stem>.dbf as found
    Table output;
    RowLayout layout;
    std::string_view xsd;
    FormatSettings settings;
    int year = 0;                     // of sending
    std::vector<long long> replaced;  // the sendings a replacement's files replace, in order
};

// A file made and checked, not yet in place.
struct Planned {
    Sending sending;
    std::string bytes;
};

// The year of sending: the header's ano where the accountant set one, else
// the year after the tax year.
int sendingYear(const Workspace& ws, const FormatEntry& entry) {
    if (const auto header = findTable(ws.companyFolder, headerTableName(entry.stem()))) {
        const Table t = readTable(*header, {"ano"});
        if (!t.empty() && t.at(0, 0).asNumber() > Decimal())
            return static_cast<int>(t.at(0, 0).asNumber().toInt64Rounded());
    }
    return ws.taxYear + 1;
}

// The sendings file i of a replacement replaces: the one asked for, else the
// files of the format's last export (one moment), in order, the last of
// them for files beyond their count.
std::vector<long long> replacedSendings(const std::vector<Sending>& sendings, const FormatEntry& entry, int year,
                                        long long asked) {
    std::vector<const Sending*> mine;
    for (const Sending& s : sendings)
        if (s.written && s.year == year && s.format == entry.number) mine.push_back(&s);
    if (asked) {
        for (const Sending* s : mine)
            if (s->number == asked) return {asked};
        throw Refusal{"El envío " + std::to_string(asked) + " del año " + std::to_string(year) +
                      " no es un archivo escrito del formato " + std::to_string(entry.number) +
                      "; no se puede reemplazar"};
    }
    if (mine.empty())
        throw Refusal{"No hay un envío anterior del formato " + std::to_string(entry.number) + " del año " +
                      std::to_string(year) + " que se pueda reemplazar"};
    std::sort(mine.begin(), mine.end(), [](const Sending* a, const Sending* b) { return a->number < b->number; });
    const auto moment = [](const Sending* s) {
        const LocalTime& t = s->date;
        return std::tuple(t.year, t.month, t.day, t.hour, t.minute, t.second);
    };
    std::vector<long long> last;
    for (const Sending* s : mine)
        if (moment(s) == moment(mine.back())) last.push_back(s->number);
    return last;
}

// The highest number the output folder's files of `year` carry: a file is
// never written over, even where the record of the sendings was lost.
long long lastNumberOfFiles(const Workspace& ws, int year) {
    std::vector<std::filesystem::path> names;
    long long last = 0;
    if (!platform::listFolder(ws.outputFolder, names)) return 0;
    const std::string yearText = zeroPadded(year, 4);
    for (const auto& n : names) {
        const std::string name = platform::pathToUtf8(n.filename());
        // Dmuisca_ cc fffff vv aaaa nnnnnnnn .xml
        if (name.size() != 33 || !sameName(name.substr(0, 8), "Dmuisca_") || !sameName(name.substr(29), ".xml") ||
            name.substr(17, 4) != yearText)
            continue;
        const std::string digits = name.substr(21, 8);
        if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            last = std::max(last, std::stoll(digits));
    }
    return last;
}

std::string refusedCell(const FormatPart& part, const CellRefused& c) {
    const std::string format = "El formato " + std::to_string(part.entry->number) + " no se exportó: ";
    switch (c.why) {
        case CellRefused::Why::MissingColumn:
            return format + "a " + part.outputName + " le falta la columna " + c.field +
                   " que pide el esquema; genere el formato de nuevo";
        case CellRefused::Why::Negative:
            return format + "la fila " + std::to_string(c.row) + " de " + part.outputName + " tiene en " + c.field +
                   " un valor negativo (" + c.text +
                   "); los archivos de la DIAN llevan valores sin signo: corrija el origen y genere el formato de "
                   "nuevo";
        case CellRefused::Why::Unheld: break;
    }
    return format + "la fila " + std::to_string(c.row) + " de " + part.outputName + " tiene en " + c.field +
           " un carácter que los archivos de la DIAN (ISO-8859-1) no pueden llevar: \"" + c.text + "\"";
}

std::string refusedBySchema(const FormatPart& part, const Planned& file, size_t first, const SchemaProblem& p) {
    std::string where;
    const int rowLine = p.line - kFirstRowLine;
    if (rowLine >= 0 && static_cast<size_t>(rowLine) < file.sending.rows) {
        const size_t row = first + static_cast<size_t>(rowLine);
        where = "en la fila " + std::to_string(row + 1) + " de " + part.outputName;
        if (!p.attribute.empty()) {
            where += ", el atributo " + p.attribute;
            if (const auto column = part.output.schema().find(p.attribute))
                where += " (\"" +
                         toUtf8(part.output.at(row, *column).trimmed(), codePageOf(part.output.languageDriver())) +
                         "\")";
        }
    } else {
        where = "en el encabezado Cab" + (p.element.empty() ? std::string() : ", el elemento " + p.element);
    }
    return "El archivo " + file.sending.file + " no cumple el esquema " + std::to_string(part.entry->number) +
           ".xsd: " + where + " " + p.reason + "; no se escribió ningún archivo";
}

// The formats the request names: the one asked for, or every developed
// format of the set.
std::vector<const FormatEntry*> entriesOf(const FormatSet& set, const ExportRequest& request) {
    std::vector<const FormatEntry*> entries;
    if (request.format) {
        const FormatEntry* e = findFormat(set.id, request.format);
        if (!e || !e->developed())
            throw Refusal{"El formato " + std::to_string(request.format) + " no está en el " + set.name};
        entries.push_back(e);
    } else {
        for (const FormatEntry* e : formatsOf(set.id))
            if (e->developed()) entries.push_back(e);
    }
    return entries;
}

// A format's output read and its schema found; nullopt where there is
// nothing to send (not generated, of "todos"; no rows).
std::optional<FormatPart> partOf(const Workspace& ws, const FormatSet& set, const FormatEntry& e, bool asked,
                                 Notifier& notifier) {
    const auto output = findTable(ws.outputFolder, e.outputTable);
    if (!output) {
        if (asked)
            throw Refusal{"El formato " + std::to_string(e.number) +
                          " no se ha generado: genérelo antes de exportarlo"};
        return std::nullopt;
    }
    FormatPart part;
    part.entry = &e;
    part.outputName = platform::pathToUtf8(output->filename());
    part.output = readTable(*output);
    if (part.output.empty()) {
        notifier.notice("El formato " + std::to_string(e.number) + " no tiene filas: no se exporta");
        return std::nullopt;
    }
    const auto schema = embeddedSchemas().find({e.set, e.number});
    part.settings = formatSettings(ws, e);
    if (schema == embeddedSchemas().end() || part.settings.version != e.version)
        throw Refusal{"El formato " + std::to_string(e.number) + " está en la versión " +
                      std::to_string(part.settings.version) + " en " + setSettingsTableName(set) +
                      ", pero Quenara tiene el esquema de la versión " + std::to_string(e.version) + "; no se exportó"};
    part.xsd = schema->second;
    part.layout = rowLayoutOf(part.xsd);
    part.year = sendingYear(ws, e);
    return part;
}

// The format's files, numbered from what the company has given so far,
// each made and checked against its schema.
std::vector<Planned> planFiles(const Workspace& ws, FormatPart& part, const ExportRequest& request) {
    const std::vector<Sending> sendings = readSendings(ws);
    long long next = std::max(lastNumber(sendings, part.year), lastNumberOfFiles(ws, part.year)) + 1;
    if (request.replacement) part.replaced = replacedSendings(sendings, *part.entry, part.year, request.replaces);
    const SchemaCheck check(part.xsd);
    const auto totalColumn = part.output.schema().find(part.settings.totalColumn);
    if (!totalColumn) {
        // The company's settings name for ValorTotal a column the format does
        // not have (the run refuses it too), or the output lacks one of its own.
        const auto& attributes = part.layout.attributes;
        if (std::none_of(attributes.begin(), attributes.end(),
                         [&](const SchemaAttribute& a) { return a.name == part.settings.totalColumn; }))
            throw Refusal{"El formato " + std::to_string(part.entry->number) +
                          " no se exportó: la columna del total del encabezado en " +
                          setSettingsTableName(*findSet(part.entry->set)) + " (" + part.settings.totalColumn +
                          ") no es una columna del formato"};
        throw Refusal{
            refusedCell(part, CellRefused(CellRefused::Why::MissingColumn, 0, part.settings.totalColumn, {}))};
    }
    const CodePage codePage = codePageOf(part.output.languageDriver());
    const LocalTime now = Clock::current().now();
    std::vector<FileHeader> headers;
    std::vector<Planned> planned;
    for (size_t first = 0; first < part.output.rowCount(); first += kRowsPerFile) {
        FileHeader h;
        h.year = part.year;
        h.code = request.replacement ? 2 : 1;
        h.format = part.entry->number;
        h.version = part.settings.version;
        h.number = next++;
        h.sent = now;
        h.taxYear = ws.taxYear;
        h.rows = std::min(kRowsPerFile, part.output.rowCount() - first);
        for (size_t r = first; r < first + h.rows; ++r) h.total += part.output.at(r, *totalColumn).asNumber();
        Planned p;
        p.sending = {h.year, h.number, h.format, h.code, submissionFileName(h), h.rows, h.total, now, 0, false};
        if (request.replacement) p.sending.replaces = part.replaced[std::min(planned.size(), part.replaced.size() - 1)];
        headers.push_back(h);
        planned.push_back(std::move(p));
    }
    // Each file made and checked on a thread of its own (a large format has
    // dozens); what stops the export is the first file's, in their order.
    std::vector<std::optional<std::string>> refusals(planned.size());
    runInOrder(
        planned.size(), readerThreads(),
        [&](size_t i) {
            const size_t first = i * kRowsPerFile;
            try {
                planned[i].bytes = submissionXml(headers[i], part.layout, part.output, first, codePage);
            } catch (const CellRefused& c) {
                refusals[i] = refusedCell(part, c);
                return;
            }
            if (const auto problem = check.check(planned[i].bytes))
                refusals[i] = refusedBySchema(part, planned[i], first, *problem);
        },
        [&](size_t i) {
            if (refusals[i]) throw Refusal{*refusals[i]};
        });
    return planned;
}

// The files put in place, all or none.
void writeFiles(const Workspace& ws, const std::vector<Planned>& planned) {
    std::vector<std::unique_ptr<AtomicFile>> files;
    for (const Planned& p : planned) {
        files.push_back(std::make_unique<AtomicFile>(resolveFile(ws.outputFolder, p.sending.file)));
        files.back()->write(p.bytes);
    }
    for (auto& f : files) f->sync();
    size_t committed = 0;
    try {
        for (; committed < files.size(); ++committed) files[committed]->commit();
    } catch (...) {
        for (size_t i = 0; i < committed; ++i) {
            try {
                fileops::removeFile(files[i]->target());
            } catch (const std::exception&) {}  // the first failure is the one told
        }
        throw;
    }
}

// The numbers are the company's once recorded, before any file is written;
// a failure from there on gives them back and leaves none of the files.
void send(const Workspace& ws, const std::vector<Planned>& planned) {
    std::vector<Sending> reserved;
    std::vector<long long> numbers;
    for (const Planned& p : planned) {
        reserved.push_back(p.sending);
        numbers.push_back(p.sending.number);
    }
    const int year = planned.front().sending.year;
    reserveSendings(ws, reserved);
    try {
        writeFiles(ws, planned);
    } catch (...) {
        settleSendings(ws, year, numbers, false);
        throw;
    }
    settleSendings(ws, year, numbers, true);
}

std::string summaryLine(const Sending& s) {
    return s.file + ": " + rowsText(s.rows) + ", valor total " + s.total.rounded(0).toString(0);
}

}  // namespace

Outcome exportSubmission(const Workspace& ws, const ExportRequest& request, Notifier& notifier,
                         ExportSummary* summary) {
    const FormatSet* set = findSet(ws.formatSet);
    if (!set || set->id.empty()) {
        notifier.message(
            "La exportación de los archivos XML es de los formatos de un año gravable desde 2025; "
            "elija el año gravable de la empresa",
            Icon::Stop);
        return Outcome::Stopped;
    }
    if (request.replaces && !request.format) {
        notifier.message("El envío que se reemplaza es de un formato: elija el formato, no todos", Icon::Stop);
        return Outcome::Stopped;
    }
    std::vector<const FormatEntry*> entries;
    try {
        entries = entriesOf(*set, request);
    } catch (const Refusal& r) {
        notifier.message(r.text, Icon::Stop);
        return Outcome::Stopped;
    }
    // Each format is sent on its own: one that cannot be leaves the others'
    // files written.
    Outcome outcome = Outcome::Done;
    bool refused = false;
    ExportSummary done;
    std::vector<int> years;
    for (const FormatEntry* e : entries) {
        try {
            auto part = partOf(ws, *set, *e, request.format != 0, notifier);
            if (!part) continue;
            const std::vector<Planned> planned = planFiles(ws, *part, request);
            send(ws, planned);
            for (const Planned& p : planned) {
                done.files.push_back({p.sending.format, resolveFile(ws.outputFolder, p.sending.file), p.sending.number,
                                      p.sending.rows, p.sending.total});
                notifier.notice(summaryLine(p.sending));
            }
            if (std::find(years.begin(), years.end(), part->year) == years.end()) years.push_back(part->year);
        } catch (const Refusal& r) {
            notifier.message(r.text, Icon::Stop);
            refused = true;
            outcome = std::max(outcome, Outcome::Stopped);
        } catch (const TableError& e) {
            notifier.message(e.message(), Icon::Stop);
            refused = true;
            outcome = Outcome::Failed;
        }
    }
    if (done.files.empty()) {
        if (!refused) {
            notifier.message("Debe Generar los Formatos Primero", Icon::Information);
            outcome = Outcome::Stopped;
        }
        if (summary) *summary = std::move(done);
        return outcome;
    }
    try {
        for (int year : years) done.sendings = writeSendingsSheet(ws, year);
    } catch (const TableError& e) {
        notifier.message(e.message(), Icon::Stop);
        if (summary) *summary = std::move(done);
        return Outcome::Failed;
    }
    notifier.message("Archivos XML escritos en " + ws.outputFolderText() + ": " + std::to_string(done.files.size()) +
                         "; la lista de los envíos del año está en " + platform::pathToUtf8(done.sendings.filename()),
                     Icon::Information);
    if (summary) *summary = std::move(done);
    return outcome;
}

}  // namespace quenara
