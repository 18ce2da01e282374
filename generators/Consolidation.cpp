// "Generar" of the consolidation: every check comes before the first write,
// so a refused range, a missing table or a table without the columns the
// consolidation takes leaves the company folder as it was. The monthly
// tables are streamed straight into the tables written from them.
#include "Consolidation.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CodePage.h"
#include "CompanyCodePage.h"
#include "CompoundKeyIndex.h"
#include "DbfReader.h"
#include "DbfWriter.h"
#include "FileNames.h"
#include "RecordRuns.h"
#include "TableError.h"
#include "TableOps.h"
#include "WorksheetWriter.h"

namespace quenara {
namespace {

const char* const kNoticeAlltracon = "Generando Alltracon ...";
const char* const kNoticeTmdirx1 = "Generando Tmdirx1 ...";
const char* const kBadRange = "Debe Escojer Un Rango Correcto";
const char* const kInconsistencies = "Se Generó Archivo Excel ERRORES.XLS con la información inconsistente ";
const char* const kDone = "ALLTRACON GENERADO CON EXITO";

// The directory and the city table are named like the monthly tables when
// they are missing.
const char* const kDirectoryName = "TMDIR.DBF";
const char* const kCityTableName = "TMCIUDAD.DBF";

// The thirteen columns every consolidated table takes, in this order.
const Columns kMovementColumns = {"codigo",  "tipo_comp", "comproba", "fecha_com", "tipo", "numero", "cta_dir",
                                  "detalle", "monto",     "origen",   "tipo_oper", "nit",  "vence"};
constexpr size_t kMonto = 8;
constexpr size_t kCtaDir = 6;
// Months up to May go to PARTE1 when the range also reaches June or later.
constexpr int kLastMonthOfFirstPart = 5;
// Records between two reports of progress.
constexpr size_t kProgressStep = 65536;
// The output bytes one worker encodes at a time: large enough for one write
// each, small enough that the runs in flight hold little memory.
constexpr size_t kRunBytes = size_t(256) << 10;

// The sixteen columns ALLTRACON and ALLTRACONX receive after the thirteen,
// left empty for the formats that fill them.
std::vector<FieldDef> addedMovementColumns() {
    return {FieldDef::text("cpt", 4),     FieldDef::numeric("tdoc", 2), FieldDef::text("tdoc1", 2),
            FieldDef::text("nid", 20),    FieldDef::text("munx", 25),   FieldDef::text("nombre", 80),
            FieldDef::text("regimen", 1), FieldDef::numeric("dv", 1),   FieldDef::text("apl1", 60),
            FieldDef::text("apl2", 60),   FieldDef::text("nom1", 60),   FieldDef::text("nom2", 60),
            FieldDef::text("raz", 250),   FieldDef::text("dir", 200),   FieldDef::numeric("dpto", 2),
            FieldDef::numeric("mun", 3)};
}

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

// A table the consolidation writes: "that name" with the extension .DBF, or
// the spelling the folder already holds.
std::filesystem::path companyTable(const Workspace& ws, const std::string& name) {
    return resolveFile(ws.companyFolder, name + ".DBF");
}

// Where the field `column` of a record of `schema` begins (after the deletion flag).
size_t fieldOffset(const Schema& schema, size_t column) {
    size_t at = 1;
    for (size_t i = 0; i < column; ++i) at += static_cast<size_t>(schema[i].length);
    return at;
}

int integerDigits(const FieldDef& f) { return f.length - f.decimals - (f.decimals > 0 ? 1 : 0); }

// One definition that holds the values of both: the widest of each part.
FieldDef widest(FieldDef a, const FieldDef& b, const std::filesystem::path& file) {
    if (a.type != b.type)
        throw TableError(file, "el campo " + b.name + " es de tipo " + std::string(1, b.type) +
                                   " y en los otros meses de tipo " + std::string(1, a.type));
    if (a.type == 'N' || a.type == 'F') {
        const int decimals = std::max(a.decimals, b.decimals);
        a.length = std::max(integerDigits(a), integerDigits(b)) + decimals + (decimals > 0 ? 1 : 0);
        a.decimals = decimals;
    } else {
        a.length = std::max(a.length, b.length);
    }
    return a;
}

// The rounded amount is a whole number, as wide as the source's field.
FieldDef roundedAmount(const FieldDef& f) {
    const bool decimalText = f.type == 'N' || f.type == 'F';
    return FieldDef::numeric(f.name, decimalText ? f.length : 20, 0);
}

// A value as its field stores it, the bytes an index tag keys on.
std::string storedBytes(const FieldDef& f, const Value& v) {
    std::string bytes(static_cast<size_t>(f.length), ' ');
    if (!encodeField(f, v, 0x30, bytes.data())) throw std::invalid_argument("clave demasiado larga: " + v.display());
    return bytes;
}

// The file of a table's index tag, beside it.
std::filesystem::path indexFile(const Workspace& ws, const std::string& table) {
    return resolveFile(ws.companyFolder, table + ".idx");
}

// A monthly or opening-balance table, opened with the thirteen columns found.
struct MovementSource {
    std::unique_ptr<DbfReader> reader;
    std::vector<size_t> columns;

    explicit MovementSource(const std::filesystem::path& file) : reader(std::make_unique<DbfReader>(file)) {
        for (const auto& name : kMovementColumns) columns.push_back(reader->column(name));
        if (!reader->schema()[columns[kMonto]].isNumeric()) throw TableError(file, "el campo MONTO no es numérico");
    }
    FieldDef field(size_t i) const { return reader->schema()[columns[i]]; }
};

// The thirteen columns as the consolidated table declares them: for a range
// of months, the widest definition of each column among the months.
std::vector<FieldDef> movementLayout(const std::vector<MovementSource*>& sources) {
    std::vector<FieldDef> f;
    for (size_t i = 0; i < kMovementColumns.size(); ++i) {
        FieldDef d = sources.front()->field(i);
        for (size_t s = 1; s < sources.size(); ++s) d = widest(d, sources[s]->field(i), sources[s]->reader->file());
        f.push_back(i == kMonto ? roundedAmount(d) : d);
    }
    return f;
}

Schema withAddedColumns(std::vector<FieldDef> f) {
    for (auto& d : addedMovementColumns()) f.push_back(std::move(d));
    return Schema(std::move(f));
}

// Text of a code that may be stored as text or as a number.
std::string codeText(const Value& v) {
    if (v.kind() == Value::Kind::Number) return v.display();
    return std::string(v.trimmed());
}

// Writes a source record as a record of a consolidated table: the thirteen
// columns (the amount given, already rounded), then the added columns blank.
// Text already in the tables' code page and valid dates are copied as
// stored, which is what decoding and encoding them gives; any other field
// goes through its value, so a damaged one is refused as the reader refuses it.
class RecordEncoder {
public:
    // `blanks`: the definitions whose blank values fill the added columns.
    RecordEncoder(const MovementSource& source, const Schema& target, const Schema& blanks, std::filesystem::path file)
        : file_(std::move(file)), blank_(static_cast<size_t>(target.recordLength()), ' ') {
        const DbfLayout& in = source.reader->layout();
        const bool sameCodePage = in.textLanguageDriver == in.languageDriver;
        size_t at = 1;
        for (size_t i = 0; i < target.size(); ++i) {
            const FieldDef& to = target[i];
            if (i < kMovementColumns.size()) {
                const size_t col = source.columns[i];
                const FieldDef& from = in.schema[col];
                Column c{Copy::Value, col, static_cast<size_t>(in.offsets[col]), static_cast<size_t>(from.length),
                         at,          to};
                if (i == kMonto) c.copy = Copy::Amount;
                else if (from.type == 'C' && to.type == 'C' && sameCodePage && from.length <= to.length)
                    c.copy = Copy::Text;
                else if (from.type == 'D' && to.type == 'D' && from.length == 8 && to.length == 8) c.copy = Copy::Date;
                columns_.push_back(c);
            } else {
                put(to, Table::blankOf(blanks[i]), &blank_[at]);
            }
            at += static_cast<size_t>(to.length);
        }
    }
    size_t length() const { return blank_.size(); }

    // Appends the record's bytes to `out`.
    void encode(const RawRecord& rec, const Decimal& amount, std::string& out) const {
        const size_t start = out.size();
        out.append(blank_);
        char* r = out.data() + start;
        const char* bytes = rec.bytes().data();
        for (const Column& c : columns_) {
            char* to = r + c.to;
            const char* from = bytes + c.from;
            switch (c.copy) {
                case Copy::Text:
                    std::memcpy(to, from, c.width);
                    // Trailing NULs read as padding, as blanks do.
                    if (std::memchr(from, '\0', c.width))
                        for (size_t e = c.width; e > 0 && (to[e - 1] == ' ' || to[e - 1] == '\0'); --e) to[e - 1] = ' ';
                    continue;
                case Copy::Date:
                    if (storedDate(from)) {
                        std::memcpy(to, from, 8);
                        continue;
                    }
                    break;
                case Copy::Amount: put(c.field, Value::number(amount), to); continue;
                case Copy::Value: break;
            }
            put(c.field, rec.value(c.source), to);
        }
    }

private:
    enum class Copy { Value, Text, Date, Amount };
    struct Column {
        Copy copy;
        size_t source;       // the source's column
        size_t from, width;  // its bytes in the source record
        size_t to;           // the offset in the written record
        FieldDef field;      // as written
    };

    void put(const FieldDef& f, const Value& v, char* out) const {
        if (!encodeField(f, v, 0x30, out))
            throw TableError(file_, "el valor " + v.display() + " no cabe en el campo " + f.name);
    }
    // Eight digits of a valid date: the field is written as it is stored.
    static bool storedDate(const char* d) {
        int n[8];
        for (int i = 0; i < 8; ++i) {
            if (d[i] < '0' || d[i] > '9') return false;
            n[i] = d[i] - '0';
        }
        return Date::valid(n[0] * 1000 + n[1] * 100 + n[2] * 10 + n[3], n[4] * 10 + n[5], n[6] * 10 + n[7]);
    }

    std::filesystem::path file_;
    std::string blank_;  // deletion flag and added columns; the thirteen are written over
    std::vector<Column> columns_;
};

// The commits of finished tables. Each is handed over in two steps: the
// sync, started at once on a thread of its own so that the syncs overlap
// each other and the writing of the next tables, and the rename over the old
// file, done on the line's thread in the order the tables were handed over.
// A failed one drops the renames after it, whose old files stay as they
// were: the same tables are replaced as when each is committed in turn.
class CommitLine {
public:
    // `ownThreads` false: both steps are done at once on the caller's thread.
    explicit CommitLine(bool ownThreads) {
        if (!ownThreads) return;
        try {
            thread_ = std::thread([this] { serve(); });
        } catch (const std::system_error&) {
            // No thread to spare: done on the caller's.
        }
    }
    ~CommitLine() {
        try {
            wait();
        } catch (...) {
            // Told by whoever waited first; the jobs' own files clean up after them.
        }
    }
    CommitLine(const CommitLine&) = delete;
    CommitLine& operator=(const CommitLine&) = delete;

    void add(std::function<void()> sync, std::function<void()> rename) {
        if (!thread_.joinable()) {
            if (!failed_)
                run([&] {
                    sync();
                    rename();
                });
            return;
        }
        if (failed_) return;  // after a failure a table is dropped at once, never put in place
        Job job{runBeside(std::move(sync)), std::move(rename)};  // without a thread: synced on the line's
        std::lock_guard lock(m_);
        jobs_.push_back(std::move(job));
        wake_.notify_one();
    }
    // Whether a table has failed: the writer may stop early, its work being lost anyway.
    bool failed() const { return failed_; }
    // Waits for every table handed over; throws the first failure.
    void wait() {
        if (thread_.joinable()) {
            {
                std::lock_guard lock(m_);
                closing_ = true;
                wake_.notify_one();
            }
            thread_.join();
        }
        if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    }

private:
    struct Job {
        std::future<void> synced;
        std::function<void()> rename;
    };
    template <class F>
    void run(F&& step) {
        try {
            step();
        } catch (...) {
            failure_ = std::current_exception();
            failed_ = true;
        }
    }
    void serve() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_);
                wake_.wait(lock, [&] { return closing_ || !jobs_.empty(); });
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            if (!failed_)
                run([&] {
                    job.synced.get();
                    job.rename();
                });
            // Destroyed here, outside the lock, once its sync has ended: a
            // dropped table removes its temporary file.
            job = Job{};
        }
    }

    std::mutex m_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool closing_ = false;
    std::exception_ptr failure_;
    std::atomic<bool> failed_{false};
    std::thread thread_;
};

class Consolidation {
public:
    Consolidation(Workspace& ws, Notifier& notifier, size_t workers)
        : ws_(ws), notifier_(notifier), workers_(workers) {}

    Outcome run(int m1, int m2) {
        notifier_.notice(kNoticeAlltracon);
        windows_ = detectWindowsLayout(ws_.companyFolder);
        ws_.windowsLayout = windows_;
        useCompanyCodePage(ws_);
        if (m1 < 1 || m1 > 12 || m2 < 1 || m2 > 12 || m1 >= m2) {
            notifier_.message(kBadRange, Icon::Information);
            return Outcome::Stopped;
        }
        first_ = m1;
        last_ = m2;
        if (!findSources()) return Outcome::Stopped;
        openSources();

        // The directory is made and written beside the movements and put in
        // place after them, so a failure of theirs is still the one told and
        // leaves TMDIRX1 as it was.
        std::future<WrittenDirectory> written;
        // ERRORES.XLS reads nothing the consolidation writes: it is written
        // and synced beside the movements, while the disk is still free,
        // and put in place last, only once everything before it is.
        std::promise<bool> putErroresInPlace;
        std::future<bool> errores;
        if (workers_ > 1) {
            try {
                written = std::async(std::launch::async, [this] { return writeDirectory(); });
                errores = std::async(std::launch::async, [this, go = putErroresInPlace.get_future().share()] {
                    return inconsistencies([go] {
                        if (!go.get()) throw std::runtime_error("la consolidación no terminó");
                    });
                });
            } catch (const std::system_error&) {
                // No thread to spare: made after the movements.
            }
        }
        // A consolidation stopped by a failure drops the sheet written beside it.
        struct Dropped {
            std::promise<bool>& go;
            bool released = false;
            ~Dropped() {
                if (!released) go.set_value(false);
            }
        } dropped{putErroresInPlace};
        movements();
        notifier_.notice(kNoticeTmdirx1);
        directory(written.valid() ? written.get() : writeDirectory());
        dropped.released = true;
        putErroresInPlace.set_value(true);
        if (errores.valid() ? errores.get() : inconsistencies({})) notifier_.message(kInconsistencies, Icon::Stop);
        notifier_.message(kDone, Icon::Information);
        return Outcome::Done;
    }

private:
    // Presence check: the months of the range in order, then the opening
    // balances, the directory and the city table.
    bool findSources() {
        auto require = [&](const std::filesystem::path& folder, const std::string& name, const std::string& shown,
                           std::filesystem::path& found) {
            auto f = findFile(folder, name);
            if (!f) {
                notifier_.message("El archivo " + shown + " no existe", Icon::None);
                return false;
            }
            found = *f;
            return true;
        };
        monthFiles_.resize(13);
        for (int m = first_; m <= last_; ++m) {
            const std::string name = monthlyTableName(windows_, m);
            if (!require(ws_.companyFolder, name, name, monthFiles_[m])) return false;
        }
        const std::string opening = monthlyTableName(windows_, 0);
        return require(ws_.companyFolder, opening, opening, openingFile_) &&
               require(ws_.companyFolder, tableFileName("tmdir"), kDirectoryName, directoryFile_) &&
               require(ws_.launchFolder, tableFileName("tmciudad"), kCityTableName, cityFile_);
    }

    // Opens every source and finds its columns, so that a table that cannot
    // serve stops the run before anything is written.
    void openSources() {
        std::vector<MovementSource*> months;
        for (int m = first_; m <= last_; ++m) {
            months_.push_back(std::make_unique<MovementSource>(monthFiles_[m]));
            months.push_back(months_.back().get());
        }
        opening_ = std::make_unique<MovementSource>(openingFile_);
        // Everything consolidated is written in the code page of the first
        // month; the other tables' text is read into it.
        ld_ = months_.front()->reader->layout().languageDriver;
        for (auto* m : months) m->reader->decodeTextAs(ld_);
        opening_->reader->decodeTextAs(ld_);
        for (auto* m : months) toRead_ += m->reader->layout().recordCount;
        toRead_ += opening_->reader->layout().recordCount;
        monthsSchema_ = withAddedColumns(movementLayout(months));
        openingSchema_ = withAddedColumns(movementLayout({opening_.get()}));
        std::vector<FieldDef> both;
        for (size_t i = 0; i < monthsSchema_.size(); ++i)
            both.push_back(widest(monthsSchema_[i], openingSchema_[i], openingFile_));
        bothSchema_ = Schema(std::move(both));

        DbfReader directory(directoryFile_);
        for (const auto& c : directoryColumns(windows_))
            if (c.source) directory.column(c.source);
        DbfReader cities(cityFile_);
        for (const char* c : {"dpto", "ciudad", "codigo"}) cities.column(c);
    }

    // One movement table as the consolidation writes it: its records with
    // the encoders of the tables they go to.
    struct Segment {
        MovementSource* source;
        int month;                          // 0: the opening balances
        bool selection;                     // rows whose rounded amount is 0 left out
        RecordEncoder main;                 // ALLTRACON, or ALLTRACONX for the opening balances
        std::optional<RecordEncoder> both;  // alltracony, when its layout differs from main's
        bool firstPart;                     // also into PARTE1
    };
    // A stretch of a segment's records, encoded by one worker.
    struct Run {
        size_t segment;
        RecordRun records;
    };
    // What a worker made of a run, taken up in table order by the writer.
    struct EncodedRun {
        std::string main, both;
        size_t kept = 0;
        std::exception_ptr failure;  // rethrown when its turn comes, so the first bad record in order is told
    };

    // The months of the range, then the opening balances: every run of
    // records is encoded by a worker and written in table order, so the
    // tables come out as one pass over the sources would write them.
    // PARTE1 holds the months up to May when the range also reaches June
    // or later; ALLTRACON the months with the sixteen added columns;
    // ALLTRACONX every opening balance, zero amounts included; alltracony both.
    void movements() {
        const bool firstPart = first_ <= kLastMonthOfFirstPart && last_ > kLastMonthOfFirstPart;
        const auto allPath = companyTable(ws_, "ALLTRACON"), xPath = companyTable(ws_, "ALLTRACONX"),
                   bothPath = companyTable(ws_, "alltracony");
        std::vector<Segment> segments;
        auto segment = [&](MovementSource& source, int month, const Schema& schema, const std::filesystem::path& path) {
            Segment seg{.source = &source,
                        .month = month,
                        .selection = month != 0,
                        .main = RecordEncoder(source, schema, monthsSchema_, path),
                        .both = std::nullopt,
                        .firstPart = firstPart && month != 0 && month <= kLastMonthOfFirstPart};
            if (!(bothSchema_ == schema)) seg.both.emplace(source, bothSchema_, monthsSchema_, bothPath);
            segments.push_back(std::move(seg));
        };
        for (int m = first_; m <= last_; ++m)
            segment(*months_[static_cast<size_t>(m - first_)], m, monthsSchema_, allPath);
        segment(*opening_, 0, openingSchema_, xPath);
        std::vector<Run> runs;
        for (size_t s = 0; s < segments.size(); ++s) {
            const uint32_t perRun = static_cast<uint32_t>(std::max<size_t>(1, kRunBytes / segments[s].main.length()));
            for (RecordRun r : recordRuns(segments[s].source->reader->layout().recordCount, perRun))
                runs.push_back({s, r});
        }

        const uint8_t ld = ld_;
        // Each table goes to the commit line once complete; shared with the job that commits it.
        std::shared_ptr<DbfAppender> parte1;
        // A PARTE1 record is the first thirteen columns of an ALLTRACON record.
        const size_t parte1Length = fieldOffset(monthsSchema_, kMovementColumns.size());
        if (firstPart) {
            std::vector<FieldDef> thirteen(monthsSchema_.fields().begin(),
                                           monthsSchema_.fields().begin() + kMovementColumns.size());
            parte1 = std::make_shared<DbfAppender>(companyTable(ws_, "PARTE1"), Schema(thirteen), ld, kWorkingTable);
        }
        // ALLTRACON is read by other works and synced; PARTE1, ALLTRACONX,
        // alltracony and TMDIRX1 are read by none and rebuilt by every run,
        // so they are working tables (Durability::Working).
        auto alltracon = std::make_shared<DbfAppender>(allPath, monthsSchema_, ld);
        auto both = std::make_shared<DbfAppender>(bothPath, bothSchema_, ld, kWorkingTable);
        std::shared_ptr<DbfAppender> alltraconx;
        const FieldDef& ctaDirField = monthsSchema_[kCtaDir];
        const size_t ctaDirAt = fieldOffset(monthsSchema_, kCtaDir);
        auto ctaDir = std::make_shared<CompoundKeyIndex>("ALLTRACON.DBF", "CTA_DIR",
                                                         static_cast<size_t>(ctaDirField.length));
        size_t monthRecords = 0;
        for (const auto& m : months_) monthRecords += m->reader->layout().recordCount;
        ctaDir->reserve(monthRecords);
        CommitLine commits(workers_ > 1);

        // What the writer does as it reaches the start and the end of a table.
        auto begin = [&](const Segment& seg) {
            if (seg.month == 0) alltraconx = std::make_shared<DbfAppender>(xPath, openingSchema_, ld, kWorkingTable);
        };
        auto end = [&](const Segment& seg) {
            notifier_.progress(read_, toRead_);
            auto table = [&](std::shared_ptr<DbfAppender> t) { commits.add([t] { t->sync(); }, [t] { t->commit(); }); };
            if (parte1 && seg.month == kLastMonthOfFirstPart) table(std::move(parte1));
            if (seg.month == last_) {
                // The tag is written with its table and put in place right
                // after it, so the two always agree.
                auto tag = std::make_shared<std::unique_ptr<AtomicFile>>();
                commits.add(
                    [t = alltracon, index = std::move(ctaDir), tag, file = indexFile(ws_, "ALLTRACON")] {
                        auto written = std::async(std::launch::async | std::launch::deferred,
                                                  [&] { *tag = index->writeBeside(file); });
                        t->sync();
                        written.get();
                    },
                    [t = alltracon, tag] {
                        t->commit();
                        (*tag)->commit();
                    });
                alltracon.reset();
            }
            if (seg.month == 0) {
                table(std::move(alltraconx));
                table(std::move(both));
            }
        };
        size_t current = 0;
        begin(segments[0]);
        auto reach = [&](size_t s) {
            for (; current < s; ++current) {
                end(segments[current]);
                if (current + 1 < segments.size()) begin(segments[current + 1]);
            }
        };

        // The encoded runs' buffers, kept for the next runs.
        std::mutex poolLock;
        std::vector<std::unique_ptr<EncodedRun>> pool;
        std::vector<std::unique_ptr<EncodedRun>> encoded(runs.size());

        auto work = [&](size_t i) {
            std::unique_ptr<EncodedRun> out;
            {
                std::lock_guard lock(poolLock);
                if (!pool.empty()) {
                    out = std::move(pool.back());
                    pool.pop_back();
                }
            }
            if (!out) out = std::make_unique<EncodedRun>();
            const Segment& seg = segments[runs[i].segment];
            out->main.reserve(runs[i].records.count * seg.main.length());
            if (seg.both) out->both.reserve(runs[i].records.count * seg.both->length());
            const auto& cols = seg.source->columns;
            try {
                scanRun(*seg.source->reader, runs[i].records, [&](const RawRecord& rec) {
                    if (rec.deleted()) return;
                    const Decimal amount = rec.value(cols[kMonto]).asNumber().rounded(0);
                    if (seg.selection && amount.isZero()) return;
                    seg.main.encode(rec, amount, out->main);
                    if (seg.both) seg.both->encode(rec, amount, out->both);
                    ++out->kept;
                });
            } catch (...) { out->failure = std::current_exception(); }
            encoded[i] = std::move(out);
        };
        auto done = [&](size_t i) {
            const Segment& seg = segments[runs[i].segment];
            reach(runs[i].segment);
            // A table that could not be committed ends the run: what follows it would be dropped.
            if (commits.failed()) commits.wait();
            std::unique_ptr<EncodedRun> out = std::move(encoded[i]);
            if (out->failure) std::rethrow_exception(out->failure);
            const size_t before = read_;
            read_ += runs[i].records.count;
            for (size_t k = before / kProgressStep + 1; k <= read_ / kProgressStep; ++k)
                notifier_.progress(k * kProgressStep, toRead_);
            const size_t length = seg.main.length();
            if (seg.month != 0) {
                if (seg.firstPart)
                    for (size_t r = 0; r < out->kept; ++r)
                        parte1->appendEncoded(std::string_view(out->main).substr(r * length, parte1Length), 1);
                alltracon->appendEncoded(out->main, out->kept);
                for (size_t r = 0; r < out->kept; ++r)
                    ctaDir->add(std::string_view(out->main).substr(r * length + ctaDirAt, ctaDirField.length));
            } else {
                alltraconx->appendEncoded(out->main, out->kept);
            }
            both->appendEncoded(seg.both ? out->both : out->main, out->kept);
            out->main.clear();
            out->both.clear();
            out->kept = 0;
            std::lock_guard lock(poolLock);
            pool.push_back(std::move(out));
        };
        try {
            runInOrder(runs.size(), workers_, work, done);
            reach(segments.size());
        } catch (...) {
            // The tables handed over before the failure are committed first;
            // a failure of theirs came first, so it is the one told.
            commits.wait();
            throw;
        }
        commits.wait();
    }

    // TMDIRX1 as it is written: its rows in order with their city codes, and
    // where the tag's key lies in them.
    struct PreparedDirectory {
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
    PreparedDirectory prepareDirectory() {
        PreparedDirectory d;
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
        const auto file = companyTable(ws_, "TMDIRX1");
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
        std::stable_sort(order.begin(), order.end(),
                         [&](uint32_t a, uint32_t b) { return takenBytes(a) < takenBytes(b); });
        order.erase(std::unique(order.begin(), order.end(),
                                [&](uint32_t a, uint32_t b) { return takenBytes(a) == takenBytes(b); }),
                    order.end());

        const auto codes = cityCodeMap(codePageOf(ld_));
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

    // TMDIRX1 and its tag written beside their targets and synced, to be put
    // in place once the movements' tables are.
    struct WrittenDirectory {
        bool ofValues = false;  // see PreparedDirectory: nothing written yet
        std::unique_ptr<DbfAppender> table;
        std::unique_ptr<AtomicFile> tag;
    };
    WrittenDirectory writeDirectory() {
        WrittenDirectory w;
        PreparedDirectory d = prepareDirectory();
        if (d.ofValues) {
            w.ofValues = true;
            return w;
        }
        const size_t length = static_cast<size_t>(d.schema.recordLength());
        const size_t count = d.rows.size() / length;
        w.table = std::make_unique<DbfAppender>(companyTable(ws_, "TMDIRX1"), d.schema, ld_, kWorkingTable);
        w.table->appendEncoded(d.rows, count);
        w.table->sync();
        CompoundKeyIndex clave("TMDIRX1.DBF", "CLAVE", d.claveWidth);
        for (size_t r = 0; r < count; ++r)
            clave.add(std::string_view(d.rows).substr(r * length + d.claveAt, d.claveWidth));
        w.tag = clave.writeBeside(indexFile(ws_, "TMDIRX1"), Durability::Working);
        return w;
    }
    void directory(WrittenDirectory w) {
        if (w.ofValues) {
            DbfReader reader(directoryFile_);
            reader.decodeTextAs(ld_);
            return directoryOfValues(reader);
        }
        w.table->commit();
        w.tag->commit();
    }

    // The same through the table engine, for a directory whose taken columns
    // are not all text.
    void directoryOfValues(DbfReader& reader) {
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
        cityCodes(dir);

        writeDbf(companyTable(ws_, "TMDIRX1"), dir, nullptr, kWorkingTable);
        const size_t keyColumn = dir.column("clave");
        const FieldDef& claveField = dir.schema()[keyColumn];
        CompoundKeyIndex clave("TMDIRX1.DBF", "CLAVE", static_cast<size_t>(claveField.length));
        for (size_t r = 0; r < dir.rowCount(); ++r) clave.add(storedBytes(claveField, dir.at(r, keyColumn)));
        clave.write(indexFile(ws_, "TMDIRX1"), Durability::Working);
    }

    struct CityCodes {
        std::string dpto, mun;
    };
    // Each city row in its order gives its department and municipality to
    // its name (trimmed, upper case in `page`), so the last row of a name wins.
    std::unordered_map<std::string, CityCodes> cityCodeMap(CodePage page) {
        DbfReader reader(cityFile_);
        reader.decodeTextAs(ld_);
        Table cities = reader.read({"dpto", "ciudad", "codigo"});
        std::unordered_map<std::string, CityCodes> byName;
        const size_t cityDpto = cities.column("dpto"), ciudad = cities.column("ciudad"),
                     codigo = cities.column("codigo");
        for (size_t r = 0; r < cities.rowCount(); ++r) {
            std::string name(cities.at(r, ciudad).trimmed());
            byName[upperCase(name, page)] = {codeText(cities.at(r, cityDpto)), codeText(cities.at(r, codigo))};
        }
        return byName;
    }

    // City codes: the directory rows of a city name (trimmed, upper case in
    // the directory's code page) take the codes of that name.
    void cityCodes(Table& dir) {
        const auto byName = cityCodeMap(codePageOf(dir.languageDriver()));
        const size_t munx = dir.column("munx"), dpto = dir.column("dpto"), mun = dir.column("mun");
        for (size_t r = 0; r < dir.rowCount(); ++r) {
            auto it = byName.find(upperCase(dir.at(r, munx).trimmed(), codePageOf(dir.languageDriver())));
            if (it == byName.end()) continue;
            dir.at(r, dpto) = Value::text(it->second.dpto);
            dir.at(r, mun) = Value::text(it->second.mun);
        }
    }

    // ERRORES.XLS, only when the company's errores table has rows (then
    // true); `beforeCommit` runs once it is written and synced.
    bool inconsistencies(const std::function<void()>& beforeCommit) {
        auto file = findTable(ws_.companyFolder, "errores");
        if (!file) return false;
        Table errores = readTable(*file);
        if (errores.empty()) return false;
        writeWorksheet(resolveFile(ws_.companyFolder, "ERRORES.XLS"), errores, beforeCommit);
        return true;
    }

    Workspace& ws_;
    Notifier& notifier_;
    bool windows_ = false;
    uint8_t ld_ = kCompanyLanguageDriver;  // the code page of everything written
    int first_ = 0, last_ = 0;
    std::vector<std::filesystem::path> monthFiles_;
    std::filesystem::path openingFile_, directoryFile_, cityFile_;
    std::vector<std::unique_ptr<MovementSource>> months_;
    std::unique_ptr<MovementSource> opening_;
    Schema monthsSchema_, openingSchema_, bothSchema_;
    size_t workers_;
    size_t read_ = 0, toRead_ = 0;  // records of the movement tables, for the progress
};

}  // namespace

bool detectWindowsLayout(const std::filesystem::path& companyFolder) {
    return findFile(companyFolder, "TRACON00.DBF").has_value();
}

std::string monthlyTableName(bool windowsLayout, int month) {
    const char digits[3] = {static_cast<char>('0' + month / 10), static_cast<char>('0' + month % 10), '\0'};
    return windowsLayout ? "TRACON" + std::string(digits) + ".DBF" : "TMTRACON." + std::string(digits);
}

Outcome consolidate(Workspace& ws, int firstMonth, int lastMonth, Notifier& notifier) {
    return consolidate(ws, firstMonth, lastMonth, notifier, readerThreads());
}

Outcome consolidate(Workspace& ws, int firstMonth, int lastMonth, Notifier& notifier, size_t workers) {
    // A file that cannot be read or written stops the run; the tables of
    // this run written before it stay, the one being written keeps its old
    // contents.
    try {
        return Consolidation(ws, notifier, workers).run(firstMonth, lastMonth);
    } catch (const TableError& e) { notifier.message(e.message(), Icon::Stop); } catch (const std::exception& e) {
        notifier.message(std::string("Error al generar ALLTRACON: ") + e.what(), Icon::Stop);
    }
    return Outcome::Failed;
}

}  // namespace quenara
