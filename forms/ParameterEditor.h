#pragma once
// The parameter editors of the 27 formats: one screen design driven by the
// table of members (ParameterMembers.h), which says per format its caption,
// fields, headers, account test, F4 routing, print, and which of five kinds
// of editor it is. A later set's formats (FORMnnnn_ag2025) and the set's
// correspondence of concepts (CORRESP_ag2025) are edited on the same screen.
// An editor works on the working copy TmpFormatonnnn, rebuilt at each
// opening, and writes the parameter table FORMnnnn back on "Guardar";
// "Eliminar" also removes that account's rows from FORMnnnn at once.
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DbfWriter.h"
#include "Notifier.h"
#include "ParameterMembers.h"
#include "Screen.h"

class QModelIndex;
class QPushButton;
class QTableView;

namespace quenara {

class ParameterGrid;
class WorkingCopyModel;
class CellDelegate;

class ParameterEditor : public Screen {
    Q_OBJECT
public:
    // Builds the working copy and the screen; nullptr (the failure told)
    // when the parameter table cannot be read or the copy written.
    // `set`: the version set of the member's format ("" the first edition).
    static ParameterEditor* open(const ScreenContext& context, const ParameterMember& member,
                                 std::string_view set = {});
    // The editor of the correspondence of 1002's concepts to 1001's of the
    // workspace's set, its table written with the defaults when missing.
    static ParameterEditor* openCorrespondence(const ScreenContext& context);
    ~ParameterEditor() override;

    // The run-wide reference of an open editor: "param1001",
    // "param1001_ag2025", "paramCORRESP_ag2025"; its key (the stem) is what
    // follows "param".
    static QString referenceName(int format);
    static QString referenceName(std::string_view stem);

    const ParameterMember& member() const { return member_; }
    int format() const { return member_.format; }
    const std::string& stem() const { return names_.stem; }
    QTableView* grid() const;
    // The current row of the grid; -1 past the last row (or with no rows).
    int currentRow() const;
    int rowCount() const;

    // The account picker's hand-back: the code stands in the account cell
    // of the current row as if typed there; it is tested and stored when
    // the cell is left.
    void takeAccountCode(const QString& code);

    // Whether the current cell may be left for another one: not while it
    // holds a text its table cannot store, nor a blank deduction cell the
    // user is in (the refusal is told and the focus stays in the cell).
    bool mayLeaveCell();
    // The grid's reports: an editor opened in a cell (the user is in it),
    // the current cell moved, a cell's typing dropped with Esc.
    void cellEntered(const QModelIndex& cell);
    void currentMoved(const QModelIndex& current);
    void cellReverted();
    // The text typed in `cell` and refused for its table, which the cell
    // shows again when it is reopened.
    std::optional<QString> refusedText(const QModelIndex& cell) const;
    // F4 in a cell of `column`.
    void pressedF4(int column);
    // A cell's typed text, as the grid hands it over when the cell is left.
    void storeCell(int row, int column, const QString& text);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // What the editor's files are called: the table it keeps, its working
    // copy, its print; the stem names the editor in the run.
    struct Names {
        std::string stem;
        std::string table;
        std::string workingCopy;
        std::string print;
        bool correspondence = false;  // the set's correspondence of concepts
    };
    static ParameterEditor* openNamed(const ScreenContext& context, const ParameterMember& member, Names names,
                                      const FormatEntry* entry);
    ParameterEditor(const ScreenContext& context, const ParameterMember& member, Names names, const FormatEntry* entry,
                    StoredTable workingCopy, Table loaded);
    // The save's checks of a set's rows and of the correspondence; false,
    // the problems told, when the rows cannot be saved.
    bool rowsMayBeSaved();

    void first();
    void previous();
    void next();
    void last();
    void addRow();
    void deleteRow();
    void save();
    void leave();
    void print();

    void moveTo(int row);
    void focusAccountCell();
    void setMustSave(bool mustSave);
    bool saveWorkingCopy();
    std::filesystem::path tablePath() const;
    // Commits the cell being edited and shows what its leaving had to tell;
    // false when the cell keeps a text its table cannot store.
    bool finishCell();
    // The cell is left for a move made by a button: false when it keeps the
    // focus instead.
    bool leaveCell();
    // The focus goes back into `cell`, its editor open.
    void keepInCell(const QModelIndex& cell);
    // Messages of a cell being left wait until the grid is done with it.
    void tellLater(std::string text, Icon icon, Title title);
    void tellPending();
    // Why `text` cannot stand in a cell of `column`: a text the table's code
    // page cannot hold, a percentage outside 0 to 100; nullopt when it can.
    std::optional<std::string> refusalOf(int column, const QString& text) const;
    // The closing steps: compacting, then the window goes.
    void closeWindow();
    // A closed editor is no longer reached by the picker or the menu.
    void forget();

    ParameterMember member_;
    Names names_;
    // The format of a later set the editor keeps parameters of; nullptr for
    // the first edition's formats and the correspondence.
    const FormatEntry* entry_;
    // The parameter table's rows at opening, every field: a save carries
    // the fields the grid does not show from them.
    Table loaded_;
    std::unique_ptr<WorkingCopyModel> model_;
    ParameterGrid* grid_;
    CellDelegate* delegate_;
    QPushButton* nuevo_;
    QPushButton* salir_;
    int deductionColumn_ = -1;
    int lastColumn_ = 0;  // the column a row reached by the buttons shows current
    bool closing_ = false;
    QPersistentModelIndex enteredCell_;  // the cell the user went into, while it stays current
    struct Refused {
        QPersistentModelIndex cell;
        QString text;
    };
    std::optional<Refused> refused_;
    struct Pending {
        std::string text;
        Icon icon;
        Title title;
    };
    std::vector<Pending> pending_;
};

}  // namespace quenara
