/*
 * Asks Windows for the module's file name, or elsewhere reads the /proc/self/exe link; a failed
 * query gives an empty path.
 */
#include "ExecutablePath.h"

#ifdef _WIN32
#include <windows.h>

#include <string>
#endif

namespace quenara {

std::filesystem::path executablePath() {
#ifdef _WIN32
    // GetModuleFileNameW truncates without failing: grow until the name fits.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            return std::filesystem::path(buffer);
        }
        // Doubling from MAX_PATH (260) passes 520, 1040 and so on; 33280 is the last size tried.
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 2);
    }
#else
    std::error_code ec;
    auto file = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : file;
#endif
}

}  // namespace quenara
