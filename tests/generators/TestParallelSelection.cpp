// Movements selected on several threads: the same rows, order, totals and failure as one reader.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "CompanyFixture.h"
#include "DbfBytes.h"
#include "DbfReader.h"
#include "DbfWriter.h"
#include "FileNames.h"
#include "MovementSelection.h"
#include "RecordRuns.h"
#include "TotalsPerKey.h"

using namespace quenara;
using namespace quenara::test;

namespace {

// More movements than one run holds, some deleted, groups and amounts varied.
std::filesystem::path manyMovements(const CompanyFixture& c, int n) {
    std::vector<Movement> m;
    for (int i = 0; i < n; ++i) {
        Movement x;
        x.codigo = i % 3 ? "2.3.65.15" : "1.1.05";
        x.grupo = i % 4 ? "0105" : "0203";
        x.cpt["01"] = i % 5 ? "5002" : "5001";
        x.nid = std::to_string(1000 + i % 997);
        x.raz = "TERCERO " + std::to_string(i % 997) + (i % 2 ? " ALFA" : " BETA");
        x.monto = std::to_string(i % 1000) + ".25";
        m.push_back(x);
    }
    c.writeMovements(m);
    auto file = resolveTable(c.company(), "todos");
    StoredTable t = StoredTable::load(file);
    for (size_t r = 0; r < t.rows().rowCount(); r += 7) t.deleted()[r] = true;
    t.save();
    return file;
}

// Puts `bytes` in place of `file` as another program saving a table does: a
// new file renamed over the old one.
void replaceFile(const std::filesystem::path& file, const std::string& bytes) {
    auto temp = file;
    temp += ".new";
    writeBytes(temp, bytes);
    std::filesystem::rename(temp, file);
}

// Every record undeleted, in group 01 and on account 2.3.65.15, the layout kept.
void selectEveryRecord(const std::filesystem::path& file) {
    std::string b = readBytes(file);
    DbfReader reader(file);
    const DbfLayout& l = reader.layout();
    const int grupo = l.offsets[reader.column("grupo")], codigo = l.offsets[reader.column("codigo")];
    const size_t codigoWidth = static_cast<size_t>(l.schema[reader.column("codigo")].length);
    for (size_t r = 0; r < l.recordCount; ++r) {
        char* rec = b.data() + l.headerLength + r * l.recordLength;
        rec[0] = ' ';
        std::memcpy(rec + grupo, "01", 2);
        std::string account = "2.3.65.15";
        account.resize(codigoWidth, ' ');
        std::memcpy(rec + codigo, account.data(), codigoWidth);
    }
    replaceFile(file, b);
}

// The same rows with the fields in reverse order: every offset moves.
void reverseFields(const std::filesystem::path& file) {
    Table t = readTable(file);
    std::vector<FieldDef> fields(t.schema().fields().rbegin(), t.schema().fields().rend());
    Table reversed{Schema(fields), t.languageDriver()};
    for (size_t r = 0; r < t.rowCount(); ++r) {
        auto row = t.row(r);
        reversed.appendRow(std::vector<Value>(row.rbegin(), row.rend()));
    }
    writeDbf(file, reversed);
}

// Copies of the first records appended in place, the count in the header raised.
void appendRecords(const std::filesystem::path& file) {
    DbfReader reader(file);
    const DbfLayout& l = reader.layout();
    const uint32_t added = 20000;
    const std::string b = readBytes(file);
    std::string more = b.substr(l.headerLength, size_t(added) * l.recordLength) + "\x1A";
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(out);
    out.seekp(static_cast<std::streamoff>(l.headerLength + uint64_t(l.recordCount) * l.recordLength));
    out.write(more.data(), static_cast<std::streamsize>(more.size()));
    const std::string count = le32(l.recordCount + added);
    out.seekp(4);
    out.write(count.data(), 4);
    ASSERT_TRUE(out.flush());
}

// The selected movements as the generators see them: decoded run by run on
// several threads, taken up in table order.
Table selected(const MovementSelection& sel, const Schema& schema) {
    Table out(schema);
    forEachMovementInRuns<Table>(
        sel, [&] { return Table(schema); },
        [](Table& rows, const RawRecord&, std::span<const Value> v) { rows.appendRow(v); },
        [&](Table& rows) { out.appendRows(std::move(rows)); });
    return out;
}

}  // namespace

// Another program replaces or grows the table while it is being selected:
// the selection gives the records of the table it opened, as they were then.
TEST(TestParallelSelection, TheTableAsOpenedWhenItChangesMeanwhile) {
    CompanyFixture c;
    const std::string original = readBytes(manyMovements(c, 30000));
    const std::vector<std::string> fields = {"nid", "cpt01", "raz", "monto", "codigo"};
    const struct {
        const char* what;
        void (*change)(const std::filesystem::path&);
    } cases[] = {
        {"replaced by one whose every record is selected", selectEveryRecord},
        {"replaced by one of another layout", reverseFields},
        {"grown in place", appendRecords},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        TempDir dir;
        const auto file = dir / "todos.dbf";
        writeBytes(file, original);
        DbfReader reader(file);
        const size_t grupo = reader.column("grupo"), codigo = reader.column("codigo");
        const Table expected = reader.read(fields, [&](const RawRecord& rec) {
            return rec.field(grupo).find("01") != std::string_view::npos && rec.field(codigo).substr(0, 4) == "2.3.";
        });
        // The table changes at the first account the selection looks at.
        std::once_flag once;
        MovementSelection sel{file, "01", fields, [&](std::string_view account) {
                                  std::call_once(once, [&] { k.change(file); });
                                  return account.substr(0, 4) == "2.3.";
                              }};
        const Table got = selected(sel, expected.schema());
        ASSERT_TRUE(readBytes(file) != original) << "the table did not change";
        ASSERT_EQ(got.rowCount(), expected.rowCount());
        for (size_t r = 0; r < expected.rowCount(); ++r)
            for (size_t col = 0; col < fields.size(); ++col) ASSERT_EQ(got.at(r, col), expected.at(r, col)) << r;
    }
}

// The group code is found wherever it stands in the field: first, last,
// across the blanks skipped eight at a time, within longer codes, with NULs
// after it; and not across a blank.
TEST(TestParallelSelection, TheGroupCodeWhereverItStandsInItsField) {
    CompanyFixture c;
    const std::vector<std::string> groups = {"01",
                                             "0201",
                                             "1101",
                                             "0 1",
                                             "1 01",
                                             std::string(38, '9') + "01",
                                             std::string(6, '9') + "01",
                                             std::string(7, '9') + "01",
                                             std::string(8, '9') + "01",
                                             "02",
                                             "10",
                                             "0",
                                             "x0x1"};
    std::vector<Movement> m;
    for (size_t i = 0; i < groups.size(); ++i) {
        Movement x;
        x.grupo = groups[i];
        x.nid = std::to_string(i);
        m.push_back(x);
    }
    c.writeMovements(m);
    const auto file = resolveTable(c.company(), "todos");
    // One more record with NULs after the code instead of blanks (the table
    // closed before it is rewritten, as Windows wants).
    std::string b = readBytes(file);
    {
        DbfReader reader(file);
        const DbfLayout& l = reader.layout();
        const size_t grupo = reader.column("grupo");
        const size_t width = static_cast<size_t>(l.schema[grupo].length);
        char* last = b.data() + l.headerLength + (l.recordCount - 1) * l.recordLength;
        std::memset(last + l.offsets[grupo], 0, width);
        std::memcpy(last + l.offsets[grupo] + 3, "01", 2);
    }
    writeBytes(file, b);
    DbfReader reader(file);
    const size_t grupo = reader.column("grupo");
    const Table expected = reader.read(
        {"nid"}, [&](const RawRecord& rec) { return rec.field(grupo).find("01") != std::string_view::npos; });
    const Table got = selected(MovementSelection{file, "01", {"nid"}, {}}, expected.schema());
    ASSERT_EQ(expected.rowCount(), 9u);  // all but 0 1, 02, 10 and 0; x0x1 became the one with NULs
    ASSERT_EQ(got.rowCount(), expected.rowCount());
    for (size_t r = 0; r < expected.rowCount(); ++r) EXPECT_EQ(got.at(r, 0), expected.at(r, 0)) << r;
}

TEST(TestParallelSelection, SameRowsInTheSameOrderAsOneReader) {
    CompanyFixture c;
    auto file = manyMovements(c, 100000);
    const std::vector<std::string> fields = {"nid", "cpt01", "raz", "monto", "codigo"};
    MovementSelection sel{file, "01", fields, [](std::string_view account) { return account.substr(0, 4) == "2.3."; }};

    DbfReader reader(file);
    size_t grupo = reader.column("grupo"), codigo = reader.column("codigo");
    Table one = reader.read(fields, [&](const RawRecord& rec) {
        return rec.field(grupo).find("01") != std::string_view::npos && rec.field(codigo).substr(0, 4) == "2.3.";
    });
    Table parallel = selected(sel, one.schema());
    ASSERT_GT(one.rowCount(), 40000u);
    ASSERT_EQ(parallel.rowCount(), one.rowCount());
    for (size_t r = 0; r < one.rowCount(); ++r)
        for (size_t col = 0; col < fields.size(); ++col) ASSERT_EQ(parallel.at(r, col), one.at(r, col)) << r;

    // Totals gathered per run and merged equal those of one pass, least identity included.
    Schema schema({FieldDef::text("nid", 20), FieldDef::text("cpt01", 4), FieldDef::text("raz", 250),
                   FieldDef::numeric("monto", 18, 2), FieldDef::text("codigo", 24)});
    TotalsPerKey sequential(schema, {"cpt01", "nid"}, {"nid", "cpt01", "raz"}, {"monto"});
    for (size_t r = 0; r < one.rowCount(); ++r) sequential.add(one.row(r));
    TotalsPerKey merged(schema, {"cpt01", "nid"}, {"nid", "cpt01", "raz"}, {"monto"});
    forEachMovementInRuns<TotalsPerKey>(
        sel,
        [&] {
            return TotalsPerKey(schema, {"cpt01", "nid"}, {"nid", "cpt01", "raz"}, {"monto"});
        },
        [](TotalsPerKey& t, const RawRecord&, std::span<const Value> v) { t.add(v); },
        [&](TotalsPerKey& t) { merged.merge(std::move(t)); });
    Table a = sequential.rows(2), b = merged.takeRows(2);
    ASSERT_EQ(a.rowCount(), b.rowCount());
    for (size_t r = 0; r < a.rowCount(); ++r)
        for (size_t col = 0; col < a.columnCount(); ++col) ASSERT_EQ(a.at(r, col), b.at(r, col)) << r;
}

TEST(TestParallelSelection, RunsAreTakenUpInOrderAndAFailureStopsThem) {
    std::vector<size_t> seen;
    runInOrder(
        200, 6, [](size_t) {}, [&](size_t i) { seen.push_back(i); });
    ASSERT_EQ(seen.size(), 200u);
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], i);

    std::atomic<size_t> started{0};
    EXPECT_THROW(runInOrder(
                     1000, 4,
                     [&](size_t i) {
                         ++started;
                         if (i == 5) throw std::runtime_error("run 5");
                     },
                     [](size_t) {}),
                 std::runtime_error);
    EXPECT_LT(started.load(), 1000u);  // the window keeps the others from running on
}

// Stretches of rows on several threads: every row once, each stretch's rows
// as it was given them, and of several failures the one a pass in row order
// meets first, however the threads finish.
TEST(TestParallelSelection, StretchesCoverEveryRowAndTellTheFirstFailure) {
    std::vector<std::atomic<int>> visits(100003);
    forStretchesInParallel(visits.size(), 1000, [&](size_t part, size_t first, size_t last) {
        EXPECT_EQ(first, part * 1000);
        for (size_t r = first; r < last; ++r) ++visits[r];
    });
    for (size_t r = 0; r < visits.size(); ++r) ASSERT_EQ(visits[r].load(), 1) << r;

    for (int trial = 0; trial < 20; ++trial) {
        try {
            forStretchesInParallel(64000, 1000, [](size_t part, size_t, size_t) {
                // The later failure comes first in time.
                if (part == 9) std::this_thread::sleep_for(std::chrono::milliseconds(2));
                if (part == 9 || part == 12) throw std::runtime_error("stretch " + std::to_string(part));
            });
            ADD_FAILURE() << "no failure told";
        } catch (const std::runtime_error& e) { ASSERT_STREQ(e.what(), "stretch 9"); }
    }
}

// Totals folded in shards, or kept run by run, equal those merged run after
// run, whatever order the runs arrive in: the identity that survives depends
// on the runs' order, so each rule is checked with runs that arrive last
// first and with runs folded by several threads in a scrambled order.
TEST(TestParallelSelection, TotalsFoldedInShardsEqualThoseMergedInOrder) {
    Schema schema({FieldDef::text("nid", 20), FieldDef::text("cpt", 4), FieldDef::text("raz", 40),
                   FieldDef::numeric("monto", 18, 2)});
    // Keys recur in every run, each time with another name, so the survivor
    // differs with the order: the least name, or the first one seen.
    auto runOf = [&](const TotalsPerKey& empty, size_t run) {
        TotalsPerKey t = empty;
        for (int i = 0; i < 3000; ++i) {
            const int key = (i * 7 + static_cast<int>(run) * 13) % 2500;
            t.add(std::vector<Value>{textValue(std::to_string(key)), textValue(key % 3 ? "5002" : "5001"),
                                     textValue("NOMBRE " + std::to_string((i + run * 31) % 97)),
                                     numberValue(std::to_string(i % 50) + "." + std::to_string(run % 10))});
        }
        return t;
    };
    constexpr size_t kRuns = 40;
    for (auto [rule, repeats] : {std::pair{TotalsPerKey::Identity::Least, TotalsPerKey::Repeats::Often},
                                 std::pair{TotalsPerKey::Identity::First, TotalsPerKey::Repeats::Often},
                                 std::pair{TotalsPerKey::Identity::Least, TotalsPerKey::Repeats::Seldom},
                                 std::pair{TotalsPerKey::Identity::First, TotalsPerKey::Repeats::Seldom}}) {
        SCOPED_TRACE(std::string(rule == TotalsPerKey::Identity::Least ? "least" : "first") +
                     (repeats == TotalsPerKey::Repeats::Seldom ? ", runs kept apart" : ""));
        const TotalsPerKey merging(schema, {"cpt", "nid"}, {"raz"}, {"monto"}, rule);
        TotalsPerKey merged = merging;
        for (size_t r = 0; r < kRuns; ++r) merged.merge(runOf(merging, r));
        const Table expected = merged.rows(2);
        const TotalsPerKey empty(schema, {"cpt", "nid"}, {"raz"}, {"monto"}, rule, repeats);
        ASSERT_EQ(expected.rowCount(), 2500u);

        TotalsInShards lastFirst(empty);
        for (size_t r = kRuns; r-- > 0;) lastFirst.fold(r, runOf(empty, r));

        TotalsInShards scrambled(empty);
        std::atomic<size_t> next{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                for (size_t i; (i = next++) < kRuns;) {
                    const size_t r = (i * 17) % kRuns;  // 17 is prime to 40: every run once
                    scrambled.fold(r, runOf(empty, r));
                }
            });
        for (auto& t : threads) t.join();

        // And merged run after run in the same way as the reference.
        TotalsPerKey inOrder = empty;
        for (size_t r = 0; r < kRuns; ++r) inOrder.merge(runOf(empty, r));

        for (TotalsInShards* folded : {&lastFirst, &scrambled, static_cast<TotalsInShards*>(nullptr)}) {
            if (folded) { EXPECT_EQ(folded->runsFolded(), kRuns); }
            TotalsPerKey totals = folded ? folded->take() : std::move(inOrder);
            EXPECT_EQ(totals.size(), expected.rowCount());
            const Table copied = totals.rows(2), taken = totals.takeRows(2);
            for (const Table* got : {&copied, &taken}) {
                ASSERT_EQ(got->rowCount(), expected.rowCount());
                for (size_t r = 0; r < expected.rowCount(); ++r)
                    for (size_t c = 0; c < expected.columnCount(); ++c)
                        ASSERT_EQ(got->at(r, c), expected.at(r, c)) << r << " " << c;
            }
        }
    }
}
