#include "ThirdPartyDirectory.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "CodePage.h"
#include "CompoundKeyIndex.h"
#include "ConsolidationLayout.h"
#include "FileNames.h"
#include "TableError.h"
#include "TableOps.h"

namespace quenara::consolidation {
namespace {

// A column of TMDIRX1: taken from a column of tmdir (under another name
// where the layout says so), or added empty.
struct DirectoryColumn {
    const char* name;
    const char* source;  // nullptr: added
    int width = 0;       // added text columns
};

const std::vector<DirectoryColumn>& directoryColumns(bool windows) {
    static const std::vector<DirectoryColumn> kWindows = {
        {"clave", "clave"},         {"tdoc1", "tipo_id"},       {"nid", "direc4"},      {"digito", "digitoveri"},
        {"dir", "direc1"},          {"munx", "direc3"},         {"nombre", "nombre"},   {"regimen", "regimen"},
        {"apellido1", "apellido1"}, {"apellido2", "apellido2"}, {"nombre1", "nombre1"}, {"nombre2", "nombre2"},
        {"dpto", nullptr, 2},       {"mun", nullptr, 3}};
    // The DOS directory has no check digit and no name parts.
    static const std::vector<DirectoryColumn> kDos = {
        {"clave", "clave"},       {"tdoc1", "tipo_id"},       {"nid", "direc4"},          {"dir", "direc1"},
        {"munx", "direc3"},       {"nombre", "nombre"},       {"regimen", "regimen"},     {"dpto", nullptr, 2},
        {"mun", nullptr, 3},      {"apellido1", nullptr, 20}, {"apellido2", nullptr, 20}, {"nombre1", nullptr, 20},
        {"nombre2", nullptr, 20}, {"digito", nullptr, 1}};
    return windows ? kWindows : kDos;
}

// A value as its field stores it, the bytes an index tag keys on.
std::string storedBytes(const FieldDef& f, const Value& v) {
    std::string bytes(static_cast<size_t>(f.length), ' ');
    if (!encodeField(f, v, 0x30, bytes.data())) throw std::invalid_argument("clave demasiado larga: " + v.display());
    return bytes;
}

// Text of a code that may be stored as text or as a number.
std::string codeText(const Value& v) {
    if (v.kind() == Value::Kind::Number) return v.display();
    return std::string(v.trimmed());
}

struct CityCodes {
    std::string dpto, mun;
};
// Each city row in its order gives its department and municipality to
// its name (trimmed, upper case in `page`), so the last row of a name wins.
std::unordered_map<std::string, CityCodes> cityCodeMap(const std::filesystem::path& cityFile, uint8_t ld,
                                                       CodePage page) {
    DbfReader reader(cityFile);
    reader.decodeTextAs(ld);
    Table cities = reader.read({"dpto", "ciudad", "codigo"});
    std::unordered_map<std::string, CityCodes> byName;
    const size_t cityDpto = cities.column("dpto"), ciudad = cities.column("ciudad"), codigo = cities.column("codigo");
    for (size_t r = 0; r < cities.rowCount(); ++r) {
        std::string name(cities.at(r, ciudad).trimmed());
        byName[upperCase(name, page)] = {codeText(cities.at(r, cityDpto)), codeText(cities.at(r, codigo))};
    }
    return byName;
}

// City codes: the directory rows of a city name (trimmed, upper case in
// the directory's code page) take the codes of that name.
void cityCodes(const std::filesystem::path& cityFile, uint8_t ld, Table& dir) {
    const auto byName = cityCodeMap(cityFile, ld, codePageOf(dir.languageDriver()));
    const size_t munx = dir.column("munx"), dpto = dir.column("dpto"), mun = dir.column("mun");
    for (size_t r = 0; r < dir.rowCount(); ++r) {
        auto it = byName.find(upperCase(dir.at(r, munx).trimmed(), codePageOf(dir.languageDriver())));
        if (it == byName.end()) continue;
        dir.at(r, dpto) = Value::text(it->second.dpto);
        dir.at(r, mun) = Value::text(it->second.mun);
    }
}

}  // namespace

ThirdPartyDirectory::ThirdPartyDirectory(std::filesystem::path companyFolder, bool windowsLayout,
                                         uint8_t languageDriver, std::filesystem::path directoryFile,
                                         std::filesystem::path cityFile)
    : folder_(std::move(companyFolder)),
      windows_(windowsLayout),
      ld_(languageDriver),
      directoryFile_(std::move(directoryFile)),
      cityFile_(std::move(cityFile)) {
    DbfReader directory(directoryFile_);
    for (const auto& c : directoryColumns(windows_))
        if (c.source) directory.column(c.source);
    DbfReader cities(cityFile_);
    for (const char* c : {"dpto", "ciudad", "codigo"}) cities.column(c);
}

std::filesystem::path ThirdPartyDirectory::table() const { return resolveFile(folder_, "TMDIRX1.DBF"); }

std::filesystem::path ThirdPartyDirectory::tag() const { return resolveFile(folder_, "TMDIRX1.idx"); }

// TMDIRX1 as it is written: its rows in order with their city codes, and
// where the tag's key lies in them.
struct ThirdPartyDirectory::Prepared {
    bool ofValues = false;  // taken columns not all text: made through the table engine instead
    Schema schema;
    std::string rows;
    size_t claveAt = 0, claveWidth = 0;
};

// TMDIRX1: the layout's columns of tmdir, one row per distinct
// combination in ascending order, the added columns empty, then the city
// codes. Each row is kept as the bytes it is written with: for text,
// comparing those bytes orders and matches the rows as their values do
// (blank padded), so a large directory costs its record bytes.
ThirdPartyDirectory::Prepared ThirdPartyDirectory::prepare() const {
    Prepared d;
    const auto& layout = directoryColumns(windows_);
    DbfReader reader(directoryFile_);
    reader.decodeTextAs(ld_);
    std::vector<size_t> taken;
    std::vector<FieldDef> fields;
    for (const auto& c : layout)
        if (c.source) {
            taken.push_back(reader.column(c.source));
            fields.push_back(reader.schema()[taken.back()]);
            fields.back().name = FieldDef::upper(c.name);
        }
    if (!std::all_of(fields.begin(), fields.end(), [](const FieldDef& f) { return f.type == 'C'; })) {
        d.ofValues = true;
        return d;
    }
    // Both layouts list the taken columns before the added ones.
    for (const auto& c : layout)
        if (!c.source) fields.push_back(FieldDef::text(c.name, c.width));
    d.schema = Schema(std::move(fields));
    const Schema& schema = d.schema;
    const auto file = table();
    const size_t length = static_cast<size_t>(schema.recordLength());
    size_t takenLength = 1;
    for (size_t i = 0; i < taken.size(); ++i) takenLength += static_cast<size_t>(schema[i].length);

    std::string rows;
    rows.reserve(size_t(reader.layout().recordCount) * length);
    reader.scan([&](const RawRecord& rec) {
        if (rec.deleted()) return;
        const size_t at = rows.size();
        rows.append(length, ' ');
        size_t off = at + 1;
        for (size_t i = 0; i < taken.size(); ++i) {
            const Value v = rec.value(taken[i]);
            if (!encodeField(schema[i], v, 0x30, &rows[off]))
                throw TableError(file, "el valor " + v.display() + " no cabe en el campo " + schema[i].name);
            off += static_cast<size_t>(schema[i].length);
        }
    });
    const size_t count = rows.size() / length;
    auto takenBytes = [&](size_t r) { return std::string_view(rows).substr(r * length + 1, takenLength - 1); };
    std::vector<uint32_t> order(count);
    for (size_t r = 0; r < count; ++r) order[r] = static_cast<uint32_t>(r);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return takenBytes(a) < takenBytes(b); });
    order.erase(
        std::unique(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return takenBytes(a) == takenBytes(b); }),
        order.end());

    const auto codes = cityCodeMap(cityFile_, ld_, codePageOf(ld_));
    auto offset = [&](std::string_view name) {
        const size_t c = *schema.find(name);
        return std::pair{fieldOffset(schema, c), static_cast<size_t>(schema[c].length)};
    };
    const auto [munxAt, munxWidth] = offset("munx");
    const size_t dptoAt = offset("dpto").first, munAt = offset("mun").first;
    std::tie(d.claveAt, d.claveWidth) = offset("clave");
    const CodePage page = codePageOf(ld_);
    // The distinct rows are gathered in place, in key order, to the
    // front of the rows read: a second copy of the directory would
    // double what the step holds while the movements are written.
    const size_t distinct = order.size();
    {
        std::vector<bool> chosen(count);
        for (uint32_t r : order) chosen[r] = true;
        for (size_t r = 0; r < count; ++r)
            if (!chosen[r]) order.push_back(static_cast<uint32_t>(r));
        std::vector<bool> placed(count);
        std::string held(length, ' ');
        for (size_t start = 0; start < count; ++start) {
            if (placed[start] || order[start] == start) continue;
            held.assign(rows, start * length, length);
            size_t to = start;
            for (;;) {
                placed[to] = true;
                const size_t from = order[to];
                if (from == start) {
                    rows.replace(to * length, length, held);
                    break;
                }
                std::memcpy(&rows[to * length], &rows[from * length], length);
                to = from;
            }
        }
    }
    rows.resize(distinct * length);
    d.rows = std::move(rows);
    for (size_t r = 0; r < distinct; ++r) {
        char* record = &d.rows[r * length];
        auto it = codes.find(upperCase(Value::text(std::string(record + munxAt, munxWidth)).trimmed(), page));
        if (it != codes.end()) {
            encodeField(schema[*schema.find("dpto")], Value::text(it->second.dpto), 0x30, record + dptoAt);
            encodeField(schema[*schema.find("mun")], Value::text(it->second.mun), 0x30, record + munAt);
        }
    }
    return d;
}

ThirdPartyDirectory::Written ThirdPartyDirectory::writeBeside() const {
    Written w;
    Prepared d = prepare();
    if (d.ofValues) {
        w.ofValues = true;
        return w;
    }
    const size_t length = static_cast<size_t>(d.schema.recordLength());
    const size_t count = d.rows.size() / length;
    w.table = std::make_unique<DbfAppender>(table(), d.schema, ld_, kWorkingTable);
    w.table->appendEncoded(d.rows, count);
    w.table->sync();
    CompoundKeyIndex clave("TMDIRX1.DBF", "CLAVE", d.claveWidth);
    for (size_t r = 0; r < count; ++r) clave.add(std::string_view(d.rows).substr(r * length + d.claveAt, d.claveWidth));
    w.tag = clave.writeBeside(tag(), Durability::Working);
    return w;
}

void ThirdPartyDirectory::putInPlace(Written w) const {
    if (w.ofValues) {
        DbfReader reader(directoryFile_);
        reader.decodeTextAs(ld_);
        return writeOfValues(reader);
    }
    w.table->commit();
    w.tag->commit();
}

// The same through the table engine, for a directory whose taken columns
// are not all text.
void ThirdPartyDirectory::writeOfValues(DbfReader& reader) const {
    const auto& layout = directoryColumns(windows_);
    Columns sources, names;
    for (const auto& c : layout)
        if (c.source) {
            sources.push_back(c.source);
            names.push_back(c.name);
        }
    Table dir;
    {
        Table taken = reader.read(sources);
        for (size_t i = 0; i < names.size(); ++i) taken.schema()[i].name = FieldDef::upper(names[i]);
        dir = distinctRows(taken, names);
    }
    for (const auto& c : layout)
        if (!c.source) dir.addColumn(FieldDef::text(c.name, c.width), Value::text(""));
    cityCodes(cityFile_, ld_, dir);

    writeDbf(table(), dir, nullptr, kWorkingTable);
    const size_t keyColumn = dir.column("clave");
    const FieldDef& claveField = dir.schema()[keyColumn];
    CompoundKeyIndex clave("TMDIRX1.DBF", "CLAVE", static_cast<size_t>(claveField.length));
    for (size_t r = 0; r < dir.rowCount(); ++r) clave.add(storedBytes(claveField, dir.at(r, keyColumn)));
    clave.write(tag(), Durability::Working);
}

}  // namespace quenara::consolidation
