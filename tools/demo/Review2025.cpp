#include "Review2025.h"

#include <string_view>
#include <vector>

#include "ColumnParameters.h"
#include "DbfReader.h"
#include "DbfWriter.h"
#include "FileOps.h"
#include "FormatRegistry.h"
#include "Layouts.h"
#include "Workspace.h"

namespace quenara::demo {
namespace {

constexpr int kTaxYear = 2025;

// What the review changed in a proposed row: the account's concept, column
// and sign ("" keeps the proposal's); a row whose column is "-" goes.
struct Decision {
    int format;
    const char* codigo;
    const char* cpt;
    const char* columna;
    const char* signo;
};

const Decision kDecisions[] = {
    // Withholdings: under the concept of what was paid; the company's own
    // (autorretención) and the ones practised on it are not 1001's.
    {1001, "2.3.65.75", "", "-", ""},
    {1001, "2.3.65.95", "5016", "", ""},
    {1001, "2.3.67.01", "5004", "comun", ""},
    {1001, "2.3.67.02", "5004", "comun", ""},
    {1001, "2.4.36.05", "5053", "", ""},
    {1001, "2.4.36.25", "5016", "comun", ""},
    {1001, "1.6.75.05", "", "-", ""},
    // Withholdings practised on the company: the amount withheld, under the
    // current concepts.
    // The consortium's movements carry no concept of their own.
    {1001, "5.1.35.05", "5004", "", ""},
    {1001, "5.2.10.35", "5002", "", ""},
    {1001, "5.2.20.10", "5005", "", ""},
    {1001, "5.2.35.50", "5004", "", ""},
    {1001, "5.2.35.95", "5004", "", ""},
    {1001, "5.2.55.05", "5004", "", ""},
    {1001, "5.2.55.15", "5004", "", ""},
    {1001, "5.2.95.95", "5016", "", ""},
    {1003, "1.3.55.15.01", "1302", "ret", ""},
    {1003, "1.3.55.15.02", "1303", "ret", ""},
    {1003, "1.3.55.15.03", "1306", "ret", ""},
    {1003, "1.3.55.15.04", "1307", "ret", ""},
    {1003, "1.3.55.17", "1309", "ret", ""},
    {1004, "5.3.15.20", "8305", "", ""},
    // Returns are their own column, counted on their debit side.
    {1007, "4.1.75", "", "dred", "D"},
    {1007, "4.2.75", "", "dred", "D"},
    {1008, "1.3.99", "", "", "C"},
    {1009, "2.3.35", "2206", "", ""},
    {1009, "2.3.70", "2214", "", ""},
    {1009, "2.3.80", "2206", "", ""},
    {1009, "2.8.05", "2206", "", ""},
    {1009, "2.5", "2215", "", ""},
    {1011, "2.2.05", "", "", "C"},
    {1012, "1.2.05", "1205", "", ""},
    {1012, "1.2.15", "1200", "", ""},
    {1012, "1.2.25", "1201", "", ""},
    // Labour income by its kind; what the labour accounts pay to suppliers
    // (training, recreation, medical services) is no employee's income.
    {2276, "5.1.05.21", "", "pavia", ""},
    {2276, "5.2.05.21", "", "pavia", ""},
    {2276, "5.1.05.30", "", "ceco", ""},
    {2276, "5.2.05.30", "", "ceco", ""},
    {2276, "5.1.05.33", "", "cein", ""},
    {2276, "5.2.05.33", "", "cein", ""},
    {2276, "5.1.05.36", "", "papre", ""},
    {2276, "5.2.05.36", "", "papre", ""},
    {2276, "5.1.05.39", "", "papre", ""},
    {2276, "5.2.05.39", "", "papre", ""},
    {2276, "5.1.05.51", "", "potro", ""},
    {2276, "5.2.05.51", "", "potro", ""},
    {2276, "5.1.05.60", "", "potro", ""},
    {2276, "5.1.05.63", "", "-", ""},
    {2276, "5.2.05.63", "", "-", ""},
    {2276, "5.1.05.66", "", "-", ""},
    {2276, "5.1.05.84", "", "-", ""},
    {2276, "5.2.05.84", "", "-", ""},
    {2276, "5.1.05.95", "", "-", ""},
};

void review(const Workspace& ws, const FormatEntry& entry) {
    const auto file = ws.companyFolder / parameterTableName(entry.stem());
    Table rows = readTable(file);
    const size_t codigo = rows.column("codigo"), cpt = rows.column("cpt"), columna = rows.column("columna"),
                 signo = rows.column("signo"), revisar = rows.column("revisar"), nota = rows.column("nota");
    std::vector<bool> dropped(rows.rowCount(), false);
    for (size_t r = 0; r < rows.rowCount(); ++r) {
        for (const Decision& d : kDecisions) {
            std::string_view code = rows.at(r, codigo).asText();
            while (!code.empty() && code.back() == ' ') code.remove_suffix(1);
            if (d.format != entry.number || code != d.codigo) continue;
            if (std::string_view(d.columna) == "-") dropped[r] = true;
            if (*d.cpt) rows.at(r, cpt) = Value::text(d.cpt);
            if (*d.columna) rows.at(r, columna) = Value::text(d.columna);
            if (*d.signo) rows.at(r, signo) = Value::text(d.signo);
        }
        rows.at(r, revisar) = Value::text("");
        rows.at(r, nota) = Value::text("");
    }
    rows.removeRows(dropped);
    writeDbf(file, rows);
}

}  // namespace

void reviewFor2025(const std::filesystem::path& launchFolder, const std::string& companyCode, bool windowsLayout) {
    Workspace ws;
    ws.launchFolder = launchFolder;
    ws.companyFolder = launchFolder / companyCode;
    ws.outputFolder = ws.companyFolder / "exogena";
    ws.companyCode = companyCode;
    ws.windowsLayout = windowsLayout;
    ws.taxYear = kTaxYear;
    ws.formatSet = setForYear(kTaxYear)->id;
    proposeSetParameters(ws, DeductibleSide::Pag);
    for (const FormatEntry* e : formatsOf(ws.formatSet)) review(ws, *e);
    AtomicFile remembered(ws.companyFolder / "QUENARA.AG");
    remembered.write(std::to_string(kTaxYear) + "\n");
    remembered.commit();
}

}  // namespace quenara::demo
