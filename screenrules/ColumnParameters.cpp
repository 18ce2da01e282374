/*
 * Proposes the per-column parameter tables of a later format set from the first edition's tables,
 * and checks rows that were edited in them. proposeSetParameters finds the tables the company
 * lacks, collects rows for each format in a Proposal and writes the tables as one group; its
 * summary feeds the two message texts. The refusal functions judge a single value and return a
 * message, or nullopt when it is accepted, and setParameterProblems applies them row by row.
 * Stored text stays in its table's code page, while messages and notes are UTF-8, so conversions
 * happen where the two meet.
 */
#include "ColumnParameters.h"

#include <algorithm>
#include <memory>
#include <set>
#include <stdexcept>

#include "CodePage.h"
#include "DbfReader.h"
#include "DbfWriter.h"
#include "FileNames.h"
#include "Layouts.h"

namespace quenara {
namespace {

// An unknown set, or the first edition's with its empty id, stops here with a logic_error, so
// callers use the returned id without testing it.
const FormatSet& setOf(const Workspace& ws) {
    const FormatSet* set = findSet(ws.formatSet);
    if (!set || set->id.empty()) throw std::logic_error("los parámetros por columna son de un conjunto posterior");
    return *set;
}

// Empty text is not a number. The plain range comparison keeps the test to ASCII digits and free
// of the locale.
bool allDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The separator is added only once something has been written: "pago" and "pnded" give "pago,
// pnded".
std::string joined(const std::vector<const char*>& names) {
    std::string out;
    for (const char* n : names) out += (out.empty() ? "" : ", ") + std::string(n);
    return out;
}

// The visible rows of a first-edition parameter table, `fields` only; none
// when the company has no such table.
Table firstEditionRows(const Workspace& ws, int format, const std::vector<std::string>& fields) {
    auto file = findTable(ws.companyFolder, parameterTableName(format));
    // This table has no columns at all, so a caller must test empty() before it asks for a column
    // by name.
    if (!file) return Table(Schema(), kCompanyLanguageDriver);
    return readTable(*file, fields);
}

// A proposed row, its text in UTF-8 until it is written.
struct ProposedRow {
    std::string code;  // in the code page of the table it came from
    std::string cpt;
    std::string column;
    // "D" takes the debits of the account, "C" its credits.
    std::string sign;
    // Share of the account that goes to the column; the whole of it unless FORM1001 splits the row
    // in two.
    Decimal percent = Decimal::fromInt(100);
    std::string note;  // empty: nothing to decide
};

// The rows proposed for one format of the set, and the code page of the
// table they come from.
struct Proposal {
    std::vector<ProposedRow> rows;
    uint8_t languageDriver = kCompanyLanguageDriver;
    // True once a table with rows has given its code page.
    bool sourced = false;
    void takeCodePageOf(const Table& source) {
        // The first source with rows decides. 1001 is fed from FORM1001 and then FORM1002, and
        // keeps the code page of FORM1001 when that one has rows.
        if (sourced || source.empty()) return;
        languageDriver = source.languageDriver();
        sourced = true;
    }
};

// FORM1001: each side of a row's split becomes a row of the column the
// accountant's answer gives it; salaries (5001) go to 2276.
void proposeFrom1001(const Workspace& ws, DeductibleSide side, Proposal& p1001, Proposal& p2276) {
    const Table t = firstEditionRows(ws, 1001, {"codval", "cptval", "deducion", "porcenta"});
    if (t.empty()) return;
    p1001.takeCodePageOf(t);
    p2276.takeCodePageOf(t);
    const size_t codval = t.column("codval"), cptval = t.column("cptval"), deducion = t.column("deducion"),
                 porcenta = t.column("porcenta");
    // With the answer Pag, PAG means `pago` and DED means `pnded`; with Ded the two change places.
    const char* pagColumn = side == DeductibleSide::Pag ? "pago" : "pnded";
    const char* dedColumn = side == DeductibleSide::Pag ? "pnded" : "pago";
    const Decimal hundred = Decimal::fromInt(100);
    for (size_t r = 0; r < t.rowCount(); ++r) {
        const std::string code(t.at(r, codval).trimmed());
        if (code.empty()) continue;
        // Tested before the side and the percentage, so a salary account goes whole to 2276
        // whatever those two fields say.
        if (t.at(r, cptval).trimmed() == "5001") {
            p2276.rows.push_back({code, "", "pasa", "D", hundred,
                                  "Pago laboral (5001): va al 2276; confirme la columna (pasa: salarios)"});
            continue;
        }
        const std::string_view named = t.at(r, deducion).trimmed();
        // With no usable side there is nothing to split by, so the whole account is proposed on
        // `pago` and its note marks it for review.
        if (named != "PAG" && named != "DED") {
            p1001.rows.push_back({code, "", "pago", "D", hundred, "FORM1001 no decía PAG ni DED: escoja pago o pnded"});
            continue;
        }
        // As the first edition split it: the named side takes the
        // percentage, the other side the rest.
        const Decimal share = t.at(r, porcenta).asNumber();
        const char* namedColumn = named == "PAG" ? pagColumn : dedColumn;
        const char* otherColumn = named == "PAG" ? dedColumn : pagColumn;
        // Shares that would be 0 produce no row. With the answer Pag, a PAG row at 60 gives `pago`
        // 60 and `pnded` 40; at 100 it gives `pago` alone; at 0 it gives `pnded` 100 with a note
        // asking for confirmation.
        if (share > Decimal()) p1001.rows.push_back({code, "", namedColumn, "D", share, ""});
        if (share < hundred)
            p1001.rows.push_back(
                {code, "", otherColumn, "D", hundred - share,
                 share > Decimal() ? "" : "En FORM1001 el porcentaje era 0: todo iba al otro lado; confírmelo"});
    }
}

// FORM1002: the withholding accounts feed 1001's `retp` under the cpt
// the correspondence gives; salaries' withholding (1301) is 2276's.
void proposeFrom1002(const Workspace& ws, Proposal& p1001, Proposal& p2276) {
    const Table t = firstEditionRows(ws, 1002, {"codvret", "cptvret"});
    if (t.empty()) return;
    p1001.takeCodePageOf(t);
    p2276.takeCodePageOf(t);
    // Reading the correspondence also creates its table when the company has none. That file is
    // written at once, apart from the group of tables committed in proposeSetParameters.
    const std::map<std::string, std::string> correspondence = readCorrespondence(ws);
    const size_t codvret = t.column("codvret"), cptvret = t.column("cptvret");
    const Decimal hundred = Decimal::fromInt(100);
    for (size_t r = 0; r < t.rowCount(); ++r) {
        const std::string code(t.at(r, codvret).trimmed());
        if (code.empty()) continue;
        const std::string cpt(t.at(r, cptvret).trimmed());
        // Comes before the lookup, so 1301 goes to 2276 even if the correspondence has a row for
        // it.
        if (cpt == "1301") {
            p2276.rows.push_back({code, "", "vare", "C", hundred, ""});
        } else if (cpt.empty()) {
            // The movement's own 1002 cpt, translated when the run reads it.
            p1001.rows.push_back({code, "", "retp", "C", hundred, ""});
        } else if (auto it = correspondence.find(cpt); it != correspondence.end()) {
            // The row carries the 1001 concept found in the correspondence, not the one read from
            // FORM1002.
            p1001.rows.push_back({code, it->second, "retp", "C", hundred, ""});
        } else {
            // The account is kept with a blank concept and a note that names the old one, so it
            // reaches the accountant instead of being dropped.
            p1001.rows.push_back({code, "", "retp", "C", hundred,
                                  "Concepto " + cpt + " de 1002 sin equivalente en 1001: escriba el CPT"});
        }
    }
}

// The column the first edition's rows of a format fed, where the later
// format has several and their meaning is known: 1003's rows were the
// amounts withheld (their base came from the rate), as `ret` is now.
const char* knownColumn(int format) { return format == 1003 ? "ret" : nullptr; }

// FORM1003 to FORM1012: the same format's rows, on the column they fed, else
// on its first; where the format has more and the meaning is not known, the
// accountant chooses.
void proposeFromSame(const Workspace& ws, const FormatEntry& entry, Proposal& p) {
    // The first edition's entry is needed for the field names of its own table, which differ
    // between formats. A format that edition did not have gets no rows, and the column test keeps
    // front() off an empty list.
    const FormatEntry* first = findFormat(entry.number);
    if (!first || entry.amountColumns.empty()) return;
    const ParameterFields& f = first->parameters;
    const Table t = firstEditionRows(ws, entry.number, {f.codeField, f.conceptField});
    if (t.empty()) return;
    p.takeCodePageOf(t);
    const size_t code = t.column(f.codeField), cpt = t.column(f.conceptField);
    const char* known = knownColumn(entry.number);
    const std::string column = known ? known : entry.amountColumns.front();
    // A note is written only when there is a real choice: no known column and more than one to
    // pick from. 1003 therefore goes to `ret` without review.
    const std::string note = !known && entry.amountColumns.size() > 1
                                 ? "Escoja la columna: " + joined(entry.amountColumns)
                                 : std::string();
    for (size_t r = 0; r < t.rowCount(); ++r) {
        const std::string account(t.at(r, code).trimmed());
        if (account.empty()) continue;
        // Account and concept keep their stored bytes; sign and column come from the later set's
        // entry, and the account counts in full.
        p.rows.push_back(
            {account, std::string(t.at(r, cpt).trimmed()), column, entry.defaultSign, Decimal::fromInt(100), note});
    }
}

// Values must follow the column order of columnParameterSchema. The note alone decides the review
// mark: with text the row gets "S", without it a blank. Only the note is converted, since code and
// concept already hold table bytes.
Table proposalTable(const Proposal& p) {
    Table t(columnParameterSchema(), p.languageDriver);
    const CodePage cp = codePageOf(p.languageDriver);
    for (const ProposedRow& r : p.rows)
        t.appendRow({Value::text(r.code), Value::text(r.cpt), Value::text(r.column), Value::text(r.sign),
                     Value::number(r.percent), Value::text(r.note.empty() ? "" : "S"),
                     Value::text(fromUtf8(r.note, cp))});
    return t;
}

// The account codes of tmmae, in UTF-8, trimmed.
std::set<std::string> chartCodes(const Workspace& ws) {
    // Held in UTF-8 because the chart and the parameter table may use different code pages, in
    // which equal codes could not be compared byte by byte.
    const Table chart = readTable(resolveTable(ws.companyFolder, "tmmae"), {"codigo"});
    const CodePage cp = codePageOf(chart.languageDriver());
    std::set<std::string> codes;
    for (size_t r = 0; r < chart.rowCount(); ++r) codes.insert(toUtf8(chart.at(r, 0).trimmed(), cp));
    return codes;
}

// Rows are counted from 0 in the code and from 1 in messages: row 0 reads "Fila 1: ".
std::string rowPrefix(size_t row) { return "Fila " + std::to_string(row + 1) + ": "; }

}  // namespace

// Only 1 takes the singular: "1 fila", but "0 filas" and "2 filas".
std::string counted(size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::filesystem::path provisionCorrespondence(const Workspace& ws) {
    const std::string name = correspondenceTableName(setOf(ws).id);
    // An existing table is returned untouched, so the accountant's changes survive and repeated
    // calls do no harm to them. The defaults are written only when there is no file.
    if (auto file = findFile(ws.companyFolder, name)) return *file;
    Table t(correspondenceSchema());
    for (const auto& [from, to] : defaultCorrespondence()) t.appendRow({Value::text(from), Value::text(to)});
    const std::filesystem::path file = ws.companyFolder / name;
    writeDbf(file, t);
    return file;
}

std::map<std::string, std::string> readCorrespondence(const Workspace& ws) {
    // Must come first, so that the company has a table to read from.
    provisionCorrespondence(ws);
    return correspondenceOf(ws);
}

// Letter case is ignored but blanks are not: "pag" is accepted, " PAG" gives nullopt.
std::optional<DeductibleSide> parseDeductibleSide(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (upper == "PAG") return DeductibleSide::Pag;
    if (upper == "DED") return DeductibleSide::Ded;
    return std::nullopt;
}

std::vector<const FormatEntry*> missingParameterTables(const Workspace& ws) {
    std::vector<const FormatEntry*> out;
    // Only formats edited by column count here. A table that exists, even with no rows, is not
    // proposed again.
    for (const FormatEntry* e : formatsOf(setOf(ws).id))
        if (e->editor.kind == EditorKind::SetColumns && !findTable(ws.companyFolder, parameterTableName(e->stem())))
            out.push_back(e);
    return out;
}

bool proposalNeedsSide(const Workspace& ws) {
    bool fed = false;
    // 1001 and 2276 are the formats fed from FORM1001; if neither is to be written, its rows are
    // not read.
    for (const FormatEntry* e : missingParameterTables(ws)) fed = fed || e->number == 1001 || e->number == 2276;
    if (!fed) return false;
    const Table t = firstEditionRows(ws, 1001, {"codval"});
    // One account that is not blank is enough. Rows with a blank account do not count, since
    // proposeFrom1001 skips them.
    for (size_t r = 0; r < t.rowCount(); ++r)
        if (!t.at(r, 0).trimmed().empty()) return true;
    return false;
}

size_t ProposalSummary::rows() const {
    size_t n = 0;
    for (const Written& w : tables) n += w.rows;
    return n;
}

size_t ProposalSummary::toReview() const {
    size_t n = 0;
    for (const Written& w : tables) n += w.toReview;
    return n;
}

ProposalSummary proposeSetParameters(const Workspace& ws, DeductibleSide side) {
    const std::vector<const FormatEntry*> missing = missingParameterTables(ws);
    ProposalSummary summary;
    // With every table present nothing is read or written, and the empty summary leads to empty
    // message texts.
    if (missing.empty()) return summary;
    std::map<int, Proposal> proposals;
    // Map references stay valid while other formats are inserted below, so these two can be held
    // across the later calls. A vector would not allow that.
    Proposal& p1001 = proposals[1001];
    Proposal& p2276 = proposals[2276];
    // Both sources run even when only one of 1001 and 2276 is to be written; rows gathered for a
    // table the company already has are left unused.
    proposeFrom1001(ws, side, p1001, p2276);
    proposeFrom1002(ws, p1001, p2276);
    for (const FormatEntry* e : missing)
        if (e->number != 1001 && e->number != 2276) proposeFromSame(ws, *e, proposals[e->number]);

    // Every table is written beside its name first; they are put in place
    // together, so a failure leaves the company as it was.
    std::vector<std::unique_ptr<AtomicFile>> files;
    for (const FormatEntry* e : missing) {
        const Proposal& p = proposals[e->number];
        // A format without source rows still gets an empty table, so it counts as present from
        // then on.
        files.push_back(writeDbfUncommitted(ws.companyFolder / parameterTableName(e->stem()), proposalTable(p)));
        const size_t review = static_cast<size_t>(
            std::count_if(p.rows.begin(), p.rows.end(), [](const ProposedRow& r) { return !r.note.empty(); }));
        summary.tables.push_back({e->number, p.rows.size(), review});
    }
    // Runs once all the files have been written. Committing inside the loop above would leave the
    // first tables in place when a later one could not be written.
    for (auto& f : files) f->commit();
    return summary;
}

// Three rows in one table with one to review read "3 filas en 1 tabla; 1 espera su revisión
// (Revisar = S)" after the set's name.
std::string proposalSummaryText(const ProposalSummary& summary, const FormatSet& set) {
    if (summary.tables.empty()) return {};
    return "Parámetros propuestos para el " + set.name + ": " + counted(summary.rows(), "fila", "filas") + " en " +
           counted(summary.tables.size(), "tabla", "tablas") + "; " + counted(summary.toReview(), "espera", "esperan") +
           " su revisión (Revisar = S)";
}

// Formats with nothing to review are left out: two rows in 1001 and one in 1003 give "1001 (2),
// 1003 (1)".
std::string reviewListText(const ProposalSummary& summary) {
    std::string list;
    for (const ProposalSummary::Written& w : summary.tables)
        if (w.toReview)
            list += (list.empty() ? "" : ", ") + std::to_string(w.format) + " (" + std::to_string(w.toReview) + ")";
    if (list.empty()) return {};
    return "Formatos con filas por revisar: " + list;
}

// The match is exact, letter case included, and the message lists the columns that would be
// accepted.
std::optional<std::string> columnRefusal(const FormatEntry& entry, std::string_view column) {
    for (const char* c : entry.amountColumns)
        if (column == c) return std::nullopt;
    return "La columna «" + std::string(column) + "» no es del formato " + std::to_string(entry.number) + " (son " +
           joined(entry.amountColumns) + ")";
}

std::optional<std::string> signRefusal(std::string_view sign) {
    if (sign.empty() || sign == "D" || sign == "C") return std::nullopt;
    return "El signo «" + std::string(sign) + "» no es D (débitos), C (créditos) ni vacío";
}

// Blank is accepted because proposals leave the concept blank where it is taken from the movement
// or still has to be typed in.
std::optional<std::string> conceptRefusal(std::string_view cpt) {
    if (cpt.empty() || allDigits(cpt)) return std::nullopt;
    return "El concepto «" + std::string(cpt) + "» no es un número de hasta cuatro cifras";
}

std::optional<std::string> percentRefusal(const Decimal& percent) {
    // Both ends are allowed: 0 and 100 pass, 100.01 is refused.
    if (percent >= Decimal() && percent <= Decimal::fromInt(100)) return std::nullopt;
    return "El porcentaje " + percent.toString(2) + " no está entre 0 y 100";
}

std::vector<std::string> setParameterProblems(const Workspace& ws, const FormatEntry& entry, const Table& rows) {
    std::vector<std::string> problems;
    const CodePage cp = codePageOf(rows.languageDriver());
    const size_t codigo = rows.column("codigo"), cpt = rows.column("cpt"), columna = rows.column("columna"),
                 signo = rows.column("signo"), porcenta = rows.column("porcenta");
    // Loaded at the first row and kept for the others, so a table without rows never reads tmmae.
    std::optional<std::set<std::string>> chart;
    for (size_t r = 0; r < rows.rowCount(); ++r) {
        // Puts the row's number before a refusal and ignores nullopt. Checking goes on after a
        // problem, so one row can add several.
        auto add = [&](const std::optional<std::string>& why) {
            if (why) problems.push_back(rowPrefix(r) + *why);
        };
        const std::string code = toUtf8(rows.at(r, codigo).trimmed(), cp);
        if (!chart) chart = chartCodes(ws);
        // A blank account is not looked up in the chart.
        if (!code.empty() && !chart->count(code))
            problems.push_back(rowPrefix(r) + "la cuenta " + code + " no está en el plan de cuentas tmmae");
        add(conceptRefusal(toUtf8(rows.at(r, cpt).trimmed(), cp)));
        add(columnRefusal(entry, toUtf8(rows.at(r, columna).trimmed(), cp)));
        add(signRefusal(toUtf8(rows.at(r, signo).trimmed(), cp)));
        add(percentRefusal(rows.at(r, porcenta).asNumber()));
    }
    return problems;
}

// Both sides of each pair are held to exactly four digits, so blank, "130" and "13O1" with a
// letter are all reported, each with its row and the name of its column.
std::vector<std::string> correspondenceProblems(const Table& rows) {
    std::vector<std::string> problems;
    const CodePage cp = codePageOf(rows.languageDriver());
    for (size_t r = 0; r < rows.rowCount(); ++r)
        for (size_t c = 0; c < rows.columnCount(); ++c) {
            const std::string cpt = toUtf8(rows.at(r, c).trimmed(), cp);
            if (cpt.size() != 4 || !allDigits(cpt))
                problems.push_back(rowPrefix(r) + "el concepto «" + cpt + "» de " + rows.schema()[c].name +
                                   " no es de cuatro cifras");
        }
    return problems;
}

}  // namespace quenara
