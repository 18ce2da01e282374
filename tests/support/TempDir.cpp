// A scratch folder per test, named uniquely and removed with all it holds.
#include "TempDir.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace quenara::test {

#ifdef _WIN32

// create_directory gives false for a folder that already exists, so a name already taken costs one
// attempt and path_ only takes a folder made here.
TempDir::TempDir() {
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate = std::filesystem::temp_directory_path() / ("quenara-test-" + std::to_string(rd()));
        std::error_code ec;
        if (std::filesystem::create_directory(candidate, ec)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("no temporary folder could be made");
}

// The commands of the tests are POSIX shell lines (python3, the built
// programs through sh): there is no such shell here.
int runCommand(const std::string&, std::string* output) {
    if (output) output->clear();
    return -1;
}

long goneProcessId() {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into the command line it is given, so this is a writable array and
    // not a literal.
    wchar_t command[] = L"cmd.exe /c exit 0";
    if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi))
        throw std::runtime_error("no process could be started");
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return static_cast<long>(pi.dwProcessId);
}

#else

TempDir::TempDir() {
    // mkdtemp replaces the six X in place and creates the folder in the same step, hence a
    // modifiable string.
    std::string tmpl = (std::filesystem::temp_directory_path() / "quenara-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

int runCommand(const std::string& command, std::string* output) {
    FILE* p = popen(command.c_str(), "r");
    if (!p) return -1;
    std::array<char, 4096> buf;
    std::string out;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    // pclose comes after the pipe is drained: it closes the reading end, so output still to come
    // would be lost, and then it waits for the status.
    int status = pclose(p);
    if (output) *output = out;
    // A command ended by a signal has no exit code and gives -1, the same as a failed popen.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

long goneProcessId() {
    const pid_t child = ::fork();
    // _exit skips the exit handlers and the flushing of stdio buffers copied from the parent.
    if (child == 0) ::_exit(0);
    // Until waitpid reaps it, the ended child is a zombie that still holds its id.
    if (child < 0 || ::waitpid(child, nullptr, 0) != child) throw std::runtime_error("no process could be started");
    return static_cast<long>(child);
}

#endif

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string systemPython() { return "/usr/bin/python3"; }

}  // namespace quenara::test
