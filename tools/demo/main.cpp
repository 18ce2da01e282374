// quenara-demo CARPETA [--movimientos N] [--semilla S] [--hilos H] [--ag 2025]
//
// Writes a complete demo installation: the launch folder with the control
// table, the templates and the city table, and two companies, EMP01 in the
// Windows data layout (code page 1252) and EMP02 in the DOS layout (code
// page 850, with accented names), whose movements exercise
// every developed format. The same seed always gives the same tables. With
// --ag 2025 both companies keep the books of 2025, closed, and are set to
// that tax year with its formats' parameters reviewed.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "Chart.h"
#include "Cities.h"
#include "CodePage.h"
#include "Company.h"
#include "DemoTable.h"
#include "FormatRegistry.h"
#include "Layouts.h"
#include "Platform.h"
#include "Review2025.h"
#include "TableError.h"
#include "ThirdParties.h"

using namespace quenara;
using namespace quenara::demo;
namespace fs = std::filesystem;

namespace {

// Checked in main once the arguments are read, before anything is written. kUsage and the comment
// on its option spell out the same limit by hand, so a change here has to be made there too.
constexpr size_t kMaxMovements = 10000000;

// The defaults and ranges in this text are literals: 20000 movements, seed 1, 200 to 10000000
// movements and 1 to 64 threads repeat the values main sets and checks. Keep both in step.
const char* const kUsage =
    "uso: quenara-demo CARPETA [--movimientos N] [--semilla S] [--hilos H] [--ag 2025]\n"
    "  Escribe en CARPETA una instalación de demostración: TMCTL.ORG, las plantillas,\n"
    "  tmciudad y las empresas EMP01 (datos Windows, código de página 1252) y EMP02\n"
    "  (datos DOS, código de página 850).\n"
    "  --movimientos N  movimientos de todos.dbf de EMP01 (20000; de 200 a 10000000);\n"
    "                   EMP02 recibe la cuarta parte\n"
    "  --semilla S      semilla de los datos (1); la misma semilla da las mismas tablas\n"
    "  --hilos H        hilos que escriben los movimientos (los núcleos de la máquina, hasta 8;\n"
    "                   de 1 a 64); no cambian las tablas\n"
    "  --ag 2025        las empresas llevan los movimientos de 2025, con los saldos del cierre,\n"
    "                   y quedan en el año gravable 2025 con sus parámetros revisados\n";

// True only when the whole string is one decimal number that fits in 64 bits. from_chars takes no
// sign for an unsigned type and skips no spaces, so "-5", " 5" and "" fail; "12x" fails because
// r.ptr stops at the x, although v already holds 12 by then. Callers must not use v after a false.
bool parseNumber(const std::string& s, uint64_t& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// One row of the control table: code is also the folder name of the companies that are written,
// name is UTF-8 until the row is built, and y, m, d give the starting date.
struct Company {
    const char* code;
    const char* name;
    int y, m, d;
};
// The control table: the first two have folders; the others only show that
// the lookup takes the right record.
const Company kCompanies[] = {
    {"EMP01", "COMERCIALIZADORA ANDINA DEL SUR S.A.S.", 2010, 1, 1},
    {"EMP02", "SERVICIOS INTEGRALES DEL CARIBE LTDA", 2012, 1, 1},
    {"EMP03", "CONSTRUCCIONES EL PEÑÓN S.A.", 2008, 7, 1},
    {"EMP10", "TRANSPORTES LA SABANA LTDA", 2011, 3, 1},
};

// A size of 0 bytes means no size to show and leaves the column out. From 1048576 bytes up it is
// given in MB, below that in KB: 1572864 prints as 1.5 MB, 204800 as 200 KB.
void line(const std::string& name, size_t rows, uint64_t bytes, const char* unit = "registros") {
    std::printf("    %-32s %9zu %-10s", name.c_str(), rows, unit);
    if (bytes >= 1024 * 1024) std::printf(" %9.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    else if (bytes) std::printf(" %9.0f KB", static_cast<double>(bytes) / 1024.0);
    std::printf("\n");
}

}  // namespace

// Returns 0 when done or after the help, 2 for a bad argument, before anything is written, and 3
// when writing fails, which can leave the files finished so far in the folder.
int main(int argc, char** argv) {
    platform::useUtf8Console();
    std::vector<std::string> args = platform::utf8Arguments(argc, argv);
    fs::path dir;
    uint64_t movements = 20000, seed = 1, threads = 0;  // 0: as the machine has
    bool threadsGiven = false, year2025 = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-h" || a == "--help") {
            std::cout << kUsage;
            return 0;
        }
        // An option given last, without its value, fails this test and ends in the
        // unknown-argument branch because of its dash.
        if ((a == "--movimientos" || a == "--semilla" || a == "--hilos") && i + 1 < args.size()) {
            uint64_t& target = a == "--movimientos" ? movements : a == "--semilla" ? seed : threads;
            // Remembers that the option was given, since 0 stands for the default: "--hilos 0" is
            // refused below, while leaving the option out keeps the 0.
            threadsGiven = threadsGiven || a == "--hilos";
            if (!parseNumber(args[++i], target)) {
                std::cerr << "quenara-demo: " << a << " necesita un número: " << args[i] << "\n" << kUsage;
                return 2;
            }
        } else if (a == "--ag" && i + 1 < args.size()) {
            if (args[++i] != "2025") {
                std::cerr << "quenara-demo: --ag da solo el año gravable 2025: " << args[i] << "\n";
                return 2;
            }
            year2025 = true;
        } else if (!a.empty() && a[0] != '-' && dir.empty()) {
            // Only the first argument without a dash is the folder; a second one finds dir filled
            // and is refused.
            dir = platform::pathFromUtf8(a);
        } else {
            std::cerr << "quenara-demo: argumento desconocido: " << a << "\n" << kUsage;
            return 2;
        }
    }
    if (dir.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    if (movements < 200 || movements > kMaxMovements) {
        std::cerr << "quenara-demo: --movimientos va de 200 a " << kMaxMovements << "\n";
        return 2;
    }
    if (threadsGiven && (threads < 1 || threads > 64)) {
        std::cerr << "quenara-demo: --hilos va de 1 a 64\n";
        return 2;
    }

    try {
        fs::create_directories(dir);
        // A fixed date, not today's, so that the tables don't change with the day they are
        // written.
        const Date stamp = Date::fromYmd(2013, 1, 20);
        std::printf("Instalación de demostración en %s (semilla %llu)\n", platform::pathToUtf8(dir).c_str(),
                    static_cast<unsigned long long>(seed));

        Schema control({FieldDef::text("camino", 10), FieldDef::text("nombre", 60), FieldDef::text("nit", 12),
                        FieldDef::date("fecha_ini")});
        std::vector<std::vector<Value>> rows;
        for (const auto& c : kCompanies) {
            // The number follows from the row's position: 900100137 for the first company,
            // 900100274 for the second. With the dash and the check digit it takes 11 of the
            // field's 12 characters. A company inserted in the middle would shift the numbers of
            // those after it.
            std::string nit = std::to_string(900100000 + 137 * static_cast<int>(rows.size() + 1));
            rows.push_back({Value::text(c.code), Value::text(fromUtf8(c.name, CodePage::Cp1252)),
                            Value::text(nit + "-" + std::to_string(checkDigit(nit))),
                            Value::date(Date::fromYmd(c.y, c.m, c.d))});
        }
        writeRows(dir / "TMCTL.ORG", control, kDBaseIII, stamp, rows);
        line("TMCTL.ORG", rows.size(), 0, "empresas");

        writeTemplates(dir);
        line("FORMnnnn.ORG, ENCAnnnn.ORG", parameterFormats().size() + 12, 0, "plantillas");

        Schema citySchema({FieldDef::text("dpto", 2), FieldDef::text("ciudad", 30), FieldDef::text("codigo", 3),
                           FieldDef::text("nomdpto", 30)});
        // The vector is reused, so the control table's rows must go before the cities are added.
        rows.clear();
        for (const auto& c : cities()) {
            // Codes are text with leading zeros, so 5 becomes "05" as a department and "005" as a
            // municipality; each buffer has one more place for the terminator.
            char dpto[3], mun[4];
            std::snprintf(dpto, sizeof dpto, "%02d", c.dpto);
            std::snprintf(mun, sizeof mun, "%03d", c.mun);
            rows.push_back({Value::text(dpto), Value::text(c.name), Value::text(mun), Value::text(c.department)});
        }
        writeRows(dir / "tmciudad.dbf", citySchema, kFoxPro, stamp, rows);
        line("tmciudad.dbf", rows.size(), 0, "ciudades");

        const Chart chart;
        // Each company draws its own seed from a fork numbered 1 or 2.
        Rng seeds(seed);
        for (int i = 0; i < 2; ++i) {
            const Company& c = kCompanies[i];
            CompanyPlan plan;
            plan.year = year2025 ? 2025 : i == 0 ? 2011 : 2012;
            plan.closingEntries = year2025;
            plan.windowsLayout = i == 0;
            // DOS-era data are in code page 850.
            plan.languageDriver = i == 0 ? 0x03 : 0x02;
            plan.consolidated = i == 0;
            plan.capitalAccount = i == 0 ? "3.1.05.05" : "3.1.15.05";
            // The second company gets a quarter, but no less than 1000 unless fewer were asked
            // for: 20000 gives 5000, 2000 gives 1000 and 200 gives 200.
            plan.movements = i == 0 ? movements
                                    : std::max<uint64_t>(std::min<uint64_t>(movements, 1000), movements / 4);
            plan.seed = seeds.fork(static_cast<uint64_t>(i + 1)).next();
            // Either 0, when the option was left out, or 1 to 64, so the cast loses nothing.
            plan.threads = static_cast<unsigned>(threads);
            std::printf("  %s  %s, datos %s (código de página %d), inicio %04d-%02d-%02d, año %d\n", c.code, c.name,
                        plan.windowsLayout ? "Windows" : "DOS", codePageNumber(codePageOf(plan.languageDriver)), c.y,
                        c.m, c.d, plan.year);
            // writeCompany returns before the loop prints, so a company's lines appear together
            // once its tables are written.
            for (const auto& t : writeCompany(dir / c.code, plan, chart)) line(t.name, t.rows, t.bytes);
            if (year2025) {
                // Comes after writeCompany because it works on the company that call has just
                // created.
                reviewFor2025(dir, c.code, plan.windowsLayout);
                std::printf("    año gravable 2025, parámetros FORMnnnn_ag2025 revisados\n");
            }
        }
    } catch (const TableError& e) {
        std::cerr << "quenara-demo: " << e.what() << "\n";
        return 3;
    } catch (const std::exception& e) {
        std::cerr << "quenara-demo: " << e.what() << "\n";
        return 3;
    }
    return 0;
}
