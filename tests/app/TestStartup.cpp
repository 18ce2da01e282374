// Start-up of a company: what a first start provisions, the upgrades of old tables, what stops it.
#include <gtest/gtest.h>

#include <chrono>

#include <sstream>

#include "Cli.h"
#include "CodePage.h"
#include "DbfBytes.h"
#include "DbfReader.h"
#include "DbfWriter.h"
#include "FileNames.h"
#include "FailingFileSystem.h"
#include "FileOps.h"
#include "FolderSnapshot.h"
#include "FormatRegistry.h"
#include "Layouts.h"
#include "Platform.h"
#include "RecordingNotifier.h"
#include "Startup.h"
#include "TableError.h"
#include "TempDir.h"
#include "Version.h"

using namespace quenara;
using namespace quenara::test;
namespace fs = std::filesystem;

namespace {

// One row of the control table to be written. The two first members are its columns, while deleted
// is not a column: it travels beside the table to writeDbf. Its default lets a test list just the
// code and the date, and add true for a deleted record.
struct ControlRecord {
    std::string camino;
    Date fechaIni;
    bool deleted = false;
};

// Writes the records in the order given, which matters because the start year is taken from the
// first record that matches. The flags are gathered in step with the rows, so flag i belongs to
// row i.
void writeControlTable(const fs::path& file, const std::vector<ControlRecord>& records) {
    Table t(Schema({FieldDef::text("camino", 10), FieldDef::date("fecha_ini")}));
    std::vector<bool> deleted;
    for (const auto& r : records) {
        t.appendRow({Value::text(r.camino), Value::date(r.fechaIni)});
        deleted.push_back(r.deleted);
    }
    // A deleted record still goes into the file, carrying its mark, so the reading side has to
    // skip it by itself.
    writeDbf(file, t, &deleted);
}

// A launch folder as the accounting system leaves it: TMCTL.ORG, the
// templates and the company folder EMP01.
struct LaunchFolder {
    // The order of these members matters: launch and company are initialised from dir, and members
    // are initialised in the order they are declared.
    TempDir dir;
    fs::path launch = dir.path();
    fs::path company = dir / "EMP01";

    // EMP01 starts in 2009 and stands second, behind EMP00 with 2001. A start year of 2009
    // therefore shows that the record was looked up by its code, not taken from the top of the
    // table.
    LaunchFolder() {
        writeControlTable(launch / "TMCTL.ORG",
                          {{"EMP00", Date::fromYmd(2001, 1, 1)}, {"EMP01", Date::fromYmd(2009, 7, 1)}});
        writeTemplates(launch);
        fs::create_directory(company);
    }
};

// Starts with three arguments only, so startUp's folder of installed templates keeps its default.
// The test of the installed templates calls startUp itself to give that fourth argument.
StartupResult start(const LaunchFolder& f, RecordingNotifier& n, std::vector<std::string> args = {"EMP01"}) {
    return startUp(args, f.launch, n);
}

// Returns one text column in row order, as strings that do not depend on the table, so that a
// single comparison checks the names, their number and their order.
std::vector<std::string> names(const Table& t, const char* column) {
    std::vector<std::string> out;
    for (size_t r = 0; r < t.rowCount(); ++r) out.emplace_back(t.at(r, t.column(column)).asText());
    return out;
}

// Both ends are included, and numbers below 10 get one zero: formNames(9, 10) gives form1009 and
// form1010. This holds for 1 to 99; if first is greater than last, the list is empty.
std::vector<std::string> formNames(int first, int last) {
    std::vector<std::string> out;
    for (int n = first; n <= last; ++n) out.push_back("form10" + std::string(n < 10 ? "0" : "") + std::to_string(n));
    return out;
}

// Writes the names in the given order, with amounts 10, 20, 30 and so on in the second column and
// the other columns blank. Since rows added by start-up carry 0, the amounts tell old rows from
// new ones.
void writeValormin(const fs::path& file, const std::vector<std::string>& nombres) {
    Table t(valorminSchema());
    int i = 0;
    for (const auto& n : nombres) {
        t.appendBlankRow();
        t.at(t.rowCount() - 1, 0) = Value::text(n);
        // The counter goes up before it is multiplied, so the first row gets 10 and not 0, which
        // could not be told from an added row.
        t.at(t.rowCount() - 1, 1) = Value::number(++i * 10);
    }
    writeDbf(file, t);
}

// FORM1001 or FORM1043 as an older installation left it: montoval N(16,0)
// fourth, optionally without deducion and porcenta.
void writeOldParameterTable(const fs::path& file, bool withDeducion, bool withPorcenta, int montovalDecimals) {
    // The four columns that are written in every case. montoval stands at index 3, and the upgrade
    // has to leave it there while it widens it.
    Schema s({FieldDef::text("codval", 24), FieldDef::text("cptval", 4), FieldDef::text("tipoval", 30),
              FieldDef::numeric("montoval", 16, montovalDecimals)});
    // The optional columns are appended in this order, and the row lambda below pushes its values
    // in the same order under the same conditions. Changing one without the other would put a
    // value under the wrong column.
    if (withDeducion) s.add(FieldDef::text("deducion", 3));
    if (withPorcenta) s.add(FieldDef::numeric("porcenta", 6, 2));
    Table t(s);
    auto row = [&](const char* code, const char* cpt, long long monto) {
        std::vector<Value> r = {Value::text(code), Value::text(cpt), Value::text(""), Value::number(monto)};
        if (withDeducion) r.push_back(Value::text("DED"));
        if (withPorcenta) r.push_back(Value::number(40));
        t.appendRow(std::move(r));
    };
    // This amount has sixteen digits and fills N(16,0) completely. After the upgrade to N(20,2)
    // there are 20 - 2 - 1 = 17 places before the point, so it must come through without losing a
    // digit. The next row does the same for a negative sign.
    row("5.1.05", "5001", 1234567890123456LL);
    row("5.1.10", "5002", -99);
    row("5.2", "5003", 7);
    // The third row is marked deleted, so that a rewrite of the table has to carry over both the
    // mark and the values of that row.
    std::vector<bool> deleted = {false, false, true};
    writeDbf(file, t, &deleted, DbfWriteOptions{0x03});
}

}  // namespace

TEST(TestStartup, FirstStartProvisionsTheCompanyFolder) {
    LaunchFolder f;
    RecordingNotifier n;
    StartupResult r = start(f, n);
    ASSERT_EQ(r.outcome, Outcome::Done);
    // The fields below are read through the workspace, so the test has to end here if there is
    // none.
    ASSERT_TRUE(r.workspace);
    const Workspace& ws = *r.workspace;
    EXPECT_EQ(ws.launchFolder, f.launch);
    EXPECT_EQ(ws.companyFolder, f.company);
    EXPECT_EQ(ws.outputFolder, f.company / "exogena");
    EXPECT_EQ(ws.companyFolderText(), (f.launch / "EMP01").string());
    // The text form ends in a slash, which the path itself does not have. The notice to the user
    // is built from this text.
    EXPECT_EQ(ws.outputFolderText(), (f.company / "exogena").string() + "/");
    EXPECT_EQ(ws.companyCode, "EMP01");
    EXPECT_EQ(ws.startYear, 2009);
    EXPECT_FALSE(ws.windowsLayout);
    EXPECT_TRUE(fs::is_directory(f.company / "exogena"));
    EXPECT_TRUE(fs::is_empty(f.company / "exogena"));

    ASSERT_EQ(n.entries.size(), 1u);
    EXPECT_EQ(n.entries[0].kind, "aviso");
    EXPECT_EQ(n.entries[0].text, "Las Tablas de los reportes se guardaran En " + ws.outputFolderText());

    // A parameter table for every format and a header table for those that
    // have one, each a copy of its template.
    int forms = 0, headers = 0, withHeader = 0;
    // The expected tables come from the format registry, and the counts made here are used again
    // for the number of entries in the folder at the end.
    for (int format : parameterFormats()) {
        if (hasHeaderTable(format)) ++withHeader;
        for (const std::string& name : {parameterTableName(format), headerTableName(format)}) {
            // A FORM table is expected for each format of the list, an ENCA table only where the
            // registry gives the format one. The check compares existence with expectation, so a
            // header table too many fails just as a missing one does.
            const bool expected = name.starts_with("FORM") || hasHeaderTable(format);
            ASSERT_EQ(fs::exists(f.company / name), expected) << name;
            if (!expected) continue;
            (name.starts_with("FORM") ? forms : headers)++;
            EXPECT_EQ(readBytes(f.company / name), readBytes(f.launch / templateName(name))) << name;
            EXPECT_TRUE(fs::exists(f.launch / templateName(name))) << "the template stays";
        }
    }
    EXPECT_EQ(forms, static_cast<int>(parameterFormats().size()));
    EXPECT_EQ(headers, withHeader);
    // These two names are fixed here and do not come from the registry. An error in hasHeaderTable
    // that start-up shares would pass the loop above, but not these lines.
    EXPECT_TRUE(fs::exists(f.company / "ENCA1012.DBF"));
    EXPECT_FALSE(fs::exists(f.company / "ENCA1013.DBF"));

    DbfReader valormin(f.company / "valormin.dbf");
    EXPECT_EQ(valormin.schema(), valorminSchema());
    Table v = valormin.read();
    // A new table ends at form1055. The completion of an existing table goes one further, to
    // form1056, so the two limits must not be merged.
    EXPECT_EQ(names(v, "nombre"), formNames(1, 55));
    for (size_t row = 0; row < v.rowCount(); ++row) {
        EXPECT_EQ(v.at(row, v.column("monto1")), Value::number(0));
        EXPECT_EQ(v.at(row, v.column("monto2")), Value::number(0));
        EXPECT_TRUE(v.at(row, v.column("fecha")).asDateTime().empty());
    }
    // Nothing but the tables, valormin, the output folder and the run lock.
    EXPECT_TRUE(fs::is_regular_file(f.company / "QUENARA.LCK"));
    // Counts the direct entries of the folder only; what lies inside exogena does not enter the
    // sum.
    EXPECT_EQ(std::distance(fs::directory_iterator(f.company), fs::directory_iterator()), forms + headers + 1 + 1 + 1);
}

TEST(TestStartup, ASecondStartChangesNothing) {
    LaunchFolder f;
    RecordingNotifier n;
    ASSERT_EQ(start(f, n).outcome, Outcome::Done);
    // The company folder lies inside the launch folder, so this one snapshot covers both, along
    // with the output folder.
    const auto before = snapshot(f.launch);
    // Without this the notice of the first start would still be in the list, and the count of one
    // below would fail.
    n.clear();
    StartupResult again = start(f, n);
    ASSERT_EQ(again.outcome, Outcome::Done);
    EXPECT_EQ(snapshot(f.launch), before);  // every file, byte for byte
    ASSERT_EQ(n.entries.size(), 1u);
    EXPECT_EQ(n.entries[0].text, "Las Tablas de los reportes se guardaran En " + again.workspace->outputFolderText());
}

// A run the system killed leaves the temporary files of its writes; start-up
// removes those whose process is gone from the launch, company and output
// folders, and nothing else: not a running process's, not a similar name.
TEST(TestStartup, RemovesTheTemporaryFilesOfRunsThatAreGone) {
    // The running process is the test itself, so its number surely belongs to a live process while
    // start-up looks at the files.
    const std::string gone = std::to_string(goneProcessId()), running = std::to_string(platform::currentProcessId());
    LaunchFolder f;
    const fs::path output = f.company / "exogena";
    // The output folder is made ahead of start-up because some of the leftovers have to lie in it
    // already.
    fs::create_directory(output);
    struct Leftover {
        fs::path file;
        bool removed;
    };
    // The names that go have a file name, then .tmp, the process number and two more numbers
    // joined by underscores. The rest break that form in one place each: 99999 is accepted as the
    // last number but the six digits of 123456 are not, and a zero before the process number,
    // capital letters, a further extension or an empty file name also keep the file.
    const std::vector<Leftover> leftovers = {
        {f.launch / ("FORM1001.DBF.tmp" + gone + "_0_4711"), true},
        {f.company / ("ALLTRACON.DBF.tmp" + gone + "_12_0"), true},
        {output / ("form1001.xls.tmp" + gone + "_3_99999"), true},
        {f.company / ("ALLTRACON1.DBF.tmp" + running + "_0_4711"), false},
        {output / ("form1001.xls.tmp" + running + "_3_99999"), false},
        {f.company / "notas.tmp", false},
        {f.company / ("notas.tmp" + gone), false},
        {f.company / ("notas.tmp" + gone + "_1"), false},
        {f.company / ("notas.tmp" + gone + "_1_2.bak"), false},
        {f.company / ("notas.tmp" + gone + "_1_123456"), false},
        {f.company / ("notas.tmp0" + gone + "_1_2"), false},
        {f.company / ("notas.TMP" + gone + "_1_2"), false},
        {f.company / (".tmp" + gone + "_1_2"), false},
    };
    // Two hours is old enough for removal, as the first three files show. The files that stay are
    // given the same age, so it is their name or their running process that keeps them.
    const auto twoHoursAgo = fs::file_time_type::clock::now() - std::chrono::hours(2);
    for (const auto& l : leftovers) {
        writeBytes(l.file, "restos");
        // The time is set after the content, because writing the file sets it to the present.
        fs::last_write_time(l.file, twoHoursAgo);
    }
    // One written a minute ago may belong to a run of another machine that
    // shares the folder: it stays.
    const fs::path fresh = f.company / ("TMDIRX1.DBF.tmp" + gone + "_0_7");
    writeBytes(fresh, "restos");
    fs::last_write_time(fresh, fs::file_time_type::clock::now() - std::chrono::minutes(1));
    // A folder of that name, and a file below the folders, are not ours either.
    const fs::path folder = f.company / ("viejo.tmp" + gone + "_0_1"), below = output / "anexos";
    fs::create_directories(folder);
    fs::create_directories(below);
    writeBytes(below / ("form1001.xls.tmp" + gone + "_0_1"), "restos");

    RecordingNotifier n;
    ASSERT_EQ(start(f, n).outcome, Outcome::Done);
    // Checks both directions: a file marked for removal must be gone, and one that is not must
    // still be there.
    for (const auto& l : leftovers) EXPECT_EQ(fs::exists(l.file), !l.removed) << l.file;
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::exists(below / ("form1001.xls.tmp" + gone + "_0_1")));
}

// A record matches when its code begins with the one asked for. With 010 before 01, the code 01
// takes the year of 010, 2009; in the opposite order it takes 2015. No match, or a match without a
// date, gives 0.
TEST(TestStartup, StartYearComesFromTheFirstRecordBeginningWithTheCode) {
    struct Case {
        const char* what;
        std::vector<ControlRecord> records;
        const char* code;
        int year;
    };
    // The two years differ so that the result tells which record was chosen.
    const Date y2009 = Date::fromYmd(2009, 12, 31), y2015 = Date::fromYmd(2015, 1, 1);
    const std::vector<Case> cases = {
        {"a longer code first wins", {{"010", y2009}, {"01", y2015}}, "01", 2009},
        {"the exact code first wins", {{"01", y2015}, {"010", y2009}}, "01", 2015},
        {"blanks trimmed on both sides", {{"  02", y2009}}, " 02 ", 2009},
        {"code absent", {{"01", y2015}}, "03", 0},
        {"a record shorter than the code", {{"0", y2015}}, "01", 0},
        {"a deleted record is skipped", {{"01", y2009, true}, {"01", y2015}}, "01", 2015},
        {"a record without a date", {{"01", Date{}}}, "01", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeControlTable(dir / "TMCTL.ORG", c.records);
        EXPECT_EQ(companyStartYear(dir / "TMCTL.ORG", c.code), c.year);
    }

    // Start-up goes on without the company's record: year 0.
    LaunchFolder f;
    // This replaces the control table written by LaunchFolder, so EMP01 keeps its folder but loses
    // its record. The first start below finds 010 through the code 01 and gets 2009; the second
    // finds nothing for EMP01 and gets 0.
    writeControlTable(f.launch / "TMCTL.ORG", {{"010", y2009}, {"OTRA", y2015}});
    fs::create_directory(f.launch / "01");
    RecordingNotifier n;
    StartupResult r = start(f, n, {"01", "x", "1", "12", ""});  // the other four arguments are ignored
    ASSERT_EQ(r.outcome, Outcome::Done);
    EXPECT_EQ(r.workspace->startYear, 2009);
    r = start(f, n);
    ASSERT_EQ(r.outcome, Outcome::Done);
    EXPECT_EQ(r.workspace->startYear, 0);
}

// A company code with a letter outside ASCII finds its folder and its
// control record, whose text is in the table's code page; a code the table
// cannot hold is told, not taken silently for a company without a record.
TEST(TestStartup, ACompanyCodeWithAnAccentedLetterFindsItsRecordAndItsFolder) {
    const struct {
        const char* what;
        const char* code;    // as given, in UTF-8
        const char* folder;  // on disk, in UTF-8
        int year;
        const char* told;  // an "info" message, or empty
    } cases[] = {
        {"the same spelling", "AÑO1", "AÑO1", 2009, ""},
        {"the folder in lower case", "AÑO1", "año1", 2009, ""},
        {"a letter the table's code page lacks", "AΩO1", "AΩO1", 0,
         "El código de empresa \"AΩO1\" tiene caracteres que la tabla de control "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // The code is stored in the table's own bytes: Ñ is one byte in Cp1252 and two in UTF-8,
        // so AÑO1 takes four bytes here and five as an argument. Compared without conversion, the
        // two would not match.
        writeControlTable(dir / "TMCTL.ORG", {{"EMP00", Date::fromYmd(2001, 1, 1)},
                                              {fromUtf8("AÑO1", CodePage::Cp1252), Date::fromYmd(2009, 7, 1)}});
        writeTemplates(dir.path());
        fs::create_directory(dir.path() / platform::pathFromUtf8(c.folder));
        RecordingNotifier n;
        // A code that the table cannot hold does not stop the start: the outcome is still Done,
        // with year 0 and one message.
        StartupResult r = startUp({c.code}, dir.path(), n);
        ASSERT_EQ(r.outcome, Outcome::Done) << (n.entries.empty() ? "" : n.entries.back().text);
        EXPECT_EQ(r.workspace->startYear, c.year);
        // The workspace holds the folder as it is spelled on disk: AÑO1 as the code gives año1
        // when that is the name of the folder.
        EXPECT_EQ(r.workspace->companyFolder, dir.path() / platform::pathFromUtf8(c.folder));
        const auto told = n.of("info");
        if (*c.told) {
            ASSERT_EQ(told.size(), 1u);
            // Only the beginning of the message is compared; a result of 0 from rfind with start 0
            // means that the text starts with it.
            EXPECT_EQ(told[0].text.rfind(c.told, 0), 0u) << told[0].text;
        } else {
            // The text after the check is evaluated only when the check fails, so told[0] is not
            // touched while the list is empty.
            EXPECT_TRUE(told.empty()) << told[0].text;
        }
    }
}

TEST(TestStartup, WindowsLayoutIsACompanyFolderHoldingTracon00) {
    LaunchFolder f;
    RecordingNotifier n;
    ASSERT_EQ(start(f, n).outcome, Outcome::Done);
    // The tables made by the first start do not count as this layout, so the answer can change
    // below only through the added file.
    EXPECT_FALSE(start(f, n).workspace->windowsLayout);
    // The file is empty and its name is in mixed case: its presence decides, not its content.
    writeBytes(f.company / "Tracon00.dbf", "");
    EXPECT_TRUE(start(f, n).workspace->windowsLayout);
}

TEST(TestStartup, LeftoverTablesAreMovedOnlyWhereTheCompanyLacksThem) {
    LaunchFolder f;
    Table leftover(
        Schema({FieldDef::text("codvimp", 24), FieldDef::text("cptvimp", 4), FieldDef::text("tipovimp", 30)}));
    leftover.appendRow({Value::text("2.4.08"), Value::text("1005"), Value::text("dejada")});
    writeDbf(f.launch / "FORM1005.DBF", leftover);
    writeDbf(f.launch / "enca1003.dbf", Table(headerTableSchema()));  // any spelling
    // The bytes are kept before start-up, because afterwards the file is no longer in the launch
    // folder to compare with.
    const std::string leftoverBytes = readBytes(f.launch / "FORM1005.DBF");
    const std::string headerBytes = readBytes(f.launch / "enca1003.dbf");
    // Beside a table the company already has, a leftover stays where it is.
    writeDbf(f.launch / "FORM1006.DBF", leftover);
    // The company's table has no rows while the leftover has one, so an overwrite in either
    // direction would change the bytes compared at the end.
    writeDbf(f.company / "FORM1006.DBF", Table(parameterTableSchema(1006)), nullptr, DbfWriteOptions{0x03});
    const std::string launch1006 = readBytes(f.launch / "FORM1006.DBF");
    const std::string company1006 = readBytes(f.company / "FORM1006.DBF");

    RecordingNotifier n;
    ASSERT_EQ(start(f, n).outcome, Outcome::Done);
    EXPECT_EQ(readBytes(f.company / "FORM1005.DBF"), leftoverBytes);
    EXPECT_FALSE(findFile(f.launch, "FORM1005.DBF"));
    // findFile looks for the name in any spelling, so the test does not fix how the moved table is
    // written on disk.
    EXPECT_EQ(readBytes(*findFile(f.company, "ENCA1003.DBF")), headerBytes);
    EXPECT_FALSE(findFile(f.launch, "ENCA1003.DBF"));
    EXPECT_EQ(readBytes(f.launch / "FORM1006.DBF"), launch1006);
    EXPECT_EQ(readBytes(f.company / "FORM1006.DBF"), company1006);
}

// The templates installed with the program stand in for those the launch
// folder lacks; the launch folder's own still come first.
TEST(TestStartup, TemplatesMissingFromTheLaunchFolderComeFromTheInstalledOnes) {
    TempDir installedDir;
    const fs::path installed = installedDir / "share" / "quenara";
    fs::create_directories(installed);
    writeTemplates(installed);
    // Told apart from the launch folder's by the year of their last update.
    for (const auto& e : fs::directory_iterator(installed)) {
        std::string bytes = readBytes(e.path());
        bytes[1] = 99;
        writeBytes(e.path(), bytes);
    }
    {
        LaunchFolder f;
        // One parameter template and one header template are taken away, so that both kinds have
        // to come from the installed folder. ENCA1011 stays in both places and shows which one
        // comes first.
        fs::remove(f.launch / "FORM1055.ORG");
        fs::remove(f.launch / "ENCA1012.ORG");
        RecordingNotifier n;
        ASSERT_EQ(startUp({"EMP01"}, f.launch, n, installed).outcome, Outcome::Done);
        EXPECT_EQ(readBytes(f.company / "FORM1055.DBF"), readBytes(installed / "FORM1055.ORG"));
        EXPECT_EQ(readBytes(f.company / "ENCA1012.DBF"), readBytes(installed / "ENCA1012.ORG"));
        EXPECT_EQ(readBytes(f.company / "ENCA1011.DBF"), readBytes(f.launch / "ENCA1011.ORG"));
        // The installed template goes straight into the company folder; the launch folder is not
        // filled up with it.
        EXPECT_FALSE(fs::exists(f.launch / "FORM1055.ORG"));
    }
    // Missing from both, or no installed folder: the stop names the launch
    // folder's template, where the accountant looks for it.
    for (const fs::path& elsewhere : {installedDir / "vacia", installedDir / "no-existe"}) {
        SCOPED_TRACE(elsewhere.string());
        // Only the empty folder is made, so the other one really does not exist. On the second
        // round it is already there, which create_directories accepts without an error.
        fs::create_directories(installedDir / "vacia");
        LaunchFolder f;
        fs::remove(f.launch / "FORM1055.ORG");
        const auto before = snapshot(f.launch);
        RecordingNotifier n;
        EXPECT_EQ(startUp({"EMP01"}, f.launch, n, elsewhere).outcome, Outcome::Stopped);
        ASSERT_EQ(n.entries.size(), 1u);
        EXPECT_EQ(n.entries[0].text, "No se encontró la plantilla " + (f.launch / "FORM1055.ORG").string());
        // One missing template must leave nothing behind, not even the tables whose own templates
        // are present.
        EXPECT_EQ(snapshot(f.launch), before);
    }
}

TEST(TestStartup, MinimumAmountsAreCompletedUpToForm1056) {
    struct Case {
        const char* what;
        std::vector<std::string> nombres;
        std::vector<std::string> after;  // empty: the file stays byte for byte
    };
    auto plus = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Rows are added where the greatest name is form1012, and then from 13 to 56, even if earlier
    // names are missing: form1012 and form1003 give 2 + 44 = 46 rows. With form1013 or form1055 as
    // the greatest, or without rows, the file is not changed.
    const std::vector<Case> cases = {
        {"form1001 to form1012", formNames(1, 12), formNames(1, 56)},
        {"form1001 to form1055", formNames(1, 55), {}},
        {"greatest name in text order", {"form1012  ", "form1003"}, plus({"form1012", "form1003"}, formNames(13, 56))},
        {"greatest at 13", {"form1013"}, {}},
        {"no rows", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LaunchFolder f;
        writeValormin(f.company / "VALORMIN.DBF", c.nombres);
        const std::string before = readBytes(f.company / "VALORMIN.DBF");
        RecordingNotifier n;
        ASSERT_EQ(start(f, n).outcome, Outcome::Done);
        EXPECT_FALSE(fs::exists(f.company / "valormin.dbf"));  // found whatever its spelling
        if (c.after.empty()) {
            EXPECT_EQ(readBytes(f.company / "VALORMIN.DBF"), before);
            continue;
        }
        Table v = readTable(f.company / "VALORMIN.DBF");
        EXPECT_EQ(names(v, "nombre"), c.after);
        for (size_t row = 0; row < v.rowCount(); ++row) {
            // Rows that were there keep their amounts and added ones get 0. With twelve old names,
            // row 11 must still hold 120 and row 12, the first new one, 0.
            long long expected = row < c.nombres.size() ? static_cast<long long>(row + 1) * 10 : 0;
            EXPECT_EQ(v.at(row, v.column("monto1")), Value::number(expected)) << row;
        }
    }
}

TEST(TestStartup, OldParameterTablesGainDeducionPorcentaAndTwoDecimals) {
    struct Case {
        const char* what;
        bool withDeducion, withPorcenta;
        int montovalDecimals;
        const char* deducion;  // expected in every row
        int porcenta;
    };
    // PAG and 100 are what the upgrade fills in for a missing column. DED and 40 are what
    // writeOldParameterTable wrote, so where the column existed its values must survive the
    // rewrite.
    for (const auto& c : {Case{"neither field, montoval N(16,0)", false, false, 0, "PAG", 100},
                          Case{"porcenta missing", true, false, 0, "DED", 100},
                          Case{"only the width missing", true, true, 0, "DED", 40}}) {
        SCOPED_TRACE(c.what);
        LaunchFolder f;
        for (const char* name : {"FORM1001.DBF", "FORM1043.DBF"})
            writeOldParameterTable(f.company / name, c.withDeducion, c.withPorcenta, c.montovalDecimals);
        RecordingNotifier n;
        ASSERT_EQ(start(f, n).outcome, Outcome::Done);
        for (const char* name : {"FORM1001.DBF", "FORM1043.DBF"}) {
            SCOPED_TRACE(name);
            // Loaded as a StoredTable because the deletion marks are compared along with the rows.
            StoredTable t = StoredTable::load(f.company / name);
            const Schema& s = t.rows().schema();
            // The columns are read by index from here on, so a wrong number of them has to end the
            // test first.
            ASSERT_EQ(s.size(), 6u);
            EXPECT_EQ(s[3], FieldDef::numeric("montoval", 20, 2));
            EXPECT_EQ(s[4], FieldDef::text("deducion", 3));
            EXPECT_EQ(s[5], FieldDef::numeric("porcenta", 6, 2));
            EXPECT_EQ(t.deleted(), (std::vector<bool>{false, false, true}));
            const std::vector<long long> montos = {1234567890123456LL, -99, 7};
            for (size_t row = 0; row < 3; ++row) {
                EXPECT_EQ(t.rows().at(row, 3), Value::number(montos[row]));
                EXPECT_EQ(t.rows().at(row, 4), Value::text(c.deducion));
                EXPECT_EQ(t.rows().at(row, 5), Value::number(c.porcenta));
            }
            EXPECT_EQ(t.rows().at(1, 0), Value::text("5.1.10"));
        }
        // The upgrade must recognise its own result: a further start finds six columns with the
        // new width and writes nothing.
        const auto before = snapshot(f.launch);
        ASSERT_EQ(start(f, n).outcome, Outcome::Done);
        EXPECT_EQ(snapshot(f.launch), before);
    }
}

// Every stop names what is missing or wrong and leaves the folders as they were.
TEST(TestStartup, StopsWithAMessageAndWritesNothing) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        // The preparation and the expected text are functions because the launch folder, and with
        // it each path, exists only once the loop has made it.
        std::function<void(const LaunchFolder&)> prepare;
        std::function<std::string(const LaunchFolder&)> named;
    };
    auto nothing = [](const LaunchFolder&) {};
    // The inner lambda keeps its own copy of the text, since it is called long after the parameter
    // is gone.
    auto text = [](std::string s) { return [s](const LaunchFolder&) { return s; }; };
    const std::vector<Case> cases = {
        {"no argument", {}, nothing, text("código de la empresa")},
        {"a blank argument", {"   "}, nothing, text("código de la empresa")},
        {"no control table",
         {"EMP01"},
         [](const LaunchFolder& f) { fs::remove(f.launch / "TMCTL.ORG"); },
         [](const LaunchFolder& f) { return (f.launch / "TMCTL.ORG").string(); }},
        {"no company folder", {"EMP02"}, nothing, [](const LaunchFolder& f) { return (f.launch / "EMP02").string(); }},
        {"a company code naming a file",
         {"EMP02"},
         [](const LaunchFolder& f) { writeBytes(f.launch / "EMP02", "x"); },
         [](const LaunchFolder& f) { return (f.launch / "EMP02").string(); }},
        {"a missing parameter template",
         {"EMP01"},
         [](const LaunchFolder& f) { fs::remove(f.launch / "FORM1055.ORG"); },
         [](const LaunchFolder& f) { return (f.launch / "FORM1055.ORG").string(); }},
        {"a missing header template",
         {"EMP01"},
         [](const LaunchFolder& f) { fs::remove(f.launch / "ENCA1012.ORG"); },
         [](const LaunchFolder& f) { return (f.launch / "ENCA1012.ORG").string(); }},
        {"a code climbing out", {"../x"}, nothing, text("\"../x\"")},
        {"a code with a separator", {"a/b"}, nothing, text("\"a/b\"")},
        {"an absolute path as code", {"/tmp"}, nothing, text("\"/tmp\"")},
        {"the parent folder as code", {".."}, nothing, text("\"..\"")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LaunchFolder f;
        c.prepare(f);
        // Taken after the preparation, so that what the case itself removed or added does not
        // count as a change made by start-up.
        const auto before = snapshot(f.launch);
        RecordingNotifier n;
        StartupResult r = startUp(c.args, f.launch, n);
        EXPECT_EQ(r.outcome, Outcome::Stopped);
        EXPECT_FALSE(r.workspace);
        // The stop is the only entry, so the notice about the output folder must not have been
        // given before it.
        ASSERT_EQ(n.entries.size(), 1u);
        EXPECT_EQ(n.entries[0].kind, "alto");
        EXPECT_NE(n.entries[0].text.find(c.named(f)), std::string::npos) << n.entries[0].text;
        EXPECT_EQ(snapshot(f.launch), before);
    }
}

// A table that cannot be read or rewritten ends start-up with a message naming
// it; the table itself stays as it was.
TEST(TestStartup, ATableThatCannotBeReadOrRewrittenFailsNamingIt) {
    struct Case {
        const char* what;
        const char* file;  // in the launch folder
        std::function<void(const LaunchFolder&)> prepare;
        const char* fault;
        // False where start-up may already have provided other files before it reaches the faulty
        // table. The faulty table itself is compared in each case.
        bool writesNothing;
        bool renameFails = false;  // of FORM1001.DBF
    };
    const std::vector<Case> cases = {
        {"FORM1001 cannot be renamed over", "EMP01/FORM1001.DBF",
         [](const LaunchFolder& f) { writeOldParameterTable(f.company / "FORM1001.DBF", false, false, 0); },
         "archivo en uso", false, true},
        {"a damaged control table", "TMCTL.ORG",
         [](const LaunchFolder& f) {
             std::string b = readBytes(f.launch / "TMCTL.ORG");
             writeBytes(f.launch / "TMCTL.ORG", b.substr(0, b.size() - 5));
         },
         "truncado", true},
        {"a control table without fecha_ini", "TMCTL.ORG",
         [](const LaunchFolder& f) {
             Table t(Schema({FieldDef::text("camino", 10)}));
             t.appendRow({Value::text("EMP01")});
             writeDbf(f.launch / "TMCTL.ORG", t);
         },
         "FECHA_INI", true},
        {"a damaged valormin", "EMP01/valormin.dbf",
         [](const LaunchFolder& f) {
             writeValormin(f.company / "valormin.dbf", formNames(1, 3));
             std::string b = readBytes(f.company / "valormin.dbf");
             // The five bytes are replaced by five others, so the records keep their length and
             // the damage stays within one value. The message can then name the field and the
             // record.
             b.replace(b.find("form1002") + 10, 5, "xx.x5");  // monto1 of the second row
             writeBytes(f.company / "valormin.dbf", b);
         },
         "MONTO1 del registro 2", false},
        {"exogena is a file", "EMP01/exogena", [](const LaunchFolder& f) { writeBytes(f.company / "exogena", "x"); },
         "no es una carpeta", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LaunchFolder f;
        c.prepare(f);
        const auto before = snapshot(f.launch);
        const std::string bytes = readBytes(f.launch / c.file);
        RecordingNotifier n;
        // Declared outside the block so that the result outlives the failing file system, which is
        // needed only while start-up runs.
        StartupResult r;
        {
            FailingFileSystem disk([&](std::string_view op, const fs::path& file) {
                // Only the rename onto this one table fails, and only in the case that asks for
                // it; for the others the function returns and the operation goes on.
                if (c.renameFails && op == "rename" && file.filename() == "FORM1001.DBF")
                    throw std::runtime_error("archivo en uso");
            });
            r = start(f, n);
        }
        EXPECT_EQ(r.outcome, Outcome::Failed);
        EXPECT_FALSE(r.workspace);
        ASSERT_FALSE(n.of("alto").empty());
        // The last stop is taken because the list may hold more than one.
        const std::string message = n.of("alto").back().text;
        EXPECT_NE(message.find((f.launch / c.file).string()), std::string::npos) << message;
        EXPECT_NE(message.find(c.fault), std::string::npos) << message;
        EXPECT_EQ(readBytes(f.launch / c.file), bytes);
        // A write that fails at the rename has already made its temporary file, which must be gone
        // as well.
        EXPECT_TRUE(temporaryFiles(f.launch).empty());
        if (c.writesNothing) { EXPECT_EQ(snapshot(f.launch), before); }
    }
}

// The statuses are 0 for work done or a question answered, 1 for a start that was stopped and 2
// for a wrong command line. Notices and stops go to the normal output, while the usage text after
// a wrong command line goes to the error output.
TEST(TestStartup, BatchProgramStartsAndAnswersWithItsExitStatus) {
    LaunchFolder f;
    const std::string notice = "aviso: Las Tablas de los reportes se guardaran En " + (f.company / "exogena").string() +
                               "/\n";
    {
        std::ostringstream out, err;
        EXPECT_EQ(runCli({"EMP01", "iniciar"}, f.launch, out, err), 0);
        EXPECT_EQ(out.str(), notice);
        EXPECT_EQ(err.str(), "");
        EXPECT_TRUE(fs::exists(f.company / "FORM1001.DBF"));
    }
    {
        std::ostringstream out, err;
        EXPECT_EQ(runCli({"--help"}, f.launch, out, err), 0);
        EXPECT_EQ(out.str(), kCliUsage);
    }
    {
        // Answered before anything is started, wherever it stands: no
        // company EMP02, yet no stop and nothing written.
        const auto untouched = snapshot(f.launch);
        std::ostringstream out, err;
        EXPECT_EQ(runCli({"EMP02", "generar", "1001", "--version"}, f.launch, out, err), 0);
        EXPECT_EQ(out.str(), "quenara-cli " + std::string(kVersion) + "\n");
        EXPECT_EQ(err.str(), "");
        EXPECT_EQ(snapshot(f.launch), untouched);
    }
    // Taken after the successful start, so these calls meet a company folder that is already
    // complete.
    const auto before = snapshot(f.launch);
    // In turn: no arguments, no command, one argument too many, an unknown command and a format
    // that is not accepted.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"EMP01"}, {"EMP01", "iniciar", "de-mas"}, {"EMP01", "borrar"}, {"EMP01", "generar", "999"}}) {
        std::ostringstream out, err;
        EXPECT_EQ(runCli(args, f.launch, out, err), 2) << testing::PrintToString(args);
        EXPECT_NE(err.str().find(kCliUsage), std::string::npos);
        EXPECT_EQ(out.str(), "");
    }
    EXPECT_EQ(snapshot(f.launch), before);  // a usage error touches nothing

    // With the control table gone the command line is still right, so the status is 1 and not 2,
    // and the stop is told on the normal output.
    fs::remove(f.launch / "TMCTL.ORG");
    std::ostringstream out, err;
    EXPECT_EQ(runCli({"EMP01", "iniciar"}, f.launch, out, err), 1);
    EXPECT_EQ(out.str(), "alto: No se encontró la tabla de control " + (f.launch / "TMCTL.ORG").string() + "\n");
}

// The executable itself: started from the launch folder with the company code.
TEST(TestStartup, BatchExecutableRunsFromTheLaunchFolder) {
    LaunchFolder f;
    std::string output;
    const std::string cli = std::string(QUENARA_BIN_DIR) + "/quenara-cli";
    // The program gets no folder as an argument and takes the current one as its launch folder, so
    // the shell has to change into it first. The quotes keep a path with blanks in one piece.
    EXPECT_EQ(runCommand("cd '" + f.launch.string() + "' && '" + cli + "' EMP01 iniciar", &output), 0) << output;
    EXPECT_EQ(output, "aviso: Las Tablas de los reportes se guardaran En " + (f.company / "exogena").string() + "/\n");
    // The shell passes on the program's exit status: 1 for a company without a folder and, in the
    // next line, 2 for a call without arguments.
    EXPECT_EQ(runCommand("cd '" + f.launch.string() + "' && '" + cli + "' EMP09 iniciar >/dev/null", &output), 1);
    EXPECT_EQ(runCommand("'" + cli + "' 2>/dev/null", &output), 2);
}
