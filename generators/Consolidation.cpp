// "Generar" of the consolidation: every check comes before the first write,
// so a refused range, a missing table or a table without the columns the
// consolidation takes leaves the company folder as it was. The monthly
// tables are streamed straight into the tables written from them.
// This file holds the run's own steps; its parts have a file each:
// ConsolidationLayout (the columns of the tables written), RecordEncoder
// (a movement record's bytes as written), CommitLine (the finished tables
// put in place in order) and ThirdPartyDirectory (TMDIRX1).
#include "Consolidation.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "CommitLine.h"
#include "CompanyCodePage.h"
#include "CompoundKeyIndex.h"
#include "ConsolidationLayout.h"
#include "DbfReader.h"
#include "DbfWriter.h"
#include "FileNames.h"
#include "RecordEncoder.h"
#include "RecordRuns.h"
#include "TableError.h"
#include "ThirdPartyDirectory.h"
#include "WorksheetWriter.h"

namespace quenara {
namespace {

using namespace consolidation;

const char* const kNoticeAlltracon = "Generando Alltracon ...";
const char* const kNoticeTmdirx1 = "Generando Tmdirx1 ...";
const char* const kBadRange = "Debe Escojer Un Rango Correcto";
const char* const kInconsistencies = "Se Generó Archivo Excel ERRORES.XLS con la información inconsistente ";
const char* const kDone = "ALLTRACON GENERADO CON EXITO";

// The directory and the city table are named like the monthly tables when
// they are missing.
const char* const kDirectoryName = "TMDIR.DBF";
const char* const kCityTableName = "TMCIUDAD.DBF";

// Months up to May go to PARTE1 when the range also reaches June or later.
constexpr int kLastMonthOfFirstPart = 5;
// Records between two reports of progress.
constexpr size_t kProgressStep = 65536;
// The output bytes one worker encodes at a time: large enough for one write
// each, small enough that the runs in flight hold little memory.
constexpr size_t kRunBytes = size_t(256) << 10;

// A table the consolidation writes: "that name" with the extension .DBF, or
// the spelling the folder already holds.
std::filesystem::path companyTable(const Workspace& ws, const std::string& name) {
    return resolveFile(ws.companyFolder, name + ".DBF");
}

// The file of a table's index tag, beside it.
std::filesystem::path indexFile(const Workspace& ws, const std::string& table) {
    return resolveFile(ws.companyFolder, table + ".idx");
}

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
        std::future<ThirdPartyDirectory::Written> written;
        // ERRORES.XLS reads nothing the consolidation writes: it is written
        // and synced beside the movements, while the disk is still free,
        // and put in place last, only once everything before it is.
        std::promise<bool> putErroresInPlace;
        std::future<bool> errores;
        if (workers_ > 1) {
            try {
                written = std::async(std::launch::async, [this] { return directory_->writeBeside(); });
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
        directory_->putInPlace(written.valid() ? written.get() : directory_->writeBeside());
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

        directory_.emplace(ws_.companyFolder, windows_, ld_, directoryFile_, cityFile_);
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
    std::optional<ThirdPartyDirectory> directory_;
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
