#pragma once
// Start-up of a company's session: from the company code to a provisioned
// company folder and the run-wide values. One function serves the window
// program and the batch program.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Notifier.h"
#include "Workspace.h"

namespace quenara {

struct StartupResult {
    Outcome outcome = Outcome::Done;
    std::optional<Workspace> workspace;  // set when the outcome is Done
};

// `arguments` are the program's positional arguments (the company code
// first; the other four are accepted and ignored). `launchFolder` is the
// folder the program was started from. A template that the launch folder
// lacks is taken from `installedTemplates` when one is given.
StartupResult startUp(const std::vector<std::string>& arguments, const std::filesystem::path& launchFolder,
                      Notifier& notifier, const std::filesystem::path& installedTemplates = {});

// The templates installed with the program: share/quenara beside the folder
// of its executable (bin/), wherever the installation was unpacked; empty
// when the executable's place is unknown.
std::filesystem::path installedTemplateFolder();

// The year of the first control-table record whose trimmed `camino` begins
// with the trimmed company code (compared in the table's code page); 0 when
// none does, nullopt when the table's code page cannot hold the code.
std::optional<int> companyStartYear(const std::filesystem::path& controlTable, const std::string& companyCode);

}  // namespace quenara
