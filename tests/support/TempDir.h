#pragma once
// A scratch folder for one test, removed when the test ends.
#include <filesystem>
#include <string>

namespace quenara::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Runs a shell command, returns its exit status and fills `output` with its stdout.
int runCommand(const std::string& command, std::string* output = nullptr);

// The id of a process that has just ended (its id is free again).
long goneProcessId();

// Debian's python3, which has the python3-dbf, -dbfread and -xlrd packages.
std::string systemPython();

}  // namespace quenara::test
