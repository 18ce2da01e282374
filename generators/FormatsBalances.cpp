// Income and balance formats: 1007, income received with returns apart;
// 1008 and 1009, balances receivable and payable per third party's account,
// over the movements and the balances table; 1011, totals per concept with
// the opening cash amounts.
#include <algorithm>

#include "CompoundKeyIndex.h"
#include "DbfWriter.h"
#include "FileNames.h"
#include "MovementSources.h"
#include "Pipeline.h"
#include "RecordRuns.h"
#include "TotalsPerKey.h"
#include "SmallAmounts.h"
#include "WorkingRows.h"

namespace quenara {
namespace {

std::string_view text(const Value& v) { return v.asText(); }

bool beginsWithAny(std::string_view s, std::initializer_list<std::string_view> prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](std::string_view p) { return s.substr(0, p.size()) == p; });
}

Columns namesOf(const Schema& s) {
    Columns c;
    for (const auto& f : s.fields()) c.push_back(f.name);
    return c;
}

void negate(Table& t, std::string_view column) {
    const size_t c = t.column(column);
    for (size_t r = 0; r < t.rowCount(); ++r) t.at(r, c) = Value::number(-t.at(r, c).asNumber());
}

// 1008 and 1009 differ only in data.
struct BalanceFormat {
    int format;
    std::string balances;  // the second movement table
    std::vector<std::string> concepts;
    bool negativeBand;  // small amounts from -m to 0 (payables) or from 0 to m (receivables)
    bool negates;       // balances payable reported as positive
};

const BalanceFormat k1008 = {.format = 1008,
                             .balances = "todoscxc",
                             .concepts = {"1315", "1316", "1317", "1318"},
                             .negativeBand = false,
                             .negates = false};
const BalanceFormat k1009 = {.format = 1009,
                             .balances = "todoscxp",
                             .concepts = {"2201", "2202", "2203", "2204", "2205", "2206"},
                             .negativeBand = true,
                             .negates = true};

Outcome generateBalances(const BalanceFormat& f, const Workspace& ws, Notifier& notifier) {
    FormatRun run(ws, notifier, f.format);
    const std::string mergeFirst = "Debe Ejecutar el proceso Unir Movimientos Primero ";
    auto opened = run.open({.tables = {{"todos", mergeFirst}, {f.balances, mergeFirst}}});
    if (!opened) return Outcome::Stopped;
    const Decimal minimum = opened->minimum.monto1;

    // Selection: the movements, then the balances, into ALLTRACON1; both
    // tables give the same columns.
    const auto todos = run.companyTable("todos"), balances = run.companyTable(f.balances);
    auto columns = thirdPartyColumns(run.conceptColumn());
    columns.push_back(WorkingColumn::fixed(FieldDef::numeric("pais", 3), Value::number(kColombia)));
    columns.push_back(WorkingColumn::from("monto", "sal"));
    const WorkingLayout working(todos, columns);
    working.requireSameFields(balances);

    // Totals per concept and third party's account, the first row of a key
    // giving its identity; the key index over the working table beside them.
    const Schema& ws1 = working.schema();
    const size_t cpt = working.column("cpt"), ctaDir = working.column("cta_dir");
    const size_t cptWidth = static_cast<size_t>(ws1[cpt].length), ctaWidth = static_cast<size_t>(ws1[ctaDir].length);
    CompoundKeyIndex index("ALLTRACON1.DBF", "CPT+CTA_DIR", cptWidth + ctaWidth);
    const Schema totalsLayout = fieldsNamed(ws1, namesOf(ws1), {"sal"});
    TotalsPerKey totals(totalsLayout, {"cpt", "cta_dir"}, {}, {"sal"}, TotalsPerKey::Identity::First);
    DbfAppender alltracon1 = run.workingAppender("ALLTRACON1", ws1, working.languageDriver());
    const size_t cuenta = working.field("cuenta");
    struct Keyed {
        TotalsPerKey totals;
        std::string keys;  // of the index, side by side in record order
    };
    const Keyed empty{totals, {}};
    // The runs of the balances come after those of the movements.
    TotalsInShards folded(totals);
    size_t runsBefore = 0;
    for (const auto& source : {todos, balances}) {
        streamWorkingRows<Keyed>(
            source, run.groupCode(), working, alltracon1, [&] { return empty; },
            [&](Keyed& k, std::span<const Value> row) {
                appendPaddedKey(k.keys, text(row[cpt]), cptWidth);
                appendPaddedKey(k.keys, text(row[ctaDir]), ctaWidth);
                k.totals.add(row);
            },
            [&](Keyed& k, size_t i) { folded.fold(runsBefore + i, std::move(k.totals)); },
            [&](Keyed& k) { index.addKeys(k.keys); },
            [cuenta](std::span<const Value> m, std::vector<Value>&) {
                return hasThirdPartyAccount(m[cuenta].asText());
            });
        runsBefore = folded.runsFolded();
    }
    totals = folded.take();
    alltracon1.commit();
    if (!run.requireRows(alltracon1.count())) return Outcome::Stopped;
    // The key index is sorted and written beside the steps that follow.
    std::future<void> indexWritten = startInBackground(
        [&] { index.write(resolveFile(ws.companyFolder, "CDXalltracon1.idx"), Durability::Working); });

    Table rows = totals.takeRows(totalsLayout[*totalsLayout.find("sal")].decimals);
    const auto band = f.negativeBand ? SmallAmountBand::belowZero(f.concepts, minimum, "sal")
                                     : SmallAmountBand::aboveZero(f.concepts, minimum, "sal");
    const Schema replacements = replacementLayout(
        {FieldDef::text("dir", 200), FieldDef::numeric("dpto", 3), FieldDef::numeric("mun", 2)}, {"sal"});
    run.writeWorkingTable("validacion", replaceWithinBand(rows, band, {"sal"}, replacements));
    run.writeWorkingTable("alltracon" + run.formatText() + "a", rows);

    Table output = project(std::move(rows), {"cpt", "tdoc", "nid", "dv", "apl1", "apl2", "nom1", "nom2", "raz", "dir",
                                             "dpto", "mun", "pais", "sal"});
    if (f.negates) negate(output, "sal");
    indexWritten.get();  // the output only once every working file is in place
    run.close(output, {.sortKeys = {"cpt", "nid"}, .sortSingleWorksheet = true});
    return Outcome::Done;
}

}  // namespace

Outcome generateFormat1007(const Workspace& ws, Notifier& notifier) {
    FormatRun run(ws, notifier, 1007);
    auto opened = run.open();
    if (!opened) return Outcome::Stopped;

    const auto todos = run.companyTable("todos");
    auto columns = thirdPartyColumns(run.conceptColumn());
    columns.push_back(WorkingColumn::fixed(FieldDef::numeric("pais", 3), Value::number(kColombia)));
    columns.push_back(WorkingColumn::from("monto", "ing"));
    columns.push_back(WorkingColumn::fixed(FieldDef::numeric("dev", 20), Value::number(0)));
    const WorkingLayout working(todos, columns);

    // Groups per third party's identity and concept, as the working rows
    // stream by.
    const Columns outputColumns = {"cpt",  "tdoc", "nid", "dv",   "apl1", "apl2",
                                   "nom1", "nom2", "raz", "pais", "ing",  "dev"};
    const Schema groupLayout = fieldsNamed(working.schema(), outputColumns, {"ing"});
    TotalsPerKey groups(groupLayout, {"nid", "cpt", "tdoc", "dv", "apl1", "apl2", "nom1", "nom2", "raz", "pais"}, {},
                        {"ing", "dev"}, TotalsPerKey::Identity::First);
    const size_t codigo = working.column("codigo"), ing = working.column("ing"), dev = working.column("dev");

    DbfAppender alltracon2 = run.workingAppender("ALLTRACON2", working.schema(), working.languageDriver());
    streamWorkingRows(todos, run.groupCode(), working, alltracon2, {{groups, columnsOf(working, outputColumns)}},
                      [&](std::span<const Value>, std::vector<Value>& row) {
                          // Returns: the amount goes, whole, to the returns column.
                          if (beginsWithAny(row[codigo].trimmed(), {"4.1.75", "4.2.75"})) {
                              row[dev] = Value::number(row[ing].asNumber().rounded(0));
                              row[ing] = Value::number(0);
                          }
                          return true;
                      });
    alltracon2.commit();
    if (!run.requireRows(alltracon2.count())) return Outcome::Stopped;

    Table rows = groups.takeRows(groupLayout[*groupLayout.find("ing")].decimals);
    replaceWithinBand(rows, SmallAmountBand::belowZero({"4001", "4002", "4003"}, opened->minimum.monto1, "ing"),
                      {"ing", "dev"}, replacementLayout({}, {"dev", "ing"}));
    run.writeWorkingTable("alltracon1007", rows);

    // Income is booked as credits: reported positive.
    negate(rows, "ing");
    run.close(rows, {.sortKeys = {"nid"}});
    return Outcome::Done;
}

Outcome generateFormat1008(const Workspace& ws, Notifier& notifier) { return generateBalances(k1008, ws, notifier); }

Outcome generateFormat1009(const Workspace& ws, Notifier& notifier) { return generateBalances(k1009, ws, notifier); }

Outcome generateFormat1011(const Workspace& ws, Notifier& notifier) {
    FormatRun run(ws, notifier, 1011);
    // The opening balances are read after the movements; without them no
    // report is complete, so the run stops before anything is written.
    const std::string openingName = ws.windowsLayout ? "TRACON00.DBF" : "TMTRACON.00";
    if (!run.open({.tablesAfterParameters = {{openingName, "El archivo " + openingName + " no existe"}}}))
        return Outcome::Stopped;

    const auto todos = run.companyTable("todos");
    auto columns = thirdPartyColumns(run.conceptColumn());
    columns.push_back(WorkingColumn::from("monto", "sal"));
    const WorkingLayout working(todos, columns);

    // Concept totals as the working rows stream by.
    const Schema totalsLayout = fieldsNamed(working.schema(), {"cpt", "sal"}, {"sal"});
    TotalsPerKey totals(totalsLayout, {"cpt"}, {}, {"sal"}, TotalsPerKey::Identity::First);
    DbfAppender alltracon1 = run.workingAppender("ALLTRACON1", working.schema(), working.languageDriver());
    streamWorkingRows(todos, run.groupCode(), working, alltracon1, {{totals, columnsOf(working, {"cpt", "sal"})}});
    alltracon1.commit();
    if (!run.requireRows(alltracon1.count())) return Outcome::Stopped;

    const Table tmpMonto = totals.takeRows(totalsLayout[*totalsLayout.find("sal")].decimals);
    const Table tmpTra = project(tmpMonto, {"cpt"});
    run.writeWorkingTable("TmpTra", tmpTra);
    run.writeWorkingTable("TmpMonto", tmpMonto);
    Table output = project(innerJoin(tmpTra, tmpMonto, {"cpt"}), {"cpt", "sal"});

    // Opening cash amounts, each rounded to a whole number, go to concept 1105.
    Decimal cash;
    {
        DbfReader opening(run.companyTable(openingName));
        const size_t codigo = opening.column("codigo"), monto = opening.column("monto");
        opening.scan([&](const RawRecord& rec) {
            if (rec.deleted() || !beginsWithAny(trimBlanks(rec.field(codigo)), {"1.1.05.05", "1.1.05.10"})) return;
            cash += rec.value(monto).asNumber().rounded(0);
        });
    }
    const Value cashConcept = Value::text("1105");
    const size_t cpt = output.column("cpt"), sal = output.column("sal");
    for (size_t r = 0; r < output.rowCount(); ++r)
        if (output.at(r, cpt) == cashConcept) output.at(r, sal) = Value::number(output.at(r, sal).asNumber() + cash);

    run.close(output, {.sortKeys = {"cpt"}});
    return Outcome::Done;
}

}  // namespace quenara
