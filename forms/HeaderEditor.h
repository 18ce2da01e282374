#pragma once
// The header editor of formats 1001 to 1012, and of a later set's formats:
// one screen design for all, which differ only in their number and caption.
// It keeps the one row of ENCAnnnn (ENCA1001_ag2025 for a later set's:
// year, concept, version, sequence number, dates) and leaves a copy of the
// table as encannnn.dbf in the output folder after every save. Total value
// and record count belong to the generator: shown, never typed. A later
// set's new header starts on the sending of the tax year's information.
#include <QString>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "Schema.h"
#include "Screen.h"
#include "Value.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
class QButtonGroup;

namespace quenara {

class DateBox;
class StoredTable;
class Table;

struct FormatEntry;

struct HeaderMember {
    int format;
    const char* caption;  // exact, inner blanks included
    const FormatEntry* entry = nullptr;
};

// The formats with a header table, in the registry's order.
std::vector<HeaderMember> headerMembers();
std::optional<HeaderMember> headerMember(int format);  // none for a format without a header table
// The same among a set's formats.
std::optional<HeaderMember> headerMember(std::string_view set, int format);
// The copy left in the output folder: "enca1001.dbf" ("enca1001_ag2025.dbf").
std::string headerCopyName(int format);
std::string headerCopyName(const FormatEntry& entry);

// Reads a number from typed text: leading blanks skipped, an optional sign,
// digits and at most one decimal point, up to the first other character; 0
// when the text does not begin with a number ("12a" -> 12, "x1" -> 0).
Decimal numberFromText(const QString& text);
// A number as the field `f` stores it: rounded to its decimals.
Value numberFor(const FieldDef& f, Decimal d);

class HeaderEditor : public Screen {
    Q_OBJECT
public:
    enum class State { Entry, Viewing, Editing };

    // Reads the header table of `format` in the workspace's set and builds
    // the screen; nullptr (the failure told) when the table cannot be read.
    // A later set's table is written empty when the company has none yet.
    static HeaderEditor* open(const ScreenContext& context, int format);

    int format() const { return member_.format; }
    State state() const { return state_; }

    // Asked on Esc when the open boxes hold what "Guardar" has not stored.
    static constexpr char kCloseUnsaved[] =
        "Los cambios de este encabezado no se han guardado. ¿Cerrar sin guardarlos?";

protected:
    // Esc: as the close box, which stores nothing; asks first when the open
    // boxes were changed.
    bool escape() override;

private:
    HeaderEditor(const ScreenContext& context, const HeaderMember& member, std::filesystem::path table,
                 const StoredTable& stored);
    void load(const Table& visible);
    // A later set's new header: the tax year's sending, version as the
    // company's settings say.
    void proposeSetHeader();
    // The record count and total the format's generator has just stored.
    void refreshFigures();
    void enterState(State state);
    void edit();
    void save();
    void store();
    // What the open boxes and the option group hold, to tell a change.
    QString entered() const;

    HeaderMember member_;
    std::filesystem::path table_;
    State state_ = State::Entry;
    Value loadedConcept_;
    Value loadedFormat_;
    QString shownOnEntry_;  // entered() as the last state began

    QLineEdit* ano_;
    QButtonGroup* selector_;
    QRadioButton* insercion_;
    QRadioButton* reemplazo_;
    QLineEdit* formato_;
    QLineEdit* version_;
    QLineEdit* numenvio_;
    DateBox* fecenvio_;
    DateBox* fecinicial_;
    DateBox* fecfinal_;
    QLineEdit* valortotal_;
    QLineEdit* cantreg_;
    QPushButton* editar_;
    QPushButton* guardar_;
};

}  // namespace quenara
