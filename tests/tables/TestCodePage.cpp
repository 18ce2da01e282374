// Code pages: the language-driver byte, the company's code page, conversions, accented upper case.
#include <gtest/gtest.h>

#include <optional>

#include "CodePage.h"
#include "DbfBytes.h"
#include "DbfReader.h"
#include "DbfWriter.h"
#include "TableError.h"
#include "TempDir.h"

using namespace quenara;
using namespace quenara::test;

// The language-driver byte of a table's header names its code page.
TEST(TestCodePage, LanguageDriverByteGivesTheCodePage) {
    struct Case {
        uint8_t driver;
        CodePage cp;
    };
    // Several bytes share a code page (0x02, 0x14 and 0x37 all give 850), so the byte cannot be
    // recovered from the code page; that is why the table itself has to carry it.
    for (auto c : {Case{0x01, CodePage::Cp437}, Case{0x02, CodePage::Cp850}, Case{0x03, CodePage::Cp1252},
                   Case{0x14, CodePage::Cp850}, Case{0x18, CodePage::Cp437}, Case{0x1B, CodePage::Cp437},
                   Case{0x37, CodePage::Cp850}, Case{0x57, CodePage::Cp1252}, Case{0x59, CodePage::Cp1252}}) {
        SCOPED_TRACE(testing::Message() << "driver 0x" << std::hex << int(c.driver));
        DbfImage im;
        im.languageDriver = c.driver;
        im.fields = {{"RAZ", 'C', 6}};
        // The literal is split after \xA4 because a hex escape takes in every hex digit that
        // follows, and the next letter is an "a". The same split recurs wherever a letter from A
        // to F comes after an escape.
        im.records = {record(false, {"Pe\xA4"
                                     "a  "})};
        TempDir dir;
        writeBytes(dir / "T.DBF", im.bytes());
        DbfReader reader(dir / "T.DBF");
        EXPECT_EQ(reader.layout().languageDriver, c.driver);
        EXPECT_EQ(codePageOf(reader.layout().languageDriver), c.cp);
        EXPECT_EQ(reader.read().languageDriver(), c.driver);  // carried by the table read
    }
    // The way back picks one byte per code page; it need not be the byte a file came with, but it
    // must lead to the same code page.
    for (auto cp : {CodePage::Cp437, CodePage::Cp850, CodePage::Cp1252})
        EXPECT_EQ(codePageOf(languageDriverOf(cp)), cp);
    EXPECT_EQ(codePageNumber(CodePage::Cp850), 850);
}

// A table without a mark is read in the company's code page, and what is
// written from it carries that code page's mark.
TEST(TestCodePage, UnmarkedTableIsInTheCompanysCodePage) {
    DbfImage im;
    im.languageDriver = 0x00;
    im.fields = {{"RAZ", 'C', 6}};
    im.records = {record(false, {"Pe\xA5"
                                 "a  "})};
    TempDir dir;
    writeBytes(dir / "T.DBF", im.bytes());
    // A new reader is opened after each change of the setting, so the same unmarked bytes are
    // taken first as 850 and then as 1252.
    for (auto cp : {CodePage::Cp850, CodePage::Cp1252}) {
        setUnmarkedCodePage(cp);
        DbfReader reader(dir / "T.DBF");
        EXPECT_EQ(reader.layout().storedLanguageDriver, 0x00);
        EXPECT_EQ(codePageOf(reader.layout().languageDriver), cp);
        Table t = reader.read();
        writeDbf(dir / "COPY.DBF", t);
        // Byte 29 of the header is the language driver: the copy is marked although its source
        // held 0x00 there.
        EXPECT_EQ(static_cast<unsigned char>(readBytes(dir / "COPY.DBF")[29]), languageDriverOf(cp));
    }
    // The setting reaches readers without being passed to them, so it outlives this test; 1252 is
    // put back for the tests that count on it.
    setUnmarkedCodePage(CodePage::Cp1252);
}

// Text read into another code page keeps its letters, byte for byte
// translated; a letter the target lacks stops the read naming the field
// and the record.
TEST(TestCodePage, TextReadIntoAnotherCodePage) {
    DbfImage im;
    im.languageDriver = 0x03;
    im.fields = {{"RAZ", 'C', 8}};
    im.records = {record(false, {"PE\xD1"
                                 "A \xC9 "}),
                  record(false, {"A \x80 B   "})};  // "PEÑA É", "A € B"
    TempDir dir;
    writeBytes(dir / "T.DBF", im.bytes());
    DbfReader reader(dir / "T.DBF");
    // The target is given as a driver byte, not as a CodePage: 0x02 stands for 850.
    reader.decodeTextAs(0x02);
    std::vector<std::string> got;
    try {
        // Text is copied out record by record, so what was read before the failure stays in got.
        reader.scan([&](const RawRecord& rec) { got.emplace_back(rec.value(0).asText()); });
        ADD_FAILURE() << "a letter 850 lacks was read";
    } catch (const TableError& e) {
        EXPECT_NE(e.detail().find("RAZ"), std::string::npos) << e.detail();
        // Records are counted from 1 in messages, so the euro sign of the second one is "registro
        // 2".
        EXPECT_NE(e.detail().find("registro 2"), std::string::npos) << e.detail();
        EXPECT_NE(e.detail().find("850"), std::string::npos) << e.detail();
    }
    // Only the first record got through: Ñ went from D1 to A5 and É from C9 to 90, and the
    // trailing blanks are gone.
    EXPECT_EQ(got, std::vector<std::string>{"PE\xA5"
                                            "A \x90"});
    struct Case {
        const char* bytes;
        CodePage from, to;
        std::optional<std::string> out;
    };
    // The conversion is all or nothing: ñÑ reaches 437, but adding an Á yields no text at all
    // instead of a partial one or a '?'.
    for (const auto& c : {Case{"\xA4\xA5\xB5", CodePage::Cp850, CodePage::Cp1252, "\xF1\xD1\xC1"},
                          Case{"\xF1\xD1\xC1", CodePage::Cp1252, CodePage::Cp437, std::nullopt},  // 437 has no Á
                          Case{"\xF1\xD1", CodePage::Cp1252, CodePage::Cp437, "\xA4\xA5"},
                          Case{"\xB0", CodePage::Cp850, CodePage::Cp1252, std::nullopt}})  // a box-drawing shade
        EXPECT_EQ(convertText(c.bytes, c.from, c.to), c.out) << c.bytes;
}

// Malformed UTF-8 keeps what follows it, and the bytes 1252 leaves undefined
// survive a round trip through UTF-8.
TEST(TestCodePage, Utf8RoundTripsAndMalformedInput) {
    struct Case {
        const char* utf8;
        const char* cp1252;
    };
    // A broken sequence costs one '?' per byte, so E2 82 gives two and the overlong C0 AF is not
    // taken for a slash. A well-formed character that 1252 lacks costs a single '?', even when it
    // has four bytes.
    for (const auto& c : {Case{"\xC3"
                               "A",
                               "?A"},
                          Case{"\xE2\x82", "??"}, Case{"a\x80z", "a?z"}, Case{"\xC0\xAF", "??"},
                          Case{"\xF0\x9F\x98\x80!", "?!"}, Case{"\xEF\xBF\xBD", "?"}})
        EXPECT_EQ(fromUtf8(c.utf8, CodePage::Cp1252), c.cp1252) << c.utf8;
    // The first five are the undefined bytes; A5 and FF are ordinary characters kept as a
    // comparison.
    for (unsigned b : {0x81u, 0x8Du, 0x8Fu, 0x90u, 0x9Du, 0xA5u, 0xFFu}) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(fromUtf8(toUtf8(one, CodePage::Cp1252), CodePage::Cp1252), one) << b;
    }
    // Where fromUtf8 puts a '?', the exact form returns no value, both for a letter the code page
    // lacks and for malformed input.
    EXPECT_EQ(fromUtf8Exact("PEÑA", CodePage::Cp850), std::optional<std::string>("PE\xA5"
                                                                                 "A"));
    EXPECT_EQ(fromUtf8Exact("€", CodePage::Cp850), std::nullopt);
    EXPECT_EQ(fromUtf8Exact("\xC3"
                            "A",
                            CodePage::Cp1252),
              std::nullopt);
}

TEST(TestCodePage, SpanishTextConvertsBothWays) {
    struct Case {
        CodePage cp;
        const char* bytes;
    };
    // This literal must reach the test as UTF-8, so the source has to be compiled with that
    // encoding.
    const char* utf8 = "Peña ÁÉÍÓÚ ñáéíóúü Ñ";
    for (auto c : {Case{CodePage::Cp1252,
                        "Pe\xF1"
                        "a \xC1\xC9\xCD\xD3\xDA \xF1\xE1\xE9\xED\xF3\xFA\xFC \xD1"},
                   Case{CodePage::Cp850,
                        "Pe\xA4"
                        "a \xB5\x90\xD6\xE0\xE9 \xA4\xA0\x82\xA1\xA2\xA3\x81 \xA5"}}) {
        SCOPED_TRACE(codePageNumber(c.cp));
        EXPECT_EQ(toUtf8(c.bytes, c.cp), utf8);
        EXPECT_EQ(fromUtf8(utf8, c.cp), c.bytes);
    }
    // 437 and 850 agree on the bytes of ñ and Ñ, though not on all accented capitals.
    EXPECT_EQ(toUtf8("\xA4\xA5", CodePage::Cp437), "ñÑ");
    EXPECT_EQ(fromUtf8("€ 中", CodePage::Cp1252), "\x80 ?");  // what the code page lacks becomes '?'
    EXPECT_EQ(fromUtf8("中", CodePage::Cp850), "?");
}

TEST(TestCodePage, UpperCaseKeepsAccentsAndEnie) {
    EXPECT_EQ(upperCase("pe\xF1"
                        "a \xE1\xE9\xED\xF3\xFA\xFC",
                        CodePage::Cp1252),
              "PE\xD1"
              "A \xC1\xC9\xCD\xD3\xDA\xDC");
    // In 850 the capitals are at no fixed distance: á goes from A0 to B5, é from 82 to 90.
    EXPECT_EQ(upperCase("pe\xA4"
                        "a \xA0\x82",
                        CodePage::Cp850),
              "PE\xA5"
              "A \xB5\x90");
    // á is left out here because 437 has no Á to turn it into.
    EXPECT_EQ(upperCase("pe\xA4"
                        "a \x82",
                        CodePage::Cp437),
              "PE\xA5"
              "A \x90");
    // In 1252 accented capitals are 0x20 below their small letters. Applied blindly to F7, that
    // step would give D7, the multiplication sign.
    EXPECT_EQ(upperCase("1.2-x \xF7", CodePage::Cp1252), "1.2-X \xF7");  // ÷ has no case
}
