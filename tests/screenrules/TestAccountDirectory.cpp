// The account picker's lists: the full list from tmmae, positioning by
// prefix, the LIKE-style containment and the filter's "+" forms.
#include <gtest/gtest.h>

#include "AccountDirectory.h"
#include "DbfWriter.h"
#include "FileNames.h"
#include "ReportColumns.h"
#include "TempDir.h"

using namespace quenara;
using namespace quenara::test;

namespace {

// The rows land in the order given, so a test can enter them unsorted and see whether the code
// under test sorts them. The column por_ret is zero throughout, because no test here depends on
// it.
Table chart(const std::vector<std::array<std::string, 3>>& rows, uint8_t languageDriver = 0x03) {
    Table t(Schema({FieldDef::text("codigo", 16), FieldDef::text("nombre", 30), FieldDef::text("aplica", 1),
                    FieldDef::numeric("por_ret", 6, 2)}),
            languageDriver);
    for (const auto& [codigo, nombre, aplica] : rows)
        t.appendRow({Value::text(codigo), Value::text(nombre), Value::text(aplica), Value::number(0)});
    return t;
}

// Takes the first two columns of a chart as they stand, without a file and without
// accountDirectory. Nothing is sorted or filtered and aplica is dropped, so row numbers in the
// tests are positions in the braces.
Table directory(const std::vector<std::array<std::string, 3>>& rows) {
    Table t = chart(rows);
    Table out(Schema({t.schema()[0], t.schema()[1]}));
    for (size_t r = 0; r < t.rowCount(); ++r) out.appendRow({t.at(r, 0), t.at(r, 1)});
    return out;
}

}  // namespace

TEST(AccountDirectory, FullListHoldsTheAccountsWithBlankAplicaByCode) {
    TempDir folder;
    Table t = chart({{"5.1.05", "GASTOS DE PERSONAL", ""},
                     {"1.1.05", "CAJA GENERAL", " "},
                     {"2.3.65", "RETENCION", "S"},
                     {"1.1.10", "BANCOS", ""},
                     {"9.9", "BORRADA", ""}});
    // One mark per row, in row order. 9.9 has a blank aplica, so only its deletion mark can keep
    // it out of the list.
    const std::vector<bool> deleted{false, false, false, false, true};
    writeDbf(folder / "TMMAE.DBF", t, &deleted);
    Table list = accountDirectory(folder.path());
    EXPECT_EQ(fieldNames(list), (std::vector<std::string>{"CODIGO", "NOMBRE"}));
    // 2.3.65 falls out because of its "S", while 1.1.05 stays although its aplica is a typed
    // blank. 5.1.05 was entered first and comes out last, which shows the sort.
    EXPECT_EQ(column(list, "codigo"), (std::vector<std::string>{"1.1.05", "1.1.10", "5.1.05"}));
    EXPECT_EQ(column(list, "nombre"), (std::vector<std::string>{"CAJA GENERAL", "BANCOS", "GASTOS DE PERSONAL"}));
}

TEST(AccountDirectory, PositionsOnTheFirstRowBeginningWithTheText) {
    Table list = directory({{"1.1.05", "CAJA GENERAL", ""}, {"2.4.08", "IVA", ""}, {"2.4.10", "caja menor", ""}});
    struct Case {
        size_t column;
        const char* prefix;
        std::optional<size_t> row;
    };
    // Letter case counts: "caja" passes over row 0 and finds row 2, and "Caja" finds neither.
    // "2.4" fits rows 1 and 2 and gives the first, while "2.49" gives no row at all, not the
    // nearest one.
    for (const Case& c : {Case{0, "", 0}, Case{0, "2.4", 1}, Case{0, "2.4.1", 2}, Case{0, "2.49", std::nullopt},
                          Case{1, "caja", 2}, Case{1, "CAJA", 0}, Case{1, "Caja", std::nullopt}})
        EXPECT_EQ(firstRowStartingWith(list, c.column, c.prefix), c.row) << c.prefix;
    // An empty prefix fits the first row of a list, but with no rows there is no position to
    // return.
    EXPECT_EQ(firstRowStartingWith(directory({}), 0, ""), std::nullopt);
}

TEST(AccountDirectory, LikeContainment) {
    struct Case {
        const char* text;
        const char* pattern;
        bool contains;
    };
    // "_" takes exactly one character and "%" a run of any length, even none; the match may begin
    // anywhere in the text. "AAAB" with "AAB" needs a fresh start at the second A after the first
    // try fails at the third. In "AXAXAB" the "%" has to stretch over "XAX" before "AB" follows,
    // and "AXAXB" has no "AB" to reach.
    for (const Case& c :
         {Case{"GASTOS DE PERSONAL", "PERSONAL", true}, Case{"GASTOS DE PERSONAL", "", true},
          Case{"GASTOS DE PERSONAL", "GASTO ", false}, Case{"GASTO PERSONAL", "GASTO ", true},
          Case{"GASTOS DE PERSONAL", "G_STOS", true}, Case{"GASTOS DE PERSONAL", "G_TOS", false},
          Case{"GASTOS DE PERSONAL", "GASTOS%PERSONAL", true}, Case{"GASTOS DE PERSONAL", "PERSONAL%GASTOS", false},
          Case{"GASTOS DE PERSONAL", "S%S%S", true}, Case{"AB", "___", false}, Case{"ABC", "___", true},
          Case{"ABC", "%%", true}, Case{"", "", true}, Case{"", "_", false}, Case{"2.3.65.01", "3.6_", true},
          Case{"AAAB", "AAB", true}, Case{"AXAXB", "A%AB", false}, Case{"AXAXAB", "A%AB", true}})
        EXPECT_EQ(likeContains(c.text, c.pattern), c.contains) << c.text << " / " << c.pattern;
}

TEST(AccountDirectory, FilterTextIsTrimmedUpperCasedAndSplitAtItsPlus) {
    using Kind = AccountFilter::Kind;
    struct Case {
        const char* text;
        Kind kind;
        std::vector<std::string> terms;
    };
    // Only the outer blanks go: those beside the plus stay in the terms and count in the match.
    // One plus gives two terms, either of which may be empty; two or more give KeepPrevious and no
    // terms, which differs from the Clear of a blank text.
    for (const Case& c : {Case{"   ", Kind::Clear, {}}, Case{" caja ", Kind::Build, {"CAJA"}},
                          Case{"gasto+personal", Kind::Build, {"GASTO", "PERSONAL"}},
                          Case{"gasto + personal", Kind::Build, {"GASTO ", " PERSONAL"}},
                          Case{"gasto+", Kind::Build, {"GASTO", ""}}, Case{"+", Kind::Build, {"", ""}},
                          Case{"a+b+c", Kind::KeepPrevious, {}}, Case{"++", Kind::KeepPrevious, {}}}) {
        AccountFilter f = parseAccountFilter(c.text, CodePage::Cp1252);
        EXPECT_EQ(f.kind, c.kind) << c.text;
        EXPECT_EQ(f.terms, c.terms) << c.text;
    }
    // Upper case within the code page.
    EXPECT_EQ(parseAccountFilter(fromUtf8("compañía", CodePage::Cp850), CodePage::Cp850).terms,
              std::vector<std::string>{fromUtf8("COMPAÑÍA", CodePage::Cp850)});
}

TEST(AccountDirectory, FilterKeepsTheRowsWhereEveryTermIsInTheCodeOrTheUpperCasedName) {
    Table full = directory({{"1.1.05", "Caja General", ""},
                            {"5.1.05", "GASTOS DE PERSONAL", ""},
                            {"5.1.10", "Personal gasto", ""},
                            {"5.2.05", "GASTO", ""},
                            {"5.2.10", "GASTO PERSONAL", ""},
                            {"2.3.65", "RETENCION 5.1", ""}});
    struct Case {
        std::vector<std::string> terms;
        std::vector<std::string> codes;
    };
    // Terms may appear in any order, so "Personal gasto" passes for GASTO and PERSONAL. In "GASTO
    // PERSONAL" the single blank serves both "GASTO " and " PERSONAL". 2.3.65 has "5.1" in its
    // name but no GASTO, so it fails that pair. Rows come out in the order of the full list, not
    // resorted: 2.3.65 stays last.
    for (const Case& c : {Case{{"CAJA"}, {"1.1.05"}}, Case{{"GASTO", "PERSONAL"}, {"5.1.05", "5.1.10", "5.2.10"}},
                          Case{{"GASTO ", " PERSONAL"}, {"5.2.10"}},
                          // One term in the code, the other in the name.
                          Case{{"5.1", "GASTO"}, {"5.1.05", "5.1.10"}},
                          // The code is compared as stored: a lower-case term finds no name.
                          Case{{"caja"}, {}}, Case{{"G_STO%PERSONAL"}, {"5.1.05", "5.2.10"}},
                          // A name padded to its width ends in blanks.
                          Case{{"GASTO "}, {"5.1.10", "5.2.05", "5.2.10"}},
                          Case{{"", ""}, {"1.1.05", "5.1.05", "5.1.10", "5.2.05", "5.2.10", "2.3.65"}}}) {
        Table got = filterAccounts(full, c.terms);
        EXPECT_EQ(column(got, "codigo"), c.codes) << c.terms[0];
    }
}
