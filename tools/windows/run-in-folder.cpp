// run-in-folder FOLDER PROGRAM [ARGUMENT...]: runs PROGRAM with FOLDER as its
// current folder, as a shortcut or the file explorer starts a program in a
// network share (\\server\share) that cmd cannot make current. For the
// Windows CI (.ci/windows.sh); not part of the zip.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

// An argument as CommandLineToArgvW reads it back.
std::wstring quoted(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    size_t slashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        out.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
        slashes = 0;
        out += c;
    }
    out.append(2 * slashes, L'\\');
    return out + L"\"";
}

}  // namespace

int main() {
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!args || count < 3) return 2;
    if (!SetCurrentDirectoryW(args[1])) {
        std::fprintf(stderr, "run-in-folder: %ls cannot be the current folder (error %lu)\n", args[1], GetLastError());
        return 125;
    }
    std::wstring line;
    for (int i = 2; i < count; ++i) line += (i > 2 ? L" " : L"") + quoted(args[i]);
    LocalFree(args);
    // The current folder is inherited rather than passed: Wine starts no
    // process given a share as its folder.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Wine has been seen to refuse a start once in a CI run (nothing of the
    // program ran): say why, and try again twice before giving up.
    for (int attempt = 1;; ++attempt) {
        if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
            break;
        std::fprintf(stderr, "run-in-folder: %ls did not start (error %lu)\n", line.c_str(), GetLastError());
        if (attempt == 3) return 126;
        Sleep(2000);
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}
