// The batch program's generar: amounts stored first, the exit status of each end, unwritable files.
#include <gtest/gtest.h>

#include <sstream>

#include "BatchRun.h"
#include "FailingFileSystem.h"
#include "FolderSnapshot.h"
#include "MinimumAmountStore.h"
#include "MinimumAmounts.h"

using namespace quenara;
using namespace quenara::test;

namespace {

// Runs the `generar` command against throwaway companies and checks what a user or a script sees:
// exit status, messages, stored amounts and output tables. Each test builds its company in a
// `CompanyFixture`, writes parameters and movements where the case needs them, then passes the
// arguments to `cli` and inspects the returned `CliRun` together with the files left behind. The
// statuses expected are 0 for a finished run, 1 for a refused one, 2 for arguments that are not
// accepted and 3 for a file that cannot be written. `payment` supplies movements that differ only
// in `nid` and `monto`, so the amount alone decides how a row comes out.
Movement payment(const std::string& nid, const std::string& monto) {
    Movement m;
    m.codigo = "2.3.65.15";
    m.grupo = "01";
    m.cpt["01"] = "5002";
    m.nid = nid;
    m.monto = monto;
    return m;
}

}  // namespace

TEST(TestCliGenerar, StoresTheAmountsThenGenerates) {
    CompanyFixture c;
    c.writeParameters(1001, {{{"codval", "2.3.65"}, {"deducion", "PAG"}, {"porcenta", "100"}}});
    c.writeMovements({payment("1", "150000"), payment("2", "99999.99")});
    CliRun r = cli(c, {"generar", "1001", "--monto1", "1.000,50", "--monto2", "100000"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("info: Con Este Monto Base se generará el Formato 1001\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("aviso: Generando form1001 ...\n"), std::string::npos);
    EXPECT_NE(r.out.find("info: Transacción Realizada Con Exito Para Formato 1001 \n"), std::string::npos);
    auto amounts = readMinimumAmounts(c.ws(), 1001);
    ASSERT_TRUE(amounts);
    // The dot in "1.000,50" groups thousands and the comma marks decimals, so 1000.50 is stored
    // and prints without its trailing zero.
    EXPECT_EQ(amounts->monto1.toString(), "1000.5");
    EXPECT_EQ(amounts->monto2.toString(), "100000");
    Table out = c.readOutput("alltracon1001");
    ASSERT_EQ(out.rowCount(), 2u);
    // 150000 reaches the second minimum of 100000, while 99999.99 falls one cent short, so the
    // second row comes out under 222222222.
    EXPECT_EQ(out.at(1, out.column("nid")).display(), "222222222");

    // Without options it runs on the stored amounts.
    r = cli(c, {"generar", "1001"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("Con Este Monto Base"), std::string::npos);
}

TEST(TestCliGenerar, ExitStatusTellsHowItEnded) {
    // All cases share this company, which gets no parameters or movements, so a case that wrote
    // something would affect those after it.
    CompanyFixture c;
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string line;  // expected in stdout, or empty
    };
    // A well-formed amount out of range gives 1 with a message on stdout: 10000000 exceeds
    // 9,999,999.99. A malformed one such as "1,2,3" gives 2.
    std::vector<Case> cases = {
        {{"generar", "1001"}, 1, "info: Debe Ejecutar el proceso 'TODOS'\n"},
        {{"generar", "1001", "--monto1", "10000000"},
         1,
         "alto: El monto 10,000,000.00 es mayor que el permitido (9,999,999.99)\n"},
        {{"generar", "1001", "--monto1", "-5000000"},
         1,
         "alto: El monto -5,000,000.00 es menor que el permitido (0.00)\n"},
        {{"generar", "1001", "--monto1", "12x"}, 2, ""},
        {{"generar", "1001", "--monto1", "1,2,3"}, 2, ""},
        {{"generar", "1001", "--monto2", "1.000"}, 2, ""},
        {{"generar", "1099"}, 2, ""},
        {{"generar", "abc"}, 2, ""},
        {{"generar", "1002", "--monto1", "5"}, 2, ""},
        {{"generar", "1013"}, 0, "info: Formato No Desarrollado\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.args[1] + (k.args.size() > 2 ? " " + k.args[2] : ""));
        auto before = CompanyFixture::snapshot(c.company());
        CliRun r = cli(c, k.args);
        EXPECT_EQ(r.status, k.status) << r.out << r.err;
        if (!k.line.empty()) { EXPECT_NE(r.out.find(k.line), std::string::npos) << r.out; }
        // More than three arguments means a value follows the option. Format 1002 is left out
        // because its "5" is a well-formed amount, so this message does not apply.
        if (k.status == 2 && k.args.size() > 3 && k.args[1] == "1001") {
            // `rfind` from position 0 can match only at the start, so the error must open with
            // this line.
            EXPECT_EQ(r.err.rfind("quenara-cli: monto inválido: " + k.args[3] + " (" + kAmountForms + ")\n", 0), 0u)
                << r.err;
        }
        if (k.status != 0) {
            // Nothing of the company's tables changed (a refused amount stores nothing).
            auto after = CompanyFixture::snapshot(c.company());
            EXPECT_EQ(before, after);
        }
    }
}

TEST(TestCliGenerar, AFileThatCannotBeWrittenExitsThree) {
    CompanyFixture c;
    c.writeParameters(1001, {{{"codval", "2.3.65"}, {"deducion", "PAG"}, {"porcenta", "100"}}});
    c.writeMovements({payment("1", "10")});
    // The worksheet's name is taken by a folder: it cannot be replaced.
    std::filesystem::create_directory(c.output() / "form1001.xls");
    // The inner folder keeps `form1001.xls` from being empty, so a plain remove cannot clear it
    // out of the way.
    std::filesystem::create_directory(c.output() / "form1001.xls" / "x");
    CliRun r = cli(c, {"generar", "1001"});
    EXPECT_EQ(r.status, 3) << r.out;
    EXPECT_NE(r.out.find("form1001.xls"), std::string::npos) << r.out;
    // The tables written before the failure stay.
    EXPECT_EQ(c.readOutput("alltracon1001").rowCount(), 1u);
}

// Windows refuses to replace a file another program holds open (the
// worksheet shown in a spreadsheet): the user is told to close it, the run
// exits 3, the old worksheet is intact and no temporary file is left.
TEST(TestCliGenerar, AWorksheetHeldOpenByAnotherProgramIsKeptAndNamed) {
    CompanyFixture c;
    c.writeParameters(1001, {{{"codval", "2.3.65"}, {"deducion", "PAG"}, {"porcenta", "100"}}});
    c.writeMovements({payment("1", "10")});
    ASSERT_EQ(cli(c, {"generar", "1001"}).status, 0);
    const std::filesystem::path sheet = c.output() / "form1001.xls";
    const std::string old = readBytes(sheet);
    // A second movement changes what the next run would produce, so identical bytes afterwards
    // mean the old sheet was kept, not rewritten alike.
    c.writeMovements({payment("1", "10"), payment("2", "20")});

    CliRun r;
    {
        // Only the rename onto the worksheet throws; other operations pass through. The enclosing
        // block ends the simulated failure before the files are checked.
        FailingFileSystem disk([](std::string_view op, const std::filesystem::path& file) {
            if (op == "rename" && file.filename() == "form1001.xls") throw TableError::heldOpen(file);
        });
        r = cli(c, {"generar", "1001"});
    }
    EXPECT_EQ(r.status, 3) << r.out;
    EXPECT_NE(r.out.find("alto: El archivo " + sheet.string() +
                         " está abierto en otro programa; ciérrelo y vuelva a intentar\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(readBytes(sheet), old);
    EXPECT_TRUE(temporaryFiles(c.launch()).empty());
}
