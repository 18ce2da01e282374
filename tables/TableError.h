#pragma once
// A table or file that cannot be read or written as asked. The message names
// the file and what is wrong; callers turn it into a message for the user.
#include <filesystem>
#include <stdexcept>
#include <string>

namespace quenara {

class TableError : public std::runtime_error {
public:
    TableError(const std::filesystem::path& file, const std::string& what)
        : std::runtime_error(file.string() + ": " + what), file_(file), detail_(what) {}
    const std::filesystem::path& file() const { return file_; }
    const std::string& detail() const { return detail_; }
    // As the user is told it: "Error en el archivo FILE: DETAIL".
    std::string message() const { return "Error en el archivo " + file_.string() + ": " + detail_; }

private:
    std::filesystem::path file_;
    std::string detail_;
};

}  // namespace quenara
