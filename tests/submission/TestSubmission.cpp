// The DIAN's XML files of tax year 2025: each format's file byte for byte as
// written by hand, the text in ISO-8859-1 whatever the tables' code page, the
// split at 5,000 rows, the sending numbers across failed, killed and
// simultaneous exports, and what a bad row leaves (nothing).
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <set>
#include <sstream>

#include "BatchRun.h"
#include "CodePage.h"
#include "DbfWriter.h"
#include "FailingFileSystem.h"
#include "FileNames.h"
#include "FileOps.h"
#include "FixedClock.h"
#include "FormatRegistry.h"
#include "Layouts.h"
#include "RecordingNotifier.h"
#include "Sendings.h"
#include "SetSettings.h"
#include "SetWorkspace.h"
#include "Submission.h"

using namespace quenara;
using namespace quenara::test;
namespace fs = std::filesystem;

namespace {

// These columns become text fields 250 wide, and every other name becomes a numeric one. A new
// text column used in a test has to be added here, or writeOutput tries to read its cells as
// numbers.
const std::set<std::string> kTextColumns = {"nid",  "nit", "nitb", "nitde", "nitpcc", "identfc", "apl1", "apl2", "nom1",
                                            "nom2", "pap", "sap",  "pno",   "ono",    "raz",     "dir",  "email"};

// An output the format's run could have written: the columns as named, the
// rows' cells separated by '|' (text in UTF-8, written in `codePage`).
struct Crafted {
    // Each row needs a cell for every name in columns, in the same order; a blank cell still needs
    // its bar.
    int format;
    std::string columns;
    std::vector<std::string> rows;
};

// Keeps empty cells, also at the end: "a||" gives "a", "" and "". The blank name parts of a
// company depend on this to stay in their columns.
std::vector<std::string> split(const std::string& s, char by) {
    // The list starts with one empty cell, so back() is valid from the first character and an
    // empty string gives one cell.
    std::vector<std::string> out(1);
    for (char ch : s) {
        if (ch == by) out.emplace_back();
        else out.back() += ch;
    }
    return out;
}

void writeOutput(const CompanyFixture& c, const Crafted& k, CodePage codePage = CodePage::Cp1252) {
    std::vector<FieldDef> fields;
    const std::vector<std::string> names = split(k.columns, ' ');
    for (const std::string& n : names)
        fields.push_back(kTextColumns.count(n) ? FieldDef::text(n, 250) : FieldDef::numeric(n, 20));
    // The same codePage sets the driver byte here and encodes the cells below, so the table says
    // truthfully how its text is to be read.
    Table t(Schema(fields), languageDriverOf(codePage));
    for (const std::string& row : k.rows) {
        const std::vector<std::string> cells = split(row, '|');
        std::vector<Value> values;
        // The loop goes by the columns, and at() throws when a row has too few cells, so a
        // mistyped row stops the test instead of being written short.
        for (size_t i = 0; i < names.size(); ++i) {
            if (kTextColumns.count(names[i])) values.push_back(Value::text(fromUtf8(cells.at(i), codePage)));
            else values.push_back(cells.at(i).empty() ? Value() : Value::number(std::stoll(cells.at(i))));
        }
        t.appendRow(std::move(values));
    }
    // The stem brings format and set together: 1011 is written to alltracon1011_ag2025.dbf, the
    // name that the messages below quote. Writing a format again replaces its output.
    writeDbf(resolveFile(c.output(), "alltracon" + findFormat("ag2025", k.format)->stem() + ".dbf"), t);
}

// Six cells, ending at nom2: where a format has the column raz, the row adds an empty part after
// it. kCompany has seven, with raz last, and its & has to be escaped in the XML.
const char* const kPerson = "13|79123456|NÚÑEZ|GÓMEZ|JOSÉ|ÁNGEL";
const char* const kCompany = "31|900123456|||||ACME & HIJOS S.A.S.";
const char* const kNames = "apl1 apl2 nom1 nom2 raz";

// Joins the parts with bars. The bar depends on whether anything has been collected yet, so the
// first part must not be empty; later ones may be, and each then gives one blank cell.
std::string with(std::initializer_list<std::string> parts) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : "|") + p;
    return out;
}

// One small output per format, the rows the expected files were written from.
std::vector<Crafted> everyFormat() {
    const std::string person = kPerson, company = kCompany, names = kNames;
    // The forms with dv after the number. personDv ends in a bar, which already is the blank raz,
    // so no empty part has to follow it.
    const std::string personDv = "13|79123456|0|NÚÑEZ|GÓMEZ|JOSÉ|ÁNGEL|",
                      companyDv = "31|900123456|7|||||ACME & HIJOS S.A.S.";
    // The quotes in the second address have to be escaped inside an XML attribute, which the
    // comparison with the expected files checks.
    const std::string bogota = "CALLE 10 # 5-20|11|1", medellin = "CRA 7 \"A\" # 1-2|5|1";
    return {
        {1001,
         "cpt tdoc nid " + names + " dir dpto mun pais pago pnded ided inded retp reta comun ndom",
         {with({"5002", person, "", bogota, "169|1500000|0|0|0|165000|0|0|0"}),
          with({"5004", company, medellin, "169|2300000|120000|0|0|92000|0|0|0"})}},
        {1003,
         "cpt tdoc nid dv " + names + " dir dpto mcpo valor ret",
         {with({"1303", companyDv, medellin, "4000000|160000"}), with({"1304", personDv, bogota, "2500000|275000"})}},
        {1004,
         "cpt tdoc nit pap sap pno ono raz dir dpto mun pais email vdesc vdescsol",
         {with({"8303", company, medellin, "169|contabilidad@acme.com.co|850000|850000"})}},
        {1005,
         "tdoc nid dv " + names + " vimp ivade ivavcg",
         {with({companyDv, "437000|0|0"}), with({personDv, "95000|0|12000"})}},
        {1006, "tdoc nid dv " + names + " imp iva icon", {with({personDv, "1900000|19000|0"})}},
        {1007, "cpt tdoc nid " + names + " pais ibru dred", {with({"4001", company, "169|120000000|3500000"})}},
        {1008,
         "cpt tdoc nid dv " + names + " dir dpto mun pais sal",
         {with({"1315", personDv, bogota, "169|8750000"})}},
        {1009,
         "cpt tdoc nid dv " + names + " dir dpto mun pais sal",
         {with({"2201", companyDv, medellin, "169|15200000"})}},
        {1010,
         "tdoc nid dv " + names + " dir dpto mun pais valnom valprm por dec",
         {with({personDv, bogota, "169|50000000|0|5000|2"})}},
        {1011, "cpt sal", {"1105|2500000", "1110|48000000"}},
        {1012, "cpt tdoc nid dv " + names + " pais val", {"1110|31|860002964|4|||||BANCO DE BOGOTÁ S.A.|169|48000000"}},
        {2276,
         "entinfo tdocb nitb pap sap pno ono dir dpto mun pais pasa paec pabop vaex paho pase paco papre pavia paga "
         "patra vapo potro cein ceco auce peju tingbtp apos apof aprais apov apafc apavc vare ivav rfiva pagahuvt "
         "vilap tdocde nitde identfc tdocpcc nitpcc",
         {with(
             {"1", person, bogota,
              "169|36000000|0|0|0|0|0|0|0|0|0|0|0|0|3000000|360000|0|0|0|1440000|0|0|0|0|0|1200000|0|0|0|0|0|||0|"})}},
    };
}

// 1011's output of `rows` rows: concept 1105, the balance the row's number.
void writeRows1011(const CompanyFixture& c, size_t rows) {
    Crafted k{1011, "cpt sal", {}};
    // The balances run 1, 2, 3 and so on, so the last row and the total of any file follow from
    // its row numbers alone.
    for (size_t i = 1; i <= rows; ++i) k.rows.push_back("1105|" + std::to_string(i));
    writeOutput(c, k);
}

std::vector<fs::path> xmlFiles(const CompanyFixture& c) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(c.output()))
        if (e.path().extension() == ".xml") out.push_back(e.path());
    // A directory is listed in no fixed order, so the paths are sorted to give the tests a stable
    // list.
    std::sort(out.begin(), out.end());
    return out;
}

// Returns what lies between open and the next close after it, and nothing when open is missing.
// With "<" as close, the text ends at whatever tag comes next.
std::string between(const std::string& text, const std::string& open, const std::string& close) {
    const size_t a = text.find(open);
    if (a == std::string::npos) return {};
    const size_t from = a + open.size();
    return text.substr(from, text.find(close, from) - from);
}

// Numbers that were reserved but whose file was never written count too, unless writtenOnly is
// set. The killed export depends on that difference.
std::vector<long long> numbersOf(const CompanyFixture& c, bool writtenOnly = false) {
    std::vector<long long> out;
    for (const Sending& s : readSendings(setWorkspace(c)))
        if (!writtenOnly || s.written) out.push_back(s.number);
    std::sort(out.begin(), out.end());
    return out;
}

// Setting request.format limits the export to one format; tests that pass an empty request export
// all the formats that have an output.
Outcome exportFormat(const CompanyFixture& c, int format, RecordingNotifier& n, ExportSummary* summary = nullptr) {
    ExportRequest request;
    request.format = format;
    return exportSubmission(setWorkspace(c), request, n, summary);
}

// The expected files are compared byte for byte, so the moment of sending has to be fixed. Its
// year, 2026, also goes into the file names.
const LocalTime kMoment{2026, 5, 15, 10, 11, 0};

}  // namespace

TEST(Submission, EveryFormatsFileAsWrittenByHand) {
    CompanyFixture c;
    for (const Crafted& k : everyFormat()) writeOutput(c, k);
    // The fixed clock has to live until the export has returned.
    const FixedClock clock(kMoment);
    RecordingNotifier n;
    ExportSummary summary;
    // The text after << is evaluated only when the assertion fails, so front() is not called on
    // the empty list of a good run.
    ASSERT_EQ(exportSubmission(setWorkspace(c), {}, n, &summary), Outcome::Done) << n.of("alto").front().text;
    ASSERT_EQ(summary.files.size(), 12u);
    for (const SentFile& f : summary.files) {
        SCOPED_TRACE(f.format);
        EXPECT_EQ(fileops::readFile(f.file),
                  fileops::readFile(fs::path(QUENARA_TEST_DATA) / "xml" / (std::to_string(f.format) + ".xml")));
    }
    // One count runs through all formats: 1001 gets number 1 and 2276, the last, number 12. The
    // name carries the format in five digits, then the year and the number in eight.
    EXPECT_EQ(summary.files[0].file.filename(), "Dmuisca_010100110202600000001.xml");
    // The total in the first notice below is the sum of 1001's concepts, not of an amount: 5002 +
    // 5004 = 10006.
    EXPECT_EQ(summary.files[11].file.filename(), "Dmuisca_010227604202600000012.xml");
    // The summary: a line per file, then where the list of sendings is.
    EXPECT_EQ(n.of("aviso").front().text, "Dmuisca_010100110202600000001.xml: 2 filas, valor total 10006");
    EXPECT_EQ(n.entries.back().kind, "info");
    EXPECT_EQ(summary.sendings, c.output() / "envios-2026.xls");
    EXPECT_TRUE(fs::exists(summary.sendings));
}

TEST(Submission, TextFromCodePage850ArrivesAsIso88591AndWhatItCannotHoldIsRefused) {
    CompanyFixture c;
    // A second output lies ready but is not asked for; the single XML file counted at the end
    // shows that it was left alone.
    writeOutput(c, {1011, "cpt sal", {"1105|1"}});
    writeOutput(
        c, {1006, "tdoc nid dv apl1 apl2 nom1 nom2 raz imp iva icon", {"13|79123456|0|NÚÑEZ|MÜLLER|JOSÉ|ÁNGEL||1|0|0"}},
        CodePage::Cp850);
    RecordingNotifier n;
    ExportSummary summary;
    ASSERT_EQ(exportFormat(c, 1006, n, &summary), Outcome::Done);
    const std::string bytes = fileops::readFile(summary.files.at(0).file);
    // The literal is split after \xD1 because a hexadecimal escape takes in every hex digit that
    // follows, and the E of NÚÑEZ is one.
    EXPECT_NE(bytes.find("apl1=\"N\xDA\xD1"
                         "EZ\" apl2=\"M\xDCLLER\" nom1=\"JOS\xC9\" nom2=\"\xC1NGEL\""),
              std::string::npos);

    // A Windows table's curly quotes have no place in ISO-8859-1.
    writeOutput(c, {1006,
                    "tdoc nid dv apl1 apl2 nom1 nom2 raz imp iva icon",
                    {"31|900123456|7|||||ACME S.A.S.|1|0|0", "31|900123457|7|||||“ACME” S.A.S.|1|0|0"}});
    // Without clearing, at(0) could return a message of the first export.
    n.clear();
    EXPECT_EQ(exportFormat(c, 1006, n), Outcome::Stopped);
    EXPECT_EQ(n.of("alto").at(0).text,
              "El formato 1006 no se exportó: la fila 2 de alltracon1006_ag2025.dbf tiene en raz un carácter que los "
              "archivos de la DIAN (ISO-8859-1) no pueden llevar: \"“ACME” S.A.S.\"");
    // The one file and the one number are those of the good export before; the refused one added
    // neither.
    EXPECT_EQ(xmlFiles(c).size(), 1u);
    EXPECT_EQ(numbersOf(c), (std::vector<long long>{1}));
}

TEST(Submission, SplitsAtFiveThousandRowsEachFileWithItsHeader) {
    struct Case {
        size_t rows;
        std::vector<size_t> perFile;
    };
    // Exactly 5000 rows give one file, with no empty second one, and 5001 give a second file with
    // a single row.
    for (const Case& k : std::vector<Case>{{5000, {5000}}, {5001, {5000, 1}}, {10001, {5000, 5000, 1}}}) {
        SCOPED_TRACE(k.rows);
        // Each case gets a new company, so its sending numbers begin at 1 again and match i + 1
        // below.
        CompanyFixture c;
        writeRows1011(c, k.rows);
        RecordingNotifier n;
        ExportSummary summary;
        ASSERT_EQ(exportFormat(c, 1011, n, &summary), Outcome::Done);
        ASSERT_EQ(summary.files.size(), k.perFile.size());
        long long first = 1;
        for (size_t i = 0; i < k.perFile.size(); ++i) {
            const std::string xml = fileops::readFile(summary.files[i].file);
            // For 10001 rows the files cover 1 to 5000, 5001 to 10000 and 10001 alone.
            const long long last = first + static_cast<long long>(k.perFile[i]) - 1;
            EXPECT_EQ(between(xml, "<CantReg>", "<"), std::to_string(k.perFile[i]));
            EXPECT_EQ(between(xml, "<NumEnvio>", "<"), std::to_string(i + 1));
            // The sum of consecutive balances, first to last: (1 + 5000) * 5000 / 2 = 12502500 for
            // a full first file, and 5001 for the one row after it.
            EXPECT_EQ(between(xml, "<ValorTotal>", "<"), std::to_string((first + last) * (last - first + 1) / 2));
            // The last balance must stand directly before the closing tag, so the file ends with
            // the right row and has none after it.
            EXPECT_NE(xml.find("sal=\"" + std::to_string(last) + "\"/>\n</mas>\n"), std::string::npos);
            first = last + 1;
        }
    }
}

TEST(Submission, ABadRowLeavesNoFileAndSpendsNoNumber) {
    CompanyFixture c;
    writeOutput(c, {1011, "cpt sal", {"1105|1"}});
    RecordingNotifier n;
    // One good export comes first, so each refusal below is measured against one file and the
    // number 1.
    ASSERT_EQ(exportFormat(c, 1011, n), Outcome::Done);
    struct Case {
        Crafted output;
        std::string message;
    };
    // Three files of 1005 with a bad row in the second and one in the third:
    // the export stops on the second's, whichever is checked first.
    Crafted split{1005, "tdoc nid dv apl1 apl2 nom1 nom2 raz vimp ivade ivavcg", {}};
    // Rows 5003 and 10001 get "-1" after their number. With 1 already spent, the three files would
    // be 2, 3 and 4, so row 5003 falls in the file numbered 3. The message counts the row in the
    // whole output, not within its file.
    for (int i = 1; i <= 10001; ++i)
        split.rows.push_back("31|" + std::to_string(800000000 + i) + (i == 5003 || i == 10001 ? "-1" : "") +
                             "|7|||||A S.A.S.|1|0|0");
    // The messages for single files name number 2 each time: a refused export gives its number
    // back, or the cases after it would show higher ones.
    const std::vector<Case> cases = {
        {split,
         "El archivo Dmuisca_010100508202600000003.xml no cumple el esquema 1005.xsd: en la fila 5003 de "
         "alltracon1005_ag2025.dbf, el atributo nid (\"800005003-1\") no tiene la forma que el esquema pide; no se "
         "escribió ningún archivo"},
        // A number with a dash breaks the identification's pattern.
        {{1005,
          "tdoc nid dv apl1 apl2 nom1 nom2 raz vimp ivade ivavcg",
          {"31|900123456|7|||||A S.A.S.|1|0|0", "31|900-123|7|||||B S.A.S.|1|0|0"}},
         "El archivo Dmuisca_010100508202600000002.xml no cumple el esquema 1005.xsd: en la fila 2 de "
         "alltracon1005_ag2025.dbf, el atributo nid (\"900-123\") no tiene la forma que el esquema pide; no se "
         "escribió ningún archivo"},
        // 1003's address is required.
        {{1003,
          "cpt tdoc nid dv apl1 apl2 nom1 nom2 raz dir dpto mcpo valor ret",
          {"1303|31|900123456|7|||||A S.A.S.||5|1|1|1"}},
         "El archivo Dmuisca_010100307202600000002.xml no cumple el esquema 1003.xsd: en la fila 1 de "
         "alltracon1003_ag2025.dbf, el atributo dir (\"\") es más corto de lo que el esquema pide; no se escribió "
         "ningún archivo"},
        {{1011, "cpt sal", {"1105|1", "1110|-25"}},
         "El formato 1011 no se exportó: la fila 2 de alltracon1011_ag2025.dbf tiene en sal un valor negativo (-25); "
         "los archivos de la DIAN llevan valores sin signo: corrija el origen y genere el formato de nuevo"},
        {{1011, "cpt", {"1105"}},
         "El formato 1011 no se exportó: a alltracon1011_ag2025.dbf le falta la columna sal que pide el esquema; "
         "genere el formato de nuevo"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.output.format);
        writeOutput(c, k.output);
        n.clear();
        EXPECT_EQ(exportFormat(c, k.output.format, n), Outcome::Stopped);
        ASSERT_EQ(n.of("alto").size(), 1u);
        EXPECT_EQ(n.of("alto")[0].text, k.message);
        EXPECT_EQ(xmlFiles(c).size(), 1u);
        EXPECT_EQ(numbersOf(c), (std::vector<long long>{1}));
    }
    // A sound output, but the company's settings name for ValorTotal a
    // column the format does not have: the settings are named, not the output.
    writeOutput(c, {1011, "cpt sal", {"1105|1"}});
    // The settings table has to be provisioned before it can be loaded and changed.
    provisionSetSettings(setWorkspace(c), *findSet("ag2025"));
    StoredTable settings = StoredTable::load(resolveTable(c.company(), "AJUSTES_ag2025"));
    // The search stops only at the row of 1011, so the provisioned settings must contain one.
    size_t row = 0;
    while (settings.rows().at(row, settings.column("formato")).asNumber() != Decimal::fromInt(1011)) ++row;
    // 1011 has the columns cpt and sal only, so saldo cannot be summed for the total.
    settings.rows().at(row, settings.column("totalcol")) = textValue("saldo");
    settings.save();
    n.clear();
    EXPECT_EQ(exportFormat(c, 1011, n), Outcome::Stopped);
    ASSERT_EQ(n.of("alto").size(), 1u);
    EXPECT_EQ(n.of("alto")[0].text,
              "El formato 1011 no se exportó: la columna del total del encabezado en AJUSTES_ag2025.DBF (saldo) no es "
              "una columna del formato");
    EXPECT_EQ(numbersOf(c), (std::vector<long long>{1}));
    // The right column is put back so that the export below can succeed.
    settings.rows().at(row, settings.column("totalcol")) = textValue("sal");
    settings.save();
    // The next good export takes the next number.
    ASSERT_EQ(exportFormat(c, 1011, n), Outcome::Done);
    // After six refused exports the next number is still 2.
    EXPECT_EQ(numbersOf(c), (std::vector<long long>{1, 2}));
}

TEST(Submission, AFailedWriteTakesItsNumbersBackAndLeavesNoFile) {
    CompanyFixture c;
    // 5001 rows make two files, so there is a first file in place when the second one fails.
    writeRows1011(c, 5001);
    {
        // The second file cannot be put in place: the first is taken away again.
        int renames = 0;
        // Only renames of .xml files are counted. The extension is tested before ++renames, so
        // other files the export puts in place do not shift the count.
        FailingFileSystem disk([&](std::string_view op, const fs::path& file) {
            if (op == "rename" && file.extension() == ".xml" && ++renames == 2) throw TableError(file, "disco lleno");
        });
        RecordingNotifier n;
        // A disk error gives Failed, whereas the bad rows of the test above give Stopped.
        EXPECT_EQ(exportFormat(c, 1011, n), Outcome::Failed);
        EXPECT_NE(n.of("alto").at(0).text.find("disco lleno"), std::string::npos);
    }
    EXPECT_TRUE(xmlFiles(c).empty());
    EXPECT_TRUE(numbersOf(c).empty());
    RecordingNotifier n;
    ExportSummary summary;
    ASSERT_EQ(exportFormat(c, 1011, n, &summary), Outcome::Done);
    // Only written sendings are asked for here: the repeated export took 1 and 2 again, and both
    // files were written.
    EXPECT_EQ(numbersOf(c, true), (std::vector<long long>{1, 2}));
}

TEST(Submission, AReplacementNamesTheSendingItReplaces) {
    CompanyFixture c;
    writeOutput(c, {1011, "cpt sal", {"1105|1"}});
    writeOutput(
        c, {1007, "cpt tdoc nid apl1 apl2 nom1 nom2 raz pais ibru dred", {"4001|31|900123456|||||A S.A.S.|169|1|0"}});
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string line;
    };
    // The cases run in this order on one company and build on each other: the first has nothing to
    // replace yet, and the numbers 1 to 4 go to the four that succeed. Status 1 is an export
    // refused, 2 a command line that is not accepted.
    const std::vector<Case> cases = {
        {{"exportar", "1011", "--ag", "2025", "--reemplazo"},
         1,
         "alto: No hay un envío anterior del formato 1011 del año 2026 que se pueda reemplazar\n"},
        {{"exportar", "1011", "--ag", "2025"}, 0, "aviso: Dmuisca_010101106202600000001.xml: 1 fila, valor total 1\n"},
        {{"exportar", "1007", "--ag", "2025"},
         0,
         "aviso: Dmuisca_010100709202600000002.xml: 1 fila, valor total 4001\n"},
        {{"exportar", "1011", "--ag", "2025", "--reemplazo", "--reemplaza", "2"},
         1,
         "alto: El envío 2 del año 2026 no es un archivo escrito del formato 1011; no se puede reemplazar\n"},
        {{"exportar", "1011", "--ag", "2025", "--reemplazo"}, 0, "aviso: Dmuisca_020101106202600000003.xml: 1 fila"},
        {{"exportar", "1011", "--ag", "2025", "--reemplazo", "--reemplaza", "1"},
         0,
         "Dmuisca_020101106202600000004.xml"},
        {{"exportar", "todos", "--ag", "2025", "--reemplazo", "--reemplaza", "1"}, 2, "no va con exportar todos"},
        {{"exportar", "1011", "--ag", "2025", "--reemplaza", "1"}, 2, "--reemplaza va con --reemplazo"},
        {{"exportar", "1011"}, 2, "escriba --ag 2025"},
        {{"exportar", "1647", "--ag", "2025"}, 2, "el formato 1647 no está en el menú del año gravable 2025\n"},
    };
    for (const Case& k : cases) {
        std::string shown;
        for (const auto& a : k.args) shown += a + " ";
        SCOPED_TRACE(shown);
        CliRun r = cli(c, k.args);
        // Output and error text are shown with a failure and searched together below, so the cases
        // do not fix which stream carries a message.
        EXPECT_EQ(r.status, k.status) << r.out << r.err;
        EXPECT_NE((r.out + r.err).find(k.line), std::string::npos) << r.out << r.err;
    }
    std::map<long long, long long> replaces;
    for (const Sending& s : readSendings(setWorkspace(c))) replaces[s.number] = s.replaces;
    // Zero means that a sending replaces nothing. Number 3 found sending 1 by itself, and 4 names
    // it explicitly although 3 had already replaced it. The refused commands left no entry.
    EXPECT_EQ(replaces, (std::map<long long, long long>{{1, 0}, {2, 0}, {3, 1}, {4, 1}}));
}

#ifndef _WIN32
// A run the system kills after its numbers are reserved leaves them given:
// the next export never takes them again.
TEST(Submission, AKilledExportsNumbersAreNeverGivenAgain) {
    CompanyFixture c;
    writeRows1011(c, 5001);
    // The pipe lets the child tell the parent that it has reached the point where it is to be
    // killed, so no waiting time has to be guessed.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child stops when the first .xml file is about to be opened: the numbers are reserved
        // by then, but no such file exists yet.
        FailingFileSystem disk([&](std::string_view op, const fs::path& file) {
            if (op == "open" && file.extension() == ".xml") {
                (void)!::write(ready[1], "y", 1);
                // pause() returns after a handled signal, hence the loop. SIGKILL cannot be
                // caught, so none of the child's cleanup runs and the numbers are not given back.
                for (;;) ::pause();
            }
        });
        RecordingNotifier n;
        // Should the export return after all, _exit ends the child without running destructors,
        // among them that of c, which the parent still uses.
        exportFormat(c, 1011, n);
        ::_exit(0);
    }
    char said = 0;
    // Blocks until the child has written its byte, so the kill cannot come before the numbers are
    // reserved.
    ASSERT_EQ(::read(ready[0], &said, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ::kill(child, SIGKILL);
    int status = 0;
    // The child must be gone before the list of sendings is read and the next export starts.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Both numbers of the two planned files remain in the list, although neither file was written.
    EXPECT_EQ(numbersOf(c), (std::vector<long long>{1, 2}));
    EXPECT_TRUE(xmlFiles(c).empty());

    RecordingNotifier n;
    ExportSummary summary;
    ASSERT_EQ(exportFormat(c, 1011, n, &summary), Outcome::Done);
    ASSERT_EQ(summary.files.size(), 2u);
    EXPECT_EQ(summary.files[0].number, 3);
    EXPECT_EQ(summary.files[1].number, 4);
}

// Two batch programs at once on one company: the lock makes one wait, and
// their numbers differ.
TEST(Submission, TwoExportsAtOnceNeverShareANumber) {
    CompanyFixture c;
    // 6000 rows make two files per export, so the two runs need four numbers and could mix them up
    // if they overlapped.
    writeRows1011(c, 6000);
    std::vector<pid_t> children;
    // Both children are started before either is waited for; waiting inside this loop would run
    // them one after the other.
    for (int i = 0; i < 2; ++i) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) ::_exit(cli(c, {"exportar", "1011", "--ag", "2025"}).status);
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child ended by a signal has no exit status, so WIFEXITED is tested first.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(numbersOf(c, true), (std::vector<long long>{1, 2, 3, 4}));
    // The number is part of the file name, so a number given twice would also leave fewer than
    // four files.
    EXPECT_EQ(xmlFiles(c).size(), 4u);
}
#endif

// The year of sending is the header's where the accountant set one (a late
// sending), and the numbers are counted per year of sending.
TEST(Submission, TheHeadersYearOfSendingNamesTheFileAndItsNumbers) {
    CompanyFixture c;
    writeOutput(c, {1011, "cpt sal", {"1105|1"}});
    writeOutput(c,
                {1012, "cpt tdoc nid dv apl1 apl2 nom1 nom2 raz pais val", {"1110|31|860002964|4|||||B S.A.|169|1"}});
    Table header(headerTableSchema());
    // All columns but ano stay without content, so the year is the only thing this header sets.
    std::vector<Value> row(header.columnCount());
    row[header.column("ano")] = Value::number(2027);
    header.appendRow(row);
    // The name is built from the stem of 1012, so this header belongs to that format alone; 1011
    // has none here and keeps 2026.
    writeDbf(resolveFile(c.company(), headerTableName(findFormat("ag2025", 1012)->stem())), header);
    RecordingNotifier n;
    ExportSummary summary;
    // The empty request covers every format, but only the two with an output give a file, and the
    // missing ones do not stop the export.
    ASSERT_EQ(exportSubmission(setWorkspace(c), {}, n, &summary), Outcome::Done);
    ASSERT_EQ(summary.files.size(), 2u);
    EXPECT_EQ(summary.files[0].file.filename(), "Dmuisca_010101106202600000001.xml");
    // Both files carry number 1, because 2026 and 2027 are counted apart. With one count for both
    // years this file would have got number 2.
    EXPECT_EQ(summary.files[1].file.filename(), "Dmuisca_010101207202700000001.xml");
    EXPECT_NE(fileops::readFile(summary.files[1].file).find("<Ano>2027</Ano>"), std::string::npos);
}
