// The demo-installation maker, run as a program: the tables it writes are
// complete and consistent enough for every format, the same seed gives the
// same bytes, and the batch program starts on what it wrote.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "DbfReader.h"
#include "FileNames.h"
#include "FileOps.h"
#include "FormatRegistry.h"
#include "Layouts.h"
#include "TempDir.h"

using namespace quenara;
using namespace quenara::test;
namespace fs = std::filesystem;

namespace {

const std::string kDemo = std::string(QUENARA_BIN_DIR) + "/quenara-demo";
const std::string kCli = std::string(QUENARA_BIN_DIR) + "/quenara-cli";

// Single quotes keep a folder with spaces as one argument, while the options stay unquoted so that
// the shell splits them into separate words. The maker's error stream is joined to its output, so
// a failed check can print the reason it gave.
int makeDemo(const fs::path& dir, const std::string& options, std::string* out = nullptr) {
    return runCommand("'" + kDemo + "' '" + dir.string() + "' " + options + " 2>&1", out);
}

// The DIAN check digit, written out here independently of the maker.
int checkDigit(const std::string& nid) {
    // The weights run from the last digit to the first, so 3 belongs to the units. For 800197268
    // the products are 24, 42, 26, 119, 171, 23, 0, 0 and 328, which add up to 733; 733 leaves 7
    // when divided by 11, and 11 - 7 gives the digit 4. There are fifteen weights, so the number
    // must have at most fifteen characters, all of them digits.
    static const int weights[] = {3, 7, 13, 17, 19, 23, 29, 37, 41, 43, 47, 53, 59, 67, 71};
    int sum = 0;
    for (size_t i = 0; i < nid.size(); ++i) sum += (nid[nid.size() - 1 - i] - '0') * weights[i];
    int r = sum % 11;
    // Remainders 0 and 1 stand as they are, since 11 - r would give 11 or 10, which do not fit in
    // one digit.
    return r > 1 ? 11 - r : r;
}

// The key of a movement that names no third party: empty, zeros, or
// beginning with five zeros.
bool keyedWithoutThirdParty(std::string_view cuenta) {
    // The zeros are cut to the length of a short key before comparing. An empty key compares two
    // empty strings and "000" compares three zeros, so both count; "00012" does not, and "0000012"
    // does, because only its first five characters matter.
    size_t n = std::min<size_t>(cuenta.size(), 5);
    return cuenta.substr(0, n) == std::string_view("00000").substr(0, n);
}

// Throws when the table is absent, so that the test fails with the path it wanted instead of
// reading through an empty result.
fs::path table(const fs::path& folder, const std::string& name) {
    auto f = findTable(folder, name);
    if (!f) throw std::runtime_error("missing " + (folder / name).string());
    return *f;
}

// One installation for the whole suite: it takes a second to write.
class TestDemoInstallation : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. It only keeps the maker's status and output;
    // the check is left to SetUp, so that each test reports a failed maker itself.
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        std::string out;
        status_ = makeDemo(dir_->path() / "demo", "--movimientos 2000 --semilla 11", &out);
        output_ = new std::string(out);
    }
    static void TearDownTestSuite() {
        delete dir_;
        delete output_;
    }
    // A fatal failure here makes googletest skip the test body, so no test goes on to look for
    // tables in an installation that was not written.
    void SetUp() override { ASSERT_EQ(status_, 0) << *output_; }
    static fs::path launch() { return dir_->path() / "demo"; }

    // Pointers, so that the folder is made when the suite starts rather than when the program
    // loads, and is released in TearDownTestSuite. launch() can be used only between the two.
    static TempDir* dir_;
    static std::string* output_;
    static int status_;
};
TempDir* TestDemoInstallation::dir_ = nullptr;
std::string* TestDemoInstallation::output_ = nullptr;
int TestDemoInstallation::status_ = -1;

// Tests the helper itself, because the movement test below relies on it to judge the maker's
// numbers.
TEST(TestDemoCheckDigit, KnownIdentificationNumbers) {
    // Published numbers of public bodies.
    EXPECT_EQ(checkDigit("800197268"), 4);
    // The weighted sum is 1486, which leaves 1: the case where the remainder is itself the digit.
    // The other three numbers leave 7, 9 and 2 and go through the subtraction.
    EXPECT_EQ(checkDigit("899999034"), 1);
    EXPECT_EQ(checkDigit("899999239"), 2);
    EXPECT_EQ(checkDigit("899999061"), 9);
}

TEST_F(TestDemoInstallation, WritesEveryTableOfBothLayouts) {
    for (const char* name : {"TMCTL.ORG", "tmciudad.dbf"}) EXPECT_TRUE(findTable(launch(), name)) << name;
    for (int format : parameterFormats()) {
        std::string form = parameterTableName(format), enca = headerTableName(format);
        EXPECT_TRUE(findFile(launch(), templateName(form))) << form;
        // Comparing the two truth values checks both directions: a header template must exist for
        // a format that has a header table and must be absent for one that has none. The company
        // folders are held to the same rule below.
        EXPECT_EQ(bool(findFile(launch(), templateName(enca))), hasHeaderTable(format)) << enca;
        for (const char* company : {"EMP01", "EMP02"}) {
            EXPECT_TRUE(findFile(launch() / company, form)) << company << " " << form;
            EXPECT_EQ(bool(findFile(launch() / company, enca)), hasHeaderTable(format)) << company << " " << enca;
        }
    }
    for (const char* company : {"EMP01", "EMP02"})
        for (const char* name : {"tmmae", "tmdir", "todos", "todoscxc", "todoscxp", "errores", "valormin"})
            EXPECT_TRUE(findTable(launch() / company, name)) << company << " " << name;
    // Thirteen tables per company, 00 to 12. EMP01 carries the month in the file name, while EMP02
    // carries it as the extension.
    for (int m = 0; m <= 12; ++m) {
        const std::string mm = zeroPadded(m, 2);
        EXPECT_TRUE(findFile(launch() / "EMP01", "TRACON" + mm + ".DBF")) << mm;
        EXPECT_TRUE(findFile(launch() / "EMP02", "TMTRACON." + mm)) << mm;
        EXPECT_EQ(DbfReader(table(launch() / "EMP02", "TMTRACON." + mm)).layout().version, 0x03);
    }
    // The two layouts must not mix: a company with the month as extension has no table named in
    // the other way.
    EXPECT_FALSE(findFile(launch() / "EMP02", "TRACON00.DBF"));
    EXPECT_TRUE(findFile(launch() / "EMP01", "ALLTRACON.DBF"));

    // The control table gives EMP01 a start before 2011 and EMP02 one after.
    Table control = readTable(table(launch(), "TMCTL.ORG"));
    // Indexing a map by a missing key yields 0, so a company absent from the control table fails
    // the year comparison below instead of stopping the test.
    std::map<std::string, int> years;
    for (size_t r = 0; r < control.rowCount(); ++r)
        years[std::string(control.at(r, control.column("camino")).trimmed())] =
            control.at(r, control.column("fecha_ini")).asDate().year();
    EXPECT_EQ(years["EMP01"], 2010);
    EXPECT_EQ(years["EMP02"], 2012);

    // Text in code page 1252, marked so.
    DbfReader cities(table(launch(), "tmciudad"));
    EXPECT_EQ(cities.layout().languageDriver, 0x03);
    bool accented = false;
    Table c = cities.read({"ciudad"});
    // C1 is the single byte of the accented A in code page 1252; text written as UTF-8 would hold
    // two bytes there and not match. The escape ends before the N because N is not a hexadecimal
    // digit.
    for (size_t r = 0; r < c.rowCount(); ++r) accented = accented || c.at(r, 0).asText() == "POPAY\xC1N";
    EXPECT_TRUE(accented);
}

TEST_F(TestDemoInstallation, MovementTablesHaveTheDeclaredWidths) {
    struct Width {
        const char* name;
        char type;
        int length, decimals;
    };
    const Width widths[] = {
        {"CUENTA", 'C', 10, 0},  {"COMPROBA", 'C', 10, 0}, {"CODIGO", 'C', 24, 0},   {"TIPO", 'C', 2, 0},
        {"CPT01", 'C', 4, 0},    {"CPT45", 'C', 4, 0},     {"TDOC", 'N', 2, 0},      {"NID", 'C', 20, 0},
        {"DV", 'N', 1, 0},       {"REGIMEN", 'C', 1, 0},   {"APL1", 'C', 60, 0},     {"NOM2", 'C', 60, 0},
        {"RAZ", 'C', 250, 0},    {"DIR", 'C', 200, 0},     {"DPTO", 'N', 2, 0},      {"MUN", 'N', 3, 0},
        {"PAIS", 'N', 3, 0},     {"MONTO", 'N', 18, 2},    {"FECHA_COM", 'D', 8, 0}, {"PORC_RET", 'N', 6, 2},
        {"PORC_IVA", 'N', 6, 2}, {"GRUPO", 'C', 40, 0}};
    for (const char* company : {"EMP01", "EMP02"})
        for (const char* name : {"todos", "todoscxc", "todoscxp"}) {
            DbfReader r(table(launch() / company, name));
            for (const auto& w : widths) {
                // The lookup is by name, so the order of the fields is not checked here. The
                // assertion must come before the index is used on the next line.
                auto i = r.schema().find(w.name);
                ASSERT_TRUE(i) << company << " " << name << " " << w.name;
                const FieldDef& f = r.schema()[*i];
                EXPECT_EQ(std::make_tuple(f.type, f.length, f.decimals), std::make_tuple(w.type, w.length, w.decimals))
                    << company << " " << name << " " << w.name;
            }
            for (int format : {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 1043, 1044})
                EXPECT_TRUE(r.schema().has("cpt" + std::to_string(format).substr(2))) << format;
        }
    // This is the --movimientos value given in SetUpTestSuite; the two must change together.
    EXPECT_EQ(DbfReader(table(launch() / "EMP01", "todos")).layout().recordCount, 2000u);
}

// Every identification number carries its check digit; every movement's
// account is a postable account of the chart; every developed format finds
// movements of its group with a concept where the format has concepts.
TEST_F(TestDemoInstallation, MovementsAgreeWithTheChartAndTheParameters) {
    for (const char* company : {"EMP01", "EMP02"}) {
        fs::path folder = launch() / company;
        // The columns come back in the order asked for, so 0 is the account code and 1 is aplica.
        // An account with an empty aplica is taken as postable.
        Table chart = readTable(table(folder, "tmmae"), {"codigo", "aplica"});
        std::set<std::string> postable;
        for (size_t r = 0; r < chart.rowCount(); ++r)
            if (chart.at(r, 1).trimmed().empty()) postable.insert(std::string(chart.at(r, 0).trimmed()));

        std::map<std::string, size_t> inGroup, withConcept;
        // Both counters are checked after the loops, so that the checks on check digits and keys
        // cannot pass merely because no row reached them.
        size_t checked = 0, withoutThirdParty = 0;
        for (const char* name : {"todos", "todoscxc", "todoscxp"}) {
            DbfReader reader(table(folder, name));
            std::vector<std::string> columns = {"nid", "dv", "codigo", "grupo", "cuenta"};
            const char* groups[] = {"01", "02", "03", "04", "05", "06", "07", "08",
                                    "09", "10", "11", "12", "43", "44", "45"};
            // Appended after the five fixed columns in the order of groups, so the concept of
            // groups[g] is column 5 + g: "01" is at 5 and "43" at 17. Adding a fixed column means
            // moving that offset too.
            for (const char* g : groups) columns.push_back(std::string("cpt") + g);
            Table t = reader.read(columns);
            for (size_t r = 0; r < t.rowCount(); ++r) {
                std::string nid(t.at(r, 0).trimmed());
                // A movement may lack an identification number; it is then left out of the digit
                // check but still goes through the account and group checks.
                if (!nid.empty()) {
                    ASSERT_EQ(t.at(r, 1).asNumber().toInt64Rounded(), checkDigit(nid))
                        << company << " " << name << " " << nid;
                    ++checked;
                }
                std::string codigo(t.at(r, 2).trimmed());
                ASSERT_TRUE(postable.count(codigo)) << company << " " << name << " " << codigo;
                std::string_view grupo = t.at(r, 3).trimmed();
                ASSERT_FALSE(grupo.empty());
                // The field holds two-digit group codes written one after another, so its length
                // must be even.
                ASSERT_EQ(grupo.size() % 2, 0u) << grupo;
                if (keyedWithoutThirdParty(t.at(r, 4).trimmed())) ++withoutThirdParty;
                for (size_t g = 0; g < std::size(groups); ++g) {
                    if (grupo.find(groups[g]) == std::string_view::npos) continue;
                    ++inGroup[groups[g]];
                    if (!t.at(r, 5 + g).trimmed().empty()) ++withConcept[groups[g]];
                }
            }
        }
        EXPECT_GT(checked, 1000u) << company;
        EXPECT_GT(withoutThirdParty, 0u) << company << ": no movement keyed 00000 for the rule of 1002, 1008, 1009";
        for (const char* g :
             {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12", "43", "44", "45"}) {
            EXPECT_GT(inGroup[g], 0u) << company << " group " << g;
            bool conceptless = std::string(g) == "05" || std::string(g) == "06" || std::string(g) == "10";
            // Equality makes this all or nothing: in groups 05, 06 and 10 no movement may carry a
            // concept, and in the others every movement counted must carry one.
            EXPECT_EQ(withConcept[g], conceptless ? 0u : inGroup[g]) << company << " group " << g;
        }

        // The parameter tables name accounts of the chart, and FORM1001 maps
        // each postable account once.
        Table form = readTable(table(folder, "FORM1001"));
        EXPECT_GT(form.rowCount(), 150u);
        std::set<std::string> codes;
        for (size_t r = 0; r < form.rowCount(); ++r) {
            std::string code(form.at(r, form.column("codval")).trimmed());
            EXPECT_TRUE(postable.count(code)) << code;
            // Inserting a code already in the set returns false, which is how a repeated account
            // is caught.
            EXPECT_TRUE(codes.insert(code).second) << code;
            std::string_view side = form.at(r, form.column("deducion")).trimmed();
            EXPECT_TRUE(side == "PAG" || side == "DED") << side;
            EXPECT_TRUE(form.at(r, form.column("montoval")).asNumber().isZero());
        }
        EXPECT_EQ(form.schema()[3].name, "MONTOVAL");

        Table minimum = readTable(table(folder, "valormin"));
        // Rows are found by position below, format 1043 at 1043 - 1001 = 42, so a wrong count has
        // to stop the test first. The first column is then compared with the format's name to
        // confirm the order.
        ASSERT_EQ(minimum.rowCount(), 55u);
        for (int format : {1001, 1007, 1008, 1009, 1043}) {
            const Value& m = minimum.at(static_cast<size_t>(format - 1001), minimum.column("monto1"));
            EXPECT_EQ(minimum.at(static_cast<size_t>(format - 1001), 0).trimmed(), "form" + std::to_string(format));
            EXPECT_GT(m.asNumber(), Decimal::fromInt(0)) << format;
        }
    }
}

TEST_F(TestDemoInstallation, SameSeedSameBytes) {
    TempDir again;
    // The options must repeat those of SetUpTestSuite exactly. The folder differs on purpose of
    // the comparison: the bytes may not depend on where the installation is written.
    ASSERT_EQ(makeDemo(again.path(), "--movimientos 2000 --semilla 11"), 0);
    for (const char* name : {"EMP01/todos.dbf", "EMP02/todos.dbf", "EMP01/TRACON05.DBF", "EMP01/tmdir.dbf"})
        EXPECT_TRUE(fileops::readFile(launch() / name) == fileops::readFile(again.path() / name)) << name;

    TempDir other;
    ASSERT_EQ(makeDemo(other.path(), "--movimientos 2000 --semilla 12"), 0);
    // A different seed must change the movements; otherwise the equalities above would also hold
    // for a maker that ignored the seed.
    EXPECT_FALSE(fileops::readFile(launch() / "EMP01/todos.dbf") ==
                 fileops::readFile(other.path() / "EMP01/todos.dbf"));
}

// The movements are drawn on one thread and formatted on several, in batches
// of 16384: a company of three batches must come out the same however many
// threads share them.
TEST(TestDemoThreads, ThreadsDoNotChangeTheBytes) {
    TempDir one, several;
    // 40000 movements make batches of 16384, 16384 and 7232, so the last one is partial. The
    // second run asks for five threads, more than there are batches.
    ASSERT_EQ(makeDemo(one.path(), "--movimientos 40000 --hilos 1"), 0);
    ASSERT_EQ(makeDemo(several.path(), "--movimientos 40000 --hilos 5"), 0);
    for (const char* name : {"EMP01/todos.dbf", "EMP01/ALLTRACON.DBF", "EMP01/TRACON01.DBF", "EMP01/TRACON12.DBF",
                             "EMP02/todos.dbf", "EMP02/TMTRACON.07"})
        EXPECT_TRUE(fileops::readFile(one.path() / name) == fileops::readFile(several.path() / name)) << name;
}

TEST_F(TestDemoInstallation, BatchProgramStartsOnBothCompanies) {
    for (const char* company : {"EMP01", "EMP02"}) {
        std::string out;
        // The batch program is given only the company's name, so it is started from the launch
        // folder. It works on the shared installation, not on a copy, and whatever it changes
        // there is seen by the suite's later tests.
        EXPECT_EQ(runCommand("cd '" + launch().string() + "' && '" + kCli + "' " + company + " iniciar 2>&1", &out), 0)
            << out;
        EXPECT_TRUE(fs::is_directory(launch() / company / "exogena")) << company;
    }
}

// Each refusal must end with status 2, whether the value is too large, zero, not a number or the
// option unknown.
TEST(TestDemoArguments, RefusesWhatItCannotWrite) {
    TempDir dir;
    std::string out;
    EXPECT_EQ(makeDemo(dir.path() / "x", "--movimientos 10000001", &out), 2) << out;
    EXPECT_EQ(makeDemo(dir.path() / "x", "--hilos 0", &out), 2) << out;
    EXPECT_EQ(makeDemo(dir.path() / "x", "--movimientos mil", &out), 2) << out;
    EXPECT_EQ(makeDemo(dir.path() / "x", "--color", &out), 2) << out;
    // Only tax year 2025's books are kept closed for its formats.
    EXPECT_EQ(makeDemo(dir.path() / "x", "--ag 2024", &out), 2) << out;
    // All the attempts name the same folder, which never existed, so its absence shows that the
    // arguments are refused before anything is created.
    EXPECT_FALSE(fs::exists(dir.path() / "x"));
}

}  // namespace
