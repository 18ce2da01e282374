#pragma once
// The header editor of formats 1001 to 1012: one screen design for the
// twelve formats, which differ only in their number and caption. It keeps the
// one row of ENCAnnnn (year, concept, version, sequence number, dates) and
// leaves a copy of the table as encannnn.dbf in the output folder after
// every save. Total value and record count belong to the generator: shown,
// never typed.
#include <QString>
#include <filesystem>
#include <optional>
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

struct HeaderMember {
    int format;
    const char* caption;  // exact, inner blanks included
};

// The formats with a header table, in the registry's order.
std::vector<HeaderMember> headerMembers();
std::optional<HeaderMember> headerMember(int format);  // none for a format without a header table
// The copy left in the output folder: "enca1001.dbf".
std::string headerCopyName(int format);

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

    // Reads the header table and builds the screen; nullptr (the failure
    // told) when the table cannot be read.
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
