// Format 1001, payments or credits to third parties: the movements of group
// "01" joined with the parameter rows by account-code prefix, each amount
// split between payment and deduction, totalled per third party and concept,
// the small amounts reported together as "CUANTIAS MENORES".
#include "Formats.h"
#include "PaymentRules.h"
#include "Pipeline.h"
#include "PrefixMatcher.h"
#include "SmallAmounts.h"
#include "TotalsPerKey.h"
#include "WorkingRows.h"

namespace quenara {
namespace {

const Columns kMovementFields = {"cuenta", "comproba", "codigo", "tipo", "cpt01", "tdoc", "nid", "dv", "regimen",
                                 "apl1",   "apl2",     "nom1",   "nom2", "raz",   "dir",  "dpto", "mun", "monto"};
const Columns kIdentity = {"nid", "cpt", "tdoc", "dv", "apl1", "apl2", "nom1", "nom2", "raz", "dir", "dpto", "mun", "pais"};
const Columns kOutput = {"cpt", "tdoc", "nid", "dv", "apl1", "apl2", "nom1", "nom2", "raz", "dir", "dpto", "mun", "pais",
                         "pag", "ded"};

// ALLTRACON1: the movement's columns under their working names, then the
// country, the two sides and the parameter row's split.
Table workingLayout(const Table& movement, const Table& parameters) {
    std::vector<FieldDef> f;
    const Schema& m = movement.schema();
    f.push_back(renamed(m[0], "cta_dir"));
    for (size_t i = 1; i <= 3; ++i) f.push_back(m[i]);
    f.push_back(renamed(m[4], "cpt"));
    for (size_t i = 5; i <= 16; ++i) f.push_back(m[i]);
    f.push_back(FieldDef::numeric("pais", 3));
    f.push_back(FieldDef::numeric("pag", 20, 8));
    f.push_back(FieldDef::numeric("ded", 20, 8));
    f.push_back(parameters.schema()[parameters.column("deducion")]);
    f.push_back(parameters.schema()[parameters.column("porcenta")]);
    return Table(Schema(std::move(f)), movement.languageDriver());
}

Schema outputLayout(const Schema& working) {
    std::vector<FieldDef> f;
    for (const auto& name : kOutput) f.push_back(working[*working.find(name)]);
    f[13] = FieldDef::numeric("pag", 20, 4);
    f[14] = FieldDef::numeric("ded", 20, 4);
    return Schema(std::move(f));
}

}  // namespace

Outcome generateFormat1001(const Workspace& ws, Notifier& notifier) {
    FormatRun run(ws, notifier, 1001);
    if (!run.requireTable("todos", "Debe Ejecutar el proceso 'TODOS'")) return Outcome::Stopped;
    auto parameters = run.parameters({"codval", "deducion", "porcenta"});
    if (!parameters) return Outcome::Stopped;
    auto minimum = run.minimumAmounts();
    if (!minimum) return Outcome::Stopped;
    run.announce();

    // Selection: every movement of group "01" with every parameter row whose
    // code begins its account, one working row per pair.
    const auto todos = run.companyTable("todos");
    const Table working = workingLayout(fieldsOf(todos, kMovementFields), *parameters);
    const Schema output = outputLayout(working.schema());
    std::vector<size_t> toOutput;
    for (const auto& name : kOutput) toOutput.push_back(*working.schema().find(name));

    const PrefixMatcher byAccount(*parameters, "codval");
    DbfAppender alltracon1(run.companyTable("ALLTRACON1"), working.schema(), working.languageDriver());
    TotalsPerKey totals(output, {"cpt", "nid"}, kIdentity, {"pag", "ded"});
    const Schema& workingSchema = working.schema();
    const size_t codigo = 2, monto = kMovementFields.size() - 1;

    // Each run of records keeps its working rows, encoded, and its totals;
    // they are taken up in table order.
    struct Run {
        EncodedRecords records;
        TotalsPerKey totals;
    };
    MovementSelection selection{todos, "01", kMovementFields,
                                [&](std::string_view account) { return byAccount.matchesAny(account); }};
    forEachMovementInRuns<Run>(
        selection,
        [&] { return Run{EncodedRecords(alltracon1.schema()), TotalsPerKey(output, {"cpt", "nid"}, kIdentity, {"pag", "ded"})}; },
        [&](Run& r, const RawRecord&, std::span<const Value> m) {
            thread_local std::vector<size_t> matches;
            thread_local std::vector<Value> row;
            row.resize(workingSchema.size());
            byAccount.match(m[codigo].asText(), matches);
            for (size_t p : matches) {
                PaymentSplit s = splitPayment(m[monto].asNumber(), parameters->at(p, 1).asText(), parameters->at(p, 2).asNumber());
                for (size_t i = 0; i < 17; ++i) row[i] = m[i];
                row[6] = Value::text(m[6].trimmed());
                row[17] = Value::number(kColombia);
                row[18] = Value::number(s.pag);
                row[19] = Value::number(s.ded);
                row[20] = parameters->at(p, 1);
                row[21] = parameters->at(p, 2);
                r.records.add(row);
                r.totals.add(row, toOutput);
            }
        },
        [&](Run& r) {
            r.records.appendTo(alltracon1);
            totals.merge(std::move(r.totals));
        });
    alltracon1.commit();
    if (!run.requireRows(alltracon1.count())) return Outcome::Stopped;

    // One row per third party and concept, with its sums and the identity
    // that sorts first; the intermediate table lives until the clean-up.
    Table rows = totals.takeRows(4);
    writeDbf(run.companyTable("alltracon1001"), rows);

    replaceSmallAmounts(rows, smallPayment(*minimum, rows.column("cpt"), rows.column("pag")), {"pag", "ded"});

    run.writeOutput(rows);
    run.exportWorksheets(rows, {"cpt", "nid"});
    run.updateHeader(rows.rowCount(), sumOf(rows, "pag"));
    run.exportHeader();
    run.removeCompanyTable("alltracon1001");
    run.finish("Transacción Realizada Con Exito Para Formato 1001 ");
    return Outcome::Done;
}

}  // namespace quenara
