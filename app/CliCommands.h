#pragma once
// The batch program's commands after start-up. Each later feature adds its
// command here.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Notifier.h"
#include "Workspace.h"

namespace quenara {

struct CliCommand {
    std::string name;            // iniciar, generar, consolidar, validar, parametrizar, exportar
    int format = 0;              // generar, validar, exportar (0: todos)
    std::optional<int> taxYear;  // --ag AAAA, any command
    std::optional<std::string> monto1, monto2;
    std::optional<std::string> threshold;   // --umbral UVT: a later set's small amounts
    int firstMonth = 0, lastMonth = 0;      // consolidar
    std::optional<std::string> deductible;  // parametrizar --deducible PAG|DED
    bool replacement = false;               // exportar --reemplazo
    long long replaces = 0;                 // exportar --reemplazo --reemplaza N
};

// Checks the words of a command before anything runs; false with the problem.
bool parseCliCommand(const std::string& command, const std::vector<std::string>& rest, CliCommand& out,
                     std::string& problem);

// Runs a parsed command on a started workspace; returns the exit status.
int runCliCommand(const CliCommand& command, const Workspace& ws, Notifier& notifier, std::ostream& err);

}  // namespace quenara
