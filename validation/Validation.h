#pragma once
// The check of a generated format before it goes to the authority's
// prevalidation: the rules the authority applies to the third parties,
// places, duplicates, amounts and header, each row of the format's output
// table checked by the rules its columns call for, and for every problem row
// the accounts of the working table that fed it.
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Notifier.h"
#include "Table.h"
#include "Workspace.h"

namespace quenara {

enum class Severity { Error, Warning };

// One rule: its code, its severity and what it checks (Spanish, for the
// accountant).
struct ValidationRule {
    const char* code;
    Severity severity;
    const char* description;
};
const std::vector<ValidationRule>& validationRules();
const ValidationRule& validationRule(std::string_view code);
const char* severityName(Severity s);  // "ERROR", "ADVERTENCIA"

// The DIAN check digit of a NIT (its digits only).
int nitCheckDigit(std::string_view digits);

struct Problem {
    size_t row = 0;  // 1-based row of the output table; 0 for the header
    std::string cpt, tdoc, nid;
    std::string rule;
    Severity severity = Severity::Error;
    std::string detail;    // the Spanish message, naming the values
    std::string accounts;  // the accounts that fed the row, comma-separated
};

// The cities of the launch folder's tmciudad: (department, municipality).
using Cities = std::set<std::pair<int, int>>;
Cities readCities(const std::filesystem::path& launchFolder);

// What the header check compares: the format's header rows and its rule
// for the total.
struct HeaderCheck {
    Table rows;                      // the visible rows of ENCAnnnn
    std::string totalColumn;         // the output's column summed into valortotal
    bool unsignedTotal = false;      // valortotal is the total's magnitude
    std::string table = "ENCAnnnn";  // the header table's file, as the problems name it
    // A later set's header also names the format and its version, and covers
    // the tax year (0: the first edition's header).
    int format = 0, version = 0, taxYear = 0;
};

// The problems of a format's header rows against its output.
std::vector<Problem> checkHeader(const Table& output, const HeaderCheck& header);

// The problems of the rows of `output`, in row order (then rule order); the
// header problems first.
std::vector<Problem> checkOutput(const Table& output, const Cities& cities, const std::optional<HeaderCheck>& header);

// The accounts (codigo, else cta_dir) of the working table `working` that fed
// each problem row, by concept (where both have it) and identification.
void traceAccounts(std::vector<Problem>& problems, const std::filesystem::path& working);

// The problems of the format's output that are columns the rules read and
// it lacks (`table` the output's file name, for the problems' detail).
std::vector<Problem> missingColumns(const Table& output, int format, const std::string& table);
// The same for the columns named.
std::vector<Problem> missingColumns(const Table& output, const std::vector<const char*>& columns,
                                    const std::string& table);

// Problems a sheet of the report holds (an Excel 2.x sheet takes 16,383
// rows under its header).
constexpr size_t kProblemsPerSheet = 16000;

// The report's files of a format in `folder`: validacionNNNN.xls and its
// parts validacionNNNN-N.xls, whatever their case.
std::vector<std::filesystem::path> reportFiles(const std::filesystem::path& folder, int format);
// The same for a format named by its stem ("1001", "1001_ag2025").
std::vector<std::filesystem::path> reportFiles(const std::filesystem::path& folder, std::string_view stem);

// Writes every problem: validacionNNNN.xls when they fit one sheet
// (`perSheet`), else validacionNNNN-0.xls, validacionNNNN-16000.xls, ... as
// the format's worksheets are parted. Returns the files in order; on a
// failure none of its parts is left.
std::vector<std::filesystem::path> writeReport(const std::filesystem::path& folder, int format,
                                               const std::vector<Problem>& problems, uint8_t languageDriver,
                                               size_t perSheet = kProblemsPerSheet);
std::vector<std::filesystem::path> writeReport(const std::filesystem::path& folder, std::string_view stem,
                                               const std::vector<Problem>& problems, uint8_t languageDriver,
                                               size_t perSheet = kProblemsPerSheet);

struct ValidationSummary {
    int format = 0;
    std::string stem;  // the format as its files are named: "1001", "1001_ag2025"
    size_t errors = 0, warnings = 0;
    std::filesystem::path worksheet;                // the report's first file
    std::vector<std::filesystem::path> worksheets;  // every file of the report, in order
    std::vector<Problem> problems;
};

// The check of one generated format of the workspace's set: reads
// exogena/alltracon<stem>.dbf, writes its report (writeReport) and tells "Validación Formato NNNN: E errores,
// A advertencias", the counts told even when the report or the accounts
// cannot be written or read. Each check first removes the format's earlier
// report. Outcome: Done without errors, Stopped with errors, when the format
// has not been generated ("Debe Generar el Formato NNNN Primero") or has no
// generator ("Formato No Desarrollado"), Failed when a table cannot be read
// or written (told naming the file). `summary` is filled once the report is
// written.
Outcome validateFormat(const Workspace& ws, int format, Notifier& notifier, ValidationSummary* summary = nullptr,
                       size_t problemsPerSheet = kProblemsPerSheet);

// The problems as the worksheet holds them: fila, cpt, tdoc, nid, regla,
// gravedad, detalle, cuentas.
Table problemTable(const std::vector<Problem>& problems, uint8_t languageDriver);

}  // namespace quenara
