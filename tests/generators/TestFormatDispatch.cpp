// Running a format by its number: undeveloped formats touch nothing, preconditions stop the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "Cli.h"
#include "CompanyFixture.h"
#include "DbfWriter.h"
#include "FileNames.h"
#include "FormatRegistry.h"
#include "Generators.h"

using namespace quenara;
using namespace quenara::test;

namespace {

// The registry's formats without a generator.
std::vector<int> undeveloped() {
    // Read from the registry instead of a fixed list, so a format leaves this test by itself once
    // it gets a generator.
    std::vector<int> out;
    for (const FormatEntry& e : formats())
        if (!e.developed()) out.push_back(e.number);
    return out;
}

// The numbers of the formats' range that no entry has.
std::vector<int> outsideTheMenu() {
    std::vector<int> out;
    // Both ends are included, so 1001 and 1055 are candidates too.
    for (int n = 1001; n <= 1055; ++n)
        if (std::none_of(formats().begin(), formats().end(), [n](const FormatEntry& e) { return e.number == n; }))
            out.push_back(n);
    return out;
}

// Runs the command line as a user would and returns its exit status. out and err are overwritten
// on each call, so a test can reuse the same strings in a loop.
int cli(const CompanyFixture& c, std::vector<std::string> args, std::string& out, std::string& err) {
    std::ostringstream o, e;
    // The company's folder name goes in front, as the first argument; args is a copy, so the
    // caller's list stays as it was.
    args.insert(args.begin(), c.ws().companyFolder.filename().string());
    int status = runCli(args, c.launch(), o, e);
    out = o.str();
    err = e.str();
    return status;
}

}  // namespace

TEST(FormatDispatch, UndevelopedFormatsAnswerAndTouchNothing) {
    // An empty company: no todos.dbf and empty parameter tables.
    CompanyFixture company;
    // Both folders are recorded once, before the loop, so each format is compared with the
    // untouched company and not with what the previous one left.
    const auto companyBefore = CompanyFixture::snapshot(company.company());
    const auto outputBefore = CompanyFixture::snapshot(company.output());
    // With an empty list the loop would check nothing and still pass.
    ASSERT_FALSE(undeveloped().empty());
    for (int format : undeveloped()) {
        SCOPED_TRACE(format);
        EXPECT_EQ(formatStatus(format), FormatStatus::Undeveloped);
        Recorder notes;
        // Done, although this company would fail the preconditions of a developed format: the
        // answer comes before those are looked at.
        EXPECT_EQ(generate(format, company.ws(), notes), Outcome::Done);
        // Exactly one note, so no "Generando" line comes before it. Fatal, because the entry is
        // read by index next.
        ASSERT_EQ(notes.entries.size(), 1u);
        EXPECT_EQ(notes.lines()[0], "info: Formato No Desarrollado");
        EXPECT_EQ(notes.entries[0].title, Title::MainCaption);

        std::string out, err;
        EXPECT_EQ(cli(company, {"generar", std::to_string(format)}, out, err), 0) << err;
        EXPECT_NE(out.find("info: Formato No Desarrollado\n"), std::string::npos) << out;
        EXPECT_EQ(out.find("Generando"), std::string::npos) << out;

        // Compared inside the loop, after both the direct call and the command line, so that a
        // failure names the format that wrote something.
        EXPECT_EQ(CompanyFixture::snapshot(company.company()), companyBefore);
        EXPECT_EQ(CompanyFixture::snapshot(company.output()), outputBefore);
    }
}

// Tells three answers apart by exit status: 2 for a number that can't be run, 1 for a developed
// format whose run stops, and, in the test above, 0 for an undeveloped one.
TEST(FormatDispatch, OnlyANumberOutsideTheMenuIsAUsageError) {
    for (int format : {1010, 1012, 1043, 1045}) EXPECT_EQ(formatStatus(format), FormatStatus::Developed) << format;
    const std::vector<int> unknown = outsideTheMenu();
    ASSERT_FALSE(unknown.empty());
    for (int format : unknown) EXPECT_EQ(formatStatus(format), FormatStatus::Unknown) << format;

    CompanyFixture company;
    std::string out, err;
    const std::string number = std::to_string(unknown.front());
    EXPECT_EQ(cli(company, {"generar", number}, out, err), 2);
    EXPECT_NE(err.find(number), std::string::npos) << err;
    // Numbers beyond the first formats' are the registry's to know; what is
    // no four-digit number is no format at all.
    struct Case {
        const char* given;
        const char* told;
    };
    // 2276 and 1647 are well formed and fail only in the registry. The others fail by their form:
    // 999 is too short, 10001 too long, +101 has four characters but not four digits, and 0999 has
    // four digits but starts with 0. Both commands have to give the same message.
    for (const Case& c :
         {Case{"2276", "el formato 2276 no está en el menú"}, Case{"1647", "el formato 1647 no está en el menú"},
          Case{"999", "formato inválido: 999"}, Case{"10001", "formato inválido: 10001"},
          Case{"+101", "formato inválido: +101"}, Case{"0999", "formato inválido: 0999"}})
        for (const char* command : {"generar", "validar"}) {
            EXPECT_EQ(cli(company, {command, c.given}, out, err), 2) << command << " " << c.given;
            EXPECT_NE(err.find(c.told), std::string::npos) << command << " " << err;
        }
    // A developed format runs its generator, which answers the missing movements.
    for (const char* format : {"1010", "1012", "1043", "1045"}) {
        SCOPED_TRACE(format);
        // The company has no movements, so the run stops with status 1; err stays empty because
        // this is not a usage error.
        EXPECT_EQ(cli(company, {"generar", format}, out, err), 1) << err;
        EXPECT_EQ(err, "");
    }
}

// Each situation leaves out one thing and supplies what is checked before it, so the last note can
// only come from the precondition named.
TEST(FormatDispatch, PreconditionsStopWithTheirMessages) {
    struct Case {
        int format;
        const char* situation;
        std::function<void(CompanyFixture&)> prepare;
        std::string line;
    };
    // The concept's key is the format number without its first two digits, 1043 giving "43". grupo
    // is passed separately so that a movement can carry the right concept in a foreign group.
    auto movementOf = [](int format, const std::string& grupo) {
        Movement m;
        m.codigo = "1.1";
        m.grupo = grupo;
        m.cpt[std::to_string(format).substr(2)] = "5002";
        m.monto = "1";
        return m;
    };
    // Returns a function to be run later on a case's own company. It holds format by value, since
    // the loop variable is gone by then. Format 1010 keeps its account code in codvpar, the other
    // three in codval.
    auto parametrized = [](int format) {
        return [format](CompanyFixture& c) {
            c.writeParameters(format, {{{format == 1010 ? "codvpar" : "codval", "1"}, {"deducion", "PAG"}}});
            c.setMinimum(format, "0", "0");
        };
    };
    std::vector<Case> cases;
    for (int format : {1010, 1012, 1043, 1045}) {
        const std::string group = std::to_string(format).substr(2);
        // Parameters and minimums are in place here, so only the movements are missing. Format
        // 1045 words its message differently from the rest.
        cases.push_back(
            {format, "no todos", parametrized(format),
             format == 1045 ? "info: Debe Unir Movimientos Primero" : "info: Debe Ejecutar el proceso 'TODOS'"});
        // Captured by copy: the case runs after this loop has ended, when format and group no
        // longer exist.
        cases.push_back({format, "no parameters",
                         [=](CompanyFixture& c) { c.writeMovements({movementOf(format, group)}); },
                         "info: Debe Parametrizar Primero El Formato"});
        // "0203" contains none of 10, 12, 43 and 45, so one value serves all four formats.
        cases.push_back({format, "no movement of the group",
                         [=](CompanyFixture& c) {
                             parametrized(format)(c);
                             c.writeMovements({movementOf(format, "0203")});
                         },
                         "info: No hay Registros Con Estas Cuentas"});
    }
    // Capturing by reference works here because movementOf lives until the end of the test, unlike
    // the loop's variables above.
    cases.push_back({1043, "no minimum row",
                     [&](CompanyFixture& c) {
                         c.writeParameters(1043, {{{"codval", "1"}, {"deducion", "PAG"}, {"porcenta", "100"}}});
                         c.writeMovements({movementOf(1043, "43")});
                         // The row is only flagged as deleted, as DBF tables do, and stays in the
                         // file; the generator has to treat a flagged row as absent.
                         StoredTable t = StoredTable::load(resolveTable(c.company(), "valormin"));
                         for (size_t r = 0; r < t.rows().rowCount(); ++r)
                             if (t.rows().at(r, 0).trimmed() == "form1043") t.deleted()[r] = true;
                         t.save();
                     },
                     "alto: Es Necesario Digitar el Monto Mínimo para Generar el Informe"});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + " " + c.situation);
        CompanyFixture company;
        c.prepare(company);
        Recorder notes;
        EXPECT_EQ(generate(c.format, company.ws(), notes), Outcome::Stopped);
        ASSERT_FALSE(notes.entries.empty());
        // Only the last note is compared, since a run may announce itself before it stops.
        EXPECT_EQ(notes.lines().back(), c.line);
        // The prefix picks the title: the "alto" line is shown under Application, the "info" lines
        // under MainCaption.
        EXPECT_EQ(notes.entries.back().title, c.line.rfind("alto", 0) == 0 ? Title::Application : Title::MainCaption);
        EXPECT_FALSE(findTable(company.output(), "alltracon" + std::to_string(c.format)));
        if (std::string(c.situation) == "no movement of the group") {
            // This stop comes after the working table is written, so the table can be read and has
            // no rows.
            EXPECT_EQ(company.readCompany("ALLTRACON1").rowCount(), 0u);  // the empty working table remains
        }
    }
}
