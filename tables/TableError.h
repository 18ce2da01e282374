#pragma once
// A table or file that cannot be read or written as asked. The message names
// the file and what is wrong; callers turn it into a message for the user.
#include <filesystem>
#include <stdexcept>
#include <string>

#include "Platform.h"

namespace quenara {

// The reason a system call failed, as the accountant reads it: in Spanish for
// the failures a user meets (no such file, no permission, disk full...), else
// the system's own words.
std::string systemReason(int err);

class TableError : public std::runtime_error {
public:
    TableError(const std::filesystem::path& file, const std::string& what)
        : std::runtime_error(platform::pathToUtf8(file) + ": " + what), file_(file), detail_(what) {}
    const std::filesystem::path& file() const { return file_; }
    const std::string& detail() const { return detail_; }
    // As the user is told it: "Error en el archivo FILE: DETAIL", or the
    // whole message of a failure that says what to do.
    std::string message() const {
        return message_.empty() ? "Error en el archivo " + platform::pathToUtf8(file_) + ": " + detail_ : message_;
    }

    // The target of a write is held open by another program (Windows lets no
    // file in use be replaced): the user can close it and try again.
    static TableError heldOpen(const std::filesystem::path& file) {
        static constexpr const char* kHeldOpen = " está abierto en otro programa; ciérrelo y vuelva a intentar";
        TableError e(file, "está abierto en otro programa");
        e.message_ = "El archivo " + platform::pathToUtf8(file) + kHeldOpen;
        return e;
    }
    // Another program has the file open and lets no other read it (the
    // accounting system holding one of its tables).
    static TableError heldOpenForReading(const std::filesystem::path& file) {
        static constexpr const char* kHeldForReading =
            " está abierto en otro programa que no deja leerlo; ciérrelo y vuelva a intentar";
        TableError e(file, "está abierto en otro programa que no deja leerlo");
        e.message_ = "El archivo " + platform::pathToUtf8(file) + kHeldForReading;
        return e;
    }
    // Only the new file written to replace `target` is held (a virus scanner
    // still looking at it): named, since the user's file is not in use.
    static TableError newFileHeld(const std::filesystem::path& temp, const std::filesystem::path& target) {
        static constexpr const char* kNewFile = "El archivo nuevo ";
        static constexpr const char* kNewFileHeld =
            " está abierto en otro programa (quizá el antivirus) y no pudo reemplazar a ";
        static constexpr const char* kTryAgain = "; vuelva a intentar";
        TableError e(target, "el archivo nuevo está abierto en otro programa");
        e.message_ = kNewFile + platform::pathToUtf8(temp) + kNewFileHeld + platform::pathToUtf8(target) + kTryAgain;
        return e;
    }

private:
    std::filesystem::path file_;
    std::string detail_;
    std::string message_;
};

}  // namespace quenara
