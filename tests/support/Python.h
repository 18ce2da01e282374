#pragma once
// Small interoperation scripts run with Debian's python3 (python3-dbf,
// python3-dbfread), written to a file of the test's folder.
#include <filesystem>
#include <fstream>
#include <string>

#include "TempDir.h"

namespace quenara::test {

// Runs `script` in `folder`; returns the exit status, stdout and stderr in `output`.
inline int runPython(const std::filesystem::path& folder, const std::string& name, const std::string& script,
                     std::string& output) {
    std::filesystem::path file = folder / name;
    {
        std::ofstream out(file);
        out << script;
    }
    return runCommand("cd '" + folder.string() + "' && " + systemPython() + " '" + file.string() + "' 2>&1", &output);
}

}  // namespace quenara::test
