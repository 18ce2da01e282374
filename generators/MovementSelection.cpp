/*
 * Picks the movements of one format out of an accounting table and hands them over run by run,
 * checking beforehand that the fields have the kinds the rest relies on. Building the selection
 * resolves column positions, checks kinds and cuts the table into runs; scanning then shares that
 * state read-only between threads. Each run is filled on its own thread, and the closing callback
 * sees the runs in table order. The same kind check guards the empty tables that serve as models
 * for working tables.
 */
#include "MovementSelection.h"

#include <algorithm>
#include <set>

#include "RecordRuns.h"
#include "TableError.h"

namespace quenara {

namespace {
// Runs of at most this many records, fewer for a smaller table: a dozen for
// every thread, so that the first runs are soon taken up and written while
// the others are read, and the last ones leave little to write after the
// reading (a table of balances holds a few tens of thousands).
constexpr uint32_t kRecordsPerRun = 32768, kFewestRecordsPerRun = 4096;
constexpr size_t kRunsPerThread = 12;
}  // namespace

// Keeps a reference to `selection`, not a copy, so the caller's object must outlive this one.
SelectedMovements::SelectedMovements(const MovementSelection& selection)
    : selection_(selection), reader_(selection.source) {
    if (selection.textLanguageDriver) reader_.decodeTextAs(selection.textLanguageDriver);
    grupo_ = reader_.column("grupo");
    // Without an account test the position stays 0 and is not used, since accepts() reads `codigo`
    // only when there is a test.
    codigo_ = selection.account ? reader_.column("codigo") : 0;
    for (const auto& f : selection.fields) fields_.push_back(reader_.column(f));
    requireFieldKinds(selection.source, reader_.schema(), selection.fields);
    requireFieldKinds(selection.source, reader_.schema(), {"grupo", "codigo"});
    const uint32_t records = reader_.layout().recordCount;
    // With 4 threads the divisor is 48: 480,000 records give runs of 10,000, 100,000 would give
    // 2,083 and are raised to 4,096, and 2,000,000 would give 41,666 and are lowered to 32,768.
    const auto perRun = static_cast<uint32_t>(
        std::clamp<size_t>(records / (kRunsPerThread * readerThreads()), kFewestRecordsPerRun, kRecordsPerRun));
    runs_ = recordRuns(records, perRun);
}

// `prepare` runs before any thread starts, so it is the place to size per-run state. The values
// passed to `visit` sit in a buffer reused for the next record, so whatever must last has to be
// copied.
void forEachMovementInRuns(const MovementSelection& selection, const std::function<void(size_t runs)>& prepare,
                           const std::function<void(size_t run)>& begin,
                           const std::function<void(size_t run, const RawRecord&, std::span<const Value>)>& visit,
                           const std::function<void(size_t run)>& done) {
    const SelectedMovements movements(selection);
    prepare(movements.runs());
    runInOrder(
        movements.runs(), readerThreads(),
        [&](size_t i) {
            begin(i);
            movements.scan(i, [&](const RawRecord& rec, std::span<const Value> values) { visit(i, rec, values); });
        },
        done);
}

namespace {

enum class FieldKind { Text, Number, Date };

// Compares in upper case. Concept fields match by shape: "cpt" and two more characters, so "cpt01"
// is text while "cpt1" has no expected kind.
std::optional<FieldKind> expectedKind(std::string_view field) {
    static const std::set<std::string, std::less<>> numbers = {"TDOC",  "DV",       "DPTO",     "MUN",    "PAIS",
                                                               "MONTO", "PORC_RET", "PORC_IVA", "POR_RET"};
    static const std::set<std::string, std::less<>> texts = {"CUENTA",  "COMPROBA", "CODIGO", "TIPO",  "NID",
                                                             "REGIMEN", "APL1",     "APL2",   "NOM1",  "NOM2",
                                                             "RAZ",     "DIR",      "GRUPO",  "APLICA"};
    const std::string name = FieldDef::upper(field);
    if (numbers.count(name)) return FieldKind::Number;
    if (name == "FECHA_COM") return FieldKind::Date;
    if (texts.count(name) || (name.size() == 5 && name.starts_with("CPT"))) return FieldKind::Text;
    return std::nullopt;
}

}  // namespace

void requireFieldKinds(const std::filesystem::path& table, const Schema& schema, const Columns& fields) {
    for (const auto& name : fields) {
        auto kind = expectedKind(name);
        auto i = schema.find(name);
        if (!kind || !i) continue;  // a missing field is named by the column lookup
        const FieldDef& f = schema[*i];
        const bool ok = *kind == FieldKind::Number ? f.isNumeric()
                        : *kind == FieldKind::Date ? (f.type == 'D' || f.type == 'T')
                                                   : f.isText();
        if (!ok)
            throw TableError(table, "el campo " + f.name + " es de tipo " + std::string(1, f.type) + " y debe ser " +
                                        (*kind == FieldKind::Number ? "numérico"
                                         : *kind == FieldKind::Date ? "de fecha"
                                                                    : "de texto"));
    }
}

// The kinds are checked first, then the definitions are taken in the order of `fields`, which lets
// callers pair them by position.
Table fieldsOf(const std::filesystem::path& source, const Columns& fields) {
    DbfReader reader(source);
    requireFieldKinds(source, reader.schema(), fields);
    std::vector<FieldDef> defs;
    for (const auto& f : fields) defs.push_back(reader.schema()[reader.column(f)]);
    return Table(Schema(std::move(defs)), reader.layout().languageDriver);
}

FieldDef renamed(FieldDef f, std::string_view name) {
    f.name = FieldDef::upper(name);
    return f;
}

}  // namespace quenara
