#pragma once
// One file a company sends: its name, its header (Cab) and its rows as the
// authority reads them, in ISO-8859-1.
#include <stdexcept>
#include <string>

#include "Clock.h"
#include "CodePage.h"
#include "Decimal.h"
#include "SubmissionSchemas.h"
#include "Table.h"

namespace quenara {

struct FileHeader {
    int year = 0;  // of sending (Ano)
    int code = 1;  // 1 insertion, 2 replacement (CodCpt)
    int format = 0;
    int version = 0;
    long long number = 0;  // NumEnvio
    LocalTime sent;        // FecEnvio
    int taxYear = 0;       // FecInicial and FecFinal: its first and last day
    Decimal total;         // ValorTotal
    size_t rows = 0;       // CantReg
};

// "Dmuisca_" concept(2) format(5) version(2) year(4) number(8) ".xml".
std::string submissionFileName(const FileHeader& header);

// The line of the file where the row of the file's index 0 is: what comes
// before it is the declaration, the root and the header's twelve lines.
inline constexpr int kFirstRowLine = 15;

// A cell the file cannot carry: the row of the output (from 1) and the field.
struct CellRefused : std::runtime_error {
    enum class Why { Negative, Unheld, MissingColumn };
    CellRefused(Why why, size_t row, std::string field, std::string text)
        : std::runtime_error(field), why(why), row(row), field(std::move(field)), text(std::move(text)) {}
    Why why;
    size_t row;
    std::string field;
    std::string text;  // the value as a person reads it (UTF-8)
};

// The file of the rows [first, first + header.rows) of `output`, whose text
// is in `codePage`: every row's attributes in the layout's order, an
// optional one left out where its cell is blank or zero. Throws CellRefused.
std::string submissionXml(const FileHeader& header, const RowLayout& layout, const Table& output, size_t first,
                          CodePage codePage);

// A cell as the file writes it: whole pesos, or the text in ISO-8859-1
// escaped for an attribute; empty for a blank. Throws CellRefused.
std::string attributeText(const Value& v, CodePage codePage, size_t row, const std::string& field);

}  // namespace quenara
