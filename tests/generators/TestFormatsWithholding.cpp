// Formats 1002, 1003 and 1044: the account test, the withheld base and its rounding, sign rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "CompanyFixture.h"
#include "DbfWriter.h"
#include "FileNames.h"
#include "Generators.h"
#include "Layouts.h"
#include "MovementSources.h"
#include "WithheldBase.h"

using namespace quenara;
using namespace quenara::test;

namespace {

// Builds one movement for the given format. The defaulted date lies after the September 2005
// change of share, so a test of the earlier share must pass its own date. The account in cuenta
// keeps the Movement default, and tests of the account rule overwrite it.
Movement withheld(int format, const std::string& codigo, const std::string& cpt, const std::string& nid,
                  const std::string& monto, const std::string& fecha = "20060315") {
    Movement m;
    // The group is what follows the first two digits of the format: 1002 gives "02" and 1044 gives
    // "44". The same text keys the cpt map, so the two must agree for the movement to carry its
    // concept in that group.
    const std::string group = std::to_string(format).substr(2);
    m.codigo = codigo;
    m.grupo = group;
    m.cpt[group] = cpt;
    m.nid = nid;
    m.monto = monto;
    m.fecha = fecha;
    // The name follows from nid, so movements with the same nid share one identity unless a test
    // changes raz afterwards.
    m.raz = "TERCERO " + nid;
    return m;
}

// Reads one column from top to bottom as display text, so a single comparison checks values, row
// order and row count together. An empty table gives an empty list without looking the name up.
std::vector<std::string> column(const Table& t, const std::string& name) {
    std::vector<std::string> out;
    for (size_t r = 0; r < t.rowCount(); ++r) out.push_back(t.at(r, t.column(name)).display());
    return out;
}

using Strings = std::vector<std::string>;

// A company ready for one withholding format: its parameter table filled, the
// consolidated table present for 1044.
struct Withholding {
    // Fills the parameter table, because a run with an empty one stops. Movements and chart rates
    // are left to each test, which must write them before run(). The single account 2.3.65 does
    // not limit what is reported: the 1003 tests use accounts under 1.3.55 and still get rows.
    explicit Withholding(int f) : format(f) {
        const std::string code = format == 1003 ? "codret" : "codvret";
        company.writeParameters(format, {{{code, "2.3.65"}}});
        if (format == 1044) writeConsolidated();
    }
    void writeConsolidated() const {
        // The table has one field and no rows: for 1044 its presence is what lets the run go on,
        // as the stop case that deletes it shows.
        writeDbf(company.company() / "ALLTRACON.DBF", Table(Schema({FieldDef::text("codigo", 10)})));
    }
    // Works on the folders as they stand at the call, so a test can change the movements and run
    // again. Messages of every run go to the same recorder.
    Outcome run() { return generate(format, company.ws(), notes); }
    int format;
    CompanyFixture company;
    Recorder notes;
};

}  // namespace

TEST(WithholdingAccountTest, ZerosAndEmptyAccountsHaveNoThirdParty) {
    struct Case {
        const char* cuenta;
        bool taken;
    };
    // The zeros in front decide, not the numeric value: "0000012" has five and is refused, while
    // "000010" has four before its 1 and is taken. Shorter texts made of zeros alone are refused
    // as well, and surrounding blanks do not count, as " 000 " shows.
    const Case cases[] = {{"", false},      {"   ", false},   {"0", false},       {"00", false},   {"0000", false},
                          {"00000", false}, {" 000 ", false}, {"0000012", false}, {"01234", true}, {"10000", true},
                          {"0001A", true},  {"C001", true},   {"000010", true}};
    for (const auto& c : cases) EXPECT_EQ(hasThirdPartyAccount(c.cuenta), c.taken) << '"' << c.cuenta << '"';
}

TEST(WholeBase, RoundsHalfAwayFromZeroAndGivesNothingAtRateZero) {
    struct Case {
        const char* amount;
        const char* rate;
        const char* base;
    };
    // The base is amount * 100 / rate: 190 at 3.5 gives 5428.57, so 5429. The sign of the amount
    // is kept here, whereas the formats below report a positive base. Rate 0 must give 0 and not
    // divide. The last case needs sixteen exact digits, which checks that a large amount loses
    // nothing on the way.
    const Case cases[] = {{"190", "3.5", "5429"},
                          {"-190", "3.5", "-5429"},
                          {"1", "8", "13"},  // 12.5 -> 13
                          {"-1", "8", "-13"},
                          {"1", "3", "33"},
                          {"50", "0", "0"},
                          {"-750", "75", "-1000"},
                          {"123456789012.34", "0.01", "1234567890123400"}};
    for (const auto& c : cases)
        EXPECT_EQ(wholeBase(*Decimal::parse(c.amount), *Decimal::parse(c.rate)).toString(), c.base)
            << c.amount << " at " << c.rate;
}

TEST(Format1002, AccountGroupsBaseAndSignRule) {
    Withholding w(1002);
    w.company.writeChartRates({{"2.3.65.15", "10"}, {"2.3.65.40", "4"}});
    auto renamed = withheld(1002, "2.3.65.15", "1301", "900", "-100");
    renamed.raz = "OTRO NOMBRE";
    // Movements pass through two groupings. The first joins those of one identity, concept,
    // account and date; the base is worked out on that sum. The second joins the accounts of an
    // identity and concept into one output row.
    w.company.writeMovements({
        [] {
            auto m = withheld(1002, "2.3.65.15", "1301", "900", "-300");
            // The blanks around the nid must not split the group: this -300 joins the -200 below
            // into one sum of -500.
            m.nid = " 900 ";
            return m;
        }(),
        withheld(1002, "2.3.65.15", "1301", "900", "-200"),  // same account and date: one account group
        withheld(1002, "2.3.65.40", "1301", "900", "-40"),   // another account, its own rate
        renamed,                                             // another identity: a row of its own
        withheld(1002, "2.3.65.15", "1302", "800", "-100"),
        withheld(1002, "2.3.65.15", "1302", "800", "180"),     // nets to +80: reported as 0
        withheld(1002, "2.3.65.15", "1302", "700", "-5", ""),  // no date
    });
    ASSERT_EQ(w.run(), Outcome::Done);
    EXPECT_EQ(w.notes.lines(),
              (Strings{"aviso: Generando form1002 ...", "info: Transaccion Realizada Con Exito Para Formato 1002 "}));

    Table groups = w.company.readCompany("alltracon1002");
    // Rows come in order of nid, then account, then name, so OTRO NOMBRE with -100 stands before
    // TERCERO 900 with -500.
    EXPECT_EQ(column(groups, "nid"), (Strings{"700", "800", "900", "900", "900"}));
    EXPECT_EQ(column(groups, "codigo"), (Strings{"2.3.65.15", "2.3.65.15", "2.3.65.15", "2.3.65.15", "2.3.65.40"}));
    EXPECT_EQ(column(groups, "vret"), (Strings{"-5", "80", "-100", "-500", "-40"}));
    // Each base comes from the account's own rate and drops the sign: -500 at 10 gives 5000 and
    // -40 at 4 gives 1000. The movement without a date still gets its base, 5 at 10 being 50.
    EXPECT_EQ(column(groups, "vabo"), (Strings{"50", "800", "1000", "5000", "1000"}));
    EXPECT_EQ(groups.schema()[groups.column("vabo")].decimals, 0);
    // This table still holds one row per movement, before any grouping.
    EXPECT_EQ(w.company.readCompany("ALLTRACON2").rowCount(), 7u);

    Table out = w.company.readOutput("alltracon1002");
    Strings names;
    for (const auto& f : out.schema().fields()) names.push_back(f.name);
    EXPECT_EQ(names, (Strings{"CPT", "TDOC", "NID", "DV", "APL1", "APL2", "NOM1", "NOM2", "RAZ", "DIR", "DPTO", "MUN",
                              "PAIS", "VABO", "VRET"}));
    EXPECT_EQ(column(out, "cpt"), (Strings{"1301", "1301", "1302", "1302"}));
    EXPECT_EQ(column(out, "raz"), (Strings{"OTRO NOMBRE", "TERCERO 900", "TERCERO 700", "TERCERO 800"}));
    // The two accounts of TERCERO 900 add up: 5000 + 1000 = 6000. Dividing the joined 540 by a
    // single rate would give another figure, which is why the base is fixed per account first.
    EXPECT_EQ(column(out, "vabo"), (Strings{"1000", "6000", "50", "800"}));
    // The sign is turned for the report, so -500 and -40 become 540. A group that nets to a
    // positive amount, here 80, is reported as 0 but keeps its base of 800.
    EXPECT_EQ(column(out, "vret"), (Strings{"100", "540", "5", "0"}));
    EXPECT_EQ(column(out, "pais"), (Strings{"169", "169", "169", "169"}));

    Table header = w.company.readCompany("ENCA1002");
    ASSERT_EQ(header.rowCount(), 1u);
    EXPECT_EQ(header.at(0, header.column("cantreg")).display(), "4");
    // The total is taken from the reported amounts, after the sign rule: 100 + 540 + 5 + 0 = 645.
    EXPECT_EQ(header.at(0, header.column("valortotal")).display(), "645");
    EXPECT_TRUE(std::filesystem::exists(w.company.output() / "form1002.xls"));
    EXPECT_TRUE(std::filesystem::exists(w.company.output() / "encabezado1002.xls"));
}

// One withholding on one account: the base each format rebuilds from the
// chart of accounts and the date.
TEST(WithholdingBase, RateOfTheAccountOrShareOfTheSpecialAccounts) {
    struct Case {
        int format;
        const char* codigo;
        const char* rate;  // of that account in tmmae; "" for no row
        const char* fecha;
        const char* monto;
        const char* vabo;
    };
    const Case cases[] = {
        {1002, "2.3.67.01.05", "15", "20050831", "-750", "1000"},  // 75 % before September 2005
        {1002, "2.3.67.01.05", "15", "20050901", "-750", "1500"},  // 50 % from then on
        {1002, "2.3.67.01.05", "0", "20050831", "-750", "0"},      // no positive rate: no share either
        {1002, "2.3.67.01.05", "0", "20050901", "-750", "0"},
        {1044, "2.3.67.01.05", "15", "20050831", "-750", "1000"},
        {1044, "2.3.67.01.05", "15", "20050901", "-750", "1500"},
        {1002, "2.4.36.05", "10", "20060101", "-100", "1000"},  // 1002: only 2.4.36.25 is special
        {1044, "2.4.36.05", "10", "20060101", "-100", "200"},   // 1044: every account under 2.4.36
        {1002, "2.4.36.25.01", "10", "20060101", "-100", "200"},
        {1002, "1.6.75.10", "1", "20040101", "-30", "40"},
        {1002, "2.3.65.15", "", "20060101", "-100", "0"},    // account missing from the chart
        {1002, "2.3.65.15", "3", "20060101", "-1", "33"},    // 33.33 rounded
        {1002, "2.3.65.15", "8", "20060101", "-1", "13"},    // 12.5 rounded away from zero
        {1044, "2.3.65.15", "10", "20060101", "80", "800"},  // the base of a reversal is positive too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + " " + c.codigo + " " + c.fecha);
        Withholding w(c.format);
        // An unrelated account is always in the chart, so the case without a rate tests a missing
        // row and not an empty chart.
        std::vector<std::pair<std::string, std::string>> chart = {{"9.9.99", "50"}};
        if (*c.rate) chart.push_back({c.codigo, c.rate});
        w.company.writeChartRates(chart);
        w.company.writeMovements({withheld(c.format, c.codigo, "1301", "900", c.monto, c.fecha)});
        ASSERT_EQ(w.run(), Outcome::Done);
        EXPECT_EQ(column(w.company.readOutput("alltracon" + std::to_string(c.format)), "vabo"), Strings{c.vabo});
    }
}

TEST(Format1044, NoSignRuleNoCountryNoHeaderAndNoIntermediateLeft) {
    Withholding w(1044);
    w.company.writeChartRates({{"2.3.65.15", "10"}});
    auto noAccount = withheld(1044, "2.3.65.15", "1301", "700", "-10");
    noAccount.cuenta = "";
    // This movement has a valid concept, but under group 02, so the 1044 run must pass it over.
    auto other = withheld(1002, "2.3.65.15", "1301", "600", "-10");  // group 02 only
    w.company.writeMovements({withheld(1044, "2.3.65.15", "1301", "800", "-100"),
                              withheld(1044, "2.3.65.15", "1301", "800", "180"), noAccount, other});
    ASSERT_EQ(w.run(), Outcome::Done);
    EXPECT_EQ(w.notes.lines(),
              (Strings{"aviso: Generando form1044 ...", "info: Transaccion Realizada Con Exito Para Formato 1044 "}));
    Table out = w.company.readOutput("alltracon1044");
    Strings names;
    for (const auto& f : out.schema().fields()) names.push_back(f.name);
    EXPECT_EQ(names, (Strings{"CPT", "TDOC", "NID", "DV", "APL1", "APL2", "NOM1", "NOM2", "RAZ", "DIR", "DPTO", "MUN",
                              "VABO", "VRET"}));
    EXPECT_EQ(column(out, "nid"), (Strings{"700", "800"}));  // an empty account is taken
    // Amounts keep their sign in this format: -10 stays negative and -100 + 180 stays 80, where
    // 1002 would report 10 and 0. The bases are positive in both.
    EXPECT_EQ(column(out, "vret"), (Strings{"-10", "80"}));
    EXPECT_EQ(column(out, "vabo"), (Strings{"100", "800"}));
    EXPECT_FALSE(w.company.readCompany("ALLTRACON2").schema().has("pais"));
    // The grouped table is looked for in the company folder, where 1002 leaves its own; for 1044
    // only the copy in the output folder remains.
    EXPECT_FALSE(findTable(w.company.company(), "alltracon1044"));
    EXPECT_TRUE(std::filesystem::exists(w.company.output() / "form1044.xls"));
    EXPECT_FALSE(std::filesystem::exists(w.company.output() / "encabezado1044.xls"));
    EXPECT_FALSE(findTable(w.company.company(), "ENCA1044"));
}

TEST(Format1002, AccountTestLeavesOutMovementsWithoutThirdParty) {
    Withholding w(1002);
    // An empty chart is enough here: without a rate the base is 0, and the movement is still kept.
    w.company.writeChartRates({});
    Strings cuentas = {"", "0", "00000", "000007", "01234", "10000"};
    std::vector<Movement> movements;
    for (size_t i = 0; i < cuentas.size(); ++i) {
        movements.push_back(withheld(1002, "2.3.65", "1301", std::to_string(100 + i), "-1"));
        movements.back().cuenta = cuentas[i];
    }
    w.company.writeMovements(movements);
    ASSERT_EQ(w.run(), Outcome::Done);
    // Refused accounts are already gone from this first working table, so they cannot reach any
    // later sum. "000007" falls to its five leading zeros, while "01234" passes with one.
    EXPECT_EQ(column(w.company.readCompany("ALLTRACON2"), "cta_dir"), (Strings{"01234", "10000"}));
}

TEST(Format1003, BaseFromEachMovementsRate) {
    Withholding w(1003);
    // No chart is written in this test because 1003 takes the rate from the movement itself, in
    // porcRet. The country is set too, to check that it is carried through to the output.
    auto at = [](const std::string& nid, const std::string& cpt, const std::string& monto, const std::string& rate) {
        auto m = withheld(1003, "1.3.55.15", cpt, nid, monto);
        m.porcRet = rate;
        m.pais = 249;
        return m;
    };
    auto renamed = at("500", "1401", "10", "3.5");
    renamed.raz = "AAA PRIMERO";
    std::vector<Movement> movements = {
        at("500", "1401", "180", "3.5"),
        renamed,  // 190 at 3.5: base 5429, the name that sorts first
        at("600", "1401", "400", "4"),
        at("600", "1401", "-400", "4"),  // cancel out: no row
        at("700", "1401", "400", "4"),
        at("700", "1401", "600", "6"),   // two rates: one row, both bases
        at("700", "1401", "0.10", "0"),  // rate 0: no base
        [&] {
            auto m = at("800", "1402", "25", "2.5");
            m.nid = " 800";
            return m;
        }(),
    };
    w.company.writeMovements(movements);
    ASSERT_EQ(w.run(), Outcome::Done);
    EXPECT_EQ(w.notes.lines(),
              (Strings{"aviso: Generando form1003 ...", "info: Transaccion Realizada Con Exito Para Formato 1003 "}));

    Table out = w.company.readOutput("alltracon1003");
    Strings names;
    for (const auto& f : out.schema().fields()) names.push_back(f.name);
    EXPECT_EQ(names, (Strings{"CPT", "TDOC", "NID", "DV", "APL1", "APL2", "NOM1", "NOM2", "RAZ", "DIR", "DPTO", "MUN",
                              "PAIS", "BASE", "RET"}));
    EXPECT_EQ(column(out, "cpt"), (Strings{"1401", "1401", "1402"}));
    EXPECT_EQ(column(out, "nid"), (Strings{"500", "700", "800"}));
    EXPECT_EQ(column(out, "raz")[0], "AAA PRIMERO");
    EXPECT_EQ(column(out, "ret"), (Strings{"190", "1000.1", "25"}));
    // Each rate gets its own base before the rows are joined: for 700, 400 at 4 and 600 at 6 give
    // 10000 each, so 20000. The 0.10 at rate 0 adds nothing to the base but does count in the
    // 1000.1 withheld.
    EXPECT_EQ(column(out, "base"), (Strings{"5429", "20000", "1000"}));
    EXPECT_EQ(column(out, "pais"), (Strings{"249", "249", "249"}));

    EXPECT_EQ(w.company.readCompany("ALLTRACON1").rowCount(), movements.size());
    // Identities are gathered apart from amounts: 600 still counts here although its amounts
    // cancel, which makes five with the two names of 500.
    EXPECT_EQ(w.company.readCompany("TmpTra").rowCount(), 5u);  // two identities of 500
    Table amounts = w.company.readCompany("TmpMonto");
    // Amounts are summed per nid and rate. The sums of 600 at rate 4 come to 0 and leave no row,
    // while 700 keeps one row for each of its three rates.
    EXPECT_EQ(column(amounts, "nid"), (Strings{"500", "700", "700", "700", "800"}));
    EXPECT_EQ(column(amounts, "porc_ret"), (Strings{"3.5", "0", "4", "6", "2.5"}));

    Table header = w.company.readCompany("ENCA1003");
    ASSERT_EQ(header.rowCount(), 1u);
    EXPECT_EQ(header.at(0, header.column("cantreg")).display(), "3");
    EXPECT_EQ(header.at(0, header.column("valortotal")).display(), "1215.1");
}

TEST(Format1003, HeaderRowOfItsOwnFormatAndEmptyOutput) {
    Withholding w(1003);
    {
        // Puts a row that belongs to no format into the header table before the run, to check that
        // the run leaves it alone. The new row is positional, so it starts with one blank value
        // for each field in schema order, and then the year is set.
        StoredTable header = StoredTable::load(resolveTable(w.company.company(), headerTableName(1003)));
        std::vector<Value> row;
        for (const auto& f : header.rows().schema().fields()) row.push_back(Table::blankOf(f));
        row[header.rows().column("ano")] = Value::number(2010);
        header.append(row);
        header.save();
    }
    auto m = withheld(1003, "1.3.55", "1401", "500", "400");
    m.porcRet = "4";
    auto back = m;
    back.monto = "-400";
    w.company.writeMovements({m, back});  // every group sums to 0
    // Movements that cancel out are not the same as no movements: the run ends as Done with an
    // empty output and a header count of 0, and does not stop with a message.
    ASSERT_EQ(w.run(), Outcome::Done);
    EXPECT_EQ(w.company.readOutput("alltracon1003").rowCount(), 0u);
    Table header = w.company.readCompany("ENCA1003");
    ASSERT_EQ(header.rowCount(), 2u);
    EXPECT_EQ(column(header, "formato"), (Strings{"0", "1003"}));
    EXPECT_EQ(column(header, "cantreg"), (Strings{"0", "0"}));
    EXPECT_EQ(column(header, "ano"), (Strings{"2010", "0"}));

    m.monto = "7";
    w.company.writeMovements({m});
    ASSERT_EQ(w.run(), Outcome::Done);
    header = w.company.readCompany("ENCA1003");
    // A second run finds the header row by its format and updates it, so the table stays at two
    // rows. The count goes from 0 to 1 and the row with format 0 is unchanged.
    ASSERT_EQ(header.rowCount(), 2u);
    EXPECT_EQ(column(header, "cantreg"), (Strings{"0", "1"}));
    EXPECT_EQ(column(header, "valortotal"), (Strings{"0", "7"}));
}

// Each case lacks one thing a run needs. The fixture is built afresh for every case, and prepare
// then writes or removes what that case calls for.
TEST(WithholdingFormats, StopsWithTheirMessages) {
    struct Case {
        int format;
        const char* name;
        std::function<void(Withholding&)> prepare;
        std::string line;
    };
    // Gives the smallest setup that gets past the missing-table checks: an empty chart and one
    // movement in the group of the given format. The format is captured by value because the
    // returned function outlives the call that made it.
    auto one = [](int format) {
        return [format](Withholding& w) {
            w.company.writeChartRates({});
            w.company.writeMovements({withheld(format, "2.3.65", "1301", "900", "-1")});
        };
    };
    // A prepare that does nothing leaves the movements table unwritten. The message for that
    // differs: 1003 names the process to run, while 1002 and 1044 ask for the movements to be
    // joined. For 1044 a missing consolidated table gives that same message.
    const std::vector<Case> cases = {
        {1002, "no todos", [](Withholding&) {}, "info: Debe Unir Movimientos Primero"},
        {1003, "no todos", [](Withholding&) {}, "info: Debe Ejecutar el proceso 'TODOS'"},
        {1044, "no todos beside the consolidated table", [](Withholding&) {}, "info: Debe Unir Movimientos Primero"},
        {1044, "no consolidated table",
         [&](Withholding& w) {
             one(1044)(w);
             std::filesystem::remove(w.company.company() / "ALLTRACON.DBF");
         },
         "info: Debe Unir Movimientos Primero"},
        {1002, "no parameters",
         [&](Withholding& w) {
             one(1002)(w);
             // Replaces the parameter row written by the constructor with an empty table, while
             // the movements remain in place.
             w.company.writeParameters(1002, {});
         },
         "info: Debe Parametrizar Primero El Formato"},
        {1003, "no parameters",
         [&](Withholding& w) {
             one(1003)(w);
             w.company.writeParameters(1003, {});
         },
         "info: Debe Parametrizar Primero El Formato"},
        {1044, "no parameters",
         [&](Withholding& w) {
             one(1044)(w);
             w.company.writeParameters(1044, {});
         },
         "info: Debe Parametrizar Primero El Formato"},
        {1002, "only movements without a third party's account",
         [&](Withholding& w) {
             auto m = withheld(1002, "2.3.65", "1301", "900", "-1");
             m.cuenta = "00000";
             w.company.writeMovements({m});
         },
         "info: No hay Registros Con Estas Cuentas"},
        {1003, "no movement of the group", [&](Withholding& w) { one(1002)(w); },
         "info: No hay Registros Con Estas Cuentas"},
        {1044, "no movement of the group", [&](Withholding& w) { one(1003)(w); },
         "info: No hay Registros Con Estas Cuentas"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + ": " + c.name);
        Withholding w(c.format);
        c.prepare(w);
        EXPECT_EQ(w.run(), Outcome::Stopped);
        // Only the last message is compared, so a progress notice may come before it.
        EXPECT_EQ(w.notes.lines().back(), c.line);
        EXPECT_EQ(w.notes.entries.back().title, Title::MainCaption);
        // A stopped run must leave neither the spreadsheet nor the output table behind, so that
        // nothing can be taken for a finished report.
        EXPECT_FALSE(std::filesystem::exists(w.company.output() / ("form" + std::to_string(c.format) + ".xls")));
        EXPECT_FALSE(findTable(w.company.output(), "alltracon" + std::to_string(c.format)));
        // This stop comes after the selection of movements, so the working table has been written
        // and must be empty. Its name depends on the format: ALLTRACON1 for 1003 and ALLTRACON2
        // for the other two.
        if (c.line == "info: No hay Registros Con Estas Cuentas") {
            EXPECT_EQ(w.company.readCompany(c.format == 1003 ? "ALLTRACON1" : "ALLTRACON2").rowCount(), 0u);
        }
    }
}
