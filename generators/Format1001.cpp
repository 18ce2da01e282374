// Format 1001, payments or credits to third parties: the movements of group
// "01" joined with the parameter rows by account-code prefix, each amount
// split between payment and deduction, totalled per third party and concept,
// the small amounts reported together as "CUANTIAS MENORES".
#include <algorithm>
#include <string_view>
#include <utility>

#include "PaymentRules.h"
#include "Pipeline.h"
#include "PrefixMatcher.h"
#include "SmallAmounts.h"
#include "TotalsPerKey.h"
#include "WorkingRows.h"

namespace quenara {
namespace {

const Columns kMovementFields = {"cuenta", "comproba", "codigo", "tipo", "cpt01", "tdoc", "nid",  "dv",  "regimen",
                                 "apl1",   "apl2",     "nom1",   "nom2", "raz",   "dir",  "dpto", "mun", "monto"};
const Columns kIdentity = {"nid",  "cpt", "tdoc", "dv",   "apl1", "apl2", "nom1",
                           "nom2", "raz", "dir",  "dpto", "mun",  "pais"};
const Columns kOutput = {"cpt", "tdoc", "nid",  "dv",  "apl1", "apl2", "nom1", "nom2",
                         "raz", "dir",  "dpto", "mun", "pais", "pag",  "ded"};

// The amount, split into the two sides rather than copied.
constexpr std::string_view kAmount = "monto";

// The working name of a movement field copied into ALLTRACON1.
std::string_view workingName(std::string_view field) {
    if (field == "cuenta") return "cta_dir";
    if (field == "cpt01") return "cpt";
    return field;
}

// The position of `field` in the values the selection decodes.
size_t movementField(std::string_view field) {
    auto at = std::find(kMovementFields.begin(), kMovementFields.end(), field);
    return static_cast<size_t>(at - kMovementFields.begin());
}

// ALLTRACON1: the movement's columns under their working names, then the
// country, the two sides and the parameter row's split.
Table workingLayout(const Table& movement, const Table& parameters) {
    std::vector<FieldDef> f;
    for (const auto& field : kMovementFields) {
        if (field == kAmount) continue;
        const FieldDef& stored = movement.schema()[movement.column(field)];
        f.push_back(workingName(field) == field ? stored : renamed(stored, workingName(field)));
    }
    f.push_back(FieldDef::numeric("pais", 3));
    f.push_back(FieldDef::numeric("pag", 20, 8));
    f.push_back(FieldDef::numeric("ded", 20, 8));
    f.push_back(parameters.schema()[parameters.column("deducion")]);
    f.push_back(parameters.schema()[parameters.column("porcenta")]);
    return Table(Schema(std::move(f)), movement.languageDriver());
}

// The output's columns as the working table has them, but the sides of
// four decimals.
Schema outputLayout(const Schema& working) {
    std::vector<FieldDef> f;
    for (const auto& name : kOutput)
        f.push_back(name == "pag" || name == "ded" ? FieldDef::numeric(name, 20, 4) : working[*working.find(name)]);
    return Schema(std::move(f));
}

}  // namespace

Outcome generateFormat1001(const Workspace& ws, Notifier& notifier) {
    FormatRun run(ws, notifier, 1001);
    auto opened = run.open({.parameters = {"codval", "deducion", "porcenta"}});
    if (!opened) return Outcome::Stopped;
    const Table* parameters = &opened->parameters;

    // Selection: every movement of group "01" with every parameter row whose
    // code begins its account, one working row per pair.
    const auto todos = run.companyTable("todos");
    const Table working = workingLayout(fieldsOf(todos, kMovementFields), *parameters);
    const Schema output = outputLayout(working.schema());
    std::vector<size_t> toOutput;
    for (const auto& name : kOutput) toOutput.push_back(*working.schema().find(name));

    const PrefixMatcher byAccount(*parameters, "codval");
    DbfAppender alltracon1 = run.workingAppender("ALLTRACON1", working.schema(), working.languageDriver());
    const TotalsPerKey emptyTotals(output, {"cpt", "nid"}, kIdentity, {"pag", "ded"});
    TotalsInShards totals(emptyTotals);
    const Schema& workingSchema = working.schema();
    // The working columns a movement's values are copied to, and those the
    // split fills, by name once per run.
    std::vector<std::pair<size_t, size_t>> copied;  // working column, movement value
    for (const auto& field : kMovementFields)
        if (field != kAmount) copied.emplace_back(working.column(workingName(field)), movementField(field));
    const std::vector<StoredField> stored = storedFields(todos, kMovementFields, workingSchema, copied);
    const size_t codigo = movementField("codigo"), monto = movementField(kAmount), nid = movementField("nid");
    const size_t workingNid = working.column("nid"), pais = working.column("pais"), pag = working.column("pag"),
                 ded = working.column("ded"), workingDeducion = working.column("deducion"),
                 workingPorcenta = working.column("porcenta");
    const size_t deducion = parameters->column("deducion"), porcenta = parameters->column("porcenta");

    // Each run of records keeps its working rows, encoded, and its totals;
    // they are taken up in table order. The matches and the row are the
    // run's own scratch, reused from record to record.
    struct Run {
        EncodedRecords records;
        TotalsPerKey totals;
        std::vector<size_t> matches;
        std::vector<Value> row;
    };
    MovementSelection selection{todos, run.groupCode(), kMovementFields,
                                [&](std::string_view account) { return byAccount.matchesAny(account); }};
    forEachMovementInRuns<Run>(
        selection,
        [&] {
            return Run{EncodedRecords(alltracon1.schema()), emptyTotals, {}, {}};
        },
        [&](Run& r, const RawRecord& rec, std::span<const Value> m) {
            std::vector<size_t>& matches = r.matches;
            std::vector<Value>& row = r.row;
            row.resize(workingSchema.size());
            byAccount.match(m[codigo].asText(), matches);
            for (size_t p : matches) {
                PaymentSplit s = splitPayment(m[monto].asNumber(), parameters->at(p, deducion).asText(),
                                              parameters->at(p, porcenta).asNumber());
                for (const auto& [to, from] : copied) row[to] = m[from];
                row[workingNid] = Value::text(m[nid].trimmed());
                row[pais] = Value::number(kColombia);
                row[pag] = Value::number(s.pag);
                row[ded] = Value::number(s.ded);
                row[workingDeducion] = parameters->at(p, deducion);
                row[workingPorcenta] = parameters->at(p, porcenta);
                r.records.add(row, rec, m, stored);
                r.totals.add(row, toOutput);
            }
        },
        [&](Run& r, size_t i) { totals.fold(i, std::move(r.totals)); },
        [&](Run& r) { r.records.appendTo(alltracon1); });
    alltracon1.commit();
    if (!run.requireRows(alltracon1.count())) return Outcome::Stopped;

    // One row per third party and concept, with its sums and the identity
    // that sorts first; the intermediate table lives until the clean-up.
    Table rows = totals.take().takeRows(4);
    run.writeWorkingTable("alltracon1001", rows);

    replaceSmallAmounts(rows, smallPayment(opened->minimum, rows.column("cpt"), rows.column("pag")), {"pag", "ded"});
    run.close(rows, {.sortKeys = {"cpt", "nid"}, .cleanUp = {"alltracon1001"}});
    return Outcome::Done;
}

}  // namespace quenara
