// A disk that fails at the N-th file operation, for every N, under start-up,
// the minimum-amount store, format 1001 and the batch program. After every
// failure the user has been told, naming the file; every file that existed is
// byte for byte what it was or wholly its new version; a new file is either
// absent or complete; no temporary file is left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <system_error>

#include "Cli.h"
#include "CompanyFixture.h"
#include "DbfBytes.h"
#include "DbfReader.h"
#include "DbfWriter.h"
#include "FailingFileSystem.h"
#include "FileOps.h"
#include "FolderSnapshot.h"
#include "Generators.h"
#include "ParameterTable.h"
#include "FormatRegistry.h"
#include "Layouts.h"
#include "MinimumAmountStore.h"
#include "Startup.h"
#include "TableError.h"

using namespace quenara;
using namespace quenara::test;
namespace fs = std::filesystem;

namespace {

// The N-th operation fails as a disk would: full while writing, refused when
// opening, copying or creating, read-only when removing or renaming. N = 0
// only counts.
class FailingDisk {
public:
    explicit FailingDisk(int failAt)
        : failAt_(failAt), disk_([this](std::string_view operation, const fs::path& file) {
              if (++operations_ != failAt_) return;
              operation_ = operation;
              file_ = file;
              throw std::system_error(errorOf(operation), std::generic_category());
          }) {}
    int operations() const { return operations_; }
    bool failed() const { return failAt_ > 0 && operations_ >= failAt_; }
    const std::string& operation() const { return operation_; }
    const fs::path& file() const { return file_; }

private:
    static int errorOf(std::string_view operation) {
        if (operation == "write" || operation == "sync" || operation == "close") return ENOSPC;
        if (operation == "rename" || operation == "remove") return EROFS;
        return EACCES;
    }
    int failAt_;
    std::atomic<int> operations_ = 0;  // the generators read and write from several threads
    std::string operation_;
    fs::path file_;
    FailingFileSystem disk_;  // last: in use only once the rest is ready
};

struct Attempt {
    bool failed = false;  // the run said it failed (Outcome::Failed, exit status 3)
    std::string told;     // what the user was told, one line each
};

Attempt fromOutcome(Outcome outcome, const Recorder& notes) {
    Attempt r{outcome == Outcome::Failed, ""};
    for (const auto& line : notes.lines()) r.told += line + "\n";
    return r;
}

struct Scenario {
    const char* name;
    std::function<void(CompanyFixture&)> prepare;  // the state before the run
    std::function<Attempt(CompanyFixture&)> run;
};

bool isTableFile(const std::string& name) {
    std::string ext = fs::path(name).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".dbf" || ext == ".org";
}

// A table's bytes without what two runs of the same work write differently:
// the date of the last update (header bytes 1 to 3) and the date-time fields
// (valormin's fecha holds the moment of the change).
std::string comparable(const std::string& name, std::string bytes) {
    if (!isTableFile(name) || bytes.size() < 33) return bytes;
    auto u8 = [&](size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])); };
    const size_t count = u8(4) | u8(5) << 8 | u8(6) << 16 | u8(7) << 24;
    const size_t headerLength = u8(8) | u8(9) << 8, recordLength = u8(10) | u8(11) << 8;
    if (headerLength < 33 || headerLength > bytes.size() || recordLength == 0) return bytes;
    std::vector<std::pair<size_t, size_t>> stamps;  // offset and width of each T field
    size_t offset = 1;
    for (size_t p = 32; p + 32 <= headerLength && bytes[p] != '\x0D'; p += 32) {
        if (bytes[p + 11] == 'T') stamps.emplace_back(offset, u8(p + 16));
        offset += u8(p + 16);
    }
    bytes[1] = bytes[2] = bytes[3] = '\0';
    for (size_t r = 0; r < count; ++r) {
        const size_t base = headerLength + r * recordLength;
        if (base + recordLength > bytes.size()) break;
        for (auto [at, width] : stamps) std::fill_n(&bytes[base + at], width, '\0');
    }
    return bytes;
}

bool readsWhole(const fs::path& file) {
    try {
        DbfReader reader(file);
        (void)reader.read();
        return true;
    } catch (const TableError&) { return false; }
}

// The lines of the runs' record of which run wrote each table.
std::set<std::string> recordLines(const std::map<std::string, std::string>& files, const std::string& name,
                                  bool keysOnly) {
    std::set<std::string> lines;
    auto f = files.find(name);
    if (f == files.end()) return lines;
    std::istringstream in(f->second);
    std::string key, id;
    while (in >> key >> id) lines.insert(keysOnly ? key : key + ' ' + id);
    return lines;
}

// The record after a failed run: each run has an id of its own, and one that
// fails has at most forgotten the writers of the tables it began to write.
bool recordKept(const std::string& name, const std::map<std::string, std::string>& before,
                const std::map<std::string, std::string>& after, const std::map<std::string, std::string>& now) {
    const auto kept = recordLines(now, name, false), was = recordLines(before, name, false);
    return std::includes(was.begin(), was.end(), kept.begin(), kept.end()) ||
           recordLines(now, name, true) == recordLines(after, name, true);
}

// What the failed run cost: the files that are neither as before nor as
// after, and the temporary files left behind.
std::vector<std::string> losses(const fs::path& root, const std::map<std::string, std::string>& before,
                                const std::map<std::string, std::string>& after,
                                const std::map<std::string, std::string>& now) {
    std::set<std::string> names;
    for (const auto* m : {&before, &after, &now})
        for (const auto& [name, bytes] : *m) names.insert(name);
    std::vector<std::string> lost;
    auto same = [](const std::string& name, const std::string& a, const std::string& b) {
        return comparable(name, a) == comparable(name, b);
    };
    for (const auto& name : names) {
        auto b = before.find(name), a = after.find(name), n = now.find(name);
        const bool wasThere = b != before.end(), isThere = n != now.end(), shouldBe = a != after.end();
        if (fs::path(name).filename() == "QUENARA.RUN") {
            if (!recordKept(name, before, after, now)) lost.push_back(name + ": holds a writer the run did not record");
            continue;
        }
        if (wasThere) {
            if (isThere && same(name, n->second, b->second)) continue;
            if (shouldBe ? isThere && same(name, n->second, a->second) : !isThere) continue;
            lost.push_back(name + (isThere ? ": neither as it was nor as the run writes it" : ": gone"));
        } else if (isThere) {
            if (shouldBe && same(name, n->second, a->second)) continue;
            // A working table new to this run may stay behind whole: one the run
            // removes at its end, or one it rewrites later (the editor's working
            // copy after a row was added). Nothing the user had is lost with it.
            if (isTableFile(name) && readsWhole(root / name)) continue;
            lost.push_back(name + ": new and not whole");
        }
    }
    for (const auto& temp : temporaryFiles(root)) lost.push_back(temp + ": temporary file left behind");
    return lost;
}

struct Tally {
    int points = 0;
    int lost = 0;
};

Attempt runCatching(const Scenario& s, CompanyFixture& c) {
    try {
        return s.run(c);
    } catch (const std::exception& e) { return {false, std::string("an exception reached the caller: ") + e.what()}; }
}

// Puts a folder back as a snapshot holds it.
void restore(const fs::path& root, const std::map<std::string, std::string>& state) {
    for (const auto& e : fs::directory_iterator(root)) fs::remove_all(e.path());
    for (const auto& [name, bytes] : state) {  // a folder sorts before what it holds
        if (bytes == "<dir>") {
            fs::create_directories(root / name);
        } else {
            fs::create_directories((root / name).parent_path());
            writeBytes(root / name, bytes);
        }
    }
}

// Runs the scenario once to count its file operations and learn the state it
// leaves, then once more for every operation, failing that one, each time
// from the same state before.
Tally failEveryOperation(const Scenario& s) {
    Tally tally;
    CompanyFixture c;
    s.prepare(c);
    const auto before = snapshot(c.launch());
    int operations = 0;
    {
        FailingDisk counting(0);
        Attempt r = runCatching(s, c);
        EXPECT_FALSE(r.failed) << s.name << "\n" << r.told;
        operations = counting.operations();
    }
    const auto after = snapshot(c.launch());
    EXPECT_GT(operations, 0) << s.name;
    for (int n = 1; n <= operations; ++n) {
        restore(c.launch(), before);
        Attempt r;
        std::string operation;
        fs::path file;
        {
            FailingDisk disk(n);
            r = runCatching(s, c);
            EXPECT_TRUE(disk.failed());
            operation = disk.operation();
            file = disk.file();
        }
        SCOPED_TRACE(std::string(s.name) + ", operation " + std::to_string(n) + " of " + std::to_string(operations) +
                     " fails: " + operation + " " + file.string());
        EXPECT_TRUE(r.failed) << r.told;
        EXPECT_NE(r.told.find(file.string()), std::string::npos) << "the message does not name the file:\n" << r.told;
        auto lost = losses(c.launch(), before, after, snapshot(c.launch()));
        EXPECT_TRUE(lost.empty()) << ::testing::PrintToString(lost);
        ++tally.points;
        if (!lost.empty()) ++tally.lost;
    }
    return tally;
}

Movement payment(const std::string& codigo, const std::string& cpt, const std::string& nid, const std::string& monto) {
    Movement m;
    m.codigo = codigo;
    m.grupo = "01";
    m.cpt["01"] = cpt;
    m.nid = nid;
    m.monto = monto;
    m.raz = "TERCERO " + nid;
    return m;
}

// A company that has generated format 1001 once and whose movements have
// changed since, so that a new run rewrites every output.
void generatedOnce(CompanyFixture& c) {
    c.writeParameters(1001, {{{"codval", "2.3.65"}, {"cptval", "5002"}, {"deducion", "PAG"}, {"porcenta", "100"}},
                             {{"codval", "5.1.10"}, {"cptval", "5001"}, {"deducion", "DED"}, {"porcenta", "30"}}});
    c.setMinimum(1001, "100", "100");
    c.writeMovements({payment("2.3.65.15", "5002", "900", "1000.00"), payment("5.1.10.05", "5001", "700", "50.00")});
    Recorder quiet;
    if (generate(1001, c.ws(), quiet) != Outcome::Done) throw std::runtime_error("first generation failed");
    c.writeMovements({payment("2.3.65.15", "5002", "900", "1500.00"), payment("2.3.65.15", "5002", "901", "20.00"),
                      payment("5.1.10.05", "5001", "700", "5000.00"), payment("5.1.10.05", "5003", "702", "7.00")});
}

// Companies that have generated 1002 (its intermediate table) and 1009 (its
// key index) once, with changed movements since: both files are written
// beside the later steps of a run.
Movement ofGroup(const std::string& group, const std::string& codigo, const std::string& cpt, const std::string& nid,
                 const std::string& monto) {
    Movement m = payment(codigo, cpt, nid, monto);
    m.grupo = group;
    m.cpt = {{group, cpt}};
    m.cuenta = "C" + nid;
    m.fecha = "20060315";
    return m;
}

void withholdingGeneratedOnce(CompanyFixture& c) {
    c.writeParameters(1002, {{{"codvret", "2.3.65"}}});
    c.writeChartRates({{"2.3.65.15", "10"}});
    c.writeMovements({ofGroup("02", "2.3.65.15", "1301", "900", "-300")});
    Recorder quiet;
    if (generate(1002, c.ws(), quiet) != Outcome::Done) throw std::runtime_error("first generation failed");
    c.writeMovements(
        {ofGroup("02", "2.3.65.15", "1301", "900", "-500"), ofGroup("02", "2.3.65.15", "1302", "800", "-40")});
}

void payablesGeneratedOnce(CompanyFixture& c) {
    c.writeParameters(1009, {{{"codsal", "2.2.05"}}});
    c.setMinimum(1009, "0", "0");
    c.writeMovements({ofGroup("09", "2.2.05.05", "2201", "900", "-300")});
    c.writeMovements({ofGroup("09", "2.2.05.05", "2202", "800", "-10")}, "todoscxp");
    Recorder quiet;
    if (generate(1009, c.ws(), quiet) != Outcome::Done) throw std::runtime_error("first generation failed");
    c.writeMovements(
        {ofGroup("09", "2.2.05.05", "2201", "900", "-500"), ofGroup("09", "2.2.05.05", "2201", "700", "-40")});
}

// An installation of older days: tables to provision from templates, a
// leftover to move, FORM1001 and FORM1043 of the old layout, a valormin to
// complete and no output folder.
void olderInstallation(CompanyFixture& c) {
    for (const char* name : {"FORM1002.DBF", "ENCA1002.DBF", "FORM1055.DBF", "FORM1005.DBF"})
        fs::remove(c.company() / name);
    Table leftover(parameterTableSchema(1005));
    leftover.appendBlankRow();
    leftover.at(0, 0) = Value::text("2.4.08");
    writeDbf(c.launch() / "FORM1005.DBF", leftover);

    for (int format : {1001, 1043}) {
        Schema s({FieldDef::text("codval", 24), FieldDef::text("cptval", 4), FieldDef::text("tipoval", 30),
                  FieldDef::numeric("montoval", 16)});
        Table t(s);
        t.appendRow({Value::text("5.1.05"), Value::text("5001"), Value::text(""), Value::number(12345)});
        t.appendRow({Value::text("2.3.65"), Value::text("5002"), Value::text(""), Value::number(-9)});
        writeDbf(c.company() / parameterTableName(format), t, nullptr, DbfWriteOptions{0x03});
    }

    Table valormin(valorminSchema());
    for (int n = 1; n <= 12; ++n) {
        valormin.appendBlankRow();
        valormin.at(valormin.rowCount() - 1,
                    0) = Value::text("form10" + std::string(n < 10 ? "0" : "") + std::to_string(n));
        valormin.at(valormin.rowCount() - 1, 1) = Value::number(n * 1000);
    }
    writeDbf(c.company() / "valormin.dbf", valormin);
    fs::remove_all(c.output());
}

}  // namespace

TEST(TestFailedWrites, NoFailedOperationLosesATable) {
    const std::vector<Scenario> scenarios = {
        {"start-up provisioning and upgrade", olderInstallation,
         [](CompanyFixture& c) {
             Recorder notes;
             return fromOutcome(startUp({"EMP01"}, c.launch(), notes).outcome, notes);
         }},
        {"minimum-amount store", [](CompanyFixture& c) { c.setMinimum(1001, "100", "200"); },
         [](CompanyFixture& c) {
             Recorder notes;
             Outcome o = storeMinimumAmounts(c.ws(), 1001, Decimal::fromInt(300), Decimal::fromInt(400), notes);
             return fromOutcome(o, notes);
         }},
        {"format 1001", generatedOnce,
         [](CompanyFixture& c) {
             Recorder notes;
             return fromOutcome(generate(1001, c.ws(), notes), notes);
         }},
        {"format 1002", withholdingGeneratedOnce,
         [](CompanyFixture& c) {
             Recorder notes;
             return fromOutcome(generate(1002, c.ws(), notes), notes);
         }},
        {"format 1009", payablesGeneratedOnce,
         [](CompanyFixture& c) {
             Recorder notes;
             return fromOutcome(generate(1009, c.ws(), notes), notes);
         }},
        {"parameter editor: the working copy and Guardar",
         [](CompanyFixture& c) {
             c.writeParameters(1002, {{{"codvret", "2.3.65.15"}, {"cptvret", "1302"}},
                                      {{"codvret", "2.3.65.25"}, {"cptvret", "1303"}}});
         },
         [](CompanyFixture& c) {
             // What the editor does: the working copy built, a row added, the save.
             try {
                 StoredTable copy = buildWorkingCopy(c.company(), 1002, {"codvret", "cptvret", "tipovret"});
                 copy.append({Value::text("2.4.08.05"), Value::text("1304"), Value::text("")});
                 copy.save();
                 saveParameters(parameterTablePath(c.company(), 1002), copy);
                 return Attempt{false, ""};
             } catch (const TableError& e) {
                 return Attempt{true, e.what()};  // the editor shows this text in a stop message
             }
         }},
        {"parameter editor: packing on close",
         [](CompanyFixture& c) {
             c.writeParameters(1002, {{{"codvret", "2.3.65.15"}, {"cptvret", "1302"}},
                                      {{"codvret", "2.3.65.25"}, {"cptvret", "1303"}}});
             deleteAccountRows(parameterTablePath(c.company(), 1002), "codvret", "2.3.65.15");
         },
         [](CompanyFixture& c) {
             try {
                 packTable(parameterTablePath(c.company(), 1002));
                 return Attempt{false, ""};
             } catch (const TableError& e) { return Attempt{true, e.what()}; }
         }},
        {"batch program: start-up, amounts and format 1001",
         [](CompanyFixture& c) {
             generatedOnce(c);
             fs::remove(c.company() / "ENCA1005.DBF");
         },
         [](CompanyFixture& c) {
             std::ostringstream out, err;
             int status = runCli({"EMP01", "generar", "1001", "--monto1", "10", "--monto2", "20"}, c.launch(), out,
                                 err);
             // Exit status 3 is the batch program's answer to a failed file.
             return Attempt{status == 3, "exit status " + std::to_string(status) + "\n" + out.str() + err.str()};
         }},
    };
    Tally all;
    for (const auto& s : scenarios) {
        Tally t = failEveryOperation(s);
        std::cout << "[ failed writes ] " << s.name << ": " << t.points << " injection points, " << t.lost
                  << " lost a table\n";
        all.points += t.points;
        all.lost += t.lost;
    }
    std::cout << "[ failed writes ] in all: " << all.points << " injection points tried, " << all.lost
              << " lost anything\n";
    ::testing::Test::RecordProperty("injection_points", all.points);
    ::testing::Test::RecordProperty("points_that_lost_a_table", all.lost);
    EXPECT_EQ(all.lost, 0);
}

// What a run commits without waiting for the disk is only its working tables
// of the company folder; the outputs, the worksheets and the header it
// updates are synced before their rename, so that a power cut leaves each
// of them old or new.
TEST(TestFailedWrites, OnlyWorkingTablesAreCommittedUnsynced) {
    CompanyFixture c;
    generatedOnce(c);
    std::set<std::string> synced, working, mismatched;
    {
        CommitRecorder commits(c.company());
        Recorder notes;
        ASSERT_EQ(generate(1001, c.ws(), notes), Outcome::Done);
        synced = commits.committed(true);
        working = commits.committed(false);
        mismatched = commits.mismatched();
    }
    EXPECT_TRUE(mismatched.empty()) << ::testing::PrintToString(mismatched);
    // The record of the run that wrote them is as much a hint as they are.
    EXPECT_EQ(working, (std::set<std::string>{"ALLTRACON1.dbf", "QUENARA.RUN", "alltracon1001.dbf"}));
    EXPECT_TRUE(synced.count("ENCA1001.DBF")) << ::testing::PrintToString(synced);
    EXPECT_TRUE(synced.count("exogena/alltracon1001.dbf")) << ::testing::PrintToString(synced);
    EXPECT_TRUE(synced.count("exogena/form1001.xls")) << ::testing::PrintToString(synced);
}

// The output waits for the disk beside the worksheets' writing, yet it is
// put in place before any of them: when it cannot be, the run names it and
// every worksheet stays as it was.
TEST(TestFailedWrites, TheOutputIsInPlaceBeforeAnyWorksheet) {
    for (const char* failing : {"", "sync", "rename"}) {
        SCOPED_TRACE(*failing ? failing : "no failure");
        CompanyFixture c;
        generatedOnce(c);
        const fs::path output = c.output() / "alltracon1001.dbf", sheet = c.output() / "form1001.xls";
        const std::string oldOutput = fileops::readFile(output), oldSheet = fileops::readFile(sheet);
        std::mutex m;
        std::vector<fs::path> renamed;
        Recorder notes;
        Outcome outcome;
        {
            FailingFileSystem disk([&](std::string_view operation, const fs::path& file) {
                if (operation == failing && file == output) throw std::system_error(EIO, std::generic_category());
                std::lock_guard lock(m);
                if (operation == "rename") renamed.push_back(file);
            });
            outcome = generate(1001, c.ws(), notes);
        }
        if (!*failing) {
            ASSERT_EQ(outcome, Outcome::Done);
            const auto at = [&](const fs::path& f) { return std::find(renamed.begin(), renamed.end(), f); };
            ASSERT_NE(at(sheet), renamed.end());
            EXPECT_LT(at(output), at(sheet));
            continue;
        }
        const Attempt r = fromOutcome(outcome, notes);
        EXPECT_TRUE(r.failed);
        EXPECT_NE(r.told.find(output.string()), std::string::npos) << r.told;
        EXPECT_EQ(fileops::readFile(output), oldOutput);
        EXPECT_EQ(fileops::readFile(sheet), oldSheet);
    }
}
