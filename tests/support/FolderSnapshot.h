#pragma once
// Every file under a folder with its bytes, to prove that an operation
// changed nothing (or exactly what it should).
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "DbfBytes.h"

namespace quenara::test {

// Relative path -> bytes; folders appear with the text "<dir>".
inline std::map<std::string, std::string> snapshot(const std::filesystem::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        std::string rel = std::filesystem::relative(e.path(), folder).string();
        out[rel] = e.is_directory() ? std::string("<dir>") : readBytes(e.path());
    }
    return out;
}

// Names in a folder that look like a temporary file of a write in progress.
inline std::vector<std::string> temporaryFiles(const std::filesystem::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (e.path().filename().string().find(".tmp") != std::string::npos) out.push_back(e.path().string());
    return out;
}

}  // namespace quenara::test
