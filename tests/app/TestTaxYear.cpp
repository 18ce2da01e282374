// The tax year a company works on: asked for, remembered, read from the
// header tables, and the set of formats it brings.
#include <gtest/gtest.h>

#include "BatchRun.h"
#include "DbfWriter.h"
#include "FileNames.h"
#include "FormatRegistry.h"
#include "Layouts.h"
#include "SetSettings.h"
#include "TaxYear.h"

using namespace quenara;
using namespace quenara::test;

namespace {

// A header table (ENCA1001) with one row whose period begins in `year` (0:
// no dates, only ano).
void writeHeaderYear(const CompanyFixture& c, int year, int ano, const char* table = "ENCA1001.DBF") {
    Table t(headerTableSchema());
    std::vector<Value> row(t.columnCount());
    row[t.column("ano")] = Value::number(ano);
    row[t.column("formato")] = Value::number(1001);
    if (year) row[t.column("fecinicial")] = Value::date(Date::fromYmd(year, 1, 1));
    t.appendRow(row);
    writeDbf(resolveFile(c.company(), table), t);
}

}  // namespace

TEST(TestTaxYear, YearsAndTheirSets) {
    struct Case {
        int year;
        const char* set;  // nullptr: none serves it
    };
    for (const Case& k : std::vector<Case>{{0, ""}, {2011, ""}, {2024, ""}, {2025, "ag2025"}, {2026, nullptr}}) {
        SCOPED_TRACE(k.year);
        const FormatSet* s = setForYear(k.year);
        if (!k.set) {
            EXPECT_EQ(s, nullptr);
            continue;
        }
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->id, k.set);
    }
    // Each set's formats are its own: names apart, numbers beyond 10xx.
    const FormatEntry* current = findFormat("ag2025", 1001);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->stem(), "1001_ag2025");
    EXPECT_EQ(current->version, 10);
    EXPECT_NE(findFormat("ag2025", 2276), nullptr);
    EXPECT_EQ(findFormat("ag2025", 1002), nullptr);
    EXPECT_EQ(findFormat(2276), nullptr);
    EXPECT_EQ(findFormat(1001)->stem(), "1001");
}

TEST(TestTaxYear, DefaultIsRememberedElseTheHeadersElseNone) {
    CompanyFixture c;
    EXPECT_EQ(defaultTaxYear(c.ws()), 0);
    // A later set's headers are written by its own runs: a trial run of tax
    // year 2025 does not make it the default.
    writeHeaderYear(c, 2025, 2026, "ENCA1001_ag2025.DBF");
    EXPECT_EQ(defaultTaxYear(c.ws()), 0);
    writeHeaderYear(c, 0, 2011);
    EXPECT_EQ(defaultTaxYear(c.ws()), 2011);
    writeHeaderYear(c, 2025, 2026);  // ano is the year of sending; the period says the tax year
    EXPECT_EQ(defaultTaxYear(c.ws()), 2025);
    rememberTaxYear(c.ws(), 2011);
    EXPECT_EQ(defaultTaxYear(c.ws()), 2011);
    EXPECT_EQ(rememberedTaxYear(c.ws()), 2011);
}

TEST(TestTaxYear, BatchProgramTakesTheYearOfEveryCommand) {
    CompanyFixture c;
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string line;  // in stdout or stderr
    };
    const std::vector<Case> cases = {
        {{"generar", "1013", "--ag", "2011"}, 0, "info: Formato No Desarrollado\n"},
        {{"generar", "1002", "--ag", "2025"},
         2,
         "el formato 1002 no está en el menú del año gravable 2025 (es de los formatos de la primera edición: --ag "
         "2024)\n"},
        {{"validar", "2276", "--ag", "2024"},
         2,
         "el formato 2276 no está en el menú (es de los formatos del año gravable 2025: --ag 2025)\n"},
        {{"validar", "todos", "--ag", "2026"},
         2,
         "alto: Quenara no tiene todavía los formatos del año gravable 2026 (tiene los de los años hasta 2024, "
         "2025)\n"},
        {{"generar", "1001", "--ag"}, 2, "--ag lleva un año gravable de cuatro cifras\n"},
        {{"generar", "1001", "--ag", "25"}, 2, "--ag lleva un año gravable de cuatro cifras: 25\n"},
        {{"generar", "todos", "--monto1", "5"}, 2, "no lleva opciones: --monto1"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.args[0] + " " + k.args[1] + " " + k.args.back());
        CliRun r = cli(c, k.args);
        EXPECT_EQ(r.status, k.status) << r.out << r.err;
        EXPECT_NE((r.out + r.err).find(k.line), std::string::npos) << r.out << r.err;
    }
    // A year taken provisions its set's settings, from the registry's values.
    EXPECT_EQ(cli(c, {"iniciar", "--ag", "2025"}).status, 0);
    EXPECT_TRUE(findFile(c.company(), "AJUSTES_ag2025.DBF"));
    Workspace ws = c.ws();
    ws.formatSet = "ag2025";
    const FormatSettings s = formatSettings(ws, *findFormat("ag2025", 1008));
    EXPECT_EQ(s.version, 7);
    EXPECT_EQ(s.thresholdUvt, Decimal::fromInt(12));
    EXPECT_EQ(s.totalColumn, "sal");
}

TEST(TestTaxYear, UvtOfTheYearFromTheInstallationElseTheProgram) {
    CompanyFixture c;
    EXPECT_EQ(uvtOf(c.ws(), 2025), Decimal::fromInt(49799));
    EXPECT_EQ(uvtOf(c.ws(), 2027), std::nullopt);
    Table t(uvtSchema());
    t.appendRow({Value::number(2027), Value::number(55000)});
    t.appendRow({Value::number(2025), Value::number(50000)});
    writeDbf(c.launch() / "UVT.DBF", t);
    EXPECT_EQ(uvtOf(c.ws(), 2027), Decimal::fromInt(55000));
    EXPECT_EQ(uvtOf(c.ws(), 2025), Decimal::fromInt(50000));
    EXPECT_EQ(uvtOf(c.ws(), 2024), Decimal::fromInt(47065));
}
