#pragma once
// A launch folder with a control table and the templates, and one started
// company in it, for generator and batch tests.
#include <map>
#include <string>
#include <vector>

#include "Notifier.h"
#include "Table.h"
#include "TempDir.h"
#include "Workspace.h"

namespace quenara::test {

// Records every message and notice, in order.
class Recorder : public Notifier {
public:
    struct Entry {
        std::string kind;  // aviso, info, alto, mensaje
        std::string text;
        Title title = Title::MainCaption;
    };
    void notice(const std::string& text) override { entries.push_back({"aviso", text}); }
    void message(const std::string& text, Icon icon, Title title) override {
        entries.push_back({icon == Icon::Information ? "info" : icon == Icon::Stop ? "alto" : "mensaje", text, title});
    }
    std::vector<std::string> lines() const;  // "kind: text"
    std::vector<Entry> entries;
};

// One movement of the classified movement tables; unset fields are blank.
struct Movement {
    std::string codigo;
    std::string grupo;
    std::map<std::string, std::string> cpt;  // "01" -> "5001"
    std::string nid = "800100100";
    int tdoc = 31;
    int dv = 0;
    std::string raz;
    std::string apl1, apl2, nom1, nom2;
    std::string dir = "CALLE 1";
    int dpto = 11, mun = 1;
    int pais = 169;
    std::string monto = "0";
    std::string cuenta = "C001";
    std::string fecha;  // yyyymmdd
    std::string porcRet = "0", porcIva = "0";
    std::string tipo = "CA";
};

class CompanyFixture {
public:
    explicit CompanyFixture(const std::string& code = "EMP01", int startYear = 2010);
    const Workspace& ws() const { return ws_; }
    // The window program changes the tax year of its workspace.
    Workspace& ws() { return ws_; }
    const std::filesystem::path& launch() const { return dir_.path(); }
    const std::filesystem::path& company() const { return ws_.companyFolder; }
    const std::filesystem::path& output() const { return ws_.outputFolder; }

    // Writes todos (or todoscxc, todoscxp) with the given movements, text
    // given as bytes of the code page of `languageDriver` (0: a table
    // without a mark), in the table variant `version` (0x03: the DOS layout's).
    void writeMovements(const std::vector<Movement>& movements, const std::string& table = "todos",
                        uint8_t languageDriver = 0x03, uint8_t version = 0x30) const;
    // Replaces the rows of FORMnnnn (visible rows, the table's own columns by name).
    void writeParameters(int format, const std::vector<std::map<std::string, std::string>>& rows) const;
    void setMinimum(int format, const std::string& monto1, const std::string& monto2) const;
    // Writes the chart of accounts tmmae: one row per (codigo, por_ret).
    void writeChartRates(const std::vector<std::pair<std::string, std::string>>& rates) const;
    // Writes tmmae with one row per (codigo, nombre), names as bytes of `languageDriver`.
    void writeChartNames(const std::vector<std::pair<std::string, std::string>>& names, uint8_t languageDriver) const;
    // Writes a month table of the accounting system (TRACON00.DBF, TMTRACON.00, ...)
    // with the rows (codigo, monto).
    void writeMonthTable(const std::string& name, const std::vector<std::pair<std::string, std::string>>& rows) const;
    Table readCompany(const std::string& table) const;
    Table readOutput(const std::string& table) const;
    // Every regular file below a folder with its bytes, to compare snapshots.
    static std::map<std::string, std::string> snapshot(const std::filesystem::path& folder);

private:
    TempDir dir_;
    Workspace ws_;
};

Value textValue(const std::string& s);
Value numberValue(const std::string& s);

}  // namespace quenara::test
