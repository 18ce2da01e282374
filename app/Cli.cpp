/*
 * Runs the batch program from its arguments to an exit status. The words are parsed in full before
 * start-up, which can move, create and alter tables, so a mistyped command changes nothing on
 * disk. Start-up then yields the workspace, the tax year is settled on it, and the command runs
 * last. Messages go to `out` through one notifier, usage errors to `err`.
 */
#include "Cli.h"

#include <map>

#include "CliCommands.h"
#include "CliNotifier.h"
#include "FormatRegistry.h"
#include "Startup.h"
#include "TaxYear.h"
#include "Version.h"

namespace quenara {

// Const at namespace scope is internal to its file by default; the extern declaration in Cli.h is
// what lets CliCommands.cpp print this text too.
const char* const kCliUsage =
    "Uso:\n"
    "  quenara-cli EMPRESA iniciar\n"
    "  quenara-cli EMPRESA generar FORMATO|todos [--monto1 VALOR] [--monto2 VALOR]\n"
    "  quenara-cli EMPRESA generar FORMATO --ag 2025 [--umbral UVT]  (cuantías menores bajo UVT)\n"
    "  quenara-cli EMPRESA consolidar MES_INICIAL MES_FINAL\n"
    "  quenara-cli EMPRESA validar FORMATO|todos\n"
    "  quenara-cli EMPRESA parametrizar --ag AAAA [--deducible PAG|DED]\n"
    "      (propone las tablas de parámetros del año que la empresa no tiene; PAG o DED:\n"
    "      el lado del FORM1001 anterior que era el pago deducible)\n"
    "  quenara-cli EMPRESA exportar FORMATO|todos --ag 2025 [--reemplazo [--reemplaza N]]\n"
    "      (los archivos XML de la DIAN; --reemplazo: concepto 02, que reemplaza el envío N\n"
    "      o el último del formato)\n"
    "  quenara-cli EMPRESA COMANDO ... --ag AAAA  (los formatos del año gravable AAAA)\n"
    "  quenara-cli --version    (escribe la versión del programa)\n"
    "  quenara-cli --help       (escribe este uso)\n"
    "\n"
    "Se ejecuta desde la carpeta de instalación (la que tiene TMCTL.ORG); EMPRESA es\n"
    "el código de la empresa y el nombre de su carpeta. Cada mensaje se escribe en una\n"
    "línea: 'aviso:' (aviso pasajero), 'info:', 'alto:' o 'mensaje:' (cuadro de mensaje).\n"
    "Salida: 0 terminó, 1 se detuvo en un mensaje, 2 error de uso, 3 error de archivo o datos.\n";

namespace {

int usage(std::ostream& err, const std::string& problem) {
    // The problem may quote an argument: written out, it stays on its line.
    if (!problem.empty()) err << "quenara-cli: " << escapeControls(problem) << "\n";
    err << kCliUsage;
    return 2;
}

}  // namespace

int runCli(const std::vector<std::string>& args, const std::filesystem::path& launchFolder, std::ostream& out,
           std::ostream& err, const std::filesystem::path& installedTemplates) {
    // Every argument is looked at, so "E1 generar 1001 --help" prints the usage and generates
    // nothing; with both options present the first one wins.
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") {
            out << kCliUsage;
            return 0;
        }
        if (a == "--version") {
            out << "quenara-cli " << kVersion << "\n";
            return 0;
        }
    }
    // Guarantees args[0] and args[1], and that begin() + 2 below is at most end().
    if (args.size() < 2) return usage(err, args.empty() ? "falta el código de la empresa" : "falta el comando");
    const std::string& command = args[1];
    std::vector<std::string> rest(args.begin() + 2, args.end());

    CliCommand parsed;
    std::string problem;
    if (!parseCliCommand(command, rest, parsed, problem)) return usage(err, problem);

    CliNotifier notifier(out);
    StartupResult start = startUp({args[0]}, launchFolder, notifier, installedTemplates);
    // startUp fills the workspace only when it reaches its end, so this return must come before
    // the dereference below.
    if (start.outcome != Outcome::Done) return static_cast<int>(start.outcome);
    Workspace& ws = *start.workspace;
    if (parsed.taxYear) {
        try {
            if (!chooseTaxYear(ws, *parsed.taxYear, notifier)) return 2;
        } catch (const std::exception& e) {
            // CliNotifier's override takes three arguments with no default; the call with two goes
            // through the base class.
            static_cast<Notifier&>(notifier).message(e.what(), Icon::Stop);
            return 3;
        }
    } else if (const int year = defaultTaxYear(ws); setForYear(year)) {
        // A year the headers name that no set serves leaves the first
        // edition's formats, as before there were sets.
        try {
            // The result is ignored here, unlike for a year given with --ag, where false ends the
            // run with status 2.
            chooseTaxYear(ws, year, notifier);
        } catch (const std::exception& e) {
            static_cast<Notifier&>(notifier).message(e.what(), Icon::Stop);
            return 3;
        }
    }
    return runCliCommand(parsed, ws, notifier, err);
}

}  // namespace quenara
