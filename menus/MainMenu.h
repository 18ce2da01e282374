#pragma once
// The main menu bar: five pads, their lists and the year gating, decided once
// when the bar is built, and the choice of the tax year at the bar's corner.
// Every entry is one call on a MenuHandler.
#include <QMenuBar>
#include <QString>
#include <string_view>
#include <vector>

namespace quenara {

struct FormatEntry;

// What the entries of the main menu do; the main window implements it.
class MenuHandler {
public:
    virtual ~MenuHandler() = default;
    virtual void openHeaderEditor(int format) = 0;
    virtual void openParameterEditor(int format) = 0;
    // A later set's correspondence of 1002's withholding concepts to 1001's.
    virtual void openCorrespondenceEditor() = 0;
    // The minimum-amount prompt with its three texts: the format number and
    // the labels of the two concepts.
    virtual void openMinimumAmountPrompt(const QString& format, const QString& concept1, const QString& concept2) = 0;
    // The threshold prompt of a later set's format (an amount in UVT).
    virtual void openThresholdPrompt(int format) = 0;
    virtual void runGenerator(int format) = 0;
    // Checks a generated format and shows its problems.
    virtual void openValidation(int format) = 0;
    // The export of a later set's formats as the authority's XML files.
    virtual void openExport() = 0;
    // The dialog that chooses the tax year the company works on.
    virtual void openTaxYearDialog() = 0;
    virtual void quit() = 0;
};

namespace menu {

// The lists come from the format registry, in its order.
// The format is in the menu for a company started in `startYear` (some
// only for companies started before 2011).
bool offered(const FormatEntry& format, int startYear);

// The formats of "Formatos " (1001 to 1012) as the year leaves them.
std::vector<int> firstFormats(int startYear);
// The formats of "Parametrizar Otros Formatos" and "Otros Formatos ".
std::vector<int> otherFormats();
// The formats of "Validar ": the developed ones, as the year leaves them.
std::vector<int> validatedFormats(int startYear);

// Prompts of the pads, trailing blank included, and their status-bar messages.
inline const char* const kCarita = "Carita ";
inline const char* const kFormatos = "Formatos ";
inline const char* const kOtrosFormatos = "Otros Formatos ";
inline const char* const kValidar = "Validar ";
inline const char* const kSalir = "Salir ";
// The entry of "Validar " that exports a later set's XML files.
inline const char* const kExportarXml = "&Exportar XML ...";
// The tax year's button at the bar's right corner (object name "anoGravable").
inline const char* const kAnoGravable = "Año &gravable ...";

}  // namespace menu

// Fills `bar` (emptied first) with the main menu for a company whose start
// year is `startYear`, working on the formats of `formatSet` ("" the first
// edition's: the five pads as they have always been; a later set's: its
// formats by number and name, no "Otros Formatos "). The tax year's button
// is put at the corner once and kept through later fillings.
void buildMainMenu(QMenuBar* bar, int startYear, MenuHandler& handler);
void buildMainMenu(QMenuBar* bar, int startYear, std::string_view formatSet, MenuHandler& handler);

}  // namespace quenara
