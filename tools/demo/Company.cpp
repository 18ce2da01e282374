#include "Company.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <future>
#include <map>
#include <memory>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <unordered_map>

#include "Cities.h"
#include "CodePage.h"
#include "ConsolidationLayout.h"
#include "DemoRandom.h"
#include "DemoTable.h"
#include "FileOps.h"
#include "FormatRegistry.h"
#include "Layouts.h"
#include "ThirdParties.h"

namespace quenara::demo {
namespace {

namespace fs = std::filesystem;

std::string cp(const char* utf8) { return fromUtf8(utf8, CodePage::Cp1252); }

// The monthly movement tables. The Windows layout keeps three columns more,
// which the consolidation leaves aside.
Schema monthSchema(bool windows) {
    // consolidatedSchema starts with these thirteen fields too, which lets monthFields and
    // putMonth serve both kinds of table.
    std::vector<FieldDef> f = {
        FieldDef::text("codigo", 24),  FieldDef::text("tipo_comp", 2), FieldDef::text("comproba", 10),
        FieldDef::date("fecha_com"),   FieldDef::text("tipo", 2),      FieldDef::text("numero", 12),
        FieldDef::text("cta_dir", 10), FieldDef::text("detalle", 60),  FieldDef::numeric("monto", 16, 2),
        FieldDef::text("origen", 2),   FieldDef::text("tipo_oper", 1), FieldDef::text("nit", 20),
        FieldDef::date("vence")};
    // Added at the end, so the first thirteen columns keep their positions in both layouts.
    // monthFields tells the layouts apart by the presence of centro and then expects base and
    // usuario to be there as well.
    if (windows) {
        f.push_back(FieldDef::text("centro", 4));
        f.push_back(FieldDef::numeric("base", 16, 2));
        f.push_back(FieldDef::text("usuario", 10));
    }
    return Schema(f);
}

// ALLTRACON: the thirteen columns, then the sixteen of the third party, as
// the consolidation lays them out.
Schema consolidatedSchema() { return consolidation::withAddedColumns(monthSchema(false).fields()); }

// One entry of a voucher: an account with a signed amount in centavos, positive for a debit and
// negative for a credit. The account belongs to the Chart and is not owned here.
struct Line {
    const Account* acc = nullptr;
    int64_t cents = 0;
    int party = -1;                // -1: the movement names no third party
    // Read just when party is -1. A null is written as 00000, while an empty string stays an empty
    // key, so the two are not interchangeable.
    const char* cuenta = nullptr;  // the directory key of such a movement
    int porcRet = 0, porcIva = 0;  // hundredths of a per cent
    bool consortium = false;
};

// The header shared by the lines of one accounting entry. The defaults describe a CC voucher of
// type 08 with origin CO, and kinds that set none of the three keep them. tipo, tipoComp and
// origen point at string literals, so a voucher can be copied or moved freely.
struct Voucher {
    const char* tipo = "CC";
    const char* tipoComp = "08";
    const char* origen = "CO";
    // Must be set before putMonth, which dereferences it without a check. It points at a string
    // kept elsewhere, such as an element of details_, that has to outlive the formatting.
    const std::string* detalle = nullptr;
    Date date;
    // Days from the voucher's date to vence; 0 leaves vence blank.
    int dueDays = 0;
    // False keeps the voucher out of the month tables and ALLTRACON; true still leaves the matter
    // to a random draw.
    bool inMonths = true;
    std::vector<Line> lines;
};

// The number of an enumerator is an index into kWeights, kDetails, details_ and the counters, and
// it gives the thousands of the voucher number. Inserting or moving a kind therefore means doing
// the same in both arrays, and it changes the voucher numbers of the kinds after it. Count has to
// stay last, since it sizes the arrays.
enum class Kind {
    Purchase,
    Service,
    Fees,
    Rent,
    Commission,
    Payroll,
    Social,
    SocialPayment,
    SupplierPayment,
    Donation,
    Sale,
    Receipt,
    Return,
    BankCharges,
    Interest,
    Petty,
    CashSale,
    FixedAsset,
    Capital,
    Dividends,
    PartnerLoan,
    EmployeeAdvance,
    Provision,
    Cesantias,
    Autoretention,
    Taxes,
    TaxPayment,
    Investment,
    ConsortiumPayment,
    ConsortiumIncome,
    OldWithholding,
    CashDeposit,
    Count
};
// Vouchers per thousand.
const int kWeights[] = {120, 120, 50, 30, 10, 100, 30, 20, 120, 4,  160, 180, 20, 30, 10, 40,
                        40,  10,  4,  2,  3,  5,   2,  2,  2,   10, 5,   5,   15, 10, 3,  15};
// draw sets a weight against the sum of them, here 1177: Purchase with 120 gets 120/1177, about
// 10.2 per cent of the vouchers drawn by weight. This check catches a missing or extra weight,
// though not two that have changed places.
static_assert(sizeof kWeights / sizeof kWeights[0] == static_cast<size_t>(Kind::Count));

const char* const kDetails[] = {"FACTURA DE COMPRA DE MERCANCÍA",
                                "FACTURA DE SERVICIOS",
                                "CUENTA DE COBRO HONORARIOS",
                                "CANON DE ARRENDAMIENTO",
                                "LIQUIDACIÓN DE COMISIONES",
                                "NÓMINA QUINCENAL",
                                "APORTES SEGURIDAD SOCIAL Y PARAFISCALES",
                                "PAGO PLANILLA APORTES",
                                "PAGO A PROVEEDOR",
                                "DONACIÓN",
                                "FACTURA DE VENTA",
                                "RECIBO DE CAJA",
                                "DEVOLUCIÓN EN VENTAS",
                                "NOTA DÉBITO BANCARIA",
                                "RENDIMIENTOS CUENTA DE AHORROS",
                                "REEMBOLSO CAJA MENOR",
                                "VENTA DE CONTADO",
                                "COMPRA DE ACTIVO FIJO",
                                "CAPITALIZACIÓN",
                                "DECRETO DE DIVIDENDOS",
                                "PRÉSTAMO A SOCIO",
                                "ANTICIPO A TRABAJADOR",
                                "PROVISIÓN DE CARTERA",
                                "CONSOLIDACIÓN DE CESANTÍAS",
                                "AUTORRETENCIÓN EN LA FUENTE",
                                "CAUSACIÓN DE IMPUESTOS",
                                "PAGO DE IMPUESTOS",
                                "CONSTITUCIÓN DE INVERSIÓN",
                                "CONSORCIO VIAL DEL NORTE - FACTURA",
                                "CONSORCIO VIAL DEL NORTE - INGRESO",
                                "RETENCIÓN DE IVA FACTURA DE 2005",
                                "CONSIGNACIÓN DE EFECTIVO"};
static_assert(sizeof kDetails / sizeof kDetails[0] == static_cast<size_t>(Kind::Count));
const char* const kClosingDetail = "RECLASIFICACIÓN DE SALDOS AL CIERRE";

// The balances a closing voucher puts on the side of its account's nature:
// the accounts the year-end balance formats report, debit-natured (assets)
// or credit-natured (liabilities).
const char* const kDebitBalances[] = {"1.1.10", "1.1.20", "1.2", "1.3.05", "1.3.25", "1.3.30", "1.3.65", "1.3.80"};
const char* const kCreditBalances[] = {"2.1.05", "2.2",    "2.3.35", "2.3.60", "2.3.70",
                                       "2.3.80", "2.4.04", "2.4.12", "2.5",    "2.8.05"};
template <size_t N>
bool under(const std::string& code, const char* const (&prefixes)[N]) {
    for (const char* p : prefixes)
        if (code.starts_with(p)) return true;
    return false;
}

// Copies the bytes of fields first..last of the current record and blanks it.
std::string capture(DemoTable& t, size_t first, size_t last) {
    // The range runs from the start of the first field to the end of the last, both included, so
    // the caller fills in the fields between beforehand. Clearing the record afterwards keeps the
    // values of one third party from showing through in the block of the next.
    size_t begin = t.offset(first), end = t.offset(last) + static_cast<size_t>(t.schema()[last].length);
    std::string s(t.record() + begin, end - begin);
    t.clear();
    return s;
}

class CompanyWriter {
public:
    CompanyWriter(const fs::path& folder, const CompanyPlan& plan, const Chart& chart)
        : folder_(folder),
          plan_(plan),
          chart_(chart),
          rng_(plan.seed),
          stamp_(Date::fromYmd(plan.year + 1, 1, 20)),
          accountingVersion_(plan.windowsLayout ? kFoxPro : kDBaseIII) {
        size_t pool = std::clamp<size_t>(plan.movements / 25, 100, 50000);
        parties_ = makeParties(rng_.fork(1), pool);
        for (const char* d : kDetails) details_.push_back(cp(d));
        details_.push_back(cp(kClosingDetail));
        resolveAccounts();
    }

    // The folder has to exist before the first table is opened. writeMovements has waited for its
    // threads by the time it returns, which the balance tables need: they rebuild blocks_ and
    // otherBlock_, and those threads read the blocks. The returned list follows the order of these
    // calls.
    std::vector<WrittenTable> run() {
        fileops::createDirectory(folder_);
        writeChart();
        writeDirectory();
        writeErrors();
        writeProgramTables();
        writeMovements();
        writeBalances(true);
        writeBalances(false);
        writeOpening();
        return written_;
    }

private:
    // --- accounts -------------------------------------------------------
    const Account* A(const char* code) { return &chart_.account(code); }
    // A code given more than once comes back more than once, which makes pick choose it more
    // often. The pointers refer to the chart's own accounts, so the chart must outlive this
    // object.
    std::vector<const Account*> list(std::initializer_list<const char*> codes) {
        std::vector<const Account*> v;
        for (const char* c : codes) v.push_back(A(c));
        return v;
    }

    void resolveAccounts() {
        purchases_ = list({"6.2.05.01", "6.2.05.01", "6.2.05.01", "6.2.05.02", "6.2.05.03", "6.2.10.01", "6.2.10.02"});
        services_ = list({"5.1.35.05", "5.1.35.10", "5.1.35.15", "5.1.35.20", "5.1.35.25", "5.1.35.30", "5.1.35.35",
                          "5.1.35.40", "5.1.35.50", "5.1.35.55", "5.1.35.95", "5.2.35.05", "5.2.35.30", "5.2.35.50",
                          "5.2.35.60", "5.2.35.60", "5.2.35.95", "5.1.45.10", "5.1.45.20", "5.1.45.25", "5.1.45.40",
                          "5.2.45.40", "5.1.50.15", "5.1.40.05", "5.1.40.10", "5.1.30.25", "5.1.30.40", "5.1.25.10",
                          "5.1.55.05", "5.1.55.15", "5.2.55.05", "5.2.55.15", "5.1.05.63", "5.1.05.84"});
        fees_ = list({"5.1.10.10", "5.1.10.15", "5.1.10.20", "5.1.10.25", "5.1.10.30", "5.1.10.35", "5.1.10.95",
                      "5.2.10.35", "5.2.10.95", "5.1.10.05"});
        rents_ = list(
            {"5.1.20.10", "5.1.20.10", "5.1.20.10", "5.1.20.20", "5.1.20.25", "5.1.20.40", "5.2.20.10", "5.2.20.40"});
        commissions_ = list({"5.1.95.05", "5.2.95.05", "5.3.05.15"});
        petty_ = list({"5.1.95.25", "5.1.95.30", "5.1.95.45", "5.1.95.60", "5.1.95.65", "5.2.95.30", "5.2.95.45",
                       "5.2.95.60", "5.2.95.65", "5.1.55.20", "5.1.95.10", "5.1.95.35"});
        sales_ = list(
            {"4.1.35.24", "4.1.35.36", "4.1.35.36", "4.1.35.48", "4.1.35.48", "4.1.35.95", "4.1.55.20", "4.1.55.40"});
        costs_ = list({"6.1.35.24", "6.1.35.36", "6.1.35.48", "6.1.35.95"});
        assets_ = list({"1.5.24.05", "1.5.24.10", "1.5.28.05", "1.5.28.10", "1.5.40.05", "1.5.40.08", "1.5.16.10"});
        consortiumExpenses_ = list(
            {"5.2.10.35", "5.2.20.10", "5.2.35.50", "5.2.35.95", "5.2.55.05", "5.2.55.15", "5.2.95.95", "5.1.35.05"});
        // Position matters: bank pairs entry i with parties_.banks[i], and writeOpening does the
        // same, so an account added or moved here needs its bank at the same place there.
        currentAccounts_ = list({"1.1.10.05.01", "1.1.10.05.02", "1.1.10.05.03", "1.1.10.05.04"});
        // The first goes with banks[1] and the second with banks[4], in Interest vouchers and in
        // the opening balances alike, so parties_.banks needs at least five entries.
        savingsAccounts_ = list({"1.1.20.05.01", "1.1.20.05.02"});
        cash_ = list({"1.1.05.05.01", "1.1.05.05.02"});
        pettyCash_ = list({"1.1.05.10.01", "1.1.05.10.02"});
    }

    const Account* payableFor(const Account* expense) {
        const std::string& c = expense->code;
        auto starts = [&](const char* p) { return c.rfind(p, 0) == 0; };
        if (starts("5.1.35.25") || starts("5.1.35.30") || starts("5.1.35.35") || starts("5.1.35.55") ||
            starts("5.2.35.30") || starts("5.2.35.35"))
            return A("2.3.35.50");
        if (starts("5.1.45") || starts("5.2.45") || starts("5.1.50")) return A("2.3.35.35");
        if (starts("5.1.35.50") || starts("5.2.35.50")) return A("2.3.35.45");
        if (starts("5.1.30") || starts("5.2.30")) return A("2.3.35.55");
        if (starts("5.1.40")) return A("2.3.35.15");
        if (starts("5.1.35.15") || starts("5.1.35.20")) return A("2.3.35.30");
        return A("2.3.35.95");
    }

    // --- the chart and the directory ------------------------------------
    void writeChart() {
        Schema s({FieldDef::text("codigo", 24), FieldDef::text("nombre", 60), FieldDef::text("aplica", 1),
                  FieldDef::numeric("por_ret", 6, 2), FieldDef::numeric("nivel", 1), FieldDef::text("naturaleza", 1)});
        DemoTable t(folder_ / "tmmae.dbf", s, accountingVersion_, stamp_, plan_.languageDriver);
        for (const auto& a : chart_.accounts()) {
            t.text(0, a.code);
            t.text(1, a.name);
            t.text(2, a.summary ? "S" : "");
            // The rate is passed in hundredths and the column has two decimals, so 350 is written
            // as 3.50.
            t.number(3, a.rate, 2);
            t.number(4, a.level);
            char first = a.code[0];
            // Judged by the class alone, the first character of the code: assets, expenses and
            // costs get D, the other classes C.
            t.text(5, first == '1' || first == '5' || first == '6' ? "D" : "C");
            t.append();
        }
        finish(t, "tmmae.dbf");
    }

    void writeDirectory() {
        const bool win = plan_.windowsLayout;
        // The Windows layout puts digitoveri in the middle and four name columns at the end, so
        // later columns change position between the layouts. Rows therefore have to address fields
        // by name and not by number.
        std::vector<FieldDef> f = {FieldDef::text("clave", 10), FieldDef::text("nombre", 80),
                                   FieldDef::text("tipo_id", 2), FieldDef::text("direc4", 20)};
        if (win) f.push_back(FieldDef::text("digitoveri", 1));
        for (FieldDef d : {FieldDef::text("direc1", 60), FieldDef::text("direc2", 20), FieldDef::text("direc3", 25),
                           FieldDef::text("regimen", 1)})
            f.push_back(d);
        if (win)
            for (const char* n : {"apellido1", "apellido2", "nombre1", "nombre2"}) f.push_back(FieldDef::text(n, 20));
        DemoTable t(folder_ / "tmdir.dbf", Schema(f), accountingVersion_, stamp_, plan_.languageDriver);
        Rng rng = rng_.fork(2);
        // Writes one row. The address is passed apart from the party, so the same third party can
        // be written with either of its addresses. Names and addresses are cut to the column
        // widths, 80 and 60.
        auto row = [&](const Party& p, const std::string& dir) {
            t.text(t.field("clave"), p.clave);
            t.text(t.field("nombre"), p.fullName().substr(0, 80));
            t.text(t.field("tipo_id"), documentLetters(p.tdoc));
            t.text(t.field("direc4"), p.nid);
            t.text(t.field("direc1"), dir.substr(0, 60));
            t.text(t.field("direc2"), p.phone);
            t.text(t.field("direc3"), p.cityAsTyped);
            t.text(t.field("regimen"), std::string(1, p.regimen));
            // These columns exist in the Windows layout alone, so the lookups must stay under the
            // same condition that added the fields.
            if (win) {
                t.text(t.field("digitoveri"), std::to_string(p.dv));
                t.text(t.field("apellido1"), p.apl1);
                t.text(t.field("apellido2"), p.apl2);
                t.text(t.field("nombre1"), p.nom1);
                t.text(t.field("nombre2"), p.nom2);
            }
            t.append();
        };
        // A third party yields one to three rows: its main address, the other address if it has
        // one, and now and then a repeat of the main one. clave is therefore not a unique key of
        // tmdir.dbf.
        for (const auto& p : parties_.all) {
            row(p, p.dir);
            // A third party that moved keeps both addresses under its key;
            // a few rows were keyed in twice.
            if (!p.otherDir.empty()) row(p, p.otherDir);
            if (rng.chance(10)) row(p, p.dir);
        }
        finish(t, "tmdir.dbf");
    }

    void writeErrors() {
        Schema s({FieldDef::text("clave", 10), FieldDef::text("nid", 20), FieldDef::text("nombre", 80),
                  FieldDef::text("problema", 80)});
        DemoTable t(folder_ / "errores.dbf", s, accountingVersion_, stamp_, plan_.languageDriver);
        // Each problem has its own limit, 8, 6 and 4 rows, so the table holds at most 18 rows
        // however large the company is.
        int cityRows = 0, addressRows = 0, foreignRows = 0;
        for (const auto& p : parties_.all) {
            std::string problem;
            // The tests form a chain, so a third party gets one row at most. Once a limit is
            // reached its test fails and the next one is tried: a ninth third party with the city
            // BOGOTA D.C. can still be listed for having two addresses.
            if (p.cityAsTyped == "BOGOTA D.C." && cityRows < 8) {
                problem = "LA CIUDAD " + p.cityAsTyped + " NO ESTA EN TMCIUDAD";
                ++cityRows;
            } else if (!p.otherDir.empty() && addressRows < 6) {
                problem = cp("TERCERO CON DOS DIRECCIONES EN EL DIRECTORIO");
                ++addressRows;
            } else if (p.city < 0 && foreignRows < 4) {
                problem = cp("TERCERO DEL EXTERIOR SIN DEPARTAMENTO NI MUNICIPIO");
                ++foreignRows;
            }
            if (problem.empty()) continue;
            t.text(0, p.clave);
            t.text(1, p.nid);
            t.text(2, p.fullName().substr(0, 80));
            t.text(3, problem);
            t.append();
        }
        finish(t, "errores.dbf");
    }

    // --- the program's own tables ---------------------------------------
    void writeProgramTables() {
        // The parameter tables are reported as one entry, with their rows and bytes added up over
        // the loop.
        size_t parameterRows = 0;
        uint64_t parameterBytes = 0;
        for (int format : parameterFormats()) {
            Schema s = parameterTableSchema(format);
            // Column names differ between formats, so they are asked for here and looked up in the
            // table itself.
            ParameterFields names = parameterFields(format);
            DemoTable t(folder_ / parameterTableName(format), s, kFoxPro, stamp_);
            for (const auto& p : chart_.parameters(format)) {
                t.text(t.field(names.codeField), p.code);
                t.text(t.field(names.conceptField), p.cpt);
                // 1001 and 1043 have the columns deducion and porcenta besides, and call the type
                // column tipoval; the others take its name from parameterFields. porcenta is in
                // hundredths, so the default of 10000 is written as 100.00.
                if (format == 1001 || format == 1043) {
                    t.text(t.field("tipoval"), p.type);
                    t.text(t.field("deducion"), p.deducion);
                    t.number(t.field("porcenta"), p.porcenta, 2);
                } else {
                    t.text(t.field(names.typeField), p.type);
                }
                t.append();
            }
            t.commit();
            parameterRows += t.count();
            parameterBytes += t.bytes();
        }
        written_.push_back({"FORMnnnn.DBF (27 tablas)", parameterRows, parameterBytes});

        for (int format : parameterFormats()) {
            if (!hasHeaderTable(format)) continue;
            // One row for each format with a header table, covering 1 January to 31 December of
            // the plan's year. The values stand in the column order of headerTableSchema, so the
            // two must change together.
            std::vector<Value> row = {Value::number(plan_.year),
                                      Value::number(1),
                                      Value::number(format),
                                      Value::number(format == 1001 ? 9 : 8),
                                      Value::number(1),
                                      Value::dateTime({Date::fromYmd(plan_.year + 1, 4, 15).julianDay, 0}),
                                      Value::date(Date::fromYmd(plan_.year, 1, 1)),
                                      Value::date(Date::fromYmd(plan_.year, 12, 31)),
                                      Value::number(0),
                                      Value::number(0)};
            writeRows(folder_ / headerTableName(format), headerTableSchema(), kFoxPro, stamp_, {row});
        }
        // The count is written out and not taken from the loop above, and the bytes are given as
        // 0. A change in the set of header tables has to be repeated here.
        written_.push_back({"ENCAnnnn.DBF (12 tablas)", 12, 0});

        // Minimum amounts of the formats that ask for them.
        std::vector<std::vector<Value>> rows;
        // The time part counts milliseconds from midnight: 9 hours and 30 minutes make 34200000.
        DateTime changed{Date::fromYmd(plan_.year + 1, 2, 10).julianDay, (9 * 60 + 30) * 60 * 1000};
        // Writes 55 rows, form1001 to form1055, without asking whether a format has a parameter
        // table. Numbers with no minimum amounts get zeros.
        for (int n = 1; n <= 55; ++n) {
            int format = 1000 + n;
            long long m1 = 0, m2 = 0;
            if (format == 1001 || format == 1043) {
                m1 = 500000;
                m2 = 100000;
            }
            if (format == 1007 || format == 1008 || format == 1009) m1 = 500000;
            // A row without amounts gets an empty DateTime in place of the change date. Testing m1
            // is enough, since m2 is not set without it.
            bool set = m1 != 0;
            rows.push_back({Value::text("form" + std::to_string(format)), Value::number(m1), Value::number(m2),
                            Value::number(0), Value::number(0), Value::text(""),
                            Value::dateTime(set ? changed : DateTime{})});
        }
        writeRows(folder_ / "valormin.dbf", valorminSchema(), kFoxPro, stamp_, rows);
        written_.push_back({"valormin.dbf", rows.size(), 0});
    }

    // --- movements --------------------------------------------------------
    struct MovementFields {
        // Column positions, looked up once for a table and then used for its rows, which saves a
        // search by name for each movement. cpt is the first of the fifteen concept columns; tdoc
        // and pais are the two ends of the third-party block.
        size_t cuenta, comproba, codigo, tipo, cpt, tdoc, pais, monto, fecha, porcRet, porcIva, grupo;
    };
    struct MonthFields {
        size_t codigo, tipoComp, comproba, fecha, tipo, numero, ctaDir, detalle, monto, origen, tipoOper, nit, vence;
        // Meaningful just when extra is true. Otherwise they stay 0, which is the position of
        // codigo, so writing through them would overwrite the account code.
        size_t centro = 0, base = 0, usuario = 0;
        bool extra = false;
    };

    MovementFields movementFields(const DemoTable& t) {
        // The values follow the order in which MovementFields declares its members. They all have
        // the same type, so two that changed places would still compile and fill the wrong
        // columns.
        return {t.field("cuenta"),    t.field("comproba"), t.field("codigo"),   t.field("tipo"),
                t.field("cpt01"),     t.field("tdoc"),     t.field("pais"),     t.field("monto"),
                t.field("fecha_com"), t.field("porc_ret"), t.field("porc_iva"), t.field("grupo")};
    }
    MonthFields monthFields(const DemoTable& t) {
        MonthFields f{t.field("codigo"), t.field("tipo_comp"), t.field("comproba"),  t.field("fecha_com"),
                      t.field("tipo"),   t.field("numero"),    t.field("cta_dir"),   t.field("detalle"),
                      t.field("monto"),  t.field("origen"),    t.field("tipo_oper"), t.field("nit"),
                      t.field("vence")};
        // The presence of centro decides extra, so a caller need not say which layout it has
        // opened. ALLTRACON has no centro and is treated like the short layout.
        if (auto c = t.schema().find("centro")) {
            f.extra = true;
            f.centro = *c;
            f.base = t.field("base");
            f.usuario = t.field("usuario");
        }
        return f;
    }

    // The bytes of tdoc .. pais of each third party (and of its other
    // spelling), copied into every movement it carries.
    void encodeParties(DemoTable& t, const MovementFields& f) {
        // Uses the current record of t as scratch space and appends nothing. blocks_ gets the main
        // spelling of each third party at that party's own index, then the other spellings behind
        // them; otherBlock_ maps a party to its second entry, or holds -1. With 100 third parties,
        // the first that has another spelling finds it at index 100.
        const size_t nid = t.field("nid"), dv = t.field("dv"), regimen = t.field("regimen"), apl1 = t.field("apl1"),
                     apl2 = t.field("apl2"), nom1 = t.field("nom1"), nom2 = t.field("nom2"), raz = t.field("raz"),
                     dir = t.field("dir"), dpto = t.field("dpto"), mun = t.field("mun");
        // The other spelling can replace raz, dir or both; where a party has no alternative, the
        // main value is kept.
        auto encode = [&](const Party& p, bool other) {
            t.number(f.tdoc, p.tdoc);
            t.text(nid, p.nid);
            t.number(dv, p.dv);
            t.text(regimen, std::string_view(&p.regimen, 1));
            t.text(apl1, p.apl1);
            t.text(apl2, p.apl2);
            t.text(nom1, p.nom1);
            t.text(nom2, p.nom2);
            t.text(raz, other && !p.otherRaz.empty() ? p.otherRaz : p.raz);
            t.text(dir, other && !p.otherDir.empty() ? p.otherDir : p.dir);
            t.number(dpto, p.dpto());
            t.number(mun, p.mun());
            t.number(f.pais, p.pais);
            return capture(t, f.tdoc, f.pais);
        };
        // Planned vouchers keep pointers into blocks_, so this rebuild must not run while one of
        // them is still to be formatted.
        blocks_.clear();
        otherBlock_.assign(parties_.all.size(), -1);
        for (size_t i = 0; i < parties_.all.size(); ++i) blocks_.push_back(encode(parties_.all[i], false));
        for (size_t i = 0; i < parties_.all.size(); ++i) {
            const Party& p = parties_.all[i];
            if (p.otherRaz.empty() && p.otherDir.empty()) continue;
            otherBlock_[i] = static_cast<int>(blocks_.size());
            blocks_.push_back(encode(p, true));
        }
        // A movement without a third party still carries country 169. The rest of its block is
        // blank, because capture cleared the record after the last party.
        t.number(f.pais, 169);
        noParty_ = capture(t, f.tdoc, f.pais);
    }

    void encodeConsolidated(DemoTable& t) {
        // Works like encodeParties on the columns tdoc to mun of ALLTRACON, but with a single
        // block for each third party, so the other spellings don't appear in that table. The
        // stretch has its own layout, with tdoc1, munx and nombre and without pais, and blocks_
        // can't be used for it. first and last double as the positions of tdoc and mun.
        const size_t first = t.field("tdoc"), last = t.field("mun"), tdoc1 = t.field("tdoc1"), nid = t.field("nid"),
                     munx = t.field("munx"), nombre = t.field("nombre"), regimen = t.field("regimen"),
                     dv = t.field("dv"), apl1 = t.field("apl1"), apl2 = t.field("apl2"), nom1 = t.field("nom1"),
                     nom2 = t.field("nom2"), raz = t.field("raz"), dir = t.field("dir"), dpto = t.field("dpto");
        consolidatedBlocks_.clear();
        for (const auto& p : parties_.all) {
            t.number(first, p.tdoc);
            t.text(tdoc1, documentLetters(p.tdoc));
            t.text(nid, p.nid);
            t.text(munx, p.cityAsTyped);
            t.text(nombre, p.fullName().substr(0, 80));
            t.text(regimen, std::string_view(&p.regimen, 1));
            t.number(dv, p.dv);
            t.text(apl1, p.apl1);
            t.text(apl2, p.apl2);
            t.text(nom1, p.nom1);
            t.text(nom2, p.nom2);
            t.text(raz, p.raz);
            t.text(dir, p.dir);
            t.number(dpto, p.dpto());
            t.number(last, p.mun());
            consolidatedBlocks_.push_back(capture(t, first, last));
        }
        // Taken from the record as capture left it, with no field filled in.
        consolidatedNoParty_ = capture(t, first, last);
    }

    // The bytes of the third party a movement names, now and then in its
    // other spelling.
    const std::string& blockFor(const Line& l, Rng& rng) const {
        // A random number is used up just for a third party that has another spelling. The result
        // refers to a stored block and not to a copy, because draw keeps its address until the
        // voucher has been formatted.
        if (l.party < 0) return noParty_;
        auto p = static_cast<size_t>(l.party);
        if (otherBlock_[p] >= 0 && rng.chance(150)) return blocks_[static_cast<size_t>(otherBlock_[p])];
        return blocks_[p];
    }

    void putMovement(DemoTable& t, const MovementFields& f, const Voucher& v, const Line& l, int mode,
                     const std::string& comproba, const std::string& block) const {
        const Account& a = *l.acc;
        char* rec = t.record();
        // The party's clave is the key where there is a party. Otherwise the line's own key is
        // written, even an empty one, and 00000 stands in for a null.
        t.text(f.cuenta, l.party >= 0 ? std::string_view(parties_[static_cast<size_t>(l.party)].clave)
                                      : std::string_view(l.cuenta ? l.cuenta : "00000"));
        t.text(f.comproba, comproba);
        t.text(f.codigo, a.code);
        t.text(f.tipo, v.tipo);
        // Fifteen columns of four characters make 60 bytes. concepts[mode] must hold that many,
        // since the length is not checked here.
        std::memcpy(rec + t.offset(f.cpt), a.concepts[mode].data(), 60);
        // One copy fills the thirteen columns from tdoc to pais, 722 bytes with the widths of
        // movementSchema. The block must come from a table with that same schema.
        std::memcpy(rec + t.offset(f.tdoc), block.data(), block.size());
        t.number(f.monto, l.cents, 2);
        t.date(f.fecha, v.date);
        t.number(f.porcRet, l.porcRet, 2);
        t.number(f.porcIva, l.porcIva, 2);
        t.text(f.grupo, a.grupo[mode]);
        t.append();
    }

    void putMonth(DemoTable& t, const MonthFields& f, const Voucher& v, const Line& l, const std::string& comproba,
                  const std::string& numero, int64_t cents) {
        // Fills the current record and leaves the append to the caller, because a row of ALLTRACON
        // still needs its concept and third-party columns. The amount is taken from the cents
        // argument and not from the line: ALLTRACON passes a rounded one, and writeOpening leaves
        // l.cents at 0. nit and vence are skipped when there is nothing to write, so the record
        // must start out blank.
        t.text(f.codigo, l.acc->code);
        t.text(f.tipoComp, v.tipoComp);
        t.text(f.comproba, comproba);
        t.date(f.fecha, v.date);
        t.text(f.tipo, v.tipo);
        t.text(f.numero, numero);
        t.text(f.ctaDir, l.party >= 0 ? std::string_view(parties_[static_cast<size_t>(l.party)].clave)
                                      : std::string_view(l.cuenta ? l.cuenta : "00000"));
        t.text(f.detalle, *v.detalle);
        t.number(f.monto, cents, 2);
        t.text(f.origen, v.origen);
        // Zero counts as D. monto keeps its sign as well, so the letter repeats what the sign
        // says.
        t.text(f.tipoOper, cents < 0 ? "C" : "D");
        if (l.party >= 0) t.text(f.nit, parties_[static_cast<size_t>(l.party)].nid);
        if (v.dueDays) t.date(f.vence, Date{v.date.julianDay + v.dueDays});
        if (f.extra) {
            // Reads the first two levels of the dotted code: 5.2 gives 0200, the other accounts of
            // class 5 give 0100, and the remaining classes stay blank.
            t.text(f.centro, l.acc->code[0] == '5' ? (l.acc->code[2] == '2' ? "0200" : "0100") : "");
            // Works the base back from the amount withheld: 35000.00 at 3.50 per cent is 3500000 *
            // 10000 / 350 = 100000000 centavos, or 1000000.00 pesos. The multiplication comes
            // first so that the integer division loses no more than a fraction of a centavo, and
            // the test on porcRet rules out a division by zero.
            if (l.porcRet) t.number(f.base, (cents < 0 ? -cents : cents) * 10000 / l.porcRet, 2);
            t.text(f.usuario, "CONTADOR");
        }
    }

    // One voucher as drawn: everything the random numbers decide, so that
    // its records can be formatted later, on any thread.
    struct PlannedVoucher {
        Voucher v;
        std::string comproba, numero;
        struct Movement {
            // Position in v.lines; an index stays right when the voucher is copied or moved.
            size_t line;
            int mode;
            // Points into blocks_ or at noParty_ and is not owned.
            const std::string* block;
        };
        // Can be shorter than v.lines: lines without a group are left out, and so are those beyond
        // the planned number of movements.
        std::vector<Movement> movements;  // its rows of todos
        bool inMonths = false;            // also in its month's table (and ALLTRACON)
        bool adjusted = false;            // with a peso adjustment there
        Line adjustment;
    };

    // The tables one thread formats a part of a batch into.
    struct Parts {
        // Twins of the real tables. consolidated stays null when the plan asks for no ALLTRACON,
        // and format tests it for that.
        std::unique_ptr<DemoTable> todos, consolidated;
        std::vector<std::unique_ptr<DemoTable>> months;
    };

    void writeMovements() {
        const size_t n = plan_.movements;
        DemoTable todos(folder_ / "todos.dbf", movementSchema(), accountingVersion_, stamp_, plan_.languageDriver);
        const MovementFields mf = movementFields(todos);
        encodeParties(todos, mf);

        std::vector<std::unique_ptr<DemoTable>> months;
        for (int m = 1; m <= 12; ++m)
            months.push_back(std::make_unique<DemoTable>(folder_ / monthFile(m), monthSchema(plan_.windowsLayout),
                                                         accountingVersion_, stamp_, plan_.languageDriver));
        const MonthFields monthF = monthFields(*months[0]);
        std::unique_ptr<DemoTable> consolidated;
        MonthFields consF{};
        size_t consCpt = 0, consTdoc = 0;
        if (plan_.consolidated) {
            consolidated = std::make_unique<DemoTable>(folder_ / "ALLTRACON.DBF", consolidatedSchema(), kFoxPro, stamp_,
                                                       plan_.languageDriver);
            consF = monthFields(*consolidated);
            consCpt = consolidated->field("cpt");
            consTdoc = consolidated->field("tdoc");
            encodeConsolidated(*consolidated);
        }

        // The vouchers are drawn in order on this thread, in batches; each
        // batch is formatted by several threads, a contiguous share of its
        // vouchers each, while the next batch is drawn, and written in order
        // while the one after is formatted. Two sets of parts take turns, so
        // memory holds about two batches whatever the size of the company.
        const size_t threads = plan_.threads ? plan_.threads
                                             : std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
        constexpr size_t kBatch = 16384;  // movements
        std::vector<Parts> sets[2];
        for (auto& set : sets) {
            set.resize(threads);
            for (Parts& part : set) {
                part.todos = todos.twin();
                for (auto& m : months) part.months.push_back(m->twin());
                if (consolidated) part.consolidated = consolidated->twin();
            }
        }

        Rng rng = rng_.fork(3);
        const Date first = Date::fromYmd(plan_.year, 1, 1);
        const int days = Date::fromYmd(plan_.year + 1, 1, 1).julianDay - first.julianDay;
        int totalWeight = 0;
        for (int w : kWeights) totalWeight += w;
        int64_t counters[static_cast<int>(Kind::Count)] = {};
        size_t voucherCount = 0, planned = 0;
        const Account* adjustUp = A("4.2.95.81");
        const Account* adjustDown = A("5.3.95.81");
        bool closed = false;

        auto draw = [&]() {
            std::vector<PlannedVoucher> batch;
            const size_t end = std::min(n, planned + kBatch);
            while (planned < end) {
                Kind kind;
                if (voucherCount < static_cast<size_t>(Kind::Count)) {
                    kind = static_cast<Kind>(voucherCount);  // every kind early on, for small companies
                } else {
                    int w = static_cast<int>(rng.below(static_cast<uint64_t>(totalWeight)));
                    int k = 0;
                    while (w >= kWeights[k]) w -= kWeights[k++];
                    kind = static_cast<Kind>(k);
                }
                ++voucherCount;
                int day = static_cast<int>(static_cast<uint64_t>(planned) * static_cast<uint64_t>(days) / n);
                PlannedVoucher p;
                Voucher& v = p.v;
                v.date = Date{first.julianDay + day};
                v.detalle = &details_[static_cast<size_t>(kind)];
                make(kind, v, rng);
                if (v.lines.empty()) continue;
                if (plan_.closingEntries)
                    for (Line& l : v.lines)
                        if (int b = bankOf(l.acc); b >= 0) l.party = b;

                auto ki = static_cast<size_t>(kind);
                p.comproba = std::to_string(1000 * (ki + 1) + ++counters[ki]);
                p.numero = v.tipo == std::string_view("FA")   ? "FV-" + p.comproba
                           : v.tipo == std::string_view("FC") ? "F-" + std::to_string(rng.between(100, 99999))
                           : v.tipo == std::string_view("CE") ? "CH" + std::to_string(rng.between(100000, 999999))
                                                              : p.comproba;
                for (size_t i = 0; i < v.lines.size(); ++i) {
                    if (planned >= n) break;
                    const Line& l = v.lines[i];
                    int mode = l.consortium ? 1 : 0;
                    if (l.acc->grupo[mode].empty()) continue;
                    p.movements.push_back({i, mode, &blockFor(l, rng)});
                    ++planned;
                    if (plan_.closingEntries) nets_[{l.acc, l.party}] += l.cents;
                }
                if (v.inMonths && rng.chance(450)) {
                    p.inMonths = true;
                    // The peso adjustments of the vouchers: amounts that
                    // round to nothing, and halves.
                    if (rng.chance(40)) {
                        static const int64_t kAdjust[] = {49, -49, 50, -50, 30, -20, 100};
                        p.adjusted = true;
                        p.adjustment.cents = rng.pick(kAdjust);
                        p.adjustment.acc = p.adjustment.cents > 0 ? adjustDown : adjustUp;
                    }
                }
                batch.push_back(std::move(p));
            }
            if (batch.empty() && plan_.closingEntries && !closed) {
                closed = true;
                batch = closingVouchers();
            }
            return batch;
        };

        auto format = [&](Parts& out, const PlannedVoucher* begin, const PlannedVoucher* end) {
            for (const PlannedVoucher* p = begin; p != end; ++p) {
                const Voucher& v = p->v;
                for (const auto& m : p->movements)
                    putMovement(*out.todos, mf, v, v.lines[m.line], m.mode, p->comproba, *m.block);
                if (!p->inMonths) continue;
                int y, mo, d;
                v.date.toYmd(y, mo, d);
                DemoTable& month = *out.months[static_cast<size_t>(mo - 1)];
                for (const Line& l : v.lines) {
                    putMonth(month, monthF, v, l, p->comproba, p->numero, l.cents);
                    month.append();
                    if (!out.consolidated) continue;
                    int64_t whole = (l.cents >= 0 ? l.cents + 50 : l.cents - 50) / 100 * 100;
                    if (whole == 0) continue;
                    DemoTable& cons = *out.consolidated;
                    putMonth(cons, consF, v, l, p->comproba, p->numero, whole);
                    int mode = l.consortium ? 1 : 0;
                    std::string_view concepts(l.acc->concepts[mode]);
                    for (size_t c = 0; c < concepts.size(); c += 4)
                        if (concepts[c] != ' ') {
                            cons.text(consCpt, concepts.substr(c, 4));
                            break;
                        }
                    const std::string& block = l.party >= 0 ? consolidatedBlocks_[static_cast<size_t>(l.party)]
                                                            : consolidatedNoParty_;
                    std::memcpy(cons.record() + cons.offset(consTdoc), block.data(), block.size());
                    cons.append();
                }
                if (!p->adjusted) continue;
                const Line& l = p->adjustment;
                putMonth(month, monthF, v, l, p->comproba, p->numero, l.cents);
                month.append();
                int64_t whole = (l.cents >= 0 ? l.cents + 50 : l.cents - 50) / 100 * 100;
                if (out.consolidated && whole != 0) {
                    DemoTable& cons = *out.consolidated;
                    putMonth(cons, consF, v, l, p->comproba, p->numero, whole);
                    std::memcpy(cons.record() + cons.offset(consTdoc), consolidatedNoParty_.data(),
                                consolidatedNoParty_.size());
                    cons.append();
                }
            }
        };

        auto write = [&](std::vector<Parts>* set) {
            for (Parts& part : *set) {
                todos.appendFormatted(*part.todos);
                for (size_t m = 0; m < months.size(); ++m) months[m]->appendFormatted(*part.months[m]);
                if (consolidated) consolidated->appendFormatted(*part.consolidated);
            }
        };

        std::vector<PlannedVoucher> batch = draw();
        std::future<void> writing;
        for (int turn = 0; !batch.empty(); turn ^= 1) {
            std::vector<Parts>* set = &sets[turn];
            // The set was last written two batches ago; that write is over
            // when the previous one was started, below.
            std::vector<std::future<void>> parts;
            const size_t share = (batch.size() + threads - 1) / threads;
            for (size_t t = 0; t < threads; ++t) {
                const size_t b = std::min(batch.size(), t * share), e = std::min(batch.size(), b + share);
                parts.push_back(
                    std::async(std::launch::async, format, std::ref((*set)[t]), batch.data() + b, batch.data() + e));
            }
            std::vector<PlannedVoucher> next = draw();
            for (auto& f : parts) f.get();
            if (writing.valid()) writing.get();
            writing = std::async(std::launch::async, write, set);
            batch = std::move(next);
        }
        if (writing.valid()) writing.get();

        finish(todos, "todos.dbf");
        size_t monthRows = 0;
        uint64_t monthBytes = 0;
        for (auto& m : months) {
            m->commit();
            monthRows += m->count();
            monthBytes += m->bytes();
        }
        written_.push_back({monthFile(1) + " .. " + monthFile(12), monthRows, monthBytes});
        if (consolidated) finish(*consolidated, "ALLTRACON.DBF");
    }

    std::string monthFile(int m) const {
        return plan_.windowsLayout ? "TRACON" + zeroPadded(m, 2) + ".DBF" : "TMTRACON." + zeroPadded(m, 2);
    }

    // The bank that keeps a current or savings account; -1 for any other.
    int bankOf(const Account* a) const {
        for (size_t b = 0; b < currentAccounts_.size(); ++b)
            if (a == currentAccounts_[b]) return static_cast<int>(parties_.banks[b]);
        for (size_t k = 0; k < savingsAccounts_.size(); ++k)
            if (a == savingsAccounts_[k]) return static_cast<int>(parties_.banks[k == 0 ? 1 : 4]);
        return -1;
    }

    // The year's last vouchers: the cash boxes made whole, then every third
    // party's balance left on the wrong side of its account moved where the
    // books keep it, a customer's credit to the advances received, a
    // supplier's debit to the advances paid, an overdraft to the bank's
    // obligations.
    std::vector<PlannedVoucher> closingVouchers() {
        std::vector<PlannedVoucher> out;
        int64_t number = 0;
        // `cents` into `to`'s account out of `from`'s.
        auto voucher = [&](const Account* to, int toParty, const Account* from, int fromParty, int64_t cents) {
            PlannedVoucher p;
            Voucher& v = p.v;
            v.date = Date::fromYmd(plan_.year, 12, 31);
            v.detalle = &details_.back();
            v.tipo = "NC";
            add(v, to, cents, toParty);
            add(v, from, -cents, fromParty);
            p.comproba = std::to_string(90000 + ++number);
            p.numero = p.comproba;
            for (size_t i = 0; i < v.lines.size(); ++i) {
                const Line& l = v.lines[i];
                if (!l.acc->grupo[0].empty())
                    p.movements.push_back({i, 0, l.party < 0 ? &noParty_ : &blocks_[static_cast<size_t>(l.party)]});
            }
            p.inMonths = true;
            out.push_back(std::move(p));
        };
        // A cash box never holds less than nothing: what it paid beyond what
        // it took in came from the first bank.
        std::map<std::string, int64_t> cash;
        for (const auto& [key, cents] : nets_)
            if (key.first->code.starts_with("1.1.05")) cash[key.first->code] += cents;
        const Account* bank = currentAccounts_[0];
        const int bankParty = bankOf(bank);
        for (const auto& [code, cents] : cash) {
            if (cents >= 0) continue;
            voucher(A(code.c_str()), -1, bank, bankParty, -cents);
            nets_[{bank, bankParty}] += cents;
        }
        // In the order of the codes, for the same bytes on every run.
        std::vector<std::pair<std::pair<const Account*, int>, int64_t>> nets(nets_.begin(), nets_.end());
        std::sort(nets.begin(), nets.end(), [](const auto& a, const auto& b) {
            return std::tie(a.first.first->code, a.first.second) < std::tie(b.first.first->code, b.first.second);
        });
        for (const auto& [key, cents] : nets) {
            const std::string& code = key.first->code;
            const int party = key.second;
            const bool debitNatured = under(code, kDebitBalances);
            if (party < 0 || cents == 0 || (!debitNatured && !under(code, kCreditBalances)) ||
                (cents > 0) == debitNatured)
                continue;
            const Account* to = !debitNatured             ? A("1.3.30.05")
                                : code.starts_with("1.1") ? A("2.1.05.10")
                                                          : A("2.8.05.05");
            voucher(to, party, A(code.c_str()), party, cents);
        }
        return out;
    }

    // --- the vouchers ------------------------------------------------------
    size_t pick(const std::vector<size_t>& v, Rng& rng) { return v[rng.below(v.size())]; }
    // Both forms of pick need a list that isn't empty, because they index it with a number drawn
    // below its size.
    const Account* pick(const std::vector<const Account*>& v, Rng& rng) { return v[rng.below(v.size())]; }
    // The bounds are in pesos and the result in centavos, the unit of the amounts in a line.
    // Passing centavos as bounds would make amounts a hundred times too large.
    static int64_t pesos(Rng& rng, int64_t lo, int64_t hi) { return amountPesos(rng, lo, hi) * 100; }
    const Party& party(size_t i) const { return parties_[i]; }
    // Suppliers of regimes C and G charge IVA in the vouchers below; those of another regime add
    // none to their invoices.
    bool common(size_t i) const { return party(i).regimen == 'C' || party(i).regimen == 'G'; }

    // The trailing defaults mean no rates, no consortium and a null key. A call that gives a key
    // has to spell out the three values before it.
    static void add(Voucher& v, const Account* a, int64_t cents, int partyIndex, int porcRet = 0, int porcIva = 0,
                    bool consortium = false, const char* cuenta = nullptr) {
        Line l;
        l.acc = a;
        l.cents = cents;
        l.party = partyIndex;
        l.porcRet = porcRet;
        l.porcIva = porcIva;
        l.consortium = consortium;
        l.cuenta = cuenta;
        v.lines.push_back(l);
    }

    // A current account and the bank that keeps it.
    std::pair<const Account*, int> bank(Rng& rng) {
        // One random index serves for both, so the line of the account can name the bank that
        // belongs to it.
        size_t b = rng.below(currentAccounts_.size());
        return {currentAccounts_[b], static_cast<int>(parties_.banks[b])};
    }

    int supplierPerson(Rng& rng) {
        // Falls back on the whole list of suppliers when none is a person, since pick can't work
        // on an empty list.
        if (parties_.personSuppliers.empty()) return static_cast<int>(pick(parties_.suppliers, rng));
        return static_cast<int>(pick(parties_.personSuppliers, rng));
    }

    // Derives the monthly salary from the employee's index without a random number, so the payroll
    // vouchers of one employee agree. The product wraps around as unsigned arithmetic does; its
    // top 24 bits modulo 60 give 0 to 59 steps of 150000 pesos on top of 535600, at most 9385600.
    // Index 0 gives step 49, so 535600 + 7350000 = 7885600 pesos, returned in centavos.
    int64_t salaryOf(size_t employee) const {
        uint64_t h = (employee + 1) * 0x9E3779B97F4A7C15ULL;
        return (535600 + static_cast<int64_t>((h >> 40) % 60) * 150000) * 100;
    }

    void make(Kind kind, Voucher& v, Rng& rng) {
        auto entity = [&](Entity e) { return static_cast<int>(parties_.entity[static_cast<int>(e)]); };
        switch (kind) {
            case Kind::Purchase:
            case Kind::FixedAsset: {
                int s = static_cast<int>(pick(parties_.suppliers, rng));
                const Account* a = kind == Kind::Purchase ? pick(purchases_, rng) : pick(assets_, rng);
                int64_t base = kind == Kind::Purchase ? pesos(rng, 200000, 40000000) : pesos(rng, 1000000, 120000000);
                v.tipo = "FC";
                v.tipoComp = "02";
                v.origen = "CP";
                v.dueDays = 30;
                bool taxed = a->code != "6.2.05.02";
                int ivaRate = rng.chance(850) ? 1600 : 1000;
                int64_t iva = taxed && common(static_cast<size_t>(s)) ? percentOf(base, ivaRate) : 0;
                add(v, a, base, s);
                if (iva) add(v, A(ivaRate == 1600 ? "2.4.08.10" : "2.4.08.11"), iva, s, 0, ivaRate);
                int64_t ret = base >= 74200000 ? percentOf(base, 350) : 0;
                if (ret) add(v, A("2.3.65.40"), -ret, s, 350);
                int64_t reteIva = 0;
                if (iva && rng.chance(600)) {
                    reteIva = percentOf(iva, 5000);
                    add(v, A("2.3.67.01"), -reteIva, s, 1500);
                } else if (!iva && taxed && party(static_cast<size_t>(s)).regimen == 'S' && rng.chance(500)) {
                    reteIva = percentOf(percentOf(base, 1600), 1500);
                    add(v, A("2.3.67.02"), -reteIva, s, 1500);
                }
                int64_t reteIca = rng.chance(500) ? percentOf(base, 69) : 0;
                if (reteIca) add(v, A("2.3.68.05"), -reteIca, s, 69);
                add(v, A(party(static_cast<size_t>(s)).pais != 169 ? "2.2.10.01" : "2.2.05.01"),
                    -(base + iva - ret - reteIva - reteIca), s);
                break;
            }
            case Kind::Service:
            case Kind::Fees:
            case Kind::Rent:
            case Kind::Commission: {
                int s = kind == Kind::Commission || (kind == Kind::Fees && rng.chance(600))
                            ? supplierPerson(rng)
                            : static_cast<int>(pick(parties_.suppliers, rng));
                const Account* a = kind == Kind::Service ? pick(services_, rng)
                                   : kind == Kind::Fees  ? pick(fees_, rng)
                                   : kind == Kind::Rent  ? pick(rents_, rng)
                                                         : pick(commissions_, rng);
                int64_t base = kind == Kind::Service ? pesos(rng, 50000, 15000000)
                               : kind == Kind::Fees  ? pesos(rng, 500000, 20000000)
                               : kind == Kind::Rent  ? pesos(rng, 800000, 15000000)
                                                     : pesos(rng, 200000, 6000000);
                v.tipo = "FC";
                v.tipoComp = "02";
                v.origen = "CP";
                v.dueDays = 30;
                bool realEstate = a->code.ends_with("20.10");
                int64_t iva = common(static_cast<size_t>(s)) && !realEstate && kind != Kind::Commission &&
                                      rng.chance(800)
                                  ? percentOf(base, 1600)
                                  : 0;
                add(v, a, base, s);
                if (iva) add(v, A("2.4.08.15"), iva, s, 0, 1600);
                const char* retAccount = kind == Kind::Service ? "2.3.65.25"
                                         : kind == Kind::Fees  ? "2.3.65.15"
                                         : kind == Kind::Rent  ? "2.3.65.30"
                                                               : "2.3.65.20";
                int rate = A(retAccount)->rate;
                int64_t ret = base >= 10000000 || kind != Kind::Service ? percentOf(base, rate) : 0;
                if (ret) add(v, A(retAccount), -ret, s, rate);
                int64_t reteIva = iva && rng.chance(500) ? percentOf(iva, 5000) : 0;
                if (reteIva) add(v, A("2.3.67.01"), -reteIva, s, 1500);
                const Account* payable = kind == Kind::Service ? payableFor(a)
                                         : kind == Kind::Fees  ? A("2.3.35.25")
                                         : kind == Kind::Rent  ? A("2.3.35.40")
                                                               : A("2.3.35.95");
                add(v, payable, -(base + iva - ret - reteIva), s);
                break;
            }
            case Kind::Payroll: {
                size_t e = pick(parties_.employees, rng);
                int ei = static_cast<int>(e);
                bool sales = e % 3 == 0;
                int64_t salary = salaryOf(e), half = salary / 2;
                v.tipo = "NO";
                v.tipoComp = "05";
                v.origen = "NO";
                int64_t total = half;
                add(v, A(sales ? "5.2.05.06" : "5.1.05.06"), half, ei);
                if (salary < 107120000) {
                    add(v, A(sales ? "5.2.05.27" : "5.1.05.27"), 3180000, ei);
                    total += 3180000;
                }
                if (rng.chance(200)) {
                    int64_t x = pesos(rng, 50000, 600000);
                    add(v, A(sales ? "5.2.05.15" : "5.1.05.15"), x, ei);
                    total += x;
                }
                if (sales && rng.chance(300)) {
                    int64_t x = pesos(rng, 100000, 3000000);
                    add(v, A("5.2.05.12"), x, ei);
                    total += x;
                }
                int64_t ret = salary > 350000000 ? percentOf(total, static_cast<int>(rng.between(300, 800))) : 0;
                if (ret) add(v, A("2.3.65.05"), -ret, ei);
                add(v, A("2.5.05.01"), -(total - ret - percentOf(half, 800)), ei);
                int y, m, d;
                v.date.toYmd(y, m, d);
                if ((m == 6 || m == 12) && rng.chance(300)) {
                    add(v, A(sales ? "5.2.05.36" : "5.1.05.36"), half, ei);
                    add(v, A("2.5.20.01"), -half, ei);
                }
                if (m == 12 && rng.chance(300)) {
                    add(v, A(sales ? "5.2.05.30" : "5.1.05.30"), salary, ei);
                    add(v, A("2.5.10.01"), -salary, ei);
                    add(v, A(sales ? "5.2.05.33" : "5.1.05.33"), percentOf(salary, 1200), ei);
                    add(v, A("2.5.15.01"), -percentOf(salary, 1200), ei);
                }
                break;
            }
            case Kind::Social: {
                int64_t payroll = pesos(rng, 2000000, 60000000);
                bool sales = rng.chance(300);
                int eps = entity(rng.chance(600) ? Entity::Eps1 : Entity::Eps2);
                int64_t health = percentOf(payroll, 850), pension = percentOf(payroll, 1200);
                int64_t risk = percentOf(payroll, 52), caja = percentOf(payroll, 400);
                int64_t icbf = percentOf(payroll, 300), sena = percentOf(payroll, 200);
                add(v, A(sales ? "5.2.05.69" : "5.1.05.69"), health, eps);
                add(v, A(sales ? "5.2.05.70" : "5.1.05.70"), pension, entity(Entity::Pension));
                add(v, A(sales ? "5.2.05.68" : "5.1.05.68"), risk, entity(Entity::Arp));
                add(v, A(sales ? "5.2.05.72" : "5.1.05.72"), caja, entity(Entity::Caja));
                add(v, A(sales ? "5.2.05.75" : "5.1.05.75"), icbf, entity(Entity::Icbf));
                add(v, A(sales ? "5.2.05.78" : "5.1.05.78"), sena, entity(Entity::Sena));
                add(v, A("2.3.70.05"), -health, eps);
                add(v, A("2.3.80.30"), -pension, entity(Entity::Pension));
                add(v, A("2.3.70.06"), -risk, entity(Entity::Arp));
                add(v, A("2.3.70.10"), -caja, entity(Entity::Caja));
                add(v, A("2.3.70.10"), -icbf, entity(Entity::Icbf));
                add(v, A("2.3.70.10"), -sena, entity(Entity::Sena));
                break;
            }
            case Kind::SocialPayment:
            case Kind::TaxPayment: {
                static const Entity kPayees[] = {Entity::Eps1, Entity::Eps2, Entity::Pension, Entity::Arp,
                                                 Entity::Caja};
                Entity e = kind == Kind::TaxPayment ? (rng.chance(500) ? Entity::Dian : Entity::Municipio)
                                                    : rng.pick(kPayees);
                const char* code = e == Entity::Dian        ? "2.4.04.05"
                                   : e == Entity::Municipio ? "2.4.12.05"
                                   : e == Entity::Pension   ? "2.3.80.30"
                                   : e == Entity::Arp       ? "2.3.70.06"
                                   : e == Entity::Caja      ? "2.3.70.10"
                                                            : "2.3.70.05";
                int64_t amount = pesos(rng, 300000, 25000000);
                auto [acc, b] = bank(rng);
                v.tipo = "CE";
                v.tipoComp = "03";
                v.origen = "TE";
                add(v, A(code), amount, entity(e));
                add(v, acc, -amount, b);
                break;
            }
            case Kind::SupplierPayment:
            case Kind::Donation: {
                int s = static_cast<int>(pick(parties_.suppliers, rng));
                static const char* const kTypes[] = {"CE", "CE", "CE", "CE", "CE", "CE", "CE",
                                                     "AB", "AB", "AT", "CA", "CA", "FE"};
                v.tipo = kind == Kind::Donation ? "CE" : rng.pick(kTypes);
                bool cash = v.tipo == std::string_view("CA");
                int64_t amount = kind == Kind::Donation ? pesos(rng, 500000, 20000000)
                                 : cash                 ? pesos(rng, 50000, 2000000)
                                                        : pesos(rng, 100000, 40000000);
                v.tipoComp = "03";
                v.origen = "TE";
                const Account* debit;
                if (kind == Kind::Donation) debit = A(rng.chance(800) ? "5.3.95.25" : "5.3.15.20");
                else if (v.tipo == std::string_view("AT")) debit = A("1.3.30.05");
                else if (party(static_cast<size_t>(s)).pais != 169) debit = A("2.2.10.01");
                else if (rng.chance(700)) debit = A("2.2.05.01");
                else debit = payableFor(pick(services_, rng));
                add(v, debit, amount, s);
                if (cash) {
                    add(v, pick(cash_, rng), -amount, s);
                } else {
                    auto [acc, b] = bank(rng);
                    add(v, acc, -amount, b);
                    if (rng.chance(300)) {
                        int64_t tax = percentOf(amount, 40);  // the four per thousand on the payment
                        add(v, A("5.1.15.95"), tax, b);
                        add(v, acc, -tax, b);
                    }
                }
                break;
            }
            case Kind::Sale:
            case Kind::ConsortiumIncome: {
                int c = static_cast<int>(pick(parties_.customers, rng));
                bool consortium = kind == Kind::ConsortiumIncome;
                const Account* a = consortium ? A(rng.chance(500) ? "4.1.35.95" : "4.1.55.40") : pick(sales_, rng);
                int64_t base = consortium ? pesos(rng, 1000000, 50000000) : pesos(rng, 100000, 30000000);
                v.tipo = "FA";
                v.tipoComp = "01";
                v.origen = "FA";
                v.dueDays = 30;
                int ivaRate = a->code == "4.1.55.20" ? 0 : rng.chance(850) ? 1600 : 1000;
                int64_t iva = percentOf(base, ivaRate);
                add(v, a, -base, c, 0, 0, consortium);
                if (iva) add(v, A(ivaRate == 1600 ? "2.4.08.05" : "2.4.08.06"), -iva, c, 0, ivaRate);
                if (!consortium && a->code.starts_with("4.1.35")) {
                    int64_t cost = percentOf(base, static_cast<int>(rng.between(5500, 8000)));
                    add(v, costs_[rng.below(costs_.size())], cost, -1);
                    add(v, A("1.4.35.01"), -cost, -1);
                }
                int64_t withheld = 0;
                const Party& buyer = party(static_cast<size_t>(c));
                if (!buyer.person() && buyer.pais == 169 && base >= 74200000 && rng.chance(700)) {
                    const char* code = a->code == "4.1.55.20"   ? "1.3.55.15.04"
                                       : a->code == "4.1.55.40" ? "1.3.55.15.02"
                                                                : "1.3.55.15.01";
                    int rate = a->code == "4.1.55.20"   ? 350
                               : a->code == "4.1.55.40" ? (rng.chance(500) ? 400 : 1100)
                                                        : 250;
                    int64_t r = percentOf(base, rate);
                    add(v, A(code), r, c, rate);
                    withheld += r;
                }
                if (iva && buyer.regimen == 'G') {
                    int64_t r = percentOf(iva, 1500);
                    add(v, A("1.3.55.17"), r, c, 1500);
                    withheld += r;
                }
                if (!buyer.person() && rng.chance(300)) {
                    int64_t r = percentOf(base, 41);
                    add(v, A("1.3.55.18"), r, c, 41);
                    withheld += r;
                }
                add(v, A(buyer.pais != 169 ? "1.3.05.10" : "1.3.05.05"), base + iva - withheld, c);
                break;
            }
            case Kind::Receipt: {
                int c = static_cast<int>(pick(parties_.customers, rng));
                int64_t amount = pesos(rng, 100000, 30000000);
                v.tipo = "RC";
                v.tipoComp = "04";
                v.origen = "CX";
                const Account* into = rng.chance(900) ? bank(rng).first : savingsAccounts_[rng.below(2)];
                add(v, into, amount, c);
                if (rng.chance(80)) add(v, A("2.8.05.05"), -amount, c);
                else add(v, A(party(static_cast<size_t>(c)).pais != 169 ? "1.3.05.10" : "1.3.05.05"), -amount, c);
                break;
            }
            case Kind::Return: {
                int c = static_cast<int>(pick(parties_.customers, rng));
                int64_t base = pesos(rng, 50000, 3000000), iva = percentOf(base, 1600);
                // Closed books return only what was sold.
                if (plan_.closingEntries && -nets_[{A("2.4.08.05"), c}] < iva) break;
                v.tipo = "NC";
                v.tipoComp = "06";
                v.origen = "FA";
                add(v, A("4.1.75.05"), base, c);
                add(v, A("2.4.08.05"), iva, c, 0, 1600);
                add(v, A("1.3.05.05"), -(base + iva), c);
                break;
            }
            case Kind::BankCharges: {
                auto [acc, b] = bank(rng);
                v.tipo = "ND";
                v.tipoComp = "07";
                v.origen = "TE";
                int64_t total = pesos(rng, 8000, 400000);
                add(v, A("5.3.05.05"), total, b);
                if (rng.chance(500)) {
                    int64_t interest = rng.between(10000000, 500000000);  // with centavos
                    add(v, A("5.3.05.20"), interest, b);
                    total += interest;
                }
                if (rng.chance(300)) {
                    int64_t loan = pesos(rng, 1000000, 20000000);
                    add(v, A("2.1.05.10"), loan, b);
                    total += loan;
                }
                add(v, acc, -total, b);
                break;
            }
            case Kind::Interest: {
                size_t k = rng.below(2);
                int b = static_cast<int>(parties_.banks[k == 0 ? 1 : 4]);
                int64_t gross = rng.between(5000000, 300000000), ret = percentOf(gross, 700);
                v.tipo = "NB";
                v.tipoComp = "07";
                v.origen = "TE";
                add(v, A("1.3.55.15.03"), ret, b, 700);
                add(v, A("4.2.10.05"), -gross, b);
                add(v, savingsAccounts_[k], gross - ret, b);
                break;
            }
            case Kind::Petty: {
                int s = supplierPerson(rng);
                int64_t amount = pesos(rng, 5000, 250000);
                v.tipo = "CM";
                v.tipoComp = "09";
                v.origen = "CO";
                add(v, pick(petty_, rng), amount, s);
                add(v, pick(pettyCash_, rng), -amount, s);
                break;
            }
            case Kind::CashSale: {
                int c = static_cast<int>(pick(parties_.customers, rng));
                int64_t base = pesos(rng, 50000, 5000000), iva = percentOf(base, 1600);
                v.tipo = "FA";
                v.tipoComp = "01";
                v.origen = "FA";
                add(v, pick(cash_, rng), base + iva, c);
                add(v, A("4.1.35.95"), -base, c);
                add(v, A("2.4.08.05"), -iva, c, 0, 1600);
                break;
            }
            case Kind::Capital: {
                int sh = static_cast<int>(pick(parties_.shareholders, rng));
                int64_t amount = pesos(rng, 5000000, 200000000);
                // The first edition's demo books the shares as a debit, which
                // its 1010 reports as it stands; closed books credit them.
                add(v, A(plan_.capitalAccount.c_str()), plan_.closingEntries ? -amount : amount, sh);
                add(v, bank(rng).first, amount, sh);
                break;
            }
            case Kind::Dividends: {
                int sh = static_cast<int>(pick(parties_.shareholders, rng));
                int64_t amount = pesos(rng, 1000000, 80000000);
                int64_t ret = party(static_cast<size_t>(sh)).person() || rng.chance(700) ? 0 : percentOf(amount, 3300);
                add(v, A("3.7.05.01"), amount, sh);
                add(v, A("2.3.60.05"), -(amount - ret), sh);
                if (ret) add(v, A("2.3.65.10"), -ret, sh, 3300);
                break;
            }
            case Kind::PartnerLoan:
            case Kind::EmployeeAdvance: {
                bool partner = kind == Kind::PartnerLoan;
                int who = static_cast<int>(pick(partner ? parties_.shareholders : parties_.employees, rng));
                int64_t amount = partner ? pesos(rng, 2000000, 50000000) : pesos(rng, 200000, 5000000);
                const char* code = partner ? (rng.chance(500) ? "1.3.25.05" : "1.3.25.10")
                                           : (rng.chance(700) ? "1.3.30.15" : "1.3.65.05");
                auto [acc, b] = bank(rng);
                v.tipo = "CE";
                v.tipoComp = "03";
                v.origen = "TE";
                add(v, A(code), amount, who);
                add(v, acc, -amount, b);
                break;
            }
            case Kind::Provision: {
                int64_t amount = pesos(rng, 500000, 10000000);
                add(v, A("5.1.99.10"), amount, -1, 0, 0, false, "00000");
                add(v, A("1.3.99.05"), -amount, -1, 0, 0, false, "00000");
                break;
            }
            case Kind::Cesantias: {
                // Consolidated for the whole payroll: no third party, keyed
                // the ways the accounting system writes that.
                static const char* const kKeys[] = {"00000", "", "0"};
                const char* key = rng.pick(kKeys);
                int64_t amount = pesos(rng, 2000000, 40000000);
                add(v, A("2.5.10.01"), -amount, -1, 0, 0, false, key);
                add(v, A("2.5.15.01"), -percentOf(amount, 1200), -1, 0, 0, false, key);
                break;
            }
            case Kind::Autoretention: {
                static const char* const kKeys[] = {"0000012", "00000", "", "000"};
                const char* key = rng.pick(kKeys);
                int64_t amount = pesos(rng, 100000, 5000000);
                add(v, A("2.3.65.75"), -amount, -1, 40, 0, false, key);
                add(v, A("1.3.55.05"), amount, -1, 0, 0, false, key);
                break;
            }
            case Kind::Taxes: {
                int muni = entity(Entity::Municipio), dian = entity(Entity::Dian);
                int64_t amount = pesos(rng, 200000, 30000000);
                switch (rng.below(5)) {
                    case 0:
                        add(v, A(rng.chance(700) ? "5.1.15.05" : "5.2.15.05"), amount, muni);
                        add(v, A("2.4.12.05"), -amount, muni);
                        break;
                    case 1:
                        add(v, A("5.1.15.15"), amount, muni);
                        add(v, bank(rng).first, -amount, muni);
                        break;
                    case 2:
                        add(v, A(rng.chance(500) ? "5.1.15.40" : "5.2.15.40"), amount, muni);
                        add(v, bank(rng).first, -amount, muni);
                        break;
                    case 3:
                        add(v, A("5.4.05.05"), amount, dian);
                        add(v, A("2.4.04.05"), -amount, dian);
                        break;
                    default:
                        add(v, A("5.1.15.10"), amount, dian);
                        add(v, bank(rng).first, -amount, dian);
                        break;
                }
                break;
            }
            case Kind::Investment: {
                auto [acc, b] = bank(rng);
                int64_t amount = pesos(rng, 5000000, 60000000);
                int holder = b;
                const Account* a;
                switch (rng.below(4)) {
                    case 0: a = A("1.2.15.05"); break;
                    case 1: {
                        a = A(rng.chance(500) ? "1.2.05.15" : "1.2.05.45");
                        holder = static_cast<int>(pick(parties_.suppliers, rng));
                        break;
                    }
                    default: a = A("1.2.25.05"); break;
                }
                v.tipo = "CE";
                v.tipoComp = "03";
                v.origen = "TE";
                add(v, a, amount, holder);
                add(v, acc, -amount, b);
                break;
            }
            case Kind::ConsortiumPayment: {
                int s = static_cast<int>(pick(parties_.suppliers, rng));
                const Account* a = pick(consortiumExpenses_, rng);
                int64_t base = pesos(rng, 300000, 25000000);
                v.tipo = "FC";
                v.tipoComp = "02";
                v.origen = "CP";
                v.dueDays = 30;
                add(v, a, base, s, 0, 0, true);
                const char* retAccount = a->code.starts_with("5.2.10") ? "2.3.65.15" : "2.3.65.25";
                int rate = A(retAccount)->rate;
                int64_t ret = percentOf(base, rate);
                add(v, A(retAccount), -ret, s, rate, 0, true);
                int64_t stamp = rng.chance(300) ? percentOf(base, 100) : 0;
                if (stamp) add(v, A("2.4.36.05"), -stamp, s, 100, 0, true);
                int64_t iva = common(static_cast<size_t>(s)) ? percentOf(base, 1600) : 0;
                if (iva) add(v, A("2.4.08.15"), iva, s, 0, 1600);
                int64_t reteIva = 0;
                if (iva && rng.chance(500)) {
                    reteIva = percentOf(iva, 5000);
                    static const char* const kCodes[] = {"2.4.36.25", "2.3.67.01", "1.6.75.05"};
                    add(v, A(rng.pick(kCodes)), -reteIva, s, 1500, 0, true);
                }
                add(v, A("2.3.35.95"), -(base + iva - ret - stamp - reteIva), s);
                break;
            }
            case Kind::OldWithholding: {
                // Sales tax withheld on invoices of 2005, when the share
                // changed from three quarters to a half on 1 September.
                int s = static_cast<int>(pick(parties_.suppliers, rng));
                v.date = Date{Date::fromYmd(2005, 1, 1).julianDay + static_cast<int>(rng.below(365))};
                v.inMonths = false;
                int share = v.date < Date::fromYmd(2005, 9, 1) ? 7500 : 5000;
                int64_t iva = percentOf(pesos(rng, 100000, 10000000), 1600);
                static const char* const kCodes[] = {"2.3.67.01", "2.4.36.25", "1.6.75.05"};
                // Drawn one at a time: the order of a call's arguments is the compiler's.
                const bool flagged = rng.chance(500);
                const Account* account = A(rng.pick(kCodes));
                add(v, account, -percentOf(iva, share), s, 1500, 0, flagged);
                break;
            }
            case Kind::CashDeposit: {
                // The day's cash to the bank, or the bank refilling a petty cash.
                auto [acc, b] = bank(rng);
                int64_t amount = pesos(rng, 100000, 2000000);
                v.tipo = "CN";
                v.tipoComp = "04";
                v.origen = "TE";
                if (rng.chance(400)) {
                    add(v, pick(pettyCash_, rng), amount / 4, -1, 0, 0, false, "00000");
                    add(v, acc, -amount / 4, b);
                } else {
                    add(v, pick(cash_, rng), -amount, -1, 0, 0, false, "00000");
                    add(v, acc, amount, b);
                }
                break;
            }
            case Kind::Count: break;
        }
    }

    // --- balances ------------------------------------------------------
    void writeBalances(bool receivables) {
        const char* name = receivables ? "todoscxc.dbf" : "todoscxp.dbf";
        DemoTable t(folder_ / name, movementSchema(), accountingVersion_, stamp_, plan_.languageDriver);
        MovementFields mf = movementFields(t);
        encodeParties(t, mf);
        Rng rng = rng_.fork(receivables ? 4 : 5);
        size_t rows = std::max<size_t>(50, plan_.movements / 20);
        const Date first = Date::fromYmd(plan_.year, 1, 1);
        auto entity = [&](Entity e) { return static_cast<int>(parties_.entity[static_cast<int>(e)]); };
        Voucher v;
        v.detalle = &details_[0];
        std::string comproba;
        for (size_t i = 0; i < rows; ++i) {
            v.lines.clear();
            v.date = Date{first.julianDay + static_cast<int>(rng.below(365))};
            int r = static_cast<int>(rng.below(100));
            int64_t amount = pesos(rng, 100000, 50000000);
            if (receivables) {
                v.tipo = "FA";
                if (r < 85) {
                    int c = static_cast<int>(pick(parties_.customers, rng));
                    if (rng.chance(50) && !plan_.closingEntries)
                        amount = -pesos(rng, 10000, 500000);  // a customer's credit
                    add(v, A(party(static_cast<size_t>(c)).pais != 169 ? "1.3.05.10" : "1.3.05.05"), amount, c);
                } else if (r < 89) {
                    add(v, A("1.3.25.05"), amount, static_cast<int>(pick(parties_.shareholders, rng)));
                } else if (r < 94) {
                    const int employee = static_cast<int>(pick(parties_.employees, rng));
                    add(v, A(rng.chance(600) ? "1.3.30.15" : "1.3.65.05"), amount / 10, employee);
                } else if (r < 98) {
                    const int supplier = static_cast<int>(pick(parties_.suppliers, rng));
                    add(v, A(rng.chance(700) ? "1.3.30.05" : "1.3.80.20"), amount, supplier);
                } else if (!plan_.closingEntries) {
                    add(v, A("1.3.99.05"), -amount, -1, 0, 0, false, "00000");
                }
            } else {
                v.tipo = "FC";
                if (r < 80) {
                    int s = static_cast<int>(pick(parties_.suppliers, rng));
                    if (rng.chance(50) && !plan_.closingEntries)
                        amount = -pesos(rng, 10000, 500000);  // an advance to the supplier
                    const Account* a = party(static_cast<size_t>(s)).pais != 169 ? A("2.2.10.01")
                                       : rng.chance(700)                         ? A("2.2.05.01")
                                                                                 : payableFor(pick(services_, rng));
                    add(v, a, -amount, s);
                } else if (r < 88) {
                    static const Entity kOwed[] = {Entity::Eps1, Entity::Pension, Entity::Caja, Entity::Dian,
                                                   Entity::Municipio};
                    Entity e = rng.pick(kOwed);
                    const char* code = e == Entity::Dian        ? "2.4.04.05"
                                       : e == Entity::Municipio ? "2.4.12.05"
                                       : e == Entity::Pension   ? "2.3.80.30"
                                       : e == Entity::Caja      ? "2.3.70.10"
                                                                : "2.3.70.05";
                    add(v, A(code), -amount, entity(e));
                } else if (r < 92) {
                    add(v, A("2.3.60.05"), -amount, static_cast<int>(pick(parties_.shareholders, rng)));
                } else if (r < 98) {
                    static const char* const kCodes[] = {"2.5.05.01", "2.5.10.01", "2.5.20.01", "2.5.25.01"};
                    const int employee = static_cast<int>(pick(parties_.employees, rng));
                    add(v, A(rng.pick(kCodes)), -amount / 10, employee);
                } else if (!plan_.closingEntries) {
                    static const char* const kKeys[] = {"00000", ""};
                    add(v, A("2.5.10.01"), -amount, -1, 0, 0, false, rng.pick(kKeys));
                }
            }
            comproba = std::to_string(50000 + i);
            if (v.lines.empty()) continue;  // closed books keep no balance without its third party
            const Line& l = v.lines.front();
            if (!l.acc->grupo[0].empty()) putMovement(t, mf, v, l, 0, comproba, blockFor(l, rng));
        }
        finish(t, name);
    }

    // The month-00 table: the opening balances, which add up to nothing.
    void writeOpening() {
        std::string file = plan_.windowsLayout ? "TRACON00.DBF" : "TMTRACON.00";
        DemoTable t(folder_ / file, monthSchema(plan_.windowsLayout), accountingVersion_, stamp_, plan_.languageDriver);
        MonthFields f = monthFields(t);
        Rng rng = rng_.fork(6);
        Voucher v;
        v.tipo = "SI";
        v.tipoComp = "00";
        v.origen = "CO";
        std::string detalle = "SALDO INICIAL";
        v.detalle = &detalle;
        v.date = Date::fromYmd(plan_.year, 1, 1);
        int64_t sum = 0;
        auto row = [&](const Account* a, int64_t cents, int who, const char* key = "00000") {
            Line l;
            l.acc = a;
            l.party = who;
            l.cuenta = key;
            putMonth(t, f, v, l, "1", "", cents);
            t.append();
            sum += cents;
        };
        // Cash with centavos: halves and amounts that round to nothing too.
        row(A("1.1.05.05.01"), 123456749, -1);
        row(A("1.1.05.05.02"), 35000050, -1);
        row(A("1.1.05.10.01"), 49, -1);
        row(A("1.1.05.10.02"), -50, -1);
        row(A("1.1.05.05.01"), 30, -1);
        for (size_t i = 0; i < currentAccounts_.size(); ++i) {
            const int64_t balance = pesos(rng, 5000000, 300000000);
            row(currentAccounts_[i], balance + static_cast<int64_t>(rng.below(100)),
                static_cast<int>(parties_.banks[i]));
        }
        row(savingsAccounts_[0], pesos(rng, 5000000, 100000000), static_cast<int>(parties_.banks[1]));
        row(savingsAccounts_[1], pesos(rng, 5000000, 100000000), static_cast<int>(parties_.banks[4]));
        size_t n = std::max<size_t>(20, plan_.movements / 40);
        for (size_t i = 0; i < n && i < parties_.customers.size(); ++i)
            row(A("1.3.05.05"), pesos(rng, 100000, 20000000), static_cast<int>(parties_.customers[i]));
        for (size_t i = 0; i < n && i < parties_.suppliers.size(); ++i)
            row(A("2.2.05.01"), -pesos(rng, 100000, 20000000), static_cast<int>(parties_.suppliers[i]));
        for (const char* code : {"1.4.35.01", "1.5.16.10", "1.5.24.05", "1.5.28.05", "1.5.40.05"})
            row(A(code), pesos(rng, 10000000, 400000000), -1);
        for (const char* code : {"1.5.92.15", "1.5.92.20", "1.5.92.35"})
            row(A(code), -pesos(rng, 1000000, 50000000), -1);
        for (size_t sh : parties_.shareholders)
            row(A(plan_.capitalAccount.c_str()), -pesos(rng, 20000000, 300000000), static_cast<int>(sh));
        row(A("3.3.05.05"), -pesos(rng, 10000000, 80000000), -1);
        row(A("3.7.05.01"), -sum, -1);
        finish(t, file);
    }

    // Commits first, so the count and size in the list are those of the finished table.
    void finish(DemoTable& t, const std::string& name) {
        t.commit();
        written_.push_back({name, t.count(), t.bytes()});
    }

    fs::path folder_;
    CompanyPlan plan_;
    const Chart& chart_;
    Rng rng_;
    Date stamp_;
    uint8_t accountingVersion_;
    Parties parties_;
    std::vector<std::string> details_;
    // The closed books' balances so far, by account and third party.
    struct AccountParty {
        size_t operator()(const std::pair<const Account*, int>& k) const {
            return std::hash<const void*>()(k.first) * 31 + static_cast<size_t>(k.second);
        }
    };
    std::unordered_map<std::pair<const Account*, int>, int64_t, AccountParty> nets_;
    std::vector<std::string> blocks_;
    // Index into blocks_ of a third party's other spelling, or -1 where there is none.
    std::vector<int> otherBlock_;
    std::string noParty_;
    std::vector<std::string> consolidatedBlocks_;
    std::string consolidatedNoParty_;
    std::vector<const Account*> purchases_, services_, fees_, rents_, commissions_, petty_, sales_, costs_, assets_,
        consortiumExpenses_, currentAccounts_, savingsAccounts_, cash_, pettyCash_;
    std::vector<WrittenTable> written_;
};

}  // namespace

// The writer lives for this call alone, so the chart need not outlive it; the returned list owns
// its contents.
std::vector<WrittenTable> writeCompany(const fs::path& folder, const CompanyPlan& plan, const Chart& chart) {
    CompanyWriter w(folder, plan, chart);
    return w.run();
}

}  // namespace quenara::demo
