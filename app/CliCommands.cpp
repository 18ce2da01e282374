#include "CliCommands.h"

#include <algorithm>
#include <charconv>

#include "Cli.h"
#include "ColumnParameters.h"
#include "CompanyLock.h"
#include "Consolidation.h"
#include "FileNames.h"
#include "FormatRegistry.h"
#include "Generators.h"
#include "MinimumAmountStore.h"
#if QUENARA_SUBMISSION
#include "Submission.h"
#endif
#include "SetSettings.h"
#include "TableError.h"
#include "Validation.h"

namespace quenara {
namespace {

// The whole text must be a number: for "12x" from_chars stops at the x, short of the end, and the
// result is false. A leading "-" is read; a leading "+" or blank is refused.
bool parseInt(const std::string& s, int& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// A format number is four digits; which ones exist is the registry's to say
// (the authority numbers formats well beyond the 10xx of the first ones).
bool parseFormatNumber(const std::string& s, int& v) { return s.size() == 4 && parseInt(s, v) && v >= 1000; }

}  // namespace

bool parseCliCommand(const std::string& command, const std::vector<std::string>& words, CliCommand& out,
                     std::string& problem) {
    out.name = command;
    // --ag AAAA may follow any command; the rest are the command's own.
    std::vector<std::string> rest;
    for (size_t i = 0; i < words.size(); ++i) {
        if (words[i] != "--ag") {
            rest.push_back(words[i]);
            continue;
        }
        int year = 0;
        if (i + 1 >= words.size() || words[i + 1].size() != 4 || !parseInt(words[i + 1], year) || year < 1900) {
            problem = "--ag lleva un año gravable de cuatro cifras" +
                      (i + 1 < words.size() ? ": " + words[i + 1] : std::string());
            return false;
        }
        out.taxYear = year;
        ++i;
    }
    if (command == "iniciar") {
        if (!rest.empty()) {
            problem = "iniciar no lleva argumentos";
            return false;
        }
        return true;
    }
    if (command == "generar") {
        if (rest.empty()) {
            problem = "falta el formato";
            return false;
        }
        if (rest[0] == "todos") {  // format 0
            if (rest.size() > 1) {
                problem = "generar todos usa los montos guardados; no lleva opciones: " + rest[1];
                return false;
            }
            return true;
        }
        if (!parseFormatNumber(rest[0], out.format)) {
            problem = "formato inválido: " + rest[0];
            return false;
        }
        for (size_t i = 1; i < rest.size(); ++i) {
            const std::string& opt = rest[i];
            if ((opt == "--monto1" || opt == "--monto2") && i + 1 < rest.size()) {
                (opt == "--monto1" ? out.monto1 : out.monto2) = rest[++i];
            } else if (opt == "--umbral" && i + 1 < rest.size()) {
                out.threshold = rest[++i];
            } else {
                problem = "opción desconocida o sin valor: " + opt;
                return false;
            }
        }
        return true;
    }
    if (command == "consolidar") {
        if (rest.size() != 2 || !parseInt(rest[0], out.firstMonth) || !parseInt(rest[1], out.lastMonth) ||
            out.firstMonth < 0 || out.firstMonth > 12 || out.lastMonth < 0 || out.lastMonth > 12) {
            problem = "consolidar lleva dos meses de 0 a 12";
            return false;
        }
        return true;
    }
    if (command == "validar") {
        if (rest.size() != 1) {
            problem = "validar lleva un formato o todos";
            return false;
        }
        if (rest[0] == "todos") return true;  // format 0
        if (!parseFormatNumber(rest[0], out.format)) {
            problem = "formato inválido: " + rest[0];
            return false;
        }
        return true;
    }
    if (command == "parametrizar") {
        for (size_t i = 0; i < rest.size(); ++i) {
            if (rest[i] == "--deducible" && i + 1 < rest.size()) {
                if (!parseDeductibleSide(rest[i + 1])) {
                    problem = "--deducible lleva PAG o DED: " + rest[i + 1];
                    return false;
                }
                out.deductible = rest[++i];
            } else {
                problem = "opción desconocida o sin valor: " + rest[i];
                return false;
            }
        }
        return true;
    }
    if (command == "exportar") {
        if (rest.empty()) {
            problem = "exportar lleva un formato o todos";
            return false;
        }
        if (rest[0] != "todos" && !parseFormatNumber(rest[0], out.format)) {
            problem = "formato inválido: " + rest[0];
            return false;
        }
        for (size_t i = 1; i < rest.size(); ++i) {
            long long n = 0;
            if (rest[i] == "--reemplazo") {
                out.replacement = true;
            } else if (rest[i] == "--reemplaza" && i + 1 < rest.size()) {
                const std::string& v = rest[++i];
                auto r = std::from_chars(v.data(), v.data() + v.size(), n);
                if (r.ec != std::errc() || r.ptr != v.data() + v.size() || n < 1 || n > 99999999) {
                    problem = "--reemplaza lleva el número del envío que se reemplaza (de 1 a 99999999): " + v;
                    return false;
                }
                out.replaces = n;
            } else {
                problem = "opción desconocida o sin valor: " + rest[i];
                return false;
            }
        }
        if (out.replaces && !out.replacement) {
            problem = "--reemplaza va con --reemplazo";
            return false;
        }
        if (out.replaces && out.format == 0) {
            problem = "--reemplaza nombra un envío de un formato: no va con exportar todos";
            return false;
        }
        return true;
    }
    problem = "comando desconocido: " + command;
    return false;
}

namespace {

// A format the chosen year's menu lacks; where another year's formats have
// it, which year brings it (an accountant who left out --ag 2025, or kept it
// for a format of the first edition).
int notInTheMenu(std::ostream& err, const Workspace& ws, int format) {
    err << "quenara-cli: el formato " << format << " no está en el menú";
    const FormatSet* chosen = findSet(ws.formatSet);
    if (chosen && !chosen->id.empty()) err << " del " << chosen->name;
    for (const FormatSet& s : formatSets()) {
        if (s.id == ws.formatSet || !findFormat(s.id, format)) continue;
        if (s.id.empty()) err << " (es de los formatos de la primera edición: --ag " << s.lastYear << ")";
        else err << " (es de los formatos del " << s.name << ": --ag " << s.firstYear << ")";
        break;
    }
    err << "\n";
    return 2;
}

// "generar todos": every developed format of the company's set, in menu
// order, each on its stored amounts; the worst status of them.
int generateAll(const Workspace& ws, Notifier& notifier) {
    int status = 0;
    for (const FormatEntry* e : formatsOf(ws.formatSet))
        if (e->developed()) status = std::max(status, static_cast<int>(generate(*e, ws, notifier)));
    return status;
}

// "generar" of a later set's format: a threshold given (in UVT) is stored
// first, as the set's prompt stores it; the set's formats have no valormin
// amounts.
int generateSetFormat(const CliCommand& command, const FormatEntry& entry, const Workspace& ws, Notifier& notifier,
                      std::ostream& err) {
    const std::string set = findSet(entry.set)->name;
    if (command.monto1 || command.monto2) {
        err << "quenara-cli: los formatos del " << set
            << " no usan --monto1 ni --monto2; el umbral de cuantías menores se da en UVT con --umbral\n";
        return 2;
    }
    if (command.threshold) {
        if (entry.minimumAmounts == 0) {
            err << "quenara-cli: el formato " << entry.number << " del " << set
                << " no agrupa cuantías menores; quite --umbral\n";
            return 2;
        }
        auto uvt = parseAmount(*command.threshold);
        if (!uvt || uvt->isNegative()) {
            err << "quenara-cli: umbral inválido: " << escapeControls(*command.threshold)
                << " (un número de UVT, como 3 o 2,5)\n";
            return 2;
        }
        storeThreshold(ws, entry, *uvt);
    }
    return static_cast<int>(generate(entry, ws, notifier));
}

// "generar": with amounts given, they are stored first as the prompt's
// "Aceptar" stores them; then the generator runs on what valormin holds.
int generateCommand(const CliCommand& command, const Workspace& ws, Notifier& notifier, std::ostream& err) {
    const int format = command.format;
    if (format == 0) return generateAll(ws, notifier);
    // The entry is looked up once; every step below reads it.
    const FormatEntry* entry = findFormat(ws.formatSet, format);
    if (!entry) return notInTheMenu(err, ws, format);
    if (!entry->set.empty()) return generateSetFormat(command, *entry, ws, notifier, err);
    if (command.threshold) {
        err << "quenara-cli: --umbral es de los formatos de un año gravable desde 2025 (--ag 2025); para el formato "
            << format << " use --monto1\n";
        return 2;
    }
    if (command.monto1 || command.monto2) {
        if (entry->minimumAmounts == 0) {
            err << "quenara-cli: el formato " << format << " no tiene montos mínimos\n";
            return 2;
        }
        if (command.monto2 && entry->minimumAmounts < 2) {
            err << "quenara-cli: el formato " << format << " tiene un solo monto mínimo\n";
            return 2;
        }
        auto stored = readMinimumAmounts(ws, format).value_or(MinimumAmounts{});
        Decimal amounts[2] = {stored.monto1, stored.monto2};
        const std::optional<std::string>* given[2] = {&command.monto1, &command.monto2};
        for (int i = 0; i < 2; ++i) {
            if (!*given[i]) continue;
            auto v = parseAmount(**given[i]);
            if (!v) {
                err << "quenara-cli: monto inválido: " << escapeControls(**given[i]) << " (" << kAmountForms << ")\n";
                return 2;
            }
            amounts[i] = *v;
        }
        Outcome stored2 = storeMinimumAmounts(ws, format, amounts[0], amounts[1], notifier);
        if (stored2 != Outcome::Done) return static_cast<int>(stored2);
    }
    return static_cast<int>(generate(*entry, ws, notifier));
}

// "validar": one format, or every generated format ("todos"), one line each;
// 1 when any holds an error, was not generated or has no generator.
int validateCommand(const CliCommand& command, const Workspace& ws, Notifier& notifier, std::ostream& err) {
    if (command.format) {
        if (!findFormat(ws.formatSet, command.format)) return notInTheMenu(err, ws, command.format);
        return static_cast<int>(validateFormat(ws, command.format, notifier));
    }
    // An output whose name cannot be told apart is the check's to report.
    auto generated = [&](const FormatEntry& f) {
        try {
            return findTable(ws.outputFolder, f.outputTable).has_value();
        } catch (const TableError&) { return true; }
    };
    int status = 0;
    bool any = false;
    for (const FormatEntry* f : formatsOf(ws.formatSet)) {
        if (!f->developed() || !generated(*f)) continue;
        any = true;
        status = std::max(status, static_cast<int>(validateFormat(ws, f->number, notifier)));
    }
    if (!any) {
        notifier.message("Debe Generar los Formatos Primero", Icon::Information);
        return 1;
    }
    return status;
}

// A command whose table cannot be read or written tells it, naming the
// file, and ends with status 3.
template <class Command>
int tellingFailures(Notifier& notifier, Command command) {
    try {
        return command();
    } catch (const std::exception& e) {
        notifier.message(e.what(), Icon::Stop);
        return 3;
    }
}

// "parametrizar": the proposal of the set's parameter tables the company
// lacks, one notice per table written and the summary.
int parametrizeCommand(const CliCommand& command, const Workspace& ws, Notifier& notifier, std::ostream& err) {
    const FormatSet* set = findSet(ws.formatSet);
    if (!set || set->id.empty()) {
        err << "quenara-cli: parametrizar prepara los parámetros de un año gravable desde 2025: escriba --ag 2025\n";
        return 2;
    }
    if (missingParameterTables(ws).empty()) {
        notifier.message("La empresa ya tiene las tablas de parámetros del " + set->name + "; no se cambió ninguna",
                         Icon::Information);
        return 0;
    }
    if (!command.deductible && proposalNeedsSide(ws)) {
        err << "quenara-cli: falta --deducible PAG o DED: FORM1001 tiene filas y hay que decir cuál de sus lados "
               "era el pago deducible\n";
        err << kCliUsage;
        return 2;
    }
    const DeductibleSide side = command.deductible ? *parseDeductibleSide(*command.deductible) : DeductibleSide::Pag;
    const ProposalSummary summary = proposeSetParameters(ws, side);
    for (const ProposalSummary::Written& w : summary.tables) {
        const FormatEntry* e = findFormat(set->id, w.format);
        notifier.notice(parameterTableName(e->stem()) + ": " + counted(w.rows, "fila", "filas") + ", " +
                        std::to_string(w.toReview) + " por revisar");
    }
    notifier.message(proposalSummaryText(summary, *set), Icon::Information);
    return 0;
}

// "exportar": the DIAN's XML files of a format of a later set, or of every
// generated one, with the summary's lines.
int exportCommand(const CliCommand& command, const Workspace& ws, Notifier& notifier, std::ostream& err) {
    const FormatSet* set = findSet(ws.formatSet);
    if (!set || set->id.empty()) {
        err << "quenara-cli: exportar escribe los archivos XML de un año gravable desde 2025: escriba --ag 2025\n";
        return 2;
    }
    if (command.format && !findFormat(ws.formatSet, command.format)) return notInTheMenu(err, ws, command.format);
#if QUENARA_SUBMISSION
    ExportRequest request;
    request.format = command.format;
    request.replacement = command.replacement;
    request.replaces = command.replaces;
    return static_cast<int>(exportSubmission(ws, request, notifier));
#else
    (void)notifier;
    err << "quenara-cli: esta compilación de Quenara no trae la exportación de los archivos XML\n";
    return 2;
#endif
}

}  // namespace

int runCliCommand(const CliCommand& command, const Workspace& ws, Notifier& notifier, std::ostream& err) {
    if (command.name == "iniciar") return 0;  // start-up held the company for its provisioning
    // The company is this command's until it ends (the amounts stored by
    // "generar" included).
    Outcome refusal = Outcome::Stopped;
    const auto lock = holdCompany(ws.companyFolder, ws.companyCode, notifier, &refusal);
    if (!lock) return static_cast<int>(refusal);
    if (command.name == "generar")
        return tellingFailures(notifier, [&] { return generateCommand(command, ws, notifier, err); });
    if (command.name == "consolidar") {
        // The run refreshes the layout in a workspace of its own; the batch
        // program ends with it.
        Workspace run = ws;
        return static_cast<int>(consolidate(run, command.firstMonth, command.lastMonth, notifier));
    }
    if (command.name == "validar") return validateCommand(command, ws, notifier, err);
    if (command.name == "parametrizar")
        return tellingFailures(notifier, [&] { return parametrizeCommand(command, ws, notifier, err); });
    if (command.name == "exportar")
        return tellingFailures(notifier, [&] { return exportCommand(command, ws, notifier, err); });
    err << "quenara-cli: " << escapeControls(command.name) << " no está disponible todavía\n";
    return 2;
}

}  // namespace quenara
