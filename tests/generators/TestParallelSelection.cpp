#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "CompanyFixture.h"
#include "DbfReader.h"
#include "FileNames.h"
#include "Pipeline.h"
#include "RecordRuns.h"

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

}  // namespace

TEST(TestParallelSelection, SameRowsInTheSameOrderAsOneReader) {
    CompanyFixture c;
    auto file = manyMovements(c, 100000);
    const std::vector<std::string> fields = {"nid", "cpt01", "raz", "monto", "codigo"};
    MovementSelection sel{file, "01", fields, [](std::string_view account) { return account.substr(0, 4) == "2.3."; }};
    Table parallel = selectMovements(sel);

    DbfReader reader(file);
    size_t grupo = reader.column("grupo"), codigo = reader.column("codigo");
    Table one = reader.read(fields, [&](const RawRecord& rec) {
        return rec.field(grupo).find("01") != std::string_view::npos && rec.field(codigo).substr(0, 4) == "2.3.";
    });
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
        sel, [&] { return TotalsPerKey(schema, {"cpt01", "nid"}, {"nid", "cpt01", "raz"}, {"monto"}); },
        [](TotalsPerKey& t, const RawRecord&, std::span<const Value> v) { t.add(v); },
        [&](TotalsPerKey& t) { merged.merge(std::move(t)); });
    Table a = sequential.rows(2), b = merged.takeRows(2);
    ASSERT_EQ(a.rowCount(), b.rowCount());
    for (size_t r = 0; r < a.rowCount(); ++r)
        for (size_t col = 0; col < a.columnCount(); ++col) ASSERT_EQ(a.at(r, col), b.at(r, col)) << r;
}

TEST(TestParallelSelection, RunsAreTakenUpInOrderAndAFailureStopsThem) {
    std::vector<size_t> seen;
    runInOrder(200, 6, [](size_t) {}, [&](size_t i) { seen.push_back(i); });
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
