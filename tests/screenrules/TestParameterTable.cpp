// The parameter table rules under the editors: the working copy, the one
// account's deletion at once, the save, the packing, the account test and
// the print.
#include <gtest/gtest.h>

#include <filesystem>

#include "CodePage.h"
#include "CompanyFixture.h"
#include "DbfReader.h"
#include "DbfWriter.h"
#include "FileNames.h"
#include "FailingFileSystem.h"
#include "FileOps.h"
#include "ParameterTable.h"
#include "ReportColumns.h"
#include "TableError.h"

using namespace quenara;
using namespace quenara::test;

namespace {

// Every record of a table file, deleted ones too, as "*" or " " + the
// fields' displays joined by "|".
std::vector<std::string> records(const std::filesystem::path& file) {
    // Reads the file through DbfReader, not through a StoredTable, so the check sees what is on
    // disk, deletion marks included.
    DbfReader r(file);
    std::vector<std::string> out;
    r.scan([&](const RawRecord& rec) {
        // The first character is the mark, so a plain row starts with a space: " 2.3.65|5002"
        // stands, "*OLD|1" is deleted.
        std::string line = rec.deleted() ? "*" : " ";
        for (size_t i = 0; i < r.schema().size(); ++i) {
            // The bar goes before every field but the first, so a blank field still holds its
            // place: " |5001||0||0" has a blank code in front and six fields in all.
            if (i) line += '|';
            line += rec.value(i).display();
        }
        out.push_back(line);
    });
    return out;
}

// GoogleTest builds a new fixture object for each TEST_F, so every test starts with a
// CompanyFixture of its own and no test may count on tables another one wrote.
class ParameterTable : public ::testing::Test {
protected:
    std::filesystem::path table(int format) const { return parameterTablePath(company.company(), format); }

    // Marks the rows of FORMnnnn whose code is `code` deleted, behind the
    // editor's back (a deleted row the working copy must not see).
    void markDeleted(int format, const std::string& code) const {
        // deleted() runs in step with rows(): the flag at index r belongs to the row at index r.
        // The marks are made in memory and reach the file only with save().
        StoredTable t = StoredTable::load(table(format));
        // The code is taken from column 0, which suits tables such as FORM1001 that begin with it.
        // The loop does not stop at the first match, so repeated codes are all marked.
        for (size_t r = 0; r < t.rows().rowCount(); ++r)
            if (t.rows().at(r, 0).trimmed() == code) t.deleted()[r] = true;
        t.save();
    }

    // Writes the whole chart anew with just the given rows. The strings go in as they are, so a
    // caller testing accents passes bytes already in the code page that languageDriver names.
    void writeChart(const std::vector<std::array<std::string, 3>>& rows, uint8_t languageDriver = 0x03) const {
        Table t(Schema({FieldDef::text("codigo", 24), FieldDef::text("nombre", 40), FieldDef::text("aplica", 1)}),
                languageDriver);
        for (const auto& [codigo, nombre, aplica] : rows)
            t.appendRow({Value::text(codigo), Value::text(nombre), Value::text(aplica)});
        writeDbf(resolveTable(company.company(), "tmmae"), t);
    }

    CompanyFixture company;
};

}  // namespace

TEST_F(ParameterTable, WorkingCopyHoldsTheEditorsFieldsOfTheVisibleRows) {
    // montoval and tipoval are filled in although the copy below does not ask for them: they must
    // not turn up in it. The row "gone" stands between two visible ones, so a copy that kept it
    // would show it in the middle.
    company.writeParameters(1001,
                            {{{"codval", "2.3.65"},
                              {"cptval", "5002"},
                              {"deducion", "PAG"},
                              {"porcenta", "100"},
                              {"montoval", "7"},
                              {"tipoval", "X"}},
                             {{"codval", "gone"}},
                             {{"codval", "5.1.05"}, {"cptval", "5001"}, {"deducion", "DED"}, {"porcenta", "12.5"}}});
    markDeleted(1001, "gone");
    // An earlier working copy of another layout is replaced whole.
    writeDbf(company.company() / "TMPFORMATO1001.DBF", Table(Schema({FieldDef::text("old", 3)})));

    // The list gives both the fields and their order in the copy. It is written in lower case
    // here, while the copy's own names come out in upper case.
    StoredTable copy = buildWorkingCopy(company.company(), 1001, {"codval", "cptval", "deducion", "porcenta"});
    EXPECT_EQ(copy.file(), company.company() / "TMPFORMATO1001.DBF");
    // The copy is read back from its file, which proves that buildWorkingCopy has already written
    // it and not only filled the object in memory.
    Table read = readTable(copy.file());
    EXPECT_EQ(fieldNames(read), (std::vector<std::string>{"CODVAL", "CPTVAL", "DEDUCION", "PORCENTA"}));
    EXPECT_EQ(field(read, "porcenta"), FieldDef::numeric("porcenta", 6, 2));
    // The code's definition is compared with the source table's, not with fixed numbers, so the
    // copy must take over the type and width it finds there.
    EXPECT_EQ(field(read, "codval"), field(company.readCompany("FORM1001"), "codval"));
    EXPECT_EQ(records(copy.file()), (std::vector<std::string>{" 2.3.65|5002|PAG|100", " 5.1.05|5001|DED|12.5"}));

    // A table without one of the fields is named, and nothing is written.
    EXPECT_THROW(buildWorkingCopy(company.company(), 1002, {"codval"}), TableError);
    // FORM1002 calls its code codvret, so asking for codval throws. The search then finds no
    // TmpFormato1002, so a failed build leaves no working copy behind.
    EXPECT_FALSE(findTable(company.company(), "TmpFormato1002"));
}

TEST_F(ParameterTable, WorkingCopyKeepsTheTablesCodePage) {
    StoredTable form = StoredTable::load(table(1017));
    // The driver byte and the text bytes have to agree: the driver is set to code page 850 and the
    // appended text is encoded in it. Ñ is 0xA5 there but 0xD1 in Windows-1252, so a lost driver
    // would turn it into another sign.
    form.rows().setLanguageDriver(languageDriverOf(CodePage::Cp850));
    form.append({Value::text(fromUtf8("CAÑA", CodePage::Cp850)), Value::text("1"), Value::text("")});
    form.save();
    StoredTable copy = buildWorkingCopy(company.company(), 1017, {"codval", "cptval", "tipoval"});
    EXPECT_EQ(copy.rows().languageDriver(), languageDriverOf(CodePage::Cp850));
    Table read = readTable(copy.file());
    EXPECT_EQ(read.languageDriver(), languageDriverOf(CodePage::Cp850));
    // Decoding as 850 gives CAÑA again only if the bytes were copied unchanged together with their
    // driver.
    EXPECT_EQ(toUtf8(read.at(0, 0).asText(), CodePage::Cp850), "CAÑA");
}

TEST_F(ParameterTable, DeletingAnAccountTakesOnlyRowsWithExactlyThatTrimmedCode) {
    // The codes surround 2.3.65 with a longer one, a shorter one, a padded one and a blank one.
    // cptvret numbers the rows, so the checks can tell which ones are left.
    company.writeParameters(1002, {{{"codvret", "2.3.65"}, {"cptvret", "1"}},
                                   {{"codvret", "2.3.65.01"}, {"cptvret", "2"}},
                                   {{"codvret", "  2.3.65"}, {"cptvret", "3"}},
                                   {{"codvret", "2.3.6"}, {"cptvret", "4"}},
                                   {{"codvret", ""}, {"cptvret", "5"}}});
    EXPECT_EQ(deleteAccountRows(table(1002), "codvret", " 2.3.65 "), 2u);
    EXPECT_EQ(column(company.readCompany("FORM1002"), "cptvret"), (std::vector<std::string>{"2", "4", "5"}));
    // The marks are in the file at once; the rows stay until packing.
    EXPECT_EQ(records(table(1002)).size(), 5u);
    // An empty code takes the blank ones.
    EXPECT_EQ(deleteAccountRows(table(1002), "codvret", ""), 1u);
    EXPECT_EQ(column(company.readCompany("FORM1002"), "cptvret"), (std::vector<std::string>{"2", "4"}));
    // A code that no row has is not an error; the count is simply zero.
    EXPECT_EQ(deleteAccountRows(table(1002), "codvret", "9.9"), 0u);
}

TEST_F(ParameterTable, SaveCarriesTheFieldsTheEditorDoesNotShowOfEveryLoadedRow) {
    // tipoval and montoval are the fields the editor does not show. Their values differ from row
    // to row, so the result tells which loaded row each saved row got them from.
    company.writeParameters(1001, {{{"codval", "1.1.05"}, {"tipoval", "Caja general"}, {"montoval", "9"}},
                                   {{"codval", "gone"}, {"tipoval", "Borrada"}},
                                   {{"codval", "1.1.10"}, {"tipoval", "Bancos"}},
                                   {{"codval", "1.3.05"}, {"tipoval", "Clientes"}, {"montoval", "3"}}});
    // The deleted row shifts the positions: stored rows 0, 2 and 3 become rows 0, 1 and 2 of the
    // copy. Fields carried over by the position in the file would land on the wrong account.
    markDeleted(1001, "gone");
    Table loaded;
    // loaded is filled in the same call as the copy and goes back to saveParameters later. Without
    // it the save has nowhere to take the hidden fields from and leaves them blank or zero.
    StoredTable copy = buildWorkingCopy(company.company(), 1001, {"codval", "cptval", "deducion", "porcenta"}, &loaded);
    // The first row edited, the second deleted, one row added.
    copy.rows().at(0, 1) = Value::text("5002");
    // The code itself changes from 1.3.05 to 1.3.10, yet "Clientes" and 3 must stay with the row.
    // That rules out matching loaded rows by code; they go by position.
    copy.rows().at(2, 0) = Value::text("1.3.10");
    // The row is marked and not removed, which keeps the rows after it at the same index as in
    // loaded.
    copy.deleted()[1] = true;
    // The new row has index 3, past the three loaded ones, so it has nothing to carry and is saved
    // with tipoval blank and montoval 0.
    copy.append({Value::text("2.3.65"), Value::text("5001"), Value::text("DED"), Value::number(30)});
    copy.save();

    saveParameters(table(1001), copy, loaded);
    packTable(table(1001));
    EXPECT_EQ(records(table(1001)), (std::vector<std::string>{" 1.1.05|5002|Caja general|9||0",
                                                              " 1.3.10||Clientes|3||0", " 2.3.65|5001||0|DED|30"}));
}

TEST_F(ParameterTable, SaveReplacesEveryRowByTheWorkingCopyAndPackingDropsTheMarked) {
    company.writeParameters(1001, {{{"codval", "OLD"},
                                    {"cptval", "1"},
                                    {"tipoval", "keep?"},
                                    {"montoval", "9"},
                                    {"deducion", "PAG"},
                                    {"porcenta", "100"}}});
    StoredTable copy = buildWorkingCopy(company.company(), 1001, {"codval", "cptval", "deducion", "porcenta"});
    // Rows and marks are cleared together, because a mark left over would fall on whatever row is
    // appended at its index.
    copy.rows().clearRows();
    copy.deleted().clear();
    copy.append({Value::text("2.3.65"), Value::text("5002"), Value::text("DED"), Value::number(*Decimal::parse("40"))});
    copy.append({Value::text("dropped"), Value::text(""), Value::text(""), Value::number(0)});
    copy.append({Value::text(""), Value::text("5001"), Value::text(""), Value::number(0)});
    copy.deleted()[1] = true;
    copy.save();

    saveParameters(table(1001), copy);
    // The fields the editor does not keep are left blank or zero.
    EXPECT_EQ(records(table(1001)),
              (std::vector<std::string>{"*OLD|1|keep?|9|PAG|100", " 2.3.65|5002||0|DED|40", " |5001||0||0"}));
    // Packing goes by the mark alone: OLD disappears, while the row with the blank code stays.
    // "dropped" was marked in the copy and so never reached the table.
    packTable(table(1001));
    EXPECT_EQ(records(table(1001)), (std::vector<std::string>{" 2.3.65|5002||0|DED|40", " |5001||0||0"}));

    // A table with nothing to drop is not written again.
    const auto before = std::filesystem::last_write_time(table(1001));
    {
        // The hook throws at whatever file operation it is told of, so a needless rewrite fails
        // outright. The modification time checked afterwards is a second proof. The block ends the
        // failing before the file is looked at again.
        FailingFileSystem disk(
            [](std::string_view, const std::filesystem::path& f) { throw TableError(f, "no se escribe"); });
        EXPECT_NO_THROW(packTable(table(1001)));
    }
    EXPECT_EQ(std::filesystem::last_write_time(table(1001)), before);
}

TEST_F(ParameterTable, BlankCodesAreFoundAndMarkedInTheVisibleRowsOnly) {
    StoredTable copy = buildWorkingCopy(company.company(), 1017, {"codval", "cptval", "tipoval"});
    // Three rows for three cases: a code, a code of spaces only, and an empty code that is already
    // marked. The three flags expected below also show that the copy began with no rows.
    copy.append({Value::text("1"), Value::text(""), Value::text("")});
    copy.append({Value::text("   "), Value::text("a"), Value::text("")});
    copy.append({Value::text(""), Value::text("b"), Value::text("")});
    copy.deleted()[2] = true;
    EXPECT_TRUE(anyBlank(copy, "codval"));
    // The result says whether anything was newly marked. Row 1 is, row 2 keeps its mark, and the
    // second call below therefore returns false.
    EXPECT_TRUE(markBlankDeleted(copy, "codval"));
    EXPECT_EQ(copy.deleted(), (std::vector<bool>{false, true, true}));
    EXPECT_FALSE(anyBlank(copy, "codval"));
    EXPECT_FALSE(markBlankDeleted(copy, "codval"));
}

TEST_F(ParameterTable, AccountTestIsTrimmedExactAndIgnoresAplica) {
    // The account 1.1.05 has a trailing space and an X in aplica and must still be found, so
    // neither the padding nor that field decides.
    writeChart({{"2.3.65", "RETENCION", ""}, {"1.1.05 ", "CAJA", "X"}, {"5.1.05.ñ", "OTRA", ""}});
    struct Case {
        const char* code;
        bool exists;
    };
    for (const Case& c : {Case{"2.3.65", true}, Case{"  2.3.65  ", true}, Case{"1.1.05", true}, Case{"2.3.6", false},
                          Case{"2.3.65.01", false}, Case{"", false}})
        EXPECT_EQ(accountExists(company.company(), c.code, 0x03), c.exists) << c.code;

    // Letter case counts; a code typed in another code page is compared as the chart stores it.
    writeChart({{fromUtf8("A.Ñ", CodePage::Cp1252), "", ""}});
    // The chart holds Ñ as 0xD1, while the typed code brings it as 0xA5. Compared byte for byte
    // they would differ, so the driver passed along has to say how the typed code is encoded.
    EXPECT_TRUE(accountExists(company.company(), fromUtf8("A.Ñ", CodePage::Cp850), languageDriverOf(CodePage::Cp850)));
    EXPECT_FALSE(accountExists(company.company(), fromUtf8("a.ñ", CodePage::Cp1252), 0x03));

    // A missing chart must throw and not answer false; otherwise the caller would take every
    // account for an unknown one.
    std::filesystem::remove(resolveTable(company.company(), "tmmae"));
    try {
        accountExists(company.company(), "2.3.65", 0x03);
        FAIL() << "no error";
    } catch (const TableError& e) { EXPECT_NE(std::string(e.what()).find("tmmae"), std::string::npos) << e.what(); }
}

TEST_F(ParameterTable, PrintWritesTheColumnsOfTheVisibleRowsUnderTheAccentedName) {
    company.writeParameters(1043, {{{"codval", "2.3.65"}, {"cptval", "5002"}, {"deducion", "PAG"}, {"porcenta", "100"}},
                                   {{"codval", "5.1"}, {"cptval", "5001"}, {"deducion", "DED"}, {"porcenta", "7.25"}}});
    StoredTable copy = buildWorkingCopy(company.company(), 1043, {"codval", "cptval", "deducion", "porcenta"});
    // The mark is set in memory and not saved, so the print has to work from the copy it is
    // handed, not from the copy's file.
    copy.deleted()[0] = true;
    Table written;
    const auto file = writeParameterPrint(company.company(), 1043, copy, {"codval", "cptval", "deducion", "porcenta"},
                                          &written);
    // The name's bytes are UTF-8, the extension as the message names it.
    EXPECT_EQ(file.filename().string(), "Parametrizaci\xC3\xB3n1043.XLS");
    EXPECT_EQ(written.rowCount(), 1u);

    std::string out;
    // The sheet is opened with xlrd, a reader independent of the code that wrote it. The Python
    // that systemPython() names needs that module.
    ASSERT_EQ(runCommand(systemPython() +
                             " -c \"import sys, xlrd; s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0); "
                             "print([s.row_values(r) for r in range(s.nrows)])\" '" +
                             file.string() + "'",
                         &out),
              0);
    // The account 5.1 comes back as quoted text and porcenta as the bare number 7.25, so a code is
    // never turned into a number on the way.
    EXPECT_EQ(out, "[['codval', 'cptval', 'deducion', 'porcenta'], ['5.1', '5001', 'DED', 7.25]]\n");

    // One column, no rows: the header row alone; an earlier print in
    // another spelling is the one replaced.
    std::filesystem::rename(file, company.company() / "PARAMETRIZACI\xC3\xB3N1043.xls");
    copy.deleted().assign(copy.rows().rowCount(), true);
    const auto again = writeParameterPrint(company.company(), 1043, copy, {"codval"});
    // The returned name is the one already in the folder, so the user does not end up with two
    // prints that differ only in letter case.
    EXPECT_EQ(again.filename().string(), "PARAMETRIZACI\xC3\xB3N1043.xls");
    ASSERT_EQ(runCommand(systemPython() +
                             " -c \"import sys, xlrd; s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0); "
                             "print([s.row_values(r) for r in range(s.nrows)])\" '" +
                             again.string() + "'",
                         &out),
              0);
    EXPECT_EQ(out, "[['codval']]\n");
}

TEST_F(ParameterTable, PrintThatCannotBeWrittenNamesTheFileAndLeavesTheOldOne) {
    StoredTable copy = buildWorkingCopy(company.company(), 1004, {"codvdes", "cptvdes", "tipovdes"});
    const auto file = writeParameterPrint(company.company(), 1004, copy, {"codvdes"});
    const std::string before = fileops::readFile(file);
    // The added row makes the second print differ from the first. Without it, equal bytes at the
    // end would not show that the old file was kept.
    copy.append({Value::text("1.1"), Value::text(""), Value::text("")});
    {
        // Only the rename fails, so the new content is written elsewhere first and the failure
        // comes at the last step, when it should take the old print's place.
        FailingFileSystem disk([](std::string_view op, const std::filesystem::path& f) {
            if (op == "rename") throw TableError(f, "el archivo está abierto");
        });
        try {
            writeParameterPrint(company.company(), 1004, copy, {"codvdes"});
            // ADD_FAILURE lets the test go on, whereas FAIL would return here and skip the
            // comparison of the old file below.
            ADD_FAILURE() << "no error";
        } catch (const TableError& e) {
            EXPECT_NE(std::string(e.what()).find("Parametrizaci\xC3\xB3n1004.XLS"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(fileops::readFile(file), before);
}
