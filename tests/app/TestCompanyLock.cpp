// One run at a time per company: the lock of the company folder, the batch
// program on a company another run holds, a holder killed by the system, and
// validations run beside generations of the same format.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <sstream>
#include <thread>

#include "BatchRun.h"
#include "CompanyLock.h"
#include "DbfWriter.h"
#include "FileNames.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace quenara;
using namespace quenara::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The tests make the wait short; the next test finds the program's own.
class ShortWait {
public:
    explicit ShortWait(std::chrono::milliseconds wait) : before_(companyLockWait()) { setCompanyLockWait(wait); }
    ~ShortWait() { setCompanyLockWait(before_); }

private:
    std::chrono::milliseconds before_;
};

// The batch output without the notice of a wait for another run.
std::string withoutWait(const std::string& said) {
    std::istringstream lines(said);
    std::string kept, line;
    while (std::getline(lines, line))
        if (line.rfind("aviso: Esperando a que termine", 0) != 0) kept += line + "\n";
    return kept;
}

// The identification's check digit, as the authority computes it.
int checkDigit(const std::string& nid) {
    static const int weights[] = {3, 7, 13, 17, 19, 23, 29, 37, 41, 43, 47, 53, 59, 67, 71};
    int sum = 0;
    for (size_t i = 0; i < nid.size(); ++i) sum += (nid[nid.size() - 1 - i] - '0') * weights[i];
    const int r = sum % 11;
    return r <= 1 ? r : 11 - r;
}

const char kBusy[] =
    "alto: La empresa EMP01 está ocupada con otro proceso de Quenara; intente de nuevo cuando termine\n";

}  // namespace

TEST(CompanyLock, OneHolderAtATimeAndTheFileStays) {
    TempDir dir;
    auto first = CompanyLock::take(dir.path(), 0ms);
    ASSERT_TRUE(first);
    // A second opening, even in this same process, finds it held.
    EXPECT_FALSE(CompanyLock::take(dir.path(), 0ms));
    EXPECT_FALSE(CompanyLock::take(dir.path(), 200ms));
    // Freed while another waits: that one gets it.
    std::thread release([&first] {
        std::this_thread::sleep_for(150ms);
        first.reset();
    });
    auto second = CompanyLock::take(dir.path(), 5000ms);
    release.join();
    EXPECT_TRUE(second);
    second.reset();
    EXPECT_TRUE(fs::is_regular_file(dir / kCompanyLockFile));
    EXPECT_TRUE(CompanyLock::take(dir.path(), 0ms));
}

// Every run of the batch program waits, then says that the company is busy
// and exits 1 with nothing written; once the other run ends, it runs.
TEST(CompanyLock, BatchProgramOnABusyCompanySaysSoAndWritesNothing) {
    CompanyFixture c;
    c.writeParameters(1002, {{{"codval", "2.3.65"}}});
    ShortWait wait(300ms);
    auto held = CompanyLock::take(c.company(), 0ms);
    ASSERT_TRUE(held);
    const auto before = CompanyFixture::snapshot(c.launch());
    const std::vector<std::vector<std::string>> commands = {
        {"iniciar"}, {"generar", "1001", "--monto1", "1000"}, {"consolidar", "1", "12"}, {"validar", "1001"}};
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0]);
        const auto start = std::chrono::steady_clock::now();
        CliRun r = cli(c, command);
        EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_NE(r.out.find("aviso: Esperando a que termine otro proceso de la empresa EMP01 ...\n"),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find(kBusy), std::string::npos) << r.out;
        EXPECT_EQ(CompanyFixture::snapshot(c.launch()), before);
    }
    held.reset();
    CliRun r = cli(c, {"iniciar"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("Esperando"), std::string::npos) << r.out;
}

// A lock file that cannot be opened (a folder in its place) stops the run
// as a file error, naming it.
TEST(CompanyLock, ALockFileThatCannotBeOpenedIsNamed) {
    CompanyFixture c;
    fs::remove(c.company() / kCompanyLockFile);
    fs::create_directory(c.company() / kCompanyLockFile);
    CliRun r = cli(c, {"validar", "1001"});
    EXPECT_EQ(r.status, 3) << r.out << r.err;
    EXPECT_NE(r.out.find("alto: Error en el archivo " + (c.company() / kCompanyLockFile).string() +
                         ": no se pudo abrir el archivo de bloqueo ("),
              std::string::npos)
        << r.out;
}

#ifndef _WIN32
// The system frees the lock of a run it kills: the next run gets it.
TEST(CompanyLock, ARunKilledWhileHoldingItLeavesTheCompanyFree) {
    CompanyFixture c;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        auto lock = CompanyLock::take(c.company(), 0ms);
        const char taken = lock ? 'y' : 'n';
        (void)!::write(ready[1], &taken, 1);
        for (;;) ::pause();
    }
    char taken = 0;
    ASSERT_EQ(::read(ready[0], &taken, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(taken, 'y');
    ShortWait wait(200ms);
    EXPECT_NE(cli(c, {"iniciar"}).out.find(kBusy), std::string::npos);

    ::kill(holder, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    ASSERT_TRUE(WIFSIGNALED(status));
    CliRun r = cli(c, {"iniciar"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("ocupada"), std::string::npos) << r.out;
}
#endif

// Validations started while the format is generated again, each generation
// with other minimum amounts (so another record count in the header), as two
// processes: every validation reads one whole run, never the output of one
// and the header of the other (a false ENCABEZADO error).
TEST(CompanyLock, ValidationBesideGenerationNeverReadsTwoRuns) {
    CompanyFixture c;
    c.writeParameters(1001, {{{"codval", "2.3.65"}, {"deducion", "PAG"}, {"porcenta", "100"}}});
    std::vector<Movement> movements;
    for (int i = 0; i < 6000; ++i) {
        Movement m;
        m.codigo = "2.3.65.15";
        m.grupo = "01";
        m.cpt["01"] = "5002";
        m.nid = std::to_string(800000000 + i);
        m.dv = checkDigit(m.nid);
        m.raz = "TERCERO " + std::to_string(i);
        m.monto = std::to_string(1000 + (i % 2000) * 1000);
        movements.push_back(m);
    }
    c.writeMovements(movements);
    Table cities(Schema({FieldDef::text("dpto", 2), FieldDef::text("ciudad", 30), FieldDef::text("codigo", 3)}), 0x03);
    cities.appendRow({Value::text("11"), Value::text("BOGOTA"), Value::text("001")});
    writeDbf(c.launch() / "tmciudad.dbf", cities);
    StoredTable header = StoredTable::load(resolveTable(c.company(), "ENCA1001.DBF"));
    std::vector<Value> row;
    for (const auto& f : header.rows().schema().fields()) row.push_back(Table::blankOf(f));
    row[header.column("ano")] = Value::number(2011);
    row[header.column("formato")] = Value::number(1001);
    row[header.column("fecinicial")] = Value::date(Date::fromYmd(2011, 1, 1));
    row[header.column("fecfinal")] = Value::date(Date::fromYmd(2011, 12, 31));
    header.append(std::move(row));
    header.save();

    const std::string cd = "cd '" + c.launch().string() + "' && ";
    const std::string program = "'" + std::string(QUENARA_BIN_DIR) + "/quenara-cli' EMP01 ";
    const std::string amounts[2] = {"0", "1500000"};
    // What the validation says of each run, read alone.
    std::set<std::string> whole;
    for (const std::string& amount : amounts) {
        ASSERT_EQ(runCommand(cd + program + "generar 1001 --monto1 " + amount + " --monto2 " + amount + " >/dev/null"),
                  0);
        std::string said;
        runCommand(cd + program + "validar 1001 2>&1", &said);
        ASSERT_NE(said.find("Validación Formato 1001: 0 errores"), std::string::npos) << said;
        whole.insert(said);
    }

    int mixed = 0, busy = 0;
    for (int i = 0; i < 100; ++i) {
        const std::string& amount = amounts[i % 2];
        // The validation starts at another moment of the generation each time.
        char pause[16];
        std::snprintf(pause, sizeof pause, "0.%03d", (i * 7) % 40);
        std::string said;
        runCommand(cd + "(" + program + "generar 1001 --monto1 " + amount + " --monto2 " + amount +
                       " >/dev/null 2>&1 & sleep " + pause + "; " + program + "validar 1001 2>&1; wait)",
                   &said);
        if (said.find(kBusy) != std::string::npos) ++busy;
        else if (!whole.count(withoutWait(said))) {
            ++mixed;
            ADD_FAILURE() << "try " << i << ":\n" << said;
        }
    }
    EXPECT_EQ(mixed, 0);
    RecordProperty("busy", busy);
}
