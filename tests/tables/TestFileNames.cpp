// File names found without regard to case, two spellings refused, plain company folder names.
#include <gtest/gtest.h>

#include "DbfBytes.h"
#include "FileNames.h"
#include "Platform.h"
#include "TableError.h"
#include "TempDir.h"

using namespace quenara;
using namespace quenara::test;

TEST(TestFileNames, NamesResolveWithoutRegardToCase) {
    TempDir dir;
    writeBytes(dir / "Form1001.dbf", "x");
    for (const char* name : {"form1001", "FORM1001.DBF", "Form1001.dbf", "fOrM1001"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(findTable(dir.path(), name), dir / "Form1001.dbf");
        EXPECT_EQ(resolveTable(dir.path(), name), dir / "Form1001.dbf");
        EXPECT_TRUE(tableExists(dir.path(), name));
    }
    EXPECT_EQ(findFile(dir.path(), "FORM1001.DBF"), dir / "Form1001.dbf");
    EXPECT_FALSE(findFile(dir.path(), "form1001"));  // a plain file name gets no extension
    EXPECT_FALSE(findTable(dir.path(), "form100"));
    EXPECT_FALSE(findTable(dir / "missing", "form1001"));
    // A new file keeps the spelling it was given.
    EXPECT_EQ(resolveTable(dir.path(), "alltracon1001"), dir / "alltracon1001.dbf");
    EXPECT_EQ(tableFileName("TMTRACON.00"), "TMTRACON.00");
    // A folder of that name is no table.
    std::filesystem::create_directory(dir / "TODOS.DBF");
    EXPECT_FALSE(tableExists(dir.path(), "todos"));
}

// The accented letters fold as NTFS folds them: AÑO1 and año1 are one name
// to the lookup as they are one file on Windows.
TEST(TestFileNames, AccentedLettersResolveWithoutRegardToCase) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"AÑO1", "año1", true},
        {"ÁÉÍÓÚÜ.dbf", "áéíóúü.DBF", true},
        {"ÿ", "Ÿ", true},
        {"AÑO1", "ANO1", false},
        {"año1", "año", false},
        {"×", "÷", false},
        {"caf\xe9", "caf\xc9", false},  // bytes that are not UTF-8 stay themselves
        {"caf\xe9", "caf\xe9", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(sameFileName(c.a, c.b), c.same);
        EXPECT_EQ(sameFileName(c.b, c.a), c.same);
    }
    TempDir dir;
    writeBytes(dir.path() / platform::pathFromUtf8("Año1.dbf"), "x");
    EXPECT_EQ(findTable(dir.path(), "AÑO1"), dir.path() / platform::pathFromUtf8("Año1.dbf"));
}

TEST(TestFileNames, TwoSpellingsInOneFolderAreAnErrorNamingBoth) {
    TempDir dir;
    writeBytes(dir / "FORM1001.DBF", "a");
    writeBytes(dir / "form1001.dbf", "b");
    if (std::distance(std::filesystem::directory_iterator(dir.path()), {}) == 1) {
        // A folder that ignores case (NTFS) holds one file under the first
        // spelling, written twice: it is found under any.
        EXPECT_EQ(findTable(dir.path(), "Form1001"), dir / "FORM1001.DBF");
        EXPECT_EQ(readBytes(dir / "FORM1001.DBF"), "b");
        return;
    }
    try {
        findTable(dir.path(), "Form1001");
        ADD_FAILURE() << "no error for two spellings";
    } catch (const TableError& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("FORM1001.DBF"), std::string::npos) << what;
        EXPECT_NE(what.find("form1001.dbf"), std::string::npos) << what;
    }
    EXPECT_THROW(resolveTable(dir.path(), "FORM1001"), TableError);
}

TEST(TestFileNames, CompanyCodesMustBePlainFolderNames) {
    for (const char* good : {"EMP01", "01", "empresa 2", "a.b"}) EXPECT_TRUE(isPlainFolderName(good)) << good;
    for (const char* bad : {"", ".", "..", "../x", "a/b", "/tmp", "a\\b", "C:EMP", "x/.."})
        EXPECT_FALSE(isPlainFolderName(bad)) << bad;
}
