// The files of the program on the system: names given as UTF-8 text, long
// paths, and what a new version of a file keeps of the old one.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include "DbfReader.h"
#include "DbfWriter.h"
#include "FileNames.h"
#include "FileOps.h"
#include "FolderSnapshot.h"
#include "Platform.h"
#include "TableError.h"
#include "TempDir.h"

using namespace quenara;
using namespace quenara::test;
namespace fs = std::filesystem;

namespace {

Table oneRow() {
    Table t(Schema({FieldDef::text("nombre", 10)}));
    t.appendRow({Value::text("Ana")});
    return t;
}

}  // namespace

// A company folder named with letters beyond ASCII, or deep enough to pass
// the old 260-character limit of Windows: tables are written, found, read and
// replaced there, and a failure names the folder as the user wrote it.
TEST(TestFileOps, FoldersNamedInUtf8OrLongHoldTables) {
    TempDir dir;
    std::string deep;
    for (int i = 0; i < 8; ++i) deep += std::string(i ? "/" : "") + "carpeta-de-la-empresa-número-" + std::to_string(i);
    struct Case {
        const char* what;
        std::string folder;  // below the scratch folder, UTF-8
    };
    for (const Case& c : {Case{"accented letters", "Compañía Ñandú ÁÉÍÓÚ"}, Case{"a long path", deep}}) {
        SCOPED_TRACE(c.what);
        fs::path folder = dir.path();
        size_t from = 0;
        for (size_t to; from <= c.folder.size(); from = to + 1) {
            to = c.folder.find('/', from);
            if (to == std::string::npos) to = c.folder.size();
            folder /= platform::pathFromUtf8(c.folder.substr(from, to - from));
            fileops::createDirectory(folder);
        }
        if (c.folder == deep) { EXPECT_GT(folder.native().size(), 260u); }
        const std::string text = platform::pathToUtf8(folder);
        EXPECT_EQ(text.substr(text.size() - 12), c.folder.substr(c.folder.size() - 12));

        writeDbf(folder / "FORM1001.DBF", oneRow());
        writeDbf(folder / "FORM1001.DBF", oneRow());  // replaced
        const auto found = findTable(folder, "form1001");
        ASSERT_TRUE(found);
        EXPECT_EQ(readTable(*found).rowCount(), 1u);
        EXPECT_EQ(platform::pathToUtf8(found->filename()), "FORM1001.DBF");
        try {
            readTable(folder / "todos.dbf");
            ADD_FAILURE() << "no error for a missing table";
        } catch (const TableError& e) {
            EXPECT_NE(e.message().find(c.folder.substr(c.folder.rfind('/') + 1)), std::string::npos) << e.message();
        }
    }
}

#ifndef _WIN32
// A new version of a file has the permissions of the one it replaces, so a
// table the user shared with a group or kept private stays so; a new file
// gets the usual ones.
TEST(TestFileOps, ANewVersionKeepsThePermissionsOfTheOld) {
    TempDir dir;
    const fs::path file = dir / "FORM1001.DBF";
    for (mode_t mode : {0600, 0640, 0664, 0444}) {
        SCOPED_TRACE(mode);
        writeDbf(file, oneRow());
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        writeDbf(file, oneRow());
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        fs::remove(file);
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    writeDbf(file, oneRow());
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644 & ~mask);
}
#endif

#ifdef _WIN32
// Another program holding a table open without letting it be deleted (as a
// spreadsheet holds its worksheet): the new version cannot take its place.
// The failure tells the user to close it; the old file is intact and the
// new data's temporary file gone.
TEST(TestFileOps, AFileHeldOpenElsewhereIsKeptAndNamed) {
    TempDir dir;
    const fs::path file = dir / "FORM1001.DBF";
    writeDbf(file, oneRow());
    const std::string old = readBytes(file);
    HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Table two = oneRow();
    two.appendRow({Value::text("Bob")});
    try {
        writeDbf(file, two);
        ADD_FAILURE() << "replaced a file held open";
    } catch (const TableError& e) {
        EXPECT_EQ(e.message(), "El archivo " + platform::pathToUtf8(file) +
                                   " está abierto en otro programa; ciérrelo y vuelva a intentar");
    }
    CloseHandle(held);
    EXPECT_EQ(readBytes(file), old);
    EXPECT_TRUE(temporaryFiles(dir.path()).empty());
    writeDbf(file, two);  // closed, it is replaced
    EXPECT_EQ(readTable(file).rowCount(), 2u);
}
#endif

// The system's reason for a failure reaches the accountant in Spanish where
// it is one a user meets, and in the system's own words otherwise.
TEST(TestFileOps, TheSystemsReasonIsToldInSpanish) {
    struct Case {
        int err;
        const char* reason;
    };
    for (const Case& c : {Case{ENOENT, "no existe"}, Case{EACCES, "no hay permiso"},
                          Case{ENOSPC, "no queda espacio en el disco"}, Case{EROFS, "el disco es de sólo lectura"}})
        EXPECT_EQ(systemReason(c.err), c.reason) << c.err;
    EXPECT_EQ(systemReason(EDOM), std::strerror(EDOM));

    TempDir dir;
    try {
        fileops::readFile(dir.path() / "falta.dbf");
        FAIL() << "a missing file was read";
    } catch (const TableError& e) { EXPECT_EQ(e.detail(), "no se pudo abrir (no existe)"); }
#ifndef _WIN32
    // A removal's failure is told in the same words.
    fs::create_directories(dir.path() / "tabla.dbf" / "dentro");
    try {
        fileops::removeFile(dir.path() / "tabla.dbf");
        FAIL() << "a folder that is not empty was removed";
    } catch (const TableError& e) { EXPECT_EQ(e.detail(), "no se pudo borrar (la carpeta no está vacía)"); }
#endif
}
