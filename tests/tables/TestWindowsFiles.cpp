// The program's files and console as Windows gives them: paths on a network
// share, files other programs hold, and lines written to a console.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>

#include "CompanyFixture.h"
#include "DbfBytes.h"
#include "DbfReader.h"
#include "DbfWriter.h"
#include "FileOps.h"
#include "FileSystem.h"
#include "FolderSnapshot.h"
#include "FormatRegistry.h"
#include "Platform.h"
#include "Startup.h"
#include "TableError.h"
#include "TempDir.h"

using namespace quenara;
using namespace quenara::test;
namespace fs = std::filesystem;

namespace {

Table oneRow(const char* name) {
    Table t(Schema({FieldDef::text("nombre", 10)}));
    t.appendRow({Value::text(name)});
    return t;
}

// Opens `file` as another program would, sharing what `share` says, and
// closes it after `held` on a thread of its own.
class HeldFile {
public:
    HeldFile(const fs::path& file, DWORD share, std::chrono::milliseconds held)
        : h_(CreateFileW(file.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
        if (h_ == INVALID_HANDLE_VALUE) return;
        closer_ = std::thread([this, held] {
            std::this_thread::sleep_for(held);
            CloseHandle(h_);
        });
    }
    ~HeldFile() {
        if (closer_.joinable()) closer_.join();
    }
    bool open() const { return h_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE h_;
    std::thread closer_;
};

// The system's files, with a virus scanner that opens each new file just
// before it is renamed over its target and looks at it for `held`.
class ScannedFileSystem : public SystemFileSystem {
public:
    explicit ScannedFileSystem(std::chrono::milliseconds held) : held_(held) {}
    void rename(const fs::path& temp, const fs::path& target, Durability durability) override {
        scanner_ = std::make_unique<HeldFile>(temp, FILE_SHARE_READ | FILE_SHARE_WRITE, held_);
        ASSERT_TRUE(scanner_->open());
        SystemFileSystem::rename(temp, target, durability);
    }

private:
    std::chrono::milliseconds held_;
    std::unique_ptr<HeldFile> scanner_;
};

}  // namespace

// A launch folder on a network share keeps its \\server\share root: made
// full by the system, and in the long form past 260 characters as
// \\?\UNC\server\share\...; a name already in the long form is left as it is.
TEST(TestWindowsFiles, PathsOnASharedFolderKeepTheirRoot) {
    const std::wstring deep = L"\\carpeta" + std::wstring(300, L'x');
    const struct {
        std::wstring given, absolute, longForm;
    } cases[] = {
        {L"\\\\servidor\\contab", L"\\\\servidor\\contab", L"\\\\servidor\\contab"},
        {L"\\\\servidor\\contab\\", L"\\\\servidor\\contab", L"\\\\servidor\\contab\\"},
        {L"//servidor/contab/EMP01", L"\\\\servidor\\contab\\EMP01", L"\\\\servidor\\contab\\EMP01"},
        {L"\\\\servidor\\contab\\EMP01\\..\\EMP02\\.\\exogena", L"\\\\servidor\\contab\\EMP02\\exogena",
         L"\\\\servidor\\contab\\EMP02\\exogena"},
        {L"\\\\servidor\\contab" + deep, L"\\\\servidor\\contab" + deep, L"\\\\?\\UNC\\servidor\\contab" + deep},
        {L"\\\\?\\UNC\\servidor\\contab" + deep, L"\\\\?\\UNC\\servidor\\contab" + deep,
         L"\\\\?\\UNC\\servidor\\contab" + deep},
        {L"C:\\Contab\\EMP01\\..\\TMCTL.ORG", L"C:\\Contab\\TMCTL.ORG", L"C:\\Contab\\TMCTL.ORG"},
        {L"C:\\Contab" + deep, L"C:\\Contab" + deep, L"\\\\?\\C:\\Contab" + deep},
        {L"C:\\", L"C:\\", L"C:\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::pathToUtf8(c.given));
        std::error_code ec;
        EXPECT_EQ(platform::absolutePath(c.given, ec).wstring(), c.absolute);
        EXPECT_FALSE(ec);
        EXPECT_EQ(platform::longForm(c.given).wstring(), c.longForm);
    }
}

// An installation deeper than the old limit of 260 characters starts: its
// company folder and its output folder are found as folders.
TEST(TestWindowsFiles, AnInstallationPastTheOldPathLimitStarts) {
    TempDir dir;
    const fs::path launch = dir / ("contabilidad" + std::string(150, 'x')) / ("sistema" + std::string(150, 'x'));
    for (const fs::path& folder : {launch.parent_path(), launch, launch / "EMP01", launch / "EMP01" / "exogena"})
        fileops::createDirectory(folder);
    Table control(Schema({FieldDef::text("camino", 10), FieldDef::date("fecha_ini")}));
    control.appendRow({Value::text("EMP01"), Value::date(Date::fromYmd(2010, 1, 1))});
    writeDbf(launch / "TMCTL.ORG", control);
    writeTemplates(launch);
    Recorder told;
    const StartupResult start = startUp({"EMP01"}, launch, told);
    EXPECT_EQ(start.outcome, Outcome::Done);
    for (const auto& line : told.lines()) EXPECT_EQ(line.rfind("alto:", 0), std::string::npos) << line;
}

// A table the accounting system holds without sharing is waited for a few
// seconds; still held, the user is told that another program has it open.
TEST(TestWindowsFiles, ATableHeldWithoutSharingIsWaitedForThenTold) {
    TempDir dir;
    const fs::path file = dir / "TMCTL.DBF";
    writeDbf(file, oneRow("Ana"));
    {
        HeldFile accounting(file, 0, std::chrono::milliseconds(1500));
        ASSERT_TRUE(accounting.open());
        EXPECT_EQ(readTable(file).rowCount(), 1u);
    }
    HeldFile accounting(file, 0, std::chrono::seconds(8));
    ASSERT_TRUE(accounting.open());
    try {
        readTable(file);
        ADD_FAILURE() << "read a table held without sharing";
    } catch (const TableError& e) {
        EXPECT_EQ(e.message(), "El archivo " + platform::pathToUtf8(file) +
                                   " está abierto en otro programa que no deja leerlo; ciérrelo y vuelva a intentar");
    }
}

// A virus scanner looking at the new version of a worksheet for a moment
// delays its replacement, without a failure; one that holds it longer than
// the program waits is named as holding the new file (the user's file is
// not in use), and the new file is removed once it lets go.
TEST(TestWindowsFiles, ANewFileAScannerHoldsIsWaitedForOrNamedAndRemoved) {
    TempDir dir;
    const fs::path file = dir / "FORM1001.DBF";
    writeDbf(file, oneRow("Ana"));
    {
        ScannedFileSystem scanner(std::chrono::milliseconds(1500));
        ScopedFileSystem scanned(scanner);
        writeDbf(file, oneRow("Bob"));
    }
    EXPECT_EQ(readTable(file).row(0)[0].asText(), "Bob");
    EXPECT_TRUE(temporaryFiles(dir.path()).empty());

    const std::string old = readBytes(file);
    {
        ScannedFileSystem scanner(std::chrono::seconds(8));
        ScopedFileSystem scanned(scanner);
        try {
            writeDbf(file, oneRow("Eva"));
            ADD_FAILURE() << "replaced the file with a new one held open";
        } catch (const TableError& e) {
            const std::string message = e.message();
            const std::string held = " está abierto en otro programa (quizá el antivirus) y no pudo reemplazar a " +
                                     platform::pathToUtf8(file) + "; vuelva a intentar";
            EXPECT_EQ(message.rfind("El archivo nuevo " + platform::pathToUtf8(file) + ".tmp", 0), 0u) << message;
            EXPECT_NE(message.find(held), std::string::npos) << message;
        }
    }
    EXPECT_EQ(readBytes(file), old);
    EXPECT_TRUE(temporaryFiles(dir.path()).empty());
}

// The program carries a manifest (as every program of the build does) that
// lifts the 260-character limit of paths and makes the ANSI code page UTF-8.
TEST(TestWindowsFiles, TheProgramDeclaresLongPathsAndUtf8) {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(found, nullptr) << "no manifest";
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
    const std::string manifest(bytes, SizeofResource(nullptr, found));
    EXPECT_NE(manifest.find("WindowsSettings\">true</longPathAware>"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("WindowsSettings\">UTF-8</activeCodePage>"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"), std::string::npos);
    EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
}

// Each line reaches a console whole, as UTF-16, however the program writes
// it (a character at a time here), so that its accents show whatever the
// console's code page, which stays as it was; redirected to a file, the
// line is its UTF-8 bytes with CR LF.
TEST(TestWindowsFiles, LinesReachTheConsoleWholeWithTheirAccents) {
    const std::string line = "aviso: la versión generará form1001.xls";
    const auto writeByCharacters = [&] {
        platform::LineOutput lines(platform::LineOutput::Stream::Output);
        std::ostream out(&lines);
        for (const char c : line + "\n") out.put(c);
    };
    const HANDLE original = GetStdHandle(STD_OUTPUT_HANDLE);

    TempDir dir;
    const fs::path file = dir / "salida.txt";
    HANDLE redirected = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(redirected, INVALID_HANDLE_VALUE);
    SetStdHandle(STD_OUTPUT_HANDLE, redirected);
    writeByCharacters();
    SetStdHandle(STD_OUTPUT_HANDLE, original);
    CloseHandle(redirected);
    EXPECT_EQ(readBytes(file), line + "\r\n");

    const bool ownConsole = GetConsoleWindow() == nullptr && AllocConsole();
    HANDLE screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (screen == INVALID_HANDLE_VALUE) {
        if (ownConsole) FreeConsole();
        // CI runs this test on its own in a console (.ci/windows.sh).
        if (std::getenv("QUENARA_TEST_CONSOLE")) FAIL() << "no console";
        GTEST_SKIP() << "no console here";
    }
    SetConsoleOutputCP(850);
    SetStdHandle(STD_OUTPUT_HANDLE, screen);
    writeByCharacters();
    SetStdHandle(STD_OUTPUT_HANDLE, original);
    const std::wstring expected = L"aviso: la versi\u00f3n generar\u00e1 form1001.xls";
    std::wstring shown(expected.size(), L' ');
    DWORD read = 0;
    ASSERT_TRUE(
        ReadConsoleOutputCharacterW(screen, shown.data(), static_cast<DWORD>(shown.size()), COORD{0, 0}, &read));
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(GetConsoleOutputCP(), 850u);
    CloseHandle(screen);
    if (ownConsole) FreeConsole();
}

#endif
