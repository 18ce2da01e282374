#pragma once
// Where the running program's executable is, so that an installation moved
// to another folder (a package unpacked anywhere, a zip on Windows) still
// finds the files installed beside it.
#include <filesystem>

namespace quenara {

// The absolute path of the running executable; empty when the system does
// not tell it.
std::filesystem::path executablePath();

}  // namespace quenara
