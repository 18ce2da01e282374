#pragma once
// The company's record of its sendings to the authority (ENVIOS.DBF in the
// company folder): one row per file, numbered per year of sending. A number
// is reserved (state RESERVADO) before its file is written and becomes
// ESCRITO once the file is in place; an export that fails takes its
// reservations back, and one the system killed leaves them, so that no
// number is ever given twice.
#include <filesystem>
#include <string>
#include <vector>

#include "Clock.h"
#include "Decimal.h"
#include "Schema.h"
#include "Workspace.h"

namespace quenara {

inline constexpr const char* kSendingsTable = "ENVIOS.DBF";

// ano N(4), numenvio N(8), formato N(4), codcpt N(1), archivo C(40),
// cantreg N(5), valortotal N(20), fecha T, reemplaza N(8), estado C(10).
Schema sendingsSchema();

struct Sending {
    int year = 0;  // of sending
    long long number = 0;
    int format = 0;
    int code = 1;  // CodCpt: 1 insertion, 2 replacement
    std::string file;
    size_t rows = 0;
    Decimal total;
    LocalTime date;
    long long replaces = 0;  // the sending a replacement replaces
    bool written = false;    // ESCRITO; else RESERVADO
};

// Every row of the company's table, in its order; none when it has no table.
// Throws TableError naming a table that cannot be read.
std::vector<Sending> readSendings(const Workspace& ws);
// The highest number given in `year` (reserved or written); 0 when none.
long long lastNumber(const std::vector<Sending>& sendings, int year);
// Appends `reserved` as RESERVADO, written atomically (the table created
// when missing).
void reserveSendings(const Workspace& ws, const std::vector<Sending>& reserved);
// The reservations of `numbers` in `year`: ESCRITO when `written`, else
// taken out of the table.
void settleSendings(const Workspace& ws, int year, const std::vector<long long>& numbers, bool written);
// exogena/envios-AAAA.xls: every file written for `year`, in number order.
std::filesystem::path writeSendingsSheet(const Workspace& ws, int year);

}  // namespace quenara
