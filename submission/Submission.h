#pragma once
// The files a company sends the authority for a later version set's formats
// (año gravable 2025, ...): one or more XML files per format, named, headed,
// numbered and split as the authority takes them, each checked against the
// program's own schema of the format before it is put where a user could
// send it. Also the company's record of the sendings (their numbers).
#include <filesystem>
#include <string>
#include <vector>

#include "Decimal.h"
#include "Notifier.h"
#include "Workspace.h"

namespace quenara {

// What an export asks for.
struct ExportRequest {
    int format = 0;            // a format of the workspace's set; 0: every generated format of it
    bool replacement = false;  // concept 02 (replaces an earlier sending) rather than 01
    // The sending it replaces (replacement only; 0: the last one of the
    // same format and year).
    long long replaces = 0;
};

// One file written.
struct SentFile {
    int format = 0;
    std::filesystem::path file;  // in the output folder (or its sending subfolder)
    long long number = 0;        // NumEnvio
    size_t rows = 0;             // CantReg
    Decimal total;               // ValorTotal
};

struct ExportSummary {
    std::vector<SentFile> files;
    std::filesystem::path sendings;  // exogena/envios-AAAA.xls
};

// Writes the files of the request from each format's last output
// (exogena/alltracon<stem>.dbf), under the company's lock, which the caller
// holds for the whole export (holdCompany, as for a generator's run); every
// outcome told through `notifier` (a notice per file written, the summary as
// the last message). Each format is all or nothing: a format refused (a bad
// row, a file its schema rejects) leaves none of its files and gives back its
// numbers, and "todos" goes on with the next format (Stopped at the end).
// The workspace's set must be a later one.
Outcome exportSubmission(const Workspace& ws, const ExportRequest& request, Notifier& notifier,
                         ExportSummary* summary = nullptr);

}  // namespace quenara
