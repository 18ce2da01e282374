#pragma once
// The parameters of a later set's formats (FORMnnnn_ag2025): for each account
// (by code prefix) the concept, the column of the format its movements feed
// and the sign that counts. Here: the correspondence of the withholding
// concepts of the first edition's 1002 to those of 1001 (CORRESP_ag2025),
// the rows proposed from the company's first-edition tables when it first
// opens the set, and the checks of the editor's save.
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Decimal.h"
#include "FormatRegistry.h"
#include "Schema.h"
#include "SetSettings.h"
#include "Table.h"
#include "Workspace.h"

namespace quenara {

// The correspondence table of the workspace's set (a later one), written
// with the defaults when the company has none; its path.
std::filesystem::path provisionCorrespondence(const Workspace& ws);
// The company's correspondence, cpt1002 -> cpt1001 (trimmed; rows with a
// blank side left out; the first row of a concept holds), the default table
// written first when missing. Throws TableError naming the table.
std::map<std::string, std::string> readCorrespondence(const Workspace& ws);

// What the accountant meant by the two sides of the first edition's FORM1001:
// the side named deductible feeds `pago`, the other one `pnded`.
enum class DeductibleSide { Pag, Ded };
// "PAG" or "DED", letter case aside; nullopt otherwise.
std::optional<DeductibleSide> parseDeductibleSide(std::string_view text);

// The formats of the workspace's set whose parameter table the company lacks.
std::vector<const FormatEntry*> missingParameterTables(const Workspace& ws);
// Whether writing the missing tables needs the answer: FORM1001 has rows
// and a table they feed (1001's or 2276's) is missing.
bool proposalNeedsSide(const Workspace& ws);

// What a proposal wrote.
struct ProposalSummary {
    struct Written {
        int format = 0;
        size_t rows = 0;
        size_t toReview = 0;  // rows with revisar "S"
    };
    std::vector<Written> tables;
    size_t rows() const;
    size_t toReview() const;
};

// Writes, for every format of the workspace's set whose parameter table the
// company lacks, the rows proposed from what it already has: FORM1001's
// split into `pago` and `pnded` rows as `side` says (concept 5001: a 2276
// `pasa` row), FORM1002's withholding accounts as 1001 `retp` rows with the
// concept the correspondence gives (1301: 2276 `vare`), FORM1003 to FORM1012
// as rows of the same format. A table the company has is never touched. The
// tables are all written, or none (a failure is thrown naming the file).
ProposalSummary proposeSetParameters(const Workspace& ws, DeductibleSide side);
// The message telling what a proposal wrote; empty when it wrote nothing.
std::string proposalSummaryText(const ProposalSummary& summary, const FormatSet& set);
// The formats whose proposed rows await review, with how many: "Formatos
// con filas por revisar: 1001 (7), 2276 (35)"; empty when none does.
std::string reviewListText(const ProposalSummary& summary);

// "1 fila", "2 filas": a count with its noun.
std::string counted(size_t n, std::string_view one, std::string_view many);

// The checks of one cell of a set's parameter row; nullopt when it may stand.
std::optional<std::string> columnRefusal(const FormatEntry& entry, std::string_view column);
std::optional<std::string> signRefusal(std::string_view sign);
std::optional<std::string> conceptRefusal(std::string_view cpt);
std::optional<std::string> percentRefusal(const Decimal& percent);

// The problems that keep the editor's rows (the fields of
// columnParameterSchema(), the text in `rows`' code page) from being saved,
// each naming the row (from 1), the field and the value; an account code
// must be in the chart of accounts tmmae. Empty when they may be saved.
// Throws TableError naming tmmae when it cannot be read.
std::vector<std::string> setParameterProblems(const Workspace& ws, const FormatEntry& entry, const Table& rows);

// The problems of the correspondence's rows: both concepts of four digits.
std::vector<std::string> correspondenceProblems(const Table& rows);

}  // namespace quenara
