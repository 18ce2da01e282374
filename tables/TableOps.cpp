#include "TableOps.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "RecordRuns.h"
#include "SortKeys.h"

namespace quenara {
namespace {

std::vector<size_t> indexes(const Table& t, const Columns& cols) {
    std::vector<size_t> idx;
    idx.reserve(cols.size());
    for (const auto& c : cols) idx.push_back(t.column(c));
    return idx;
}

bool equalBy(const Table& t, const std::vector<size_t>& keys, size_t a, size_t b) {
    for (size_t k : keys)
        if (t.at(a, k) != t.at(b, k)) return false;
    return true;
}

PackedKeys keysOf(const Table& t, const std::vector<size_t>& keys) {
    return PackedKeys(t.rowCount(), keys.size(), [&](size_t r, size_t k) -> const Value& { return t.at(r, keys[k]); });
}

Schema subSchema(const Table& t, const std::vector<size_t>& cols) {
    std::vector<FieldDef> f;
    for (size_t c : cols) f.push_back(t.schema()[c]);
    return Schema(std::move(f));
}

struct KeyHash {
    const Table* t;
    const std::vector<size_t>* keys;
    size_t operator()(size_t r) const {
        return hashOfKey(*keys, [&](size_t k) -> const Value& { return t->at(r, k); });
    }
};

}  // namespace

Table where(const Table& t, const RowPredicate& keep) {
    Table out(t.schema(), t.languageDriver());
    for (size_t r = 0; r < t.rowCount(); ++r)
        if (keep(t.ref(r))) out.appendRow(t.row(r));
    return out;
}

Table project(const Table& t, const Columns& columns) {
    auto idx = indexes(t, columns);
    Table out(subSchema(t, idx), t.languageDriver());
    const size_t rows = t.rowCount();
    out.appendEmptyRows(rows);
    if (idx.empty()) return out;
    // Many rows are copied by several threads, each into its own rows.
    forStretchesInParallel(rows, 16384, [&](size_t, size_t first, size_t last) {
        for (size_t r = first; r < last; ++r)
            for (size_t i = 0; i < idx.size(); ++i) out.at(r, i) = t.at(r, idx[i]);
    });
    return out;
}

Table project(Table&& t, const Columns& columns) {
    const auto idx = indexes(t, columns);
    // Not strictly ascending: copied.
    if (std::adjacent_find(idx.begin(), idx.end(), std::greater_equal<>()) != idx.end())
        return project(std::as_const(t), columns);
    Table out = std::move(t);
    out.keepColumns(idx);
    return out;
}

void addComputedColumn(Table& t, FieldDef f, const std::function<Value(const RowRef&)>& value) {
    std::vector<Value> values;
    values.reserve(t.rowCount());
    for (size_t r = 0; r < t.rowCount(); ++r) values.push_back(value(t.ref(r)));
    t.addColumn(std::move(f), Value());
    size_t c = t.columnCount() - 1;
    for (size_t r = 0; r < t.rowCount(); ++r) t.at(r, c) = std::move(values[r]);
}

Table orderBy(const Table& t, const Columns& keys) {
    auto order = keysOf(t, indexes(t, keys)).stableOrder();
    Table out(t.schema(), t.languageDriver());
    out.reserve(t.rowCount());
    for (size_t r : order) out.appendRow(t.row(r));
    return out;
}

Table groupSum(const Table& t, const Columns& keys, const Columns& sums) { return groupSum(t, keys, sums, {}); }

Table groupSum(const Table& t, const Columns& keys, const Columns& sums, const Columns& orderedBy) {
    auto k = indexes(t, keys);
    auto s = indexes(t, sums);
    // The leading keys the order the rows already have does not settle: the
    // fewest first keys such that, those columns set aside, that order begins
    // with the remaining keys. A stable sort by them alone then leaves the
    // rows in the order of every key.
    const auto e = indexes(t, orderedBy);
    size_t sorted = k.size();
    for (size_t j = 0; j < k.size() && sorted == k.size(); ++j) {
        std::vector<size_t> rest;
        for (size_t c : e)
            if (std::find(k.begin(), k.begin() + static_cast<std::ptrdiff_t>(j), c) ==
                k.begin() + static_cast<std::ptrdiff_t>(j))
                rest.push_back(c);
        if (rest.size() >= k.size() - j &&
            std::equal(k.begin() + static_cast<std::ptrdiff_t>(j), k.end(), rest.begin()))
            sorted = j;
    }
    // Rows of one key that already stand together (a table in the order of a
    // longer key holding these columns) have their key packed and sorted once.
    std::vector<size_t> heads =  // the first row of each such run, then the end
        indexesWhere(t.rowCount(), [&](size_t r) { return r == 0 || !equalBy(t, k, r - 1, r); });
    const size_t runs = heads.size();
    heads.push_back(t.rowCount());
    const PackedKeys packed(runs, sorted, [&](size_t i, size_t c) -> const Value& { return t.at(heads[i], k[c]); });
    const std::vector<size_t> runOrder = packed.stableOrder();
    std::vector<size_t> all = k;
    all.insert(all.end(), s.begin(), s.end());
    Table out(subSchema(t, all), t.languageDriver());
    // The rows in the sorted order, and where each group starts in it; the
    // groups' rows are then made by several threads, each into its own rows
    // of the result.
    std::vector<size_t> at(runs + 1, 0);  // where each run goes in the sorted order
    for (size_t i = 0; i < runs; ++i) at[i + 1] = at[i] + heads[runOrder[i] + 1] - heads[runOrder[i]];
    std::vector<size_t> order(t.rowCount());
    forStretchesInParallel(runs, 16384, [&](size_t, size_t first, size_t last) {
        for (size_t i = first; i < last; ++i)
            std::iota(order.begin() + static_cast<std::ptrdiff_t>(at[i]),
                      order.begin() + static_cast<std::ptrdiff_t>(at[i + 1]), heads[runOrder[i]]);
    });
    // Runs apart in the table may hold one key; sorted, they stand together.
    std::vector<size_t> starts = indexesWhere(runs, [&](size_t i) {
        return i == 0 || !(sorted == k.size() ? packed.equal(runOrder[i - 1], runOrder[i])
                                              : equalBy(t, k, heads[runOrder[i - 1]], heads[runOrder[i]]));
    });
    for (size_t& start : starts) start = at[start];
    const size_t groups = starts.size();
    starts.push_back(order.size());
    out.appendEmptyRows(groups);
    if (all.empty()) return out;
    // A sum beyond the decimals' range is told for the first group, as when
    // the groups are summed one after another.
    forStretchesInParallel(groups, 4096, [&](size_t, size_t first, size_t last) {
        std::vector<Decimal> total(s.size());
        for (size_t g = first; g < last; ++g) {
            std::fill(total.begin(), total.end(), Decimal());
            for (size_t j = starts[g]; j < starts[g + 1]; ++j)
                for (size_t n = 0; n < s.size(); ++n) total[n] += t.at(order[j], s[n]).asNumber();
            for (size_t n = 0; n < k.size(); ++n) out.at(g, n) = t.at(order[starts[g]], k[n]);
            for (size_t n = 0; n < s.size(); ++n) out.at(g, k.size() + n) = Value::number(total[n]);
        }
    });
    return out;
}

Table distinctRows(const Table& t, const Columns& columns) { return groupSum(t, columns, {}); }

Table firstPerKey(const Table& t, const Columns& keys) {
    auto k = indexes(t, keys);
    KeyHash h{&t, &k};
    auto eq = [&](size_t a, size_t b) { return equalBy(t, k, a, b); };
    std::unordered_set<size_t, KeyHash, decltype(eq)> seen(t.rowCount(), h, eq);
    Table out(t.schema(), t.languageDriver());
    for (size_t r = 0; r < t.rowCount(); ++r)
        if (seen.insert(r).second) out.appendRow(t.row(r));
    return out;
}

Table innerJoin(const Table& left, const Table& right, const Columns& leftKeys, const Columns& rightKeys) {
    if (leftKeys.size() != rightKeys.size()) throw std::invalid_argument("join keys differ in number");
    auto lk = indexes(left, leftKeys);
    auto rk = indexes(right, rightKeys);
    std::vector<size_t> extra;
    for (size_t c = 0; c < right.columnCount(); ++c)
        if (!left.schema().has(right.schema()[c].name)) extra.push_back(c);
    Schema schema = left.schema();
    for (size_t c : extra) schema.add(right.schema()[c]);
    Table out(std::move(schema), left.languageDriver());

    // Hash of the right side's keys; rows of one key keep their order.
    auto keyOf = [](const Table& t, const std::vector<size_t>& keys, size_t r) {
        return hashOfKey(keys, [&](size_t k) -> const Value& { return t.at(r, k); });
    };
    std::unordered_multimap<size_t, size_t> index;
    index.reserve(right.rowCount());
    for (size_t r = 0; r < right.rowCount(); ++r) index.emplace(keyOf(right, rk, r), r);

    std::vector<Value> row(out.columnCount());
    std::vector<size_t> matches;
    for (size_t l = 0; l < left.rowCount(); ++l) {
        matches.clear();
        auto [b, e] = index.equal_range(keyOf(left, lk, l));
        for (auto it = b; it != e; ++it) {
            size_t r = it->second;
            bool same = true;
            for (size_t n = 0; n < lk.size() && same; ++n) same = left.at(l, lk[n]) == right.at(r, rk[n]);
            if (same) matches.push_back(r);
        }
        std::sort(matches.begin(), matches.end());
        for (size_t r : matches) {
            size_t i = 0;
            for (const Value& v : left.row(l)) row[i++] = v;
            for (size_t c : extra) row[i++] = right.at(r, c);
            out.appendRow(row);
        }
    }
    return out;
}

Table unionAll(const Table& a, const Table& b) {
    Table out = a;
    std::vector<size_t> map;
    for (const auto& f : a.schema().fields()) {
        auto i = b.schema().find(f.name);
        if (!i) throw std::invalid_argument("union: the second table lacks " + f.name);
        map.push_back(*i);
    }
    out.reserve(a.rowCount() + b.rowCount());
    std::vector<Value> row(map.size());
    for (size_t r = 0; r < b.rowCount(); ++r) {
        for (size_t i = 0; i < map.size(); ++i) row[i] = b.at(r, map[i]);
        out.appendRow(row);
    }
    return out;
}

Decimal sumOf(const Table& t, std::string_view column) {
    size_t c = t.column(column);
    Decimal s;
    for (size_t r = 0; r < t.rowCount(); ++r) s += t.at(r, c).asNumber();
    return s;
}

}  // namespace quenara
