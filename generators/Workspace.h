#pragma once
// The run-wide values of a company's session, set once by start-up and handed
// to every screen and generator.
#include <filesystem>
#include <string>

#include "Platform.h"

namespace quenara {

struct Workspace {
    std::filesystem::path launchFolder;   // where the program was started (antcamino)
    std::filesystem::path companyFolder;  // launch folder + company code (g_camino)
    std::filesystem::path outputFolder;   // company folder + "exogena" (s_camino)
    std::string companyCode;
    int startYear = 0;           // year of the company's start date; 0 when not found (g_fechaini)
    bool windowsLayout = false;  // the company folder holds TRACON00.DBF (g_eswindows)
    // The tax year the company works on (0: none chosen, the first edition's
    // formats) and the version set serving it ("" the first edition's).
    int taxYear = 0;
    std::string formatSet;

    // The folders as the program shows them: the launch and output folders
    // with a trailing separator, the company folder without.
    std::string launchFolderText() const { return platform::pathToUtf8(launchFolder) + kSeparator; }
    std::string companyFolderText() const { return platform::pathToUtf8(companyFolder); }
    std::string outputFolderText() const { return platform::pathToUtf8(outputFolder) + kSeparator; }
    static constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);
};

}  // namespace quenara
