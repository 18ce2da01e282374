// The parameters of the tax year 2025 set: the rows proposed from a
// first-edition company (both answers to the question, the percentages, the
// salaries, the 1002 concepts through the correspondence), what is never
// overwritten, the correspondence table, and the checks of the editor's save.
#include <gtest/gtest.h>

#include <fstream>

#include "BatchRun.h"
#include "CodePage.h"
#include "ColumnParameters.h"
#include "CompanyFixture.h"
#include "DbfReader.h"
#include "DbfWriter.h"
#include "FileNames.h"
#include "FileOps.h"
#include "Layouts.h"
#include "SetWorkspace.h"
#include "TableError.h"

using namespace quenara;
using namespace quenara::test;

namespace {

// Each visible row as "codigo|cpt|columna|signo|porcenta|revisar".
std::vector<std::string> rowsOf(const std::filesystem::path& file) {
    const Table t = readTable(file);
    std::vector<std::string> out;
    for (size_t r = 0; r < t.rowCount(); ++r) {
        std::string line;
        for (const char* f : {"codigo", "cpt", "columna", "signo", "porcenta", "revisar"}) {
            const Value& v = t.at(r, t.column(f));
            // The bar is added only once the line has text, so the fields line up only if codigo
            // is not blank. Blank fields after it still get their bars, as in
            // "5.1.10||pago|D|100|".
            if (!line.empty()) line += '|';
            // The percentage is numeric and is shown without decimals, so 100 stays "100"; the
            // other fields are trimmed of their padding.
            line += FieldDef::upper(f) == "PORCENTA" ? v.asNumber().toString(0) : std::string(v.trimmed());
        }
        out.push_back(line);
    }
    return out;
}

std::filesystem::path tableOf(const CompanyFixture& company, const std::string& stem) {
    return resolveTable(company.company(), parameterTableName(stem));
}

// A first-edition company: FORM1001 with every kind of split, FORM1002 with
// mapped, unmapped, salary and blank concepts, FORM1003, FORM1009.
void writeFirstEdition(const CompanyFixture& company) {
    // The rows cover a whole amount on one side, a 30 percent split, a salary under concept 5001,
    // a percentage of 0, a row with neither PAG nor DED, and a row without an account, which must
    // yield nothing.
    company.writeParameters(1001, {{{"codval", "5.1.10"}, {"deducion", "PAG"}, {"porcenta", "100"}},
                                   {{"codval", "5.1.35"}, {"deducion", "DED"}, {"porcenta", "30"}},
                                   {{"codval", "5.1.05"}, {"cptval", "5001"}, {"deducion", "PAG"}, {"porcenta", "100"}},
                                   {{"codval", "5.1.40"}, {"deducion", "PAG"}, {"porcenta", "0"}},
                                   {{"codval", "5.1.50"}, {"porcenta", "100"}},
                                   {{"codval", ""}, {"deducion", "PAG"}}});
    // Of these concepts 1304 has a default equivalent, 1301 ends up in the labour format, 1309 has
    // no equivalent, and the last row leaves the concept blank.
    company.writeParameters(1002, {{{"codvret", "2.3.65.15"}, {"cptvret", "1304"}},
                                   {{"codvret", "2.3.65.05"}, {"cptvret", "1301"}},
                                   {{"codvret", "2.3.65.40"}, {"cptvret", "1309"}},
                                   {{"codvret", "2.3.65.99"}}});
    company.writeParameters(1003, {{{"codret", "1.3.55"}, {"cptret", "1303"}}});
    company.writeParameters(1009, {{{"codsal", "2.2.05"}, {"cptsal", "2201"}}});
}

class ColumnParameters : public ::testing::Test {
protected:
    std::filesystem::path table(const std::string& stem) const { return tableOf(company, stem); }
    void firstEdition() const { writeFirstEdition(company); }

    // Must stay declared before ws, since members are built in this order and setWorkspace needs a
    // finished company. The tables start without first-edition rows; each test writes the ones it
    // needs afterwards.
    CompanyFixture company;
    Workspace ws = setWorkspace(company);
};

TEST_F(ColumnParameters, ProposalSplitsFirstEdition1001AsTheAnswerSays) {
    // What the accountant meant by PAG and DED decides which side is pago.
    struct Case {
        DeductibleSide side;
        std::vector<std::string> rows1001;
    };
    // Kept apart from the cases because they come from FORM1002 and the answer about PAG and DED
    // does not touch them. Concept 1304 becomes 5002; 1309 loses its concept and is marked S; the
    // blank one stays blank without a mark.
    const std::vector<std::string> withholdings = {"2.3.65.15|5002|retp|C|100|", "2.3.65.40||retp|C|100|S",
                                                   "2.3.65.99||retp|C|100|"};
    // Account 5.1.35 was DED at 30. If DED is the deductible side, 30 goes to pago and the
    // remaining 70 to pnded; if PAG is, the two swap. Account 5.1.40 was PAG at 0, so all of it
    // goes to the side opposite PAG, marked S. Account 5.1.50 named no side and gets pago, marked
    // S, under both answers.
    const Case cases[] = {
        {DeductibleSide::Pag,
         {"5.1.10||pago|D|100|", "5.1.35||pnded|D|30|", "5.1.35||pago|D|70|", "5.1.40||pnded|D|100|S",
          "5.1.50||pago|D|100|S"}},
        {DeductibleSide::Ded,
         {"5.1.10||pnded|D|100|", "5.1.35||pago|D|30|", "5.1.35||pnded|D|70|", "5.1.40||pago|D|100|S",
          "5.1.50||pago|D|100|S"}},
    };
    for (const Case& c : cases) {
        // Each answer needs a new company: the proposal leaves existing tables alone, so on a
        // shared one the second answer would find the tables of the first and write nothing.
        const CompanyFixture fresh;
        const Workspace ws = setWorkspace(fresh);
        auto table = [&](const std::string& stem) { return tableOf(fresh, stem); };
        writeFirstEdition(fresh);
        ASSERT_TRUE(proposalNeedsSide(ws));

        const ProposalSummary summary = proposeSetParameters(ws, c.side);
        std::vector<std::string> expected = c.rows1001;
        // The order matters in the comparison: rows from FORM1001 come first, then those from
        // FORM1002.
        expected.insert(expected.end(), withholdings.begin(), withholdings.end());
        EXPECT_EQ(rowsOf(table("1001_ag2025")), expected);
        // Salaries and their withholding are the labour format's.
        EXPECT_EQ(rowsOf(table("2276_ag2025")),
                  (std::vector<std::string>{"5.1.05||pasa|D|100|S", "2.3.65.05||vare|C|100|"}));
        // The same format's rows: 1003's were the amounts withheld, its `ret`.
        EXPECT_EQ(rowsOf(table("1003_ag2025")), (std::vector<std::string>{"1.3.55|1303|ret|D|100|"}));
        EXPECT_EQ(rowsOf(table("1009_ag2025")), (std::vector<std::string>{"2.2.05|2201|sal|C|100|"}));

        // Every format of the set has its table; the summary counts rows and reviews.
        EXPECT_EQ(summary.tables.size(), 12u);
        // Eight rows in 1001, five from FORM1001 and three from FORM1002, then two in 2276 and one
        // each in 1003 and 1009 make 12. The number of tables is also 12, by coincidence, and
        // counts those left empty.
        EXPECT_EQ(summary.rows(), 8u + 2u + 1u + 1u);
        EXPECT_EQ(summary.toReview(), 3u + 1u);
        EXPECT_EQ(proposalSummaryText(summary, *findSet("ag2025")),
                  "Parámetros propuestos para el año gravable 2025: 12 filas en 12 tablas; 4 esperan su revisión "
                  "(Revisar = S)");
    }
}

TEST_F(ColumnParameters, RowsToReviewSayWhatToDecide) {
    firstEdition();
    proposeSetParameters(ws, DeductibleSide::Pag);
    const Table t = readTable(table("1001_ag2025"));
    // The notes are stored in the table's own code page, so they are converted to UTF-8 before
    // being compared with the literals here.
    const CodePage cp = codePageOf(t.languageDriver());
    std::vector<std::string> notes;
    for (size_t r = 0; r < t.rowCount(); ++r)
        if (t.at(r, t.column("revisar")).trimmed() == "S")
            notes.push_back(toUtf8(t.at(r, t.column("nota")).trimmed(), cp));
    EXPECT_EQ(notes, (std::vector<std::string>{"En FORM1001 el porcentaje era 0: todo iba al otro lado; confírmelo",
                                               "FORM1001 no decía PAG ni DED: escoja pago o pnded",
                                               "Concepto 1309 de 1002 sin equivalente en 1001: escriba el CPT"}));
}

TEST_F(ColumnParameters, TheCompanysCorrespondenceDecidesThe1002Concepts) {
    // Written with the defaults the first time it is read.
    EXPECT_EQ(readCorrespondence(ws).at("1304"), "5002");
    // The first read created the table, so this one reads it from disk and must find the same
    // seven defaults.
    EXPECT_EQ(readCorrespondence(ws).size(), 7u);
    // The accountant's own table: 1304 elsewhere, a blank row, 1309 added.
    Table t(correspondenceSchema());
    t.appendRow({Value::text("1304"), Value::text("5003")});
    t.appendRow({Value::text(""), Value::text("5004")});
    t.appendRow({Value::text("1309"), Value::text("5016")});
    // Replaces the default table just written. The proposal further down reads this one, so it
    // must be in place before proposeSetParameters runs.
    writeDbf(resolveFile(company.company(), correspondenceTableName("ag2025")), t);
    // The row with a blank concept is dropped on reading, and the defaults are not merged back in:
    // only the two pairs in the file remain.
    EXPECT_EQ(readCorrespondence(ws), (std::map<std::string, std::string>{{"1304", "5003"}, {"1309", "5016"}}));

    firstEdition();
    proposeSetParameters(ws, DeductibleSide::Pag);
    const std::vector<std::string> rows = rowsOf(table("1001_ag2025"));
    // The withholdings are the last three rows, after those from FORM1001. With 1309 now mapped to
    // 5016 its row has a concept and no longer carries the S.
    EXPECT_EQ(std::vector<std::string>(rows.end() - 3, rows.end()),
              (std::vector<std::string>{"2.3.65.15|5003|retp|C|100|", "2.3.65.40|5016|retp|C|100|",
                                        "2.3.65.99||retp|C|100|"}));
}

TEST_F(ColumnParameters, NothingTheCompanyHasIsOverwritten) {
    firstEdition();
    // One row with an account that no first-edition table has, so any rewriting by the proposal
    // would show in the bytes.
    Table own(columnParameterSchema());
    own.appendRow({Value::text("5.1.99"), Value::text("5004"), Value::text("pago"), Value::text("D"),
                   Value::number(100), Value::text(""), Value::text("")});
    writeDbf(company.company() / "FORM1001_ag2025.DBF", own);
    const auto before = fileops::readFile(table("1001_ag2025"));

    const ProposalSummary summary = proposeSetParameters(ws, DeductibleSide::Pag);
    EXPECT_EQ(fileops::readFile(table("1001_ag2025")), before);
    // One less than the 12 of a full proposal: the table that was already there is left out of the
    // summary.
    EXPECT_EQ(summary.tables.size(), 11u);
    // 2276 still takes the salaries from FORM1001, since its table was missing.
    EXPECT_EQ(rowsOf(table("2276_ag2025")).size(), 2u);

    // Once every table is there, nothing more is proposed nor asked.
    const auto all = CompanyFixture::snapshot(company.company());
    EXPECT_FALSE(proposalNeedsSide(ws));
    // The other answer is given on purpose: with all the tables present it must have no effect.
    EXPECT_TRUE(proposeSetParameters(ws, DeductibleSide::Ded).tables.empty());
    EXPECT_EQ(CompanyFixture::snapshot(company.company()), all);
}

TEST_F(ColumnParameters, TheQuestionIsOnlyAskedWhenFORM1001HasRowsToSplit) {
    // Empty first-edition tables: the proposal needs no answer.
    EXPECT_FALSE(proposalNeedsSide(ws));
    // A single row with an account and a side is enough for the question to be asked.
    company.writeParameters(1001, {{{"codval", "5.1.10"}, {"deducion", "PAG"}, {"porcenta", "100"}}});
    EXPECT_TRUE(proposalNeedsSide(ws));
    // The answer is taken in either case of letters, and anything else gives no value, so a caller
    // can tell a wrong answer from a choice.
    EXPECT_EQ(parseDeductibleSide("ded"), DeductibleSide::Ded);
    EXPECT_EQ(parseDeductibleSide("PAG"), DeductibleSide::Pag);
    EXPECT_FALSE(parseDeductibleSide("SI"));
}

TEST_F(ColumnParameters, AnUnreadableFirstEditionTableWritesNoTable) {
    firstEdition();
    {
        // Only FORM1002 is damaged, while FORM1001 can still be read. A proposal that wrote tables
        // as it went could leave some behind before failing. The inner block closes the stream, so
        // the damage is on disk before the snapshot.
        std::ofstream damaged(table("1002"), std::ios::binary | std::ios::trunc);
        damaged << "not a table";
    }
    const auto before = CompanyFixture::snapshot(company.company());
    EXPECT_THROW(proposeSetParameters(ws, DeductibleSide::Pag), TableError);
    EXPECT_EQ(CompanyFixture::snapshot(company.company()), before);
}

TEST_F(ColumnParameters, SaveChecksNameTheRowTheFieldAndTheValue) {
    // The chart holds the single account 5.1.10, so 5.1.11 in the cases below is unknown.
    Table chart(Schema({FieldDef::text("codigo", 24), FieldDef::text("nombre", 40), FieldDef::text("aplica", 1)}));
    chart.appendRow({Value::text("5.1.10"), Value::text("HONORARIOS"), Value::text("")});
    writeDbf(resolveTable(company.company(), "tmmae"), chart);
    const FormatEntry& e1001 = *findFormat("ag2025", 1001);

    struct Case {
        std::vector<std::string> row;  // codigo cpt columna signo porcenta
        std::vector<std::string> problems;
    };
    // Each faulty row breaks one rule only, so exactly one message is expected. The row for 5.1.11
    // uses sign C and 50, both valid, and is refused just for its account. The limits 0 and 100
    // are accepted, and 150 is reported with two decimals.
    const Case cases[] = {
        {{"5.1.10", "5002", "pago", "D", "100"}, {}},
        {{"5.1.10", "", "ndom", "", "0"}, {}},  // blank concept and sign: the movement's and the format's
        {{"5.1.11", "5002", "pago", "C", "50"}, {"Fila 1: la cuenta 5.1.11 no está en el plan de cuentas tmmae"}},
        {{"5.1.10", "50A", "pago", "D", "100"}, {"Fila 1: El concepto «50A» no es un número de hasta cuatro cifras"}},
        {{"5.1.10", "5002", "sal", "D", "100"},
         {"Fila 1: La columna «sal» no es del formato 1001 (son pago, pnded, ided, inded, retp, reta, comun, ndom)"}},
        {{"5.1.10", "5002", "", "D", "100"},
         {"Fila 1: La columna «» no es del formato 1001 (son pago, pnded, ided, inded, retp, reta, comun, ndom)"}},
        {{"5.1.10", "5002", "pago", "X", "100"}, {"Fila 1: El signo «X» no es D (débitos), C (créditos) ni vacío"}},
        {{"5.1.10", "5002", "pago", "D", "150"}, {"Fila 1: El porcentaje 150.00 no está entre 0 y 100"}},
    };
    for (const Case& c : cases) {
        Table rows(columnParameterSchema());
        rows.appendRow({Value::text(c.row[0]), Value::text(c.row[1]), Value::text(c.row[2]), Value::text(c.row[3]),
                        Value::number(*Decimal::parse(c.row[4])), Value::text(""), Value::text("")});
        // The table is only passed in memory and never saved, and its one row is reported as Fila
        // 1, so rows count from 1.
        EXPECT_EQ(setParameterProblems(ws, e1001, rows), c.problems) << c.row[0] << " " << c.row[2];
    }

    // The first pair is valid and must produce no message; the second has a concept of two digits
    // and is reported as row 2.
    Table pairs(correspondenceSchema());
    pairs.appendRow({Value::text("1304"), Value::text("5002")});
    pairs.appendRow({Value::text("13"), Value::text("5002")});
    EXPECT_EQ(correspondenceProblems(pairs),
              (std::vector<std::string>{"Fila 2: el concepto «13» de CPT1002 no es de cuatro cifras"}));
}

TEST_F(ColumnParameters, BatchParametrizarAsksForTheSideAndWritesTheMissingTables) {
    firstEdition();
    const auto before = CompanyFixture::snapshot(company.company());
    // Without --deducible the command must stop with status 2 and name the option, and no 1001
    // table may appear.
    CliRun asked = cli(company, {"parametrizar", "--ag", "2025"});
    EXPECT_EQ(asked.status, 2);
    EXPECT_NE(asked.err.find("quenara-cli: falta --deducible PAG o DED"), std::string::npos) << asked.err;
    EXPECT_FALSE(findTable(company.company(), "FORM1001_ag2025"));

    EXPECT_EQ(cli(company, {"parametrizar", "--ag", "2025", "--deducible", "NO"}).status, 2);

    CliRun run = cli(company, {"parametrizar", "--ag", "2025", "--deducible", "DED"});
    EXPECT_EQ(run.status, 0) << run.err;
    // A table with rows marked for review is announced as aviso, with its own counts, while the
    // overall summary goes out as info.
    EXPECT_NE(run.out.find("aviso: FORM1001_ag2025.DBF: 8 filas, 3 por revisar\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("info: Parámetros propuestos para el año gravable 2025: 12 filas en 12 tablas; 4 esperan "
                           "su revisión (Revisar = S)\n"),
              std::string::npos)
        << run.out;
    // Account 5.1.10 was PAG, so with DED as the deductible side it lands in pnded, which shows
    // that the option reached the proposal.
    EXPECT_EQ(rowsOf(table("1001_ag2025")).front(), "5.1.10||pnded|D|100|");

    // No side is given this time and the status is still 0: with all the tables in place there is
    // nothing to split, so the question is not asked.
    CliRun again = cli(company, {"parametrizar", "--ag", "2025"});
    EXPECT_EQ(again.status, 0);
    EXPECT_NE(again.out.find("info: La empresa ya tiene las tablas de parámetros del año gravable 2025"),
              std::string::npos);
    // The first edition has no such parameters.
    EXPECT_EQ(cli(company, {"parametrizar", "--ag", "2024"}).status, 2);
}

}  // namespace
