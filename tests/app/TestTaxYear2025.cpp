// The formats of tax year 2025 end to end through the batch program, on the
// fixture company (tests/support/Company2025.cpp) in both data layouts: each
// format gives exactly the rows worked out by hand below, with its columns
// and header; the check before submission finds nothing on those outputs and
// each fault planted in a copy of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "BatchRun.h"
#include "CodePage.h"
#include "Company2025.h"
#include "DbfReader.h"
#include "DbfWriter.h"
#include "FileNames.h"
#include "FormatRegistry.h"
#include "Layouts.h"
#include "TempDir.h"

using namespace quenara;
using namespace quenara::test;

namespace {

// A row by its values other than blank or zero, "column=value; ..." (text
// in UTF-8).
using Row = std::map<std::string, std::string>;
Row row(std::string_view text) {
    Row r;
    while (!text.empty()) {
        const size_t end = std::min(text.find("; "), text.size());
        const std::string_view item = text.substr(0, end);
        const size_t eq = item.find('=');
        r[std::string(item.substr(0, eq))] = std::string(item.substr(eq + 1));
        text.remove_prefix(std::min(end + 2, text.size()));
    }
    return r;
}

struct Expected {
    int format;
    int version;
    const char* columns;      // the version's attributes, in order
    const char* totalColumn;  // the header's valortotal sums it
    std::vector<Row> rows;    // in key order
    Expected(int f, int v, const char* c, const char* t, std::initializer_list<const char*> r)
        : format(f), version(v), columns(c), totalColumn(t) {
        for (const char* text : r) rows.push_back(row(text));
    }
};

// Worked out from the movements and parameter rows of the fixture: sums
// exact, then rounded half away from zero; the UVT of 2025 is 49,799, so
// 1001 groups rows below 149,397 without withholding and 1008/1009 balances
// below 597,588, as "CUANTÍAS MENORES" (tdoc 43, nid 222222222, pais 169).
const std::vector<Expected> kExpected = {
    {1001,
     10,
     "cpt tdoc nid apl1 apl2 nom1 nom2 raz dir dpto mun pais pago pnded ided inded retp reta comun ndom",
     "cpt",
     {
         // Exactly 3 UVT is not below them: its own row.
         "cpt=5004; tdoc=13; nid=39888777; apl1=CASTRO; nom1=LUZ; dir=CALLE 3 # 4-50; dpto=5; mun=1; "
         "pais=169; pago=149397",
         // 1,000,000.25 + 500,000.25; the name of the first movement; the
         // withholding's concept 1303 read as 5004.
         "cpt=5004; tdoc=31; nid=800100100; raz=SERVICIOS ANDINOS S.A.S.; dir=CALLE 10 # 5-20; dpto=11; "
         "mun=1; pais=169; pago=1500001; retp=60000",
         // Below 3 UVT, but it carried withholding.
         "cpt=5004; tdoc=31; nid=900200300; raz=FERRETERÍA EL TORNILLO LTDA; dir=AVENIDA 1 # 2-30; "
         "dpto=11; mun=1; pais=169; pago=100000; retp=4000",
         // 80,000 and 40,000.50 of two third parties.
         "cpt=5004; tdoc=43; nid=222222222; raz=CUANTÍAS MENORES; pais=169; pago=120001",
         "cpt=5004; tdoc=43; nid=444444001; raz=NORTHWIND SOFTWARE INC; pais=249; pago=3000000; "
         "ndom=285000",
         // The same third party's payment without withholding, under the
         // row's concept rather than the movement's.
         "cpt=5005; tdoc=31; nid=800100100; raz=SERVICIOS ANDINOS S.A.S.; dir=CALLE 10 # 5-20; dpto=11; "
         "mun=1; pais=169; pago=2000000",
         // 1,000,000 split 60/40 plus 250,000 non-deductible; IVA withheld
         // under 1308, read as 5016.
         "cpt=5016; tdoc=13; nid=79123456; apl1=PÉREZ; apl2=GÓMEZ; nom1=JOSÉ; nom2=LUIS; "
         "dir=CARRERA 7 # 12-30; dpto=5; mun=1; pais=169; pago=600000; pnded=650000; comun=19000",
     }},
    {1003,
     7,
     "cpt tdoc nid dv apl1 apl2 nom1 nom2 raz dir dpto mcpo valor ret",
     "ret",
     {
         "cpt=1303; tdoc=31; nid=860001022; dv=7; raz=CLIENTES UNIDOS S.A.; dir=AVENIDA 68 # 10-10; "
         "dpto=11; mcpo=1; valor=1000000; ret=40000",
         "cpt=1304; tdoc=13; nid=10203040; apl1=SÁNCHEZ; nom1=ELENA; dir=CALLE 20 # 8-40; dpto=5; "
         "mcpo=1; ret=25001",
     }},
    {1004,
     8,
     "cpt tdoc nit pap sap pno ono raz dir dpto mun pais email vdesc vdescsol",
     "tdoc",
     {
         "cpt=8303; tdoc=31; nit=830500600; raz=FUNDACIÓN NIÑOS FELICES; dir=CALLE 45 # 13-20; dpto=11; "
         "mun=1; pais=169; vdesc=2000000; vdescsol=500000",
     }},
    {1005,
     8,
     "tdoc nid dv apl1 apl2 nom1 nom2 raz vimp ivade ivavcg",
     "tdoc",
     {
         "tdoc=31; nid=800100100; dv=1; raz=SERVICIOS ANDINOS S.A.S.; vimp=1000000; ivade=190000",
         "tdoc=31; nid=900200300; dv=8; raz=FERRETERÍA EL TORNILLO LTDA; ivade=38000",
     }},
    {1006,
     8,
     "tdoc nid dv apl1 apl2 nom1 nom2 raz imp iva icon",
     "tdoc",
     {
         "tdoc=13; nid=71222333; apl1=GARCÍA; nom1=PEDRO; icon=8000",
         // Sales are credits; the returns row counts debits.
         "tdoc=31; nid=860001022; dv=7; raz=CLIENTES UNIDOS S.A.; imp=190000; iva=19000",
     }},
    {1007,
     9,
     "cpt tdoc nid apl1 apl2 nom1 nom2 raz pais ibru dred",
     "cpt",
     {
         "cpt=4001; tdoc=31; nid=860001022; raz=CLIENTES UNIDOS S.A.; pais=169; ibru=5000000; dred=200000",
         "cpt=4001; tdoc=43; nid=444444001; raz=NORTHWIND SOFTWARE INC; pais=249; ibru=1200000",
         // No threshold for 1007 unless the company sets one.
         "cpt=4003; tdoc=31; nid=860002964; raz=BANCO DE LA SABANA S.A.; pais=169; ibru=35000",
     }},
    {1008,
     7,
     "cpt tdoc nid dv apl1 apl2 nom1 nom2 raz dir dpto mun pais sal",
     "sal",
     {
         // 3,000,000 in todos less 500,000 in todoscxc; the balance of a
         // movement without a third party's account is left out.
         "cpt=1315; tdoc=31; nid=860001022; dv=7; raz=CLIENTES UNIDOS S.A.; dir=AVENIDA 68 # 10-10; "
         "dpto=11; mun=1; pais=169; sal=2500000",
         "cpt=1315; tdoc=43; nid=222222222; raz=CUANTÍAS MENORES; pais=169; sal=400000",
     }},
    {1009,
     7,
     "cpt tdoc nid dv apl1 apl2 nom1 nom2 raz dir dpto mun pais sal",
     "sal",
     {
         // Payables are credits: 2,000,000 owed in todos, 800,000 paid in todoscxp.
         "cpt=2201; tdoc=31; nid=800100100; dv=1; raz=SERVICIOS ANDINOS S.A.S.; dir=CALLE 10 # 5-20; "
         "dpto=11; mun=1; pais=169; sal=1200000",
         "cpt=2206; tdoc=43; nid=222222222; raz=CUANTÍAS MENORES; pais=169; sal=300000",
     }},
    {1010,
     9,
     "tdoc nid dv apl1 apl2 nom1 nom2 raz dir dpto mun pais valnom valprm por dec",
     "valnom",
     {
         // 6,000,000 of 10,000,000 nominal: 60.00 per cent.
         "tdoc=13; nid=19444555; apl1=RAMÍREZ; nom1=JORGE; dir=CALLE 5 # 6-70; dpto=11; mun=1; pais=169; "
         "valnom=6000000; valprm=600000; por=6000; dec=2",
         "tdoc=31; nid=900300400; dv=5; raz=INVERSIONES LA COLINA S.A.S.; dir=CALLE 93 # 11-26; dpto=11; "
         "mun=1; pais=169; valnom=4000000; por=4000; dec=2",
     }},
    {1011,
     6,
     "cpt sal",
     "sal",
     {
         // 1,234,567.49 and 100,000 of two banks.
         "cpt=1101; sal=1334567",
         "cpt=1102; sal=50000",
     }},
    {1012,
     7,
     "cpt tdoc nid dv apl1 apl2 nom1 nom2 raz pais val",
     "val",
     {
         "cpt=1110; tdoc=31; nid=860002964; dv=4; raz=BANCO DE LA SABANA S.A.; pais=169; val=1234567",
         "cpt=1110; tdoc=31; nid=890903938; dv=8; raz=BANCO DEL VALLE DE ABURRÁ S.A.; pais=169; "
         "val=100000",
     }},
    {2276,
     4,
     "entinfo tdocb nitb pap sap pno ono dir dpto mun pais pasa paec pabop vaex paho pase paco papre pavia paga patra "
     "vapo potro cein ceco auce peju tingbtp apos apof aprais apov apafc apavc vare ivav rfiva pagahuvt vilap tdocde "
     "nitde identfc tdocpcc nitpcc",
     "tdocb",
     {
         // The labour payments 1001 leaves out; the company itself informs (1).
         "entinfo=1; tdocb=13; nitb=1020304050; pap=MARTÍNEZ; pno=CARLOS; ono=ANDRÉS; "
         "dir=CALLE 100 # 15-20; dpto=11; mun=1; pais=169; pasa=4000000; cein=333333; vare=150000",
         "entinfo=1; tdocb=13; nitb=1030405060; pap=TORRES; sap=VEGA; pno=LUCÍA; dir=CARRERA 15 # 90-10; "
         "dpto=11; mun=1; pais=169; pasa=2500001",
     }},
};

std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The dBase field an attribute of the set's outputs is written as.
FieldDef fieldOf(int format, const std::string& name) {
    static const std::map<std::string, int> codes = {{"cpt", 4},     {"tdoc", 2}, {"tdocb", 2}, {"tdocde", 2},
                                                     {"tdocpcc", 2}, {"dv", 1},   {"dpto", 2},  {"mun", 3},
                                                     {"mcpo", 3},    {"pais", 4}, {"dec", 2},   {"entinfo", 2}};
    static const std::map<std::string, int> texts = {
        {"nid", 20},  {"nit", 20},  {"nitb", 20}, {"nitde", 20}, {"nitpcc", 20}, {"identfc", 20},
        {"apl1", 60}, {"apl2", 60}, {"nom1", 60}, {"nom2", 60},  {"pap", 60},    {"sap", 60},
        {"pno", 60},  {"ono", 60},  {"raz", 250}, {"dir", 200},  {"email", 50}};
    if (auto c = codes.find(name); c != codes.end()) return FieldDef::numeric(name, c->second);
    if (name == "dir" && format == 1004) return FieldDef::text(name, 250);
    if (auto t = texts.find(name); t != texts.end()) return FieldDef::text(name, t->second);
    return FieldDef::numeric(name, 20);  // an amount, whole pesos
}

const FormatEntry& entryOf(int format) {
    const FormatEntry* e = findFormat("ag2025", format);
    if (!e) throw std::runtime_error("no entry " + std::to_string(format) + " in ag2025");
    return *e;
}

std::string outputName(int format) { return "alltracon" + entryOf(format).stem() + ".dbf"; }

// Differences between a format's output and the expected rows, one line each.
std::vector<std::string> differences(const Table& out, const Expected& x, const DataLayout& layout) {
    std::vector<std::string> d;
    const auto columns = words(x.columns);
    std::vector<FieldDef> want;
    for (const auto& c : columns) want.push_back(fieldOf(x.format, c));
    if (out.schema().fields() != want) {
        std::string got;
        for (const auto& f : out.schema().fields())
            got += " " + f.name + " " + f.type + "(" + std::to_string(f.length) + "," + std::to_string(f.decimals) +
                   ")";
        d.push_back("columns:" + got);
        return d;
    }
    if (out.rowCount() != x.rows.size())
        d.push_back("rows: " + std::to_string(out.rowCount()) + ", expected " + std::to_string(x.rows.size()));
    const CodePage cp = codePageOf(out.languageDriver());
    for (size_t r = 0; r < std::min(out.rowCount(), x.rows.size()); ++r)
        for (size_t c = 0; c < columns.size(); ++c) {
            auto it = x.rows[r].find(columns[c]);
            const Value& v = out.at(r, c);
            if (want[c].isNumeric()) {
                const Decimal expected = Decimal::parse(it == x.rows[r].end() ? "0" : it->second).value_or(Decimal());
                if (v.asNumber() != expected)
                    d.push_back("row " + std::to_string(r + 1) + " " + columns[c] + ": " + v.asNumber().toString() +
                                ", expected " + expected.toString());
            } else {
                const std::string expected = it == x.rows[r].end() ? "" : companyText(layout, it->second);
                if (std::string(v.trimmed()) != expected)
                    d.push_back("row " + std::to_string(r + 1) + " " + columns[c] + ": '" + toUtf8(v.trimmed(), cp) +
                                "', expected '" + toUtf8(expected, cp) + "'");
            }
        }
    return d;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

class TestTaxYear2025 : public ::testing::TestWithParam<DataLayout> {
public:
    void SetUp() override {
        // Until every format of the set has its generator there is nothing to compare.
        for (const Expected& x : kExpected)
            if (!entryOf(x.format).developed()) GTEST_SKIP() << "format " << x.format << " of ag2025 has no generator";
        writeCompany2025(company, GetParam());
    }
    CliRun run(std::vector<std::string> args) {
        args.push_back("--ag");
        args.push_back("2025");
        return cli(company, args);
    }
    Table output(int format) const { return readTable(company.output() / outputName(format)); }
    CompanyFixture company;
};

TEST_P(TestTaxYear2025, EveryFormatGivesExactlyTheHandComputedRows) {
    for (const Expected& x : kExpected) {
        SCOPED_TRACE(x.format);
        const CliRun r = run({"generar", std::to_string(x.format)});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        const auto file = findTable(company.output(), outputName(x.format));
        ASSERT_TRUE(file) << outputName(x.format) << " not written\n" << r.out;
        const Table out = readTable(*file);
        EXPECT_EQ(DbfReader(*file).layout().languageDriver, GetParam().languageDriver);
        const auto d = differences(out, x, GetParam());
        EXPECT_TRUE(d.empty()) << joined(d) << r.out;
        // The parameter rows that await the accountant's decision are used,
        // and told (1001 has one).
        const std::regex review("aviso: [^\n]*FORM" + std::to_string(x.format) + "_ag2025\\.DBF\\D*1\\b");
        EXPECT_EQ(std::regex_search(r.out, review), x.format == 1001) << r.out;
        // The worksheet for the authority's spreadsheet tool beside it.
        EXPECT_TRUE(findFile(company.output(), "form" + entryOf(x.format).stem() + ".xls")) << r.out;
    }
    // The first edition's outputs are not touched by the set's.
    EXPECT_FALSE(findTable(company.output(), "alltracon1001.dbf"));
}

TEST_P(TestTaxYear2025, HeaderTablesTellTheSendingAndTheTotals) {
    const CliRun r = run({"generar", "todos"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (const Expected& x : kExpected) {
        SCOPED_TRACE(x.format);
        const auto file = findTable(company.company(), headerTableName(entryOf(x.format).stem()));
        ASSERT_TRUE(file) << r.out;
        const Table h = readTable(*file);
        ASSERT_EQ(h.rowCount(), 1u);
        auto number = [&](const char* c) { return h.at(0, h.column(c)).asNumber(); };
        Decimal total;
        for (const Row& row : x.rows)
            if (auto it = row.find(x.totalColumn); it != row.end()) total = total + *Decimal::parse(it->second);
        EXPECT_EQ(number("ano"), Decimal::fromInt(2026));
        EXPECT_EQ(number("codcpt"), Decimal::fromInt(1));
        EXPECT_EQ(number("formato"), Decimal::fromInt(x.format));
        EXPECT_EQ(number("version"), Decimal::fromInt(x.version));
        EXPECT_EQ(number("numenvio"), Decimal::fromInt(1));
        EXPECT_EQ(number("cantreg"), Decimal::fromInt(static_cast<long long>(x.rows.size())));
        EXPECT_EQ(number("valortotal"), total) << x.totalColumn;
        EXPECT_EQ(h.at(0, h.column("fecinicial")).asDate(), Date::fromYmd(2025, 1, 1));
        EXPECT_EQ(h.at(0, h.column("fecfinal")).asDate(), Date::fromYmd(2025, 12, 31));
    }
}

// The errors the check's message counts ("... N errores, M advertencias").
std::vector<std::pair<int, int>> counts(const std::string& out) {
    std::vector<std::pair<int, int>> c;
    static const std::regex told("([0-9]+) errores, ([0-9]+) advertencias");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), told); it != std::sregex_iterator(); ++it)
        c.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
    return c;
}

// One fault planted in a copy of a generated output: the row of `who` (its
// identification, or its concept in 1011) changed so, or "*" repeated.
struct Fault {
    int format;
    const char* who;
    std::vector<std::pair<const char*, const char*>> values;  // column, value (UTF-8)
    const char* what;
};

const std::vector<Fault> kFaults = {
    {1001, "800100100", {{"nid", ""}}, "a required attribute missing"},
    {1003, "860001022", {{"dir", "CL 1"}}, "an address shorter than 1003 takes"},
    {1012, "860002964", {{"nid", "860-002-964"}}, "an identification of other than letters and digits"},
    {1009, "800100100", {{"nid", "80010010A"}}, "a NIT that is not a number"},
    {1003, "860001022", {{"dv", "3"}}, "a wrong check digit"},
    {1005, "900200300", {{"ivade", "0"}}, "a row with every amount zero"},
    {1012, "890903938", {{"*", ""}}, "a repeated key"},
    {1001, "222222222", {{"retp", "1000"}}, "a small-amounts row carrying withholding"},
    {1008, "222222222", {{"tdoc", "13"}}, "222222222 with a document type other than 43"},
    {1007, "444444001", {{"tdoc", "22"}}, "444444001 with a document type other than 43"},
    {1003, "10203040", {{"tdoc", "43"}}, "document type 43, which 1003 does not take"},
    {1006, "71222333", {{"tdoc", "99"}}, "a document type the authority has not"},
    {1008, "860001022", {{"sal", "-2500000"}}, "an amount with a sign"},
    {1001, "79123456", {{"dir", ""}}, "a Colombian third party without an address"},
    {1010, "19444555", {{"mun", "999"}}, "a municipality the authority has not"},
    {1001, "39888777", {{"cpt", "5001"}}, "concept 5001, which left 1001"},
    {2276, "1020304050", {{"pap", ""}}, "a worker without a first surname"},
    {1012, "860002964", {{"pais", "999"}}, "a country the installation's table has not"},
    {1006, "71222333", {{"apl1", ""}, {"nom1", ""}, {"raz", "PEDRO GARCÍA"}}, "a person's name in raz"},
};

// Plants a fault in the format's output table.
void plant(const CompanyFixture& c, const Fault& f, const DataLayout& layout) {
    StoredTable t = StoredTable::load(resolveTable(c.output(), outputName(f.format)));
    Table& rows = t.rows();
    const char* key = f.format == 1011 ? "cpt" : f.format == 1004 ? "nit" : f.format == 2276 ? "nitb" : "nid";
    const size_t k = rows.column(key);
    size_t r = 0;
    while (r < rows.rowCount() && rows.at(r, k).trimmed() != f.who) ++r;
    ASSERT_LT(r, rows.rowCount()) << f.who;
    for (const auto& [column, value] : f.values) {
        if (std::string(column) == "*") {
            std::vector<Value> copy;
            for (size_t i = 0; i < rows.columnCount(); ++i) copy.push_back(rows.at(r, i));
            t.append(std::move(copy));
            continue;
        }
        const size_t i = rows.column(column);
        rows.at(r, i) = rows.schema()[i].isNumeric() ? numberValue(value) : textValue(companyText(layout, value));
    }
    t.save();
}

// Each fault alone in a copy of the outputs makes the check of its format fail.
void expectEachReported(TestTaxYear2025& t, const std::vector<Fault>& faults) {
    ASSERT_EQ(t.run({"generar", "todos"}).status, 0);
    for (const Fault& f : faults) {
        SCOPED_TRACE(std::to_string(f.format) + ": " + f.what);
        const auto before = CompanyFixture::snapshot(t.company.output());
        const auto file = findTable(t.company.output(), outputName(f.format));
        ASSERT_TRUE(file);
        plant(t.company, f, t.GetParam());
        const CliRun r = t.run({"validar", std::to_string(f.format)});
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        const auto c = counts(r.out);
        EXPECT_TRUE(c.size() == 1 && c[0].first > 0) << r.out;
        // The copy back as it was for the next fault.
        std::ofstream(*file, std::ios::binary | std::ios::trunc) << before.at(file->filename().string());
    }
}

TEST_P(TestTaxYear2025, ValidationFindsNothingOnTheCleanOutputs) {
    ASSERT_EQ(run({"generar", "todos"}).status, 0);
    const CliRun clean = run({"validar", "todos"});
    EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
    const auto told = counts(clean.out);
    EXPECT_EQ(told.size(), kExpected.size()) << clean.out;
    for (const auto& [errors, warnings] : told) EXPECT_EQ(errors + warnings, 0) << clean.out;
}

TEST_P(TestTaxYear2025, ValidationReportsEachPlantedFault) { expectEachReported(*this, kFaults); }

// A customer's balance in the receivables table (its amount left to set).
Movement customerBalance(const DataLayout& layout) {
    Movement m;
    m.codigo = "130505";
    m.cpt = {{"08", "1315"}};
    m.tdoc = 13;
    m.nid = "10203040";
    m.apl1 = companyText(layout, "SÁNCHEZ");
    m.nom1 = "ELENA";
    m.dir = "CALLE 20 # 8-40";
    m.dpto = 5;
    m.mun = 1;
    return m;
}

// A negative net is written with its sign, for the check to report, not
// turned into a positive nor dropped.
TEST_P(TestTaxYear2025, NegativeNetStaysNegativeAndIsReported) {
    Movement m = customerBalance(GetParam());
    m.monto = "-700000";
    company.writeMovements({m}, "todoscxc", GetParam().languageDriver, GetParam().version);
    ASSERT_EQ(run({"generar", "1008"}).status, 0);
    const Table out = output(1008);
    ASSERT_EQ(out.rowCount(), 2u);  // the receivable of the movements, and this one
    EXPECT_EQ(out.at(0, out.column("nid")).trimmed(), "10203040");
    EXPECT_EQ(out.at(0, out.column("sal")).asNumber(), Decimal::fromInt(-700000));
    const CliRun r = run({"validar", "1008"});
    EXPECT_EQ(r.status, 1) << r.out;
}

// A balance that comes to nothing (the customer paid it all) is not
// reported: under its own third party or among the small amounts, a row of
// zeros is one the authority refuses.
TEST_P(TestTaxYear2025, BalanceThatComesToNothingIsNotReported) {
    Movement m = customerBalance(GetParam());
    Movement paid = m;
    m.monto = "900000000";
    paid.monto = "-900000000";
    company.writeMovements({m, paid}, "todoscxc", GetParam().languageDriver, GetParam().version);
    ASSERT_EQ(run({"generar", "1008"}).status, 0);
    const Table out = output(1008);
    ASSERT_EQ(out.rowCount(), 1u);  // the receivable of the movements alone
    EXPECT_NE(out.at(0, out.column("nid")).trimmed(), "10203040");
    const CliRun checked = run({"validar", "1008"});
    EXPECT_EQ(checked.status, 0) << checked.out;
}

// Both companies of the demo (code pages 1252 and 850, the Windows and the
// DOS layout) set to tax year 2025: the parameters proposed from what they
// have, then every format of the set, through the programs themselves.
TEST(TestTaxYear2025Demo, BothCompaniesGenerateEveryFormat) {
    for (const Expected& x : kExpected)
        if (!entryOf(x.format).developed()) GTEST_SKIP() << "format " << x.format << " of ag2025 has no generator";
    TempDir dir;
    const std::string bin = QUENARA_BIN_DIR;
    const std::filesystem::path demo = dir / "demo";
    std::string out;
    ASSERT_EQ(
        runCommand("'" + bin + "/quenara-demo' '" + demo.string() + "' --movimientos 2000 --semilla 7 2>&1", &out), 0)
        << out;
    for (const char* company : {"EMP01", "EMP02"}) {
        SCOPED_TRACE(company);
        for (const char* command : {"parametrizar --deducible PAG", "generar todos"}) {
            const std::string line = "cd '" + demo.string() + "' && '" + bin + "/quenara-cli' " + company + " " +
                                     command + " --ag 2025 2>&1";
            ASSERT_EQ(runCommand(line, &out), 0) << line << "\n" << out;
        }
        // The demo's movements give every format rows.
        for (const Expected& x : kExpected) {
            const auto file = findTable(demo / company / "exogena", outputName(x.format));
            EXPECT_TRUE(file && readTable(*file).rowCount() > 0) << outputName(x.format) << "\n" << out;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, TestTaxYear2025, ::testing::Values(kWindowsLayout, kDosLayout),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
