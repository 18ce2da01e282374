// Damaged inputs through the batch program: each gives a message that names
// what is wrong and a non-zero exit, and nothing is written outside the
// company's own folders (the launch folder and its surroundings stay byte for
// byte as they were).
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <functional>
#include <sstream>

#include "Cli.h"
#include "CompanyFixture.h"
#include "ConsolidationTables.h"
#include "DbfBytes.h"
#include "DbfReader.h"
#include "DbfWriter.h"
#include "FolderSnapshot.h"
#include "MinimumAmountStore.h"
#include "TempDir.h"

using namespace quenara;
using namespace quenara::test;
namespace fs = std::filesystem;

namespace {

// The account code lies under the 2.3.65 and the concept is the 5002 that readyFor1001 sets as
// parameters, so the two functions have to change together.
Movement payment(const std::string& nid, const std::string& monto) {
    Movement m;
    m.codigo = "2.3.65.15";
    m.grupo = "01";
    m.cpt["01"] = "5002";
    m.nid = nid;
    m.monto = monto;
    m.raz = "TERCERO " + nid;
    return m;
}

// The number and order of these movements matter to the tests: the messages expected below say
// that the file holds 3 records, and index 1, the payment of 250.50, is the one told as "registro
// 2".
void readyFor1001(const CompanyFixture& c) {
    c.writeParameters(1001, {{{"codval", "2.3.65"}, {"cptval", "5002"}, {"deducion", "PAG"}, {"porcenta", "100"}}});
    c.setMinimum(1001, "0", "0");
    c.writeMovements({payment("900", "100.00"), payment("901", "250.50"), payment("902", "7.25")});
}

// A company ready to generate format 1001, as a snapshot of its launch folder.
const std::map<std::string, std::string>& readyCompany() {
    // Built on first use and kept for the whole run of the tests. The fixture ends with the
    // lambda, so only the bytes held in the map remain, and Installation writes them out afresh
    // for each test case.
    static const auto state = [] {
        CompanyFixture c;
        readyFor1001(c);
        return snapshot(c.launch());
    }();
    return state;
}

// The same company, ready to consolidate January and February too (DOS layout).
[[maybe_unused]] const std::map<std::string, std::string>& readyToConsolidate() {
    static const auto state = [] {
        CompanyFixture c;
        readyFor1001(c);
        // Adds the tables of months 1 and 2, the same months that the "consolidar" case asks for.
        writeConsolidationTables(c, false, 1, 2);
        return snapshot(c.launch());
    }();
    return state;
}

// The launch folder `inst` inside a folder of its own, so that a write
// outside the launch folder shows too.
struct Installation {
    // Must stay the first member: launch and company are built from it, and members are
    // initialised in the order of their declaration.
    TempDir root;
    fs::path launch = root / "inst";
    fs::path company = launch / "EMP01";
    explicit Installation(const std::map<std::string, std::string>& state = readyCompany()) {
        for (const auto& [name, bytes] : state) {
            // An entry with this content stands for a folder, which keeps empty folders in the
            // copy. Any other entry is a file with its bytes.
            if (bytes == "<dir>") {
                fs::create_directories(launch / name);
            } else {
                // A file does not depend on its folder having come earlier in the map.
                fs::create_directories((launch / name).parent_path());
                writeBytes(launch / name, bytes);
            }
        }
    }
};

// Header fields of a table file.
void put16(std::string& b, size_t at, uint16_t v) {
    // Low byte first, as the table header stores its numbers: 0xFFF0 is written as F0 FF. The
    // string must already reach past at + 1, since nothing here makes it longer.
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}
void put32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
// The cast to uint8_t comes first because a plain char may be signed: a byte of 0xA1 would
// otherwise widen to a negative number and spoil the sum of the two halves.
size_t headerLength(const std::string& b) { return uint8_t(b[8]) | uint8_t(b[9]) << 8; }
size_t recordLength(const std::string& b) { return uint8_t(b[10]) | uint8_t(b[11]) << 8; }

// Rewrites the bytes of a table of the company.
void damage(const fs::path& file, const std::function<void(std::string&)>& change) {
    // The file is read whole and written back whole, so a change may also shorten it, as the cases
    // that cut the header or the last bytes do.
    std::string b = readBytes(file);
    change(b);
    writeBytes(file, b);
}

// Overwrites, in record `record` (0-based) of `file`, the field `name` with `bytes`.
void overwriteField(const fs::path& file, size_t record, const std::string& name, const std::string& bytes) {
    damage(file, [&](std::string& b) {
        // The first byte of each record is its deletion mark, so the first field starts at 1.
        // After fields of 10 and 20 bytes the next one starts at 1 + 10 + 20 = 31.
        size_t offset = 1;
        // Field descriptors take 32 bytes each, follow the 32 bytes of the file header and end at
        // a 0x0D byte.
        for (size_t p = 32; b[p] != '\x0D'; p += 32) {
            // The name ends at its first NUL. The match is exact, letter case included, so callers
            // give the name as the file stores it, such as "MONTO".
            if (std::string(b.c_str() + p) == name) {
                // Replaces as many bytes as it puts in, so the file keeps its size. Bytes shorter
                // than the field change only its start and leave the rest of the old value; bytes
                // longer than it would run into the next field.
                b.replace(headerLength(b) + record * recordLength(b) + offset, bytes.size(), bytes);
                return;
            }
            // Byte 16 of a descriptor is the length of its field.
            offset += uint8_t(b[p + 16]);
        }
        // FAIL returns from this lambda only: the test is marked as failed, but damage still
        // writes the bytes back and the caller goes on.
        FAIL() << "no field " << name;
    });
}

// todos with one field replaced by another definition, the rest as written.
void movementsWithField(const Installation& in, const std::string& name, const FieldDef* replacement,
                        const std::string& value) {
    // A null replacement drops the column. Otherwise each row gets `value` in it as a text cell,
    // whatever the type of the new field, so an empty value serves for the numeric nid.
    Table t = readTable(in.company / "todos.dbf");
    std::vector<FieldDef> fields;
    for (const auto& f : t.schema().fields())
        if (!sameName(f.name, name)) fields.push_back(f);
        else if (replacement) fields.push_back(*replacement);
    Table out{Schema(fields)};
    for (size_t r = 0; r < t.rowCount(); ++r) {
        std::vector<Value> row;
        for (size_t c = 0; c < t.columnCount(); ++c) {
            // The same test as for the fields above, so the cells of a row stay in step with the
            // columns of the new schema.
            if (!sameName(t.schema()[c].name, name)) row.push_back(t.at(r, c));
            else if (replacement) row.push_back(Value::text(value));
        }
        out.appendRow(std::move(row));
    }
    writeDbf(in.company / "todos.dbf", out);
}

// One run of the program. An empty `damage` means that the fault lies in the arguments alone. In
// these cases the status is 3 for a damaged table and 1 for a refused company code.
struct Case {
    const char* what;
    std::vector<std::string> args;
    std::function<void(const Installation&)> damage;
    std::vector<std::string> told;  // each must appear in what the user was told
    int status;
};

}  // namespace

// Runs each case in a fresh installation, through runCli in the test's own process, and compares
// the disk before and after the run.
TEST(TestBadInput, DamagedInputsAreToldAndWriteNothingOutsideTheCompany) {
    const std::vector<std::string> generar = {"EMP01", "generar", "1001"};
    const std::vector<Case> cases = {
        {"a header cut short",
         generar,
         [](const Installation& in) { damage(in.company / "todos.dbf", [](std::string& b) { b.resize(20); }); },
         {"todos.dbf", "falta la cabecera"},
         3},
        {"a header longer than the file",
         generar,
         [](const Installation& in) { damage(in.company / "todos.dbf", [](std::string& b) { put16(b, 8, 0xFFF0); }); },
         {"todos.dbf", "la cabecera no cabe"},
         3},
        {"more records announced than the file holds",
         generar,
         [](const Installation& in) { damage(in.company / "todos.dbf", [](std::string& b) { put32(b, 4, 99); }); },
         {"todos.dbf", "anuncia 99 registros y el archivo tiene 3"},
         3},
        {"fewer records announced than the file holds",
         generar,
         [](const Installation& in) { damage(in.company / "todos.dbf", [](std::string& b) { put32(b, 4, 1); }); },
         {"todos.dbf", "anuncia 1 registros y el archivo tiene 3"},
         3},
        {"a record length that disagrees with the fields",
         generar,
         [](const Installation& in) {
             // One byte less than the header stated before, so it no longer agrees with the
             // lengths of the fields, while the fields and the records stay as they were.
             damage(in.company / "todos.dbf", [](std::string& b) { put16(b, 10, uint16_t(recordLength(b) - 1)); });
         },
         {"todos.dbf", "longitud de registro"},
         3},
        {"movements without cpt01",
         generar,
         [](const Installation& in) { movementsWithField(in, "cpt01", nullptr, ""); },
         {"todos.dbf", "CPT01"},
         3},
        {"monto held as text",
         generar,
         [](const Installation& in) {
             // The value would read well as an amount, so the complaint can only be about the type
             // of the column.
             const FieldDef monto = FieldDef::text("monto", 18);
             movementsWithField(in, "monto", &monto, "100.00");
         },
         {"todos.dbf", "MONTO", "numérico"},
         3},
        {"nid held as a number",
         generar,
         [](const Installation& in) {
             const FieldDef nid = FieldDef::numeric("nid", 20);
             movementsWithField(in, "nid", &nid, "");
         },
         {"todos.dbf", "NID", "texto"},
         3},
        {"garbage in an amount",
         generar,
         [](const Installation& in) { overwriteField(in.company / "todos.dbf", 1, "MONTO", "  12x.50"); },
         {"todos.dbf", "MONTO del registro 2", "12x.50"},
         3},
        {"garbage in a date of the header table",
         generar,
         [](const Installation& in) {
             // ENCA1001 with a row whose first day of the period is no date.
             Table header = readTable(in.company / "ENCA1001.DBF");
             // The row is needed so that there is a record 0 to damage, and format 1001 makes it a
             // row of the format being generated.
             header.appendBlankRow();
             header.at(0, header.column("formato")) = Value::number(1001);
             writeDbf(in.company / "ENCA1001.DBF", header);
             // Done on the bytes after the table is written, because a date cell holds a day
             // number and has no way to carry the letters of "2012AB01".
             overwriteField(in.company / "ENCA1001.DBF", 0, "FECINICIAL", "2012AB01");
         },
         {"ENCA1001.DBF", "FECINICIAL", "2012AB01"},
         3},
        {"garbage in the start date of the control table",
         {"EMP01", "iniciar"},
         [](const Installation& in) { overwriteField(in.launch / "TMCTL.ORG", 0, "FECHA_INI", "20AA0101"); },
         {"TMCTL.ORG", "FECHA_INI"},
         3},
        {"a header table without cantreg",
         generar,
         [](const Installation& in) {
             // No row is added, so the message has to come from the missing column and not from a
             // value.
             Table t(Schema({FieldDef::numeric("ano", 4), FieldDef::numeric("formato", 4),
                             FieldDef::numeric("valortotal", 20, 4)}));
             writeDbf(in.company / "ENCA1001.DBF", t);
         },
         {"ENCA1001.DBF", "CANTREG"},
         3},
        {"a minimum-amount table without monto2, amounts given",
         {"EMP01", "generar", "1001", "--monto1", "5", "--monto2", "6"},
         [](const Installation& in) {
             Table t(Schema(
                 {FieldDef::text("nombre", 10), FieldDef::numeric("monto1", 10, 2), FieldDef::dateTime("fecha")}));
             // The row for form1001 is there, with an empty date and time, which leaves the
             // missing monto2 column as the thing to be told.
             t.appendRow({Value::text("form1001"), Value::number(0), Value::dateTime({})});
             writeDbf(in.company / "valormin.dbf", t);
         },
         {"valormin.dbf", "MONTO2"},
         3},
        {"a damaged minimum-amount table",
         generar,
         [](const Installation& in) {
             // Cuts the last 40 bytes but leaves the header as it was, so the file is shorter than
             // its header says.
             damage(in.company / "valormin.dbf", [](std::string& b) { b.resize(b.size() - 40); });
         },
         {"valormin.dbf", "truncado"},
         3},
        {"a code climbing out of the launch folder", {"../outside", "generar", "1001"}, {}, {"\"../outside\""}, 1},
        {"a code naming the launch folder's parent", {"..", "iniciar"}, {}, {"\"..\""}, 1},
        {"an absolute path as code", {"/tmp", "iniciar"}, {}, {"\"/tmp\""}, 1},
        {"a code through the company folder and out", {"EMP01/../../outside", "iniciar"}, {}, {"no es un nombre"}, 1},
        {"a code with a drive", {"C:EMP01", "iniciar"}, {}, {"no es un nombre"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Installation in;
        // The codes "../outside" and "EMP01/../../outside" both lead to this folder. As it exists,
        // the refusal must come from the form of the code and not from a folder that is not found.
        fs::create_directory(in.root / "outside");
        if (c.damage) c.damage(in);
        // Taken after the damage, so that the damage itself does not count as a change made by the
        // run.
        auto before = snapshot(in.root.path());
        std::ostringstream out, err;
        const int status = runCli(c.args, in.launch, out, err);
        // The test does not care which of the two streams carries the message.
        const std::string told = out.str() + err.str();
        EXPECT_EQ(status, c.status) << told;
        for (const auto& text : c.told)
            EXPECT_NE(told.find(text), std::string::npos) << "no \"" << text << "\" in:\n" << told;
        // Outside the company folder everything is as it was.
        auto now = snapshot(in.root.path());
        // The keys are relative to the root, so the company's entries begin with inst/EMP01. They
        // are taken out of both snapshots because a run may write there before it fails.
        for (auto* state : {&now, &before})
            std::erase_if(*state, [](const auto& e) { return e.first.starts_with("inst/EMP01"); });
        EXPECT_EQ(now, before);
        // Looks at the whole root, company folder included, which the comparison above leaves out.
        EXPECT_TRUE(temporaryFiles(in.root.path()).empty());
    }
}

#ifndef _WIN32
// POSIX locks and named pipes.

// The accounting system may hold its control table open, and locked, while
// the program starts: reading it still works and start-up goes on.
TEST(TestBadInput, StartsWhileAnotherProcessHoldsTheControlTable) {
    Installation in;
    const fs::path control = in.launch / "TMCTL.ORG";
    // Opened for writing too, because an exclusive fcntl lock needs a descriptor that can write.
    const int fd = ::open(control.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // Both kinds of lock are taken because on Linux flock and fcntl locks do not see each other,
    // and a reader might ask for either. LOCK_NB makes a lock that cannot be had fail the test at
    // once instead of waiting.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    // The braces set the start and the length to 0, and a length of 0 means up to the end of the
    // file, so the whole table is locked.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_SETLK, &lock), 0);

    std::string output;
    // The program runs as a process of its own: fcntl locks belong to a process, so a run inside
    // this one would not meet the lock. The descriptor stays open until the command has ended,
    // since closing it gives up both locks.
    const std::string command = "cd '" + in.launch.string() + "' && '" + std::string(QUENARA_BIN_DIR) +
                                "/quenara-cli' EMP01 generar 1001 2>&1";
    const int status = runCommand(command, &output);
    ::close(fd);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("aviso: Las Tablas de los reportes se guardaran En "), std::string::npos) << output;
    EXPECT_NE(output.find("Transacción Realizada Con Exito Para Formato 1001 "), std::string::npos) << output;
}

// A named pipe or a folder where a table is expected: the run ends at once
// with a message naming the file, and nothing waits for a pipe's writer.
TEST(TestBadInput, APipeOrFolderInPlaceOfATableEndsTheRunAtOnce) {
    const std::vector<std::string> generar = {"EMP01", "generar", "1001"}, iniciar = {"EMP01", "iniciar"};
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string table;                           // below the launch folder
        bool folder;                                 // a folder in its place, else a named pipe
        std::string company = "EMP01/FORM1002.DBF";  // removed first, so that start-up provisions it
    };
    const std::vector<Case> cases = {
        {"a parameter table", iniciar, "EMP01/FORM1001.DBF", false},
        {"the control table", iniciar, "TMCTL.ORG", false},
        {"a monthly table", {"EMP01", "consolidar", "1", "2"}, "EMP01/TMTRACON.01", false},
        {"a header table", generar, "EMP01/ENCA1001.DBF", false},
        {"the minimum-amount table", generar, "EMP01/valormin.dbf", false},
        {"a template", iniciar, "FORM1002.ORG", false},
        {"a table left in the launch folder", iniciar, "FORM1002.DBF", false},
        {"a folder as parameter table", iniciar, "EMP01/FORM1001.DBF", true},
        {"a folder as template", iniciar, "FORM1002.ORG", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The larger state is used for all the cases because one of them consolidates January and
        // February and needs the monthly tables.
        Installation in(readyToConsolidate());
        // Gives false and does not throw when the file is not there, so a case may name a table
        // that the installation lacks.
        fs::remove(in.launch / c.company);
        const fs::path table = in.launch / c.table;
        // The name has to be free first, because mkfifo fails on a name that exists.
        fs::remove(table);
        if (c.folder) fs::create_directory(table);
        else ASSERT_EQ(::mkfifo(table.c_str(), 0644), 0);

        std::string args;
        // Each argument brings the blank before it, so the list can follow the closing quote of
        // the program's path. The arguments are not quoted and must hold no blanks or shell
        // characters.
        for (const auto& a : c.args) args += " " + a;
        std::string output;
        // A run that waits on the pipe is ended by the guard, with status 124.
        const int status = runCommand("cd '" + in.launch.string() + "' && timeout -k 5 30 '" +
                                          std::string(QUENARA_BIN_DIR) + "/quenara-cli'" + args + " 2>&1",
                                      &output);
        // Also tells a prompt refusal from a wait, which would end with 124 after 30 seconds.
        EXPECT_EQ(status, 3) << output;
        EXPECT_NE(output.find(table.string() + ": no es un archivo de tabla"), std::string::npos) << output;
        // The run must leave the pipe or the folder in place and not put a table there.
        EXPECT_TRUE(c.folder ? fs::is_directory(table) : fs::is_fifo(table));
        EXPECT_TRUE(temporaryFiles(in.root.path()).empty());
    }
}

// Started from a folder that has been deleted (the command window still in
// it), the program says so and ends with a status, without aborting.
TEST(TestBadInput, StartedFromADeletedFolderSaysSo) {
    Installation in;
    const fs::path gone = in.root / "borrada";
    fs::create_directory(gone);
    std::string output;
    // The shell enters the folder, removes it while standing in it and then starts the program,
    // which inherits a working folder that no longer exists. The program is named by its full
    // path, as a relative one could not be found from there.
    const int status = runCommand("cd '" + gone.string() + "' && rmdir '" + gone.string() + "' && '" +
                                      std::string(QUENARA_BIN_DIR) + "/quenara-cli' EMP01 iniciar 2>&1",
                                  &output);
    EXPECT_EQ(status, 1) << output;
    // The whole output is compared, so an extra line, such as one from an uncaught exception,
    // would fail the test.
    EXPECT_EQ(output,
              "alto: No se pudo leer la carpeta desde la que se abrió el programa (fue borrada o movida); ábralo "
              "desde la carpeta de instalación del sistema contable\n");
}
#endif

// Control characters from an argument or a table reach the messages written
// out (\n, \x1b, ...): each message stays one line and drives no terminal.
TEST(TestBadInput, ControlCharactersAreWrittenOutOnOneLine) {
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::function<void(const Installation&)> damage;
        // The folder is a new one for each case, so its path is filled in only when the case runs.
        // Escapes are written with a doubled backslash: the text told must hold the characters \n,
        // not a line feed.
        std::string line;  // with the launch folder as {inst}
        int status;
    } cases[] = {
        {"a company code with a line feed and an escape sequence",
         {"EMP\n01\x1b[2J", "iniciar"},
         {},
         "alto: No existe la carpeta de la empresa {inst}/EMP\\n01\\x1b[2J",
         1},
        {"an amount of the table with a line feed and an escape sequence",
         {"EMP01", "generar", "1001"},
         [](const Installation& in) {
             const std::string junk = "1\n2\x1b[31m\r";
             DbfReader todos(in.company / "todos.dbf");
             // The junk is padded to the full width of the field, so no digit of the old amount is
             // left after it in the quoted value. It has 9 bytes, so a width of 18 would take 9
             // blanks before it.
             const size_t width = static_cast<size_t>(todos.schema()[todos.column("monto")].length);
             overwriteField(in.company / "todos.dbf", 1, "MONTO", std::string(width - junk.size(), ' ') + junk);
         },
         "alto: Error en el archivo {inst}/EMP01/todos.dbf: el campo MONTO del registro 2 tiene un valor inválido: \"1\\n2\\x1b[31m\\r\"",
         3},
        {"a format with a line feed", {"EMP01", "generar", "10\n01"}, {}, "quenara-cli: formato inválido: 10\\n01", 2},
        {"an amount argument with an escape sequence",
         {"EMP01", "generar", "1001", "--monto1", "5\x1b[2J\x7f"},
         {},
         std::string("quenara-cli: monto inválido: 5\\x1b[2J\\x7f (") + kAmountForms + ")",
         2},
        {"a company code with a C1 control",
         {"EMP\xC2\x85"
          "01",
          "iniciar"},
         {},
         "alto: No existe la carpeta de la empresa {inst}/EMP\\x8501",
         1},
#ifndef _WIN32  // names on Windows are UTF-16: no byte outside UTF-8 reaches them
        {"a company code with a byte that is not UTF-8",
         {"EMP01\xE9", "iniciar"},
         {},
         "alto: No existe la carpeta de la empresa {inst}/EMP01\\xe9",
         1},
#endif
        {"a command with a carriage return and a tab",
         {"EMP01", "iniciar\r\t"},
         {},
         "quenara-cli: comando desconocido: iniciar\\r\\t",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Installation in;
        if (c.damage) c.damage(in);
        std::ostringstream out, err;
        EXPECT_EQ(runCli(c.args, in.launch, out, err), c.status);
        const std::string told = out.str() + err.str();
        std::string line = c.line;
        // Replaces the 6 characters of {inst}. Lines about a wrong argument do not name the folder
        // and stay as they are.
        if (auto at = line.find("{inst}"); at != std::string::npos) line.replace(at, 6, in.launch.string());
        // The line feeds on both sides demand a whole line and not a part of one. The one put
        // before the output lets its first line match as well.
        EXPECT_NE(("\n" + told).find("\n" + line + "\n"), std::string::npos) << "no line \"" << line << "\" in:\n"
                                                                             << told;
        // Counts raw control bytes other than the line feeds that end the messages. The cast keeps
        // the bytes of accented letters, negative where char is signed, from counting as below
        // 0x20; 0x7F lies above that range and is tested by itself.
        EXPECT_EQ(std::count_if(told.begin(), told.end(),
                                [](char ch) { return (uint8_t(ch) < 0x20 && ch != '\n') || ch == 0x7F; }),
                  0)
            << told;
    }
}
