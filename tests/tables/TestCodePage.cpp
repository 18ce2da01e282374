#include <gtest/gtest.h>

#include "CodePage.h"
#include "DbfBytes.h"
#include "DbfReader.h"
#include "TempDir.h"

using namespace quenara;
using namespace quenara::test;

// The language-driver byte of a table's header names its code page.
TEST(TestCodePage, LanguageDriverByteGivesTheCodePage) {
    struct Case { uint8_t driver; CodePage cp; };
    for (auto c : {Case{0x00, CodePage::Cp1252}, Case{0x01, CodePage::Cp437}, Case{0x02, CodePage::Cp850},
                   Case{0x03, CodePage::Cp1252}, Case{0x14, CodePage::Cp850}, Case{0x18, CodePage::Cp437},
                   Case{0x1B, CodePage::Cp437}, Case{0x37, CodePage::Cp850}, Case{0x57, CodePage::Cp1252},
                   Case{0x59, CodePage::Cp1252}}) {
        SCOPED_TRACE(testing::Message() << "driver 0x" << std::hex << int(c.driver));
        DbfImage im;
        im.languageDriver = c.driver;
        im.fields = {{"RAZ", 'C', 6}};
        im.records = {record(false, {"Pe\xA4" "a  "})};
        TempDir dir;
        writeBytes(dir / "T.DBF", im.bytes());
        DbfReader reader(dir / "T.DBF");
        EXPECT_EQ(reader.layout().languageDriver, c.driver);
        EXPECT_EQ(codePageOf(reader.layout().languageDriver), c.cp);
        EXPECT_EQ(reader.read().languageDriver(), c.driver);  // carried by the table read
    }
    for (auto cp : {CodePage::Cp437, CodePage::Cp850, CodePage::Cp1252})
        EXPECT_EQ(codePageOf(languageDriverOf(cp)), cp);
    EXPECT_EQ(codePageNumber(CodePage::Cp850), 850);
}

TEST(TestCodePage, SpanishTextConvertsBothWays) {
    struct Case { CodePage cp; const char* bytes; };
    const char* utf8 = "Peña ÁÉÍÓÚ ñáéíóúü Ñ";
    for (auto c : {Case{CodePage::Cp1252, "Pe\xF1" "a \xC1\xC9\xCD\xD3\xDA \xF1\xE1\xE9\xED\xF3\xFA\xFC \xD1"},
                   Case{CodePage::Cp850, "Pe\xA4" "a \xB5\x90\xD6\xE0\xE9 \xA4\xA0\x82\xA1\xA2\xA3\x81 \xA5"}}) {
        SCOPED_TRACE(codePageNumber(c.cp));
        EXPECT_EQ(toUtf8(c.bytes, c.cp), utf8);
        EXPECT_EQ(fromUtf8(utf8, c.cp), c.bytes);
    }
    EXPECT_EQ(toUtf8("\xA4\xA5", CodePage::Cp437), "ñÑ");
    EXPECT_EQ(fromUtf8("€ 中", CodePage::Cp1252), "\x80 ?");  // what the code page lacks becomes '?'
    EXPECT_EQ(fromUtf8("中", CodePage::Cp850), "?");
}

TEST(TestCodePage, UpperCaseKeepsAccentsAndEnie) {
    EXPECT_EQ(upperCase("pe\xF1" "a \xE1\xE9\xED\xF3\xFA\xFC", CodePage::Cp1252), "PE\xD1" "A \xC1\xC9\xCD\xD3\xDA\xDC");
    EXPECT_EQ(upperCase("pe\xA4" "a \xA0\x82", CodePage::Cp850), "PE\xA5" "A \xB5\x90");
    EXPECT_EQ(upperCase("pe\xA4" "a \x82", CodePage::Cp437), "PE\xA5" "A \x90");
    EXPECT_EQ(upperCase("1.2-x \xF7", CodePage::Cp1252), "1.2-X \xF7");  // ÷ has no case
}
