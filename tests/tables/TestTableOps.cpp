// The in-memory table's operations: sums and first per key, joins, stable order, union, filters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "SortKeys.h"
#include "TableOps.h"

using namespace quenara;

namespace {

Decimal dec(const char* s) { return *Decimal::parse(s); }
Value txt(const char* s) { return Value::text(s); }
Value num(const char* s) { return Value::number(dec(s)); }

// Movements: nid C(10), cpt C(4), monto N(20,4), seq N(4) (the order they were written).
Table movements() {
    Table t(Schema({FieldDef::text("nid", 10), FieldDef::text("cpt", 4), FieldDef::numeric("monto", 20, 4),
                    FieldDef::numeric("seq", 4)}));
    t.appendRow({txt("900"), txt("5002"), num("0.1"), Value::number(1)});
    t.appendRow({txt("800"), txt("5001"), num("1000.25"), Value::number(2)});
    t.appendRow({txt("900  "), txt("5002"), num("0.2"), Value::number(3)});  // same key, padded
    t.appendRow({txt("800"), txt("5001"), num("-0.25"), Value::number(4)});
    t.appendRow({txt("900"), txt("5001"), num("9999999999999999.9999"), Value::number(5)});
    t.appendRow({txt("900"), txt("5001"), num("9999999999999999.9999"), Value::number(6)});
    return t;
}

std::vector<std::string> column(const Table& t, const char* name) {
    std::vector<std::string> out;
    size_t c = t.column(name);
    for (size_t r = 0; r < t.rowCount(); ++r) out.push_back(t.at(r, c).display());
    return out;
}

}  // namespace

TEST(TestTableOps, GroupSumAddsUpExactlyInKeyOrder) {
    Table g = groupSum(movements(), {"nid", "cpt"}, {"monto"});
    ASSERT_EQ(g.columnCount(), 3u);
    EXPECT_EQ(g.schema()[2], FieldDef::numeric("monto", 20, 4));
    EXPECT_EQ(column(g, "nid"), (std::vector<std::string>{"800", "900", "900"}));
    EXPECT_EQ(column(g, "cpt"), (std::vector<std::string>{"5001", "5001", "5002"}));
    // 0.1 + 0.2 is 0.3, not a binary float's neighbour; N(20,4) sums do not overflow.
    EXPECT_EQ(column(g, "monto"), (std::vector<std::string>{"1000", "19999999999999999.9998", "0.3"}));
    EXPECT_EQ(sumOf(movements(), "monto"), dec("20000000000001000.2998"));

    Table d = distinctRows(movements(), {"cpt"});
    EXPECT_EQ(column(d, "cpt"), (std::vector<std::string>{"5001", "5002"}));
}

TEST(TestTableOps, FirstPerKeyKeepsTheFirstRowInTableOrder) {
    Table f = firstPerKey(movements(), {"nid"});
    EXPECT_EQ(column(f, "seq"), (std::vector<std::string>{"1", "2"}));  // not sorted by key
    Table g = firstPerKey(movements(), {"cpt", "nid"});
    EXPECT_EQ(column(g, "seq"), (std::vector<std::string>{"1", "2", "5"}));
}

TEST(TestTableOps, InnerJoinGivesEveryPairInLeftOrder) {
    Table params(Schema({FieldDef::text("cpt", 4), FieldDef::text("deducion", 3), FieldDef::numeric("orden", 2)}));
    params.appendRow({txt("5001"), txt("PAG"), Value::number(1)});
    params.appendRow({txt("5003"), txt("DED"), Value::number(2)});
    params.appendRow({txt("5001"), txt("DED"), Value::number(3)});
    Table j = innerJoin(movements(), params, {"cpt"});
    // Left columns, then the right's new ones; rows of one left row in right order.
    EXPECT_EQ(j.columnCount(), 6u);
    EXPECT_EQ(j.schema()[4].name, "DEDUCION");
    EXPECT_EQ(column(j, "seq"), (std::vector<std::string>{"2", "2", "4", "4", "5", "5", "6", "6"}));
    EXPECT_EQ(column(j, "orden"), (std::vector<std::string>{"1", "3", "1", "3", "1", "3", "1", "3"}));

    // Keys under other names, text against padded text.
    Table names(Schema({FieldDef::text("tercero", 12), FieldDef::text("raz", 20)}));
    names.appendRow({txt("900   "), txt("ACME")});
    Table k = innerJoin(movements(), names, {"nid"}, {"tercero"});
    EXPECT_EQ(column(k, "seq"), (std::vector<std::string>{"1", "3", "5", "6"}));
    EXPECT_EQ(column(k, "raz"), (std::vector<std::string>{"ACME", "ACME", "ACME", "ACME"}));
}

TEST(TestTableOps, OrderByIsStableWithPaddedTextAndNumbersByValue) {
    Table t(Schema({FieldDef::text("k", 6), FieldDef::numeric("n", 8, 2), FieldDef::numeric("seq", 2)}));
    t.appendRow({txt("AB  "), num("10"), Value::number(1)});
    t.appendRow({txt("AB"), num("9.5"), Value::number(2)});
    t.appendRow({txt("A"), num("-100"), Value::number(3)});
    t.appendRow({txt("AB "), num("10"), Value::number(4)});
    t.appendRow({txt("B"), num("0"), Value::number(5)});
    t.appendRow({txt("AB\t"), num("1"), Value::number(6)});  // a tab sorts below the padding blank

    EXPECT_EQ(column(orderBy(t, {"k"}), "seq"), (std::vector<std::string>{"3", "6", "1", "2", "4", "5"}));
    EXPECT_EQ(column(orderBy(t, {"n"}), "seq"), (std::vector<std::string>{"3", "5", "6", "2", "1", "4"}));
    EXPECT_EQ(column(orderBy(t, {"k", "n"}), "seq"), (std::vector<std::string>{"3", "6", "2", "1", "4", "5"}));
}

TEST(TestTableOps, UnionAllMatchesColumnsByName) {
    Table a(Schema({FieldDef::text("nid", 10), FieldDef::numeric("monto", 10, 2)}));
    a.appendRow({txt("1"), num("1.5")});
    Table b(Schema({FieldDef::numeric("MONTO", 10, 2), FieldDef::text("extra", 3), FieldDef::text("Nid", 10)}));
    b.appendRow({num("2.5"), txt("x"), txt("2")});
    b.appendRow({num("3.5"), txt("y"), txt("3")});
    Table u = unionAll(a, b);
    EXPECT_EQ(u.schema(), a.schema());
    EXPECT_EQ(column(u, "nid"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(column(u, "monto"), (std::vector<std::string>{"1.5", "2.5", "3.5"}));
    EXPECT_THROW(unionAll(b, a), std::invalid_argument);  // a lacks extra
}

TEST(TestTableOps, WhereProjectAndComputedColumns) {
    Table w = where(movements(), [](const RowRef& r) { return r["cpt"] == Value::text("5002"); });
    EXPECT_EQ(column(w, "seq"), (std::vector<std::string>{"1", "3"}));
    Table p = project(w, {"monto", "NID"});
    EXPECT_EQ(p.schema()[0].name, "MONTO");
    EXPECT_EQ(column(p, "nid"), (std::vector<std::string>{"900", "900"}));
    addComputedColumn(p, FieldDef::numeric("doble", 20, 4),
                      [](const RowRef& r) { return Value::number(r[0].asNumber() + r[0].asNumber()); });
    EXPECT_EQ(column(p, "doble"), (std::vector<std::string>{"0.2", "0.4"}));
    EXPECT_THROW(project(movements(), {"nada"}), std::out_of_range);
}

// A table no longer needed gives its columns up in place when they are named
// in its own order, and by a copy when not: the same rows either way, texts
// too long to be held in the cell among them.
TEST(TestTableOps, ProjectOfATableNoLongerNeededMatchesTheCopy) {
    Table t(Schema({FieldDef::text("a", 60), FieldDef::numeric("b", 8), FieldDef::text("c", 60),
                    FieldDef::numeric("d", 8), FieldDef::text("e", 4)}));
    for (int i = 0; i < 300; ++i)
        t.appendRow({Value::text("TEXTO QUE NO CABE EN LA CELDA MISMA " + std::to_string(i)), Value::number(i),
                     Value::text(std::to_string(i * 7)), Value::number(-i), Value::text(i % 2 ? "5001" : "")});
    const std::vector<Columns> cases = {{"a", "c", "e"}, {"b", "d"}, {"e"}, {"a", "b", "c", "d", "e"},
                                        {"e", "a"},      {"c", "c"}, {}};
    for (const auto& columns : cases) {
        std::string name;
        for (const auto& c : columns) name += c;
        SCOPED_TRACE("columns " + name);
        const Table expected = project(t, columns);
        Table given = t;
        const Table p = project(std::move(given), columns);
        ASSERT_EQ(p.columnCount(), expected.columnCount());
        ASSERT_EQ(p.rowCount(), expected.rowCount());
        for (size_t c = 0; c < p.columnCount(); ++c) EXPECT_EQ(p.schema()[c].name, expected.schema()[c].name);
        for (size_t r = 0; r < p.rowCount(); ++r)
            for (size_t c = 0; c < p.columnCount(); ++c) ASSERT_EQ(p.at(r, c), expected.at(r, c)) << r << " " << c;
    }
}

// The packed keys the sorts use must order every pair of values as Value's
// own comparison does: text below and above the padding blank, of several
// lengths, signs and widths of amounts, dates, the null cell and mixed kinds.
TEST(TestTableOps, PackedKeysOrderAsTheValuesDo) {
    const std::vector<Value> values = {Value(),
                                       txt(""),
                                       txt("a"),
                                       Value::text(std::string("a\x1F", 2)),
                                       Value::text(std::string("a\0", 2)),
                                       txt("a!"),
                                       txt("ab"),
                                       txt("b"),
                                       txt("\xC1"),
                                       num("-12345678901234567890.5"),
                                       num("-0.00000001"),
                                       num("0"),
                                       num("0.00000001"),
                                       num("1"),
                                       num("98765432109876543210"),
                                       Value::date({}),
                                       Value::date(Date::fromYmd(1999, 12, 31)),
                                       Value::date(Date::fromYmd(2011, 1, 1)),
                                       Value::dateTime({2455563, 5}),
                                       Value::dateTime({2455563, 86399999}),
                                       Value::logical('?'),
                                       Value::logical('F'),
                                       Value::logical('T')};
    // Every pair, as two key columns, so the second column decides on ties.
    const size_t n = values.size();
    const PackedKeys keys(n * n, 2, [&](size_t r, size_t k) -> const Value& { return values[k ? r % n : r / n]; });
    for (size_t a = 0; a < n * n; ++a)
        for (size_t b = 0; b < n * n; ++b) {
            auto expected = values[a / n] <=> values[b / n];
            if (expected == 0) expected = values[a % n] <=> values[b % n];
            const int packed = keys.key(a).compare(keys.key(b));
            EXPECT_EQ(packed < 0, expected < 0) << a << " " << b;
            EXPECT_EQ(packed == 0, expected == 0) << a << " " << b;
            EXPECT_EQ(keys.equal(a, b), expected == 0);
        }
    // Amounts packed only as wide as the column's widest needs (here one or
    // two bytes), across the byte boundaries of the sign.
    const std::vector<long long> units = {128, -1, 0, 255, -129, 127, -128, 1, -32768, 32767};
    std::vector<Value> small;
    for (long long u : units) small.push_back(Value::number(Decimal::fromUnits(u)));
    const PackedKeys narrow(small.size(), 1, [&](size_t r, size_t) -> const Value& { return small[r]; });
    std::vector<long long> sorted;
    for (size_t r : narrow.stableOrder()) sorted.push_back(units[r]);
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
    // Equal keys keep their rows' order.
    const PackedKeys same(3, 1, [&](size_t r, size_t) -> const Value& { return r == 1 ? values[2] : values[5]; });
    EXPECT_EQ(same.stableOrder(), (std::vector<size_t>{1, 0, 2}));
}

// Many rows are packed and sorted by several threads: the order must be the
// one a stable sort by the values gives, ties in table order, and the sums
// of a grouping those of the rows of each key.
TEST(TestTableOps, ManyRowsSortAndGroupAsTheValuesDo) {
    Table t(Schema({FieldDef::text("nid", 12), FieldDef::numeric("monto", 20, 2), FieldDef::numeric("seq", 8)}));
    const size_t n = 70000;  // several parts of rows
    uint32_t x = 12345;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        const std::string nid = std::to_string(x % 997) + (x % 3 ? "" : "   ");
        t.appendRow({Value::text(nid),
                     Value::number(Decimal::fromUnits((static_cast<int>(x >> 8) % 2001 - 1000) * 100)),
                     Value::number(static_cast<long long>(i))});
    }
    std::vector<size_t> expected(n);
    for (size_t i = 0; i < n; ++i) expected[i] = i;
    std::stable_sort(expected.begin(), expected.end(), [&](size_t a, size_t b) { return t.at(a, 0) < t.at(b, 0); });
    const Table sorted = orderBy(t, {"nid"});
    ASSERT_EQ(sorted.rowCount(), n);
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(sorted.at(i, 2).asNumber(), t.at(expected[i], 2).asNumber()) << i;

    const Table grouped = groupSum(t, {"nid"}, {"monto"});
    Decimal total, groupedTotal;
    for (size_t i = 0; i < n; ++i) total += t.at(i, 1).asNumber();
    for (size_t r = 0; r < grouped.rowCount(); ++r) {
        groupedTotal += grouped.at(r, 1).asNumber();
        if (r > 0) { EXPECT_LT(grouped.at(r - 1, 0), grouped.at(r, 0)); }
    }
    EXPECT_EQ(grouped.rowCount(), 997u);
    EXPECT_EQ(groupedTotal, total);
}

// Groups enough for the rows of the result to be made in several parts: each
// group still gets its key and its exact sum, in key order, whether its rows
// are scattered or stand together in runs, a key coming back in later runs.
TEST(TestTableOps, GroupSumOfManyGroupsMatchesOneByOne) {
    for (const size_t longestRun : {size_t(1), size_t(4)}) {
        SCOPED_TRACE("runs of up to " + std::to_string(longestRun) + " rows");
        Table t(Schema({FieldDef::text("nid", 8), FieldDef::numeric("monto", 20, 2)}));
        const size_t groups = 30000;
        uint32_t x = 777;
        struct Group {
            std::string nid;
            Decimal sum;
            bool seen = false;
        };
        std::vector<Group> expected;
        for (size_t g = 0; g < groups; ++g) {
            char nid[9];
            std::snprintf(nid, sizeof nid, "%08zu", g);
            expected.push_back({nid, Decimal()});
        }
        for (size_t i = 0; i < 3 * groups; ++i) {
            x = x * 1103515245u + 12345u;
            Group& g = expected[(x >> 4) % groups];
            for (size_t n = 1 + (x >> 20) % longestRun; n > 0; --n) {
                const Decimal amount = Decimal::fromUnits(static_cast<long long>((x + n) % 100001) * 100 - 5000000);
                t.appendRow({Value::text(g.nid), Value::number(amount)});
                g.sum += amount;
            }
            g.seen = true;
        }
        std::erase_if(expected, [](const Group& g) { return !g.seen; });
        const Table grouped = groupSum(t, {"nid"}, {"monto"});
        ASSERT_EQ(grouped.rowCount(), expected.size());
        for (size_t r = 0; r < expected.size(); ++r) {
            ASSERT_EQ(grouped.at(r, 0).asText(), expected[r].nid) << r;
            ASSERT_EQ(grouped.at(r, 1).asNumber(), expected[r].sum) << r;
        }
        EXPECT_EQ(distinctRows(t, {"nid"}).rowCount(), expected.size());
    }
}

// Rows already in the order of other columns (totals ascending by a longer
// key) are grouped as a full sort groups them, whatever that order settles:
// all of the keys, their last ones only, or none, and rows of one key that
// the order leaves apart.
TEST(TestTableOps, GroupSumOfRowsInAKnownOrderMatchesTheFullSort) {
    Table t(Schema({FieldDef::text("nid", 6), FieldDef::text("cpt", 4), FieldDef::text("tdoc", 2),
                    FieldDef::numeric("seq", 6), FieldDef::numeric("monto", 20, 2)}));
    uint32_t x = 4242;
    for (size_t i = 0; i < 40000; ++i) {
        x = x * 1103515245u + 12345u;
        t.appendRow({Value::text(std::to_string(x % 5003)), Value::text(std::to_string(5000 + (x >> 8) % 7)),
                     Value::text(std::to_string((x >> 12) % 3)), Value::number(static_cast<long long>((x >> 16) % 4)),
                     Value::number(Decimal::fromUnits(static_cast<long long>(x % 200001) - 100000))});
    }
    const struct {
        Columns keys, orderedBy;
    } cases[] = {
        {{"cpt", "tdoc", "nid"}, {"nid", "cpt", "tdoc", "seq"}},  // the last keys settled
        {{"cpt", "tdoc"}, {"tdoc", "seq", "cpt"}},                // one key's rows left apart
        {{"nid", "cpt"}, {"nid", "cpt", "tdoc"}},                 // every key settled
        {{"cpt", "nid"}, {"seq"}},                                // none
    };
    for (const auto& c : cases) {
        std::string name;
        for (const auto& k : c.orderedBy) name += k + " ";
        SCOPED_TRACE("rows ascending by " + name);
        const Table rows = orderBy(t, c.orderedBy);
        const Table expected = groupSum(rows, c.keys, {"monto"});
        const Table grouped = groupSum(rows, c.keys, {"monto"}, c.orderedBy);
        ASSERT_EQ(grouped.rowCount(), expected.rowCount());
        for (size_t r = 0; r < expected.rowCount(); ++r)
            for (size_t col = 0; col < expected.columnCount(); ++col)
                ASSERT_EQ(grouped.at(r, col), expected.at(r, col)) << r << " " << col;
    }
}
