// Working rows written as they are made: the same table and totals as one pass, misfits named.
#include <gtest/gtest.h>

#include <fstream>

#include "CompanyFixture.h"
#include "FileNames.h"
#include "DbfReader.h"
#include "FileOps.h"
#include "Pipeline.h"
#include "TableError.h"
#include "WorkingRows.h"

using namespace quenara;
using namespace quenara::test;

namespace {

// Movements over several runs of records: three groups, third parties
// recurring with names that differ, some without a third party's account.
std::filesystem::path manyMovements(const CompanyFixture& c, int n) {
    // The remainders repeat at different periods, so keys, names and accounts mix. Movements 0 and
    // 1499 share nid 1000, yet 1499 % 7 = 1 gives the second one TERCERO 1 instead of TERCERO 0.
    // Each i divisible by 4 falls in group 0312, the rest in 0245.
    std::vector<Movement> m;
    for (int i = 0; i < n; ++i) {
        Movement x;
        x.codigo = i % 3 ? "2.3.65.15" : "1.1.05";
        x.grupo = i % 4 ? "0245" : "0312";
        x.cpt["45"] = i % 5 ? "5002" : "5001";
        x.nid = " " + std::to_string(1000 + i % 1499);
        x.raz = "TERCERO " + std::to_string(i % 7);
        x.cuenta = i % 11 ? "C" + std::to_string(i % 13) : "00000";
        // The amount joins two remainders as text: movement 1 gives 1.1, and so does movement
        // 32001. The misfit test below finds its two movements by such amounts.
        x.monto = std::to_string(i % 1000) + "." + std::to_string(i % 100);
        m.push_back(x);
    }
    c.writeMovements(m);
    return resolveTable(c.company(), "todos");
}

std::vector<WorkingColumn> columns() {
    auto c = thirdPartyColumns("cpt45");
    c.push_back(WorkingColumn::fixed(FieldDef::numeric("pais", 3), Value::number(kColombia)));
    c.push_back(WorkingColumn::from("monto", "pag"));
    return c;
}

// Relies on the first source field of the layout being the third party's account; a change in the
// column order would make it test another value. The row being built is ignored.
bool hasAccount(std::span<const Value> movement, std::vector<Value>&) {
    return hasThirdPartyAccount(movement[0].asText());
}

}  // namespace

TEST(TestWorkingRows, SameTableAndTotalsAsOnePass) {
    CompanyFixture c;
    const auto todos = manyMovements(c, 120000);
    const WorkingLayout working(todos, columns());
    const Columns picked = {"cpt", "nid", "raz", "pag"};
    const Schema layout = fieldsNamed(working.schema(), picked, {"pag"});
    const std::vector<size_t> toTotals = columnsOf(working, picked);

    // One pass, one writer.
    TotalsPerKey first(layout, {"cpt", "nid"}, {}, {"pag"}, TotalsPerKey::Identity::First);
    // The two totals differ in how they settle raz when one key has several names: here raz is
    // passed in its own list, above it is left to Identity::First.
    TotalsPerKey least(layout, {"cpt", "nid"}, {"raz"}, {"pag"});
    {
        DbfAppender one(c.company() / "ONE.DBF", working.schema(), working.languageDriver());
        std::vector<Value> row;
        DbfReader reader(todos);
        const size_t grupo = reader.column("grupo");
        std::vector<size_t> fields;
        // Positions are looked up once, before the scan, and kept in the order of
        // working.fields(), which is the order fill expects its values in.
        for (const auto& f : working.fields()) fields.push_back(reader.column(f));
        std::vector<Value> m(fields.size());
        reader.scan([&](const RawRecord& rec) {
            // A group is chosen by substring: 0245 contains 45 and passes, 0312 does not.
            // streamWorkingRows below gets the same "45", so both ways must keep the same
            // movements.
            if (rec.deleted() || rec.field(grupo).find("45") == std::string_view::npos) return;
            for (size_t i = 0; i < fields.size(); ++i) m[i] = rec.value(fields[i]);
            working.fill(m, row);
            // The check comes after fill and before append and add, so a refused movement reaches
            // neither the table nor the totals.
            if (!hasAccount(m, row)) return;
            one.append(row);
            first.add(row, toTotals);
            least.add(row, toTotals);
        });
        one.commit();
    }

    TotalsPerKey firstInRuns(layout, {"cpt", "nid"}, {}, {"pag"}, TotalsPerKey::Identity::First);
    TotalsPerKey leastInRuns(layout, {"cpt", "nid"}, {"raz"}, {"pag"});
    DbfAppender runs(c.company() / "RUNS.DBF", working.schema(), working.languageDriver());
    streamWorkingRows(todos, "45", working, runs, {{firstInRuns, toTotals}, {leastInRuns, toTotals}}, hasAccount);
    runs.commit();

    // Of 120000 movements 90000 are in group 0245, and about one in eleven of those has account
    // 00000, which leaves some 81800. The bound keeps two equal but nearly empty tables from
    // passing.
    EXPECT_GT(runs.count(), 70000u);
    // Comparing whole files covers the header, the order of the records and the padding of each
    // field, not just the values.
    EXPECT_EQ(fileops::readFile(c.company() / "RUNS.DBF"), fileops::readFile(c.company() / "ONE.DBF"));
    for (auto [a, b] : {std::pair{&first, &firstInRuns}, std::pair{&least, &leastInRuns}}) {
        const Table x = a->rows(2), y = b->takeRows(2);
        // The row counts must agree before the cells are compared, since y is indexed with x's
        // bounds.
        ASSERT_EQ(x.rowCount(), y.rowCount());
        for (size_t r = 0; r < x.rowCount(); ++r)
            for (size_t col = 0; col < x.columnCount(); ++col) ASSERT_EQ(x.at(r, col), y.at(r, col)) << r;
    }
}

// Stored numbers and dates in forms other writers leave (leading zeros, a
// sign, left-aligned, fewer decimals, NULs, zero dates) reach the working
// table as the writer writes their values, and so do numbers a finishing
// step changes; those already in the writer's form are kept as stored.
TEST(TestWorkingRows, StoredNumbersAndDatesAreWrittenAsTheirValues) {
    CompanyFixture c;
    const auto todos = manyMovements(c, 80);  // the patched records, 4i+1, all of group 45
    auto cols = columns();
    cols.push_back(WorkingColumn::from("fecha_com"));
    const WorkingLayout working(todos, cols);
    struct Patch {
        const char* field;
        std::string bytes;
    };
    // Each form fills its field exactly: 18 bytes for monto, 2 for tdoc and dpto, 8 for fecha_com.
    // The 17 forms go to records 1, 5, 9 and so on up to 65, counted from zero, within the 80
    // written. The NUL forms need a std::string built with a count, as a literal would end at its
    // first NUL.
    const std::vector<Patch> forms = {{"monto", "            012.50"},
                                      {"monto", "12.5              "},
                                      {"monto", "             -0.00"},
                                      {"monto", "            +12.50"},
                                      {"monto", "              12.5"},
                                      {"monto", std::string(18, '\0')},
                                      {"monto", "000000000000001.00"},
                                      {"monto", "         -12345.67"},
                                      {"monto", "                  "},
                                      {"tdoc", "07"},
                                      {"tdoc", "-0"},
                                      {"tdoc", "  "},
                                      {"dpto", "01"},
                                      {"fecha_com", "00000000"},
                                      {"fecha_com", "        "},
                                      {"fecha_com", std::string(8, '\0')},
                                      {"fecha_com", "20240131"}};
    {
        std::string bytes = fileops::readFile(todos);
        DbfReader reader(todos);
        const auto& layout = reader.layout();
        for (size_t i = 0; i < forms.size(); ++i) {
            const size_t field = reader.column(forms[i].field);
            // A shorter form would leave old bytes in the field and a longer one would run into
            // the next.
            ASSERT_EQ(forms[i].bytes.size(), static_cast<size_t>(layout.schema[field].length)) << i;
            // The place in the file is the header, then whole records, then the field's offset.
            // Form 2 goes to record 4 * 2 + 1 = 9, so nine record lengths are skipped.
            bytes.replace(layout.headerLength + (4 * i + 1) * layout.recordLength + layout.offsets[field],
                          forms[i].bytes.size(), forms[i].bytes);
        }
        // The temporary stream closes at the end of the statement, so the patched bytes are on
        // file before the passes below read them.
        std::ofstream(todos, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
    }
    // Every third row's amount changed after the copy.
    const size_t pag = working.column("pag");
    // Counts the calls, so rows 0, 3, 6 and so on change. The result matches the single pass only
    // if the calls come in table order, as n counts there.
    size_t seen = 0;
    auto changeSome = [&](std::span<const Value>, std::vector<Value>& row) {
        if (seen++ % 3 == 0) row[pag] = Value::number(row[pag].asNumber() + Decimal::fromInt(1));
        return true;
    };

    {
        DbfAppender one(c.company() / "ONE.DBF", working.schema(), working.languageDriver());
        std::vector<Value> row;
        DbfReader reader(todos);
        const size_t grupo = reader.column("grupo");
        std::vector<Value> m(working.fields().size());
        size_t n = 0;
        reader.scan([&](const RawRecord& rec) {
            if (rec.deleted() || rec.field(grupo).find("45") == std::string_view::npos) return;
            for (size_t i = 0; i < m.size(); ++i) m[i] = rec.value(reader.column(working.fields()[i]));
            working.fill(m, row);
            // Must repeat changeSome exactly and come before append. The first row kept is record
            // 1, whose amount was patched to 012.50, so it is written as 13.50.
            if (n++ % 3 == 0) row[pag] = Value::number(row[pag].asNumber() + Decimal::fromInt(1));
            one.append(row);
        });
        one.commit();
    }
    // No amounts are added up here; the call is given a total keyed by nid, and only the written
    // table is compared.
    TotalsPerKey none(fieldsNamed(working.schema(), {"nid"}), {"nid"}, {}, {});
    DbfAppender runs(c.company() / "RUNS.DBF", working.schema(), working.languageDriver());
    streamWorkingRows(todos, "45", working, runs, {{none, columnsOf(working, {"nid"})}}, changeSome);
    runs.commit();
    EXPECT_EQ(fileops::readFile(c.company() / "RUNS.DBF"), fileops::readFile(c.company() / "ONE.DBF"));
}

TEST(TestWorkingRows, ValueThatDoesNotFitIsTheFirstInTableOrder) {
    CompanyFixture c;
    const auto todos = manyMovements(c, 100000);
    const WorkingLayout working(todos, columns());
    const size_t pag = working.column("pag"), nid = working.column("nid");
    // Two movements whose amounts outgrow the field: one near the end of the
    // first run, one near the start of the second, which its thread reaches
    // first.
    auto oversize = [&](std::span<const Value>, std::vector<Value>& row) {
        static const Value early = Value::text("1522"), late = Value::text("2322");
        // The nid alone recurs every 1499 movements, so the amount picks out one. Movement 32001
        // has 32001 % 1499 = 522, hence nid 1522, and 32001 % 1000 = 1, hence 1.1; no other of the
        // 100000 has both.
        if (row[nid] == early && row[pag].asNumber() == Decimal::parse("1.1").value())
            row[pag] = Value::number(Decimal::parse("111111111111111111111").value());
        // The same reckoning gives movement 32801: 32801 % 1499 = 1322 and 32801 % 1000 = 801. It
        // lies 800 movements after the early one, and both are in group 0245.
        if (row[nid] == late && row[pag].asNumber() == Decimal::parse("801.1").value())
            row[pag] = Value::number(Decimal::parse("222222222222222222222").value());
        return true;
    };
    TotalsPerKey totals(fieldsNamed(working.schema(), {"nid", "pag"}, {"pag"}), {"nid"}, {}, {"pag"});
    DbfAppender table(c.company() / "BAD.DBF", working.schema(), working.languageDriver());
    try {
        streamWorkingRows(todos, "45", working, table, {{totals, columnsOf(working, {"nid", "pag"})}}, oversize);
        FAIL() << "no value was too large";
    } catch (const TableError& e) {
        // The message must carry the amount of ones, from the movement that comes first in the
        // table. The amount of twos would mean that the order in which threads met the misfits had
        // decided.
        EXPECT_NE(std::string(e.what()).find("el valor 111111111111111111111"), std::string::npos) << e.what();
    }
}
