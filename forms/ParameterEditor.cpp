/*
 * Runs a grid screen over a working copy of one parameter table. openNamed() rebuilds the copy
 * from the table, and the constructor puts a model, a grid and a delegate on it. Typed text
 * arrives in storeCell(), which refuses it or stores it and writes the copy to disk; save() checks
 * the rows and writes them to the parameter table under the company's lock; leave() clears blank
 * rows and ends in closeWindow(). A refused text waits in refused_ and messages wait in pending_
 * until finishCell() or a zero timer shows them. The run's map of open editors and its continuar
 * flag are shared beyond this screen.
 */
#include "ParameterEditor.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "AccountPicker.h"
#include "CellDelegate.h"
#include "ColumnParameters.h"
#include "CompanyLock.h"
#include "FileNames.h"
#include "Layouts.h"
#include "HeaderEditor.h"
#include "ParameterGrid.h"
#include "ParameterTable.h"
#include "PictureButtons.h"
#include "PrintPreview.h"
#include "WorkingCopyModel.h"

namespace quenara {
namespace {

bool hasDeduction(EditorKind kind) { return kind == EditorKind::Format1001 || kind == EditorKind::Format1043; }

// The editors that drop their blank rows from the working copy on leaving
// and compact it on closing.
bool keepsCompactCopy(EditorKind kind) {
    return kind == EditorKind::Family1002 || kind == EditorKind::Format1001 || kind == EditorKind::SetColumns;
}

// The problems a save refuses, told at once: the first few, and how many more.
std::string problemsText(const std::vector<std::string>& problems) {
    // Eleven problems give eight lines and then "y 3 problemas más"; exactly eight give no closing
    // line.
    constexpr size_t kShown = 8;
    std::string text = "No se guardaron los parámetros:";
    for (size_t i = 0; i < problems.size() && i < kShown; ++i) text += kLineBreak + problems[i];
    if (problems.size() > kShown)
        text += std::string(kLineBreak) + "y " + std::to_string(problems.size() - kShown) + " problemas más";
    return text;
}

QStringList choices(const std::vector<const char*>& items) {
    QStringList out;
    for (const char* i : items) out << QString::fromUtf8(i);
    return out;
}

// The refusals of a save, trailing blank included.
const char* const kBlankAccountCode = "Algunos Registros que NO tienen Asignado Código Contable ";
const char* const kMissingDeduction = "Algunos Códigos Contables NO Tienen Asignado Ningún Tipo de Deducción ";

}  // namespace

QString ParameterEditor::referenceName(int format) { return referenceName(std::to_string(format)); }
QString ParameterEditor::referenceName(std::string_view stem) {
    return QStringLiteral("param") + QString::fromStdString(std::string(stem));
}

ParameterEditor* ParameterEditor::open(const ScreenContext& context, const ParameterMember& member,
                                       std::string_view set) {
    // Without a set there is no entry and the stem is the bare number, so format 1001 is known as
    // "param1001". An entry supplies its own stem, and its presence later turns on the pick lists
    // by field name, the concept test and the set's row checks.
    const FormatEntry* entry = set.empty() ? nullptr : findFormat(set, member.format);
    const std::string stem = entry ? entry->stem() : std::to_string(member.format);
    return openNamed(context, member, {stem, parameterTableName(stem), workingCopyName(stem), parameterPrintName(stem)},
                     entry);
}

ParameterEditor* ParameterEditor::openCorrespondence(const ScreenContext& context) {
    static const ParameterMember member = {
        .caption = "CORRESPONDENCIA DE CONCEPTOS - Retenciones del 1002 en conceptos del 1001",
        .kind = EditorKind::Plain,
        .fields = {"cpt1002", "cpt1001"},
        .headers = {"Concepto 1002", "Concepto 1001"},
        .printColumns = {"cpt1002", "cpt1001"},
        .printCaptions = {"Concepto 1002", "Concepto 1001"}};
    try {
        // Must come before openNamed(), which reads the table that this call provides. A failure
        // here is told like one of opening, and the caller gets nullptr.
        provisionCorrespondence(context.workspace);
        const std::string& set = context.workspace.formatSet;
        const std::string stem = correspondenceStem(set);
        return openNamed(context, member,
                         {stem, correspondenceTableName(set), "Tmp" + stem, "Correspondencia_" + set, true}, nullptr);
    } catch (const std::exception& e) {
        tellFailure(context.notifier, e);
        return nullptr;
    }
}

ParameterEditor* ParameterEditor::openNamed(const ScreenContext& context, const ParameterMember& member, Names names,
                                            const FormatEntry* entry) {
    std::vector<std::string> fields(member.fields.begin(), member.fields.end());
    try {
        // Filled by buildWorkingCopy() and handed on to the editor, which keeps it until save()
        // passes it to saveParameters().
        Table loaded;
        const std::filesystem::path& folder = context.workspace.companyFolder;
        StoredTable copy = buildWorkingCopy(resolveTable(folder, names.table), resolveTable(folder, names.workingCopy),
                                            fields, &loaded);
        return new ParameterEditor(context, member, std::move(names), entry, std::move(copy), std::move(loaded));
    } catch (const std::exception& e) {
        tellFailure(context.notifier, e);
        return nullptr;
    }
}

ParameterEditor::ParameterEditor(const ScreenContext& context, const ParameterMember& member, Names names,
                                 const FormatEntry* entry, StoredTable workingCopy, Table loaded)
    : Screen(context), member_(member), names_(std::move(names)), entry_(entry), loaded_(std::move(loaded)) {
    setObjectName(referenceName(names_.stem));
    setWindowTitle(QString::fromUtf8(member.caption));
    std::map<int, PickList> pickLists;
    if (hasDeduction(member.kind)) {
        // In the other kinds the column stays -1, which equals no real column, so the deduction
        // width and the blank deduction test never apply to them.
        deductionColumn_ = 2;
        pickLists[deductionColumn_] = {QStringLiteral("cboDeduccion"), {QStringLiteral("PAG"), QStringLiteral("DED")}};
        // A new opening starts without missing deductions.
        context.run->continuar = true;
    }
    // From here on the editor can be found by its stem; forget() takes it out again.
    context.run->parameterEditors[names_.stem] = this;

    // The model owns the working copy from here on. Cell changes, saves, checks and prints all
    // reach the rows through it, and the pick lists below need its columns.
    model_ = std::make_unique<WorkingCopyModel>(*this, std::move(workingCopy));
    if (entry_) {
        // The column, the sign and the review mark take one of their values.
        for (int c = 0; c < model_->columnCount(); ++c) {
            const std::string name = model_->field(c).name;
            if (name == "COLUMNA") pickLists[c] = {QStringLiteral("cboColumna"), choices(entry_->amountColumns)};
            if (name == "SIGNO") pickLists[c] = {QStringLiteral("cboSigno"), choices({"D", "C", ""})};
            if (name == "REVISAR") pickLists[c] = {QStringLiteral("cboRevisar"), choices({"S", ""})};
        }
    }
    grid_ = new ParameterGrid(*this, this);
    delegate_ = new CellDelegate(*this, *model_, std::move(pickLists), grid_);
    grid_->setModel(model_.get());
    grid_->setCellDelegate(delegate_);

    // Columns as wide as their fields hold, within reason.
    const QFontMetrics fm = grid_->fontMetrics();
    int total = 0;
    for (int c = 0; c < model_->columnCount(); ++c) {
        const FieldDef& f = model_->field(c);
        // A field of length 3 is given room for 6 characters and one of length 60 room for 26.
        // That is turned into pixels by the width of a zero plus 24, and a wider header wins over
        // it.
        int chars = std::clamp(f.length, 6, 26);
        if (c == deductionColumn_) chars = 9;
        // A proposed row's note says what to decide: shown whole.
        if (entry_ && f.name == "NOTA") chars = 56;
        const int header = fm.horizontalAdvance(QString::fromUtf8(member.headers[static_cast<size_t>(c)])) + 24;
        const int width = std::max(fm.horizontalAdvance(QString(chars, QLatin1Char('0'))) + 24, header);
        grid_->setColumnWidth(c, width);
        total += width;
    }
    // Wide enough for all columns side by side, and as high as twelve default rows.
    grid_->setMinimumSize(total + 2 * grid_->frameWidth() + 24, grid_->verticalHeader()->defaultSectionSize() * 12);

    struct ButtonDef {
        const char* name;
        const char* tip;
        Picture picture;
        void (ParameterEditor::*action)();
    };
    const ButtonDef defs[] = {
        {"cmdPrimero", "Primero", Picture::First, &ParameterEditor::first},
        {"cmdAnterior", "Anterior", Picture::Previous, &ParameterEditor::previous},
        {"cmdSiguiente", "Siguiente", Picture::Next, &ParameterEditor::next},
        {"cmdUltimo", "Ultimo", Picture::Last, &ParameterEditor::last},
        {"cmdNuevo", "Nuevo", Picture::New, &ParameterEditor::addRow},
        {"cmdEliminar", "Eliminar", Picture::Delete, &ParameterEditor::deleteRow},
        {"cmdSalir", "Salir", Picture::Leave, &ParameterEditor::leave},
        {"cmdGuardar", "Guardar", Picture::Save, &ParameterEditor::save},
        {"cmdImprimir", "Imprimir", Picture::Print, &ParameterEditor::print},
    };
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buttons->addStretch();
    for (const ButtonDef& d : defs) {
        // A member that lists no print columns gets no print button.
        if (d.action == &ParameterEditor::print && member.printColumns.empty()) continue;
        // Only the format 1001 editor names its buttons.
        QPushButton* b = pictureButton(this, d.name, d.tip, d.picture, member.kind == EditorKind::Format1001);
        connect(b, &QPushButton::clicked, this, d.action);
        buttons->addWidget(b);
        // setMustSave() needs these two buttons later, so they are kept. The spacings below part
        // the row into three groups: moving, adding and deleting, then leaving, saving and
        // printing.
        if (d.action == &ParameterEditor::addRow) nuevo_ = b;
        if (d.action == &ParameterEditor::leave) salir_ = b;
        if (d.action == &ParameterEditor::last || d.action == &ParameterEditor::deleteRow) buttons->addSpacing(14);
    }
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 8);
    layout->addWidget(grid_, 1);
    layout->addSpacing(4);
    layout->addLayout(buttons);

    // The caption is long; the child window shows it whole.
    setMinimumWidth(std::max(grid_->minimumWidth() + 20, fontMetrics().horizontalAdvance(windowTitle()) + 150));

    if (model_->rowCount() > 0) grid_->setCurrentIndex(model_->index(0, 0));
}

ParameterEditor::~ParameterEditor() { forget(); }

void ParameterEditor::forget() {
    auto& open = context().run->parameterEditors;
    // The pointer is compared as well as the stem, so that an editor opened later under the same
    // stem is not dropped by the end of this one. closeWindow() calls this first and the
    // destructor again, when the second call finds nothing of its own.
    if (auto it = open.find(names_.stem); it != open.end() && it->second == this) open.erase(it);
}

bool ParameterEditor::event(QEvent* event) {
    // The close box is disabled: "Salir" is the way out. A child window
    // draws its close box, and offers "Close" in its menu, with the window
    // menu: both go.
    if (event->type() == QEvent::ParentChange)
        if (auto* holder = qobject_cast<QMdiSubWindow*>(parentWidget()))
            holder->setWindowFlags(holder->windowFlags() & ~(Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint));
    return Screen::event(event);
}

void ParameterEditor::closeEvent(QCloseEvent* event) {
    // Only closeWindow() raises the flag, so a close request from anywhere else is ignored and
    // cannot skip the steps of leave().
    if (!closing_) {
        event->ignore();
        return;
    }
    Screen::closeEvent(event);
}

std::filesystem::path ParameterEditor::tablePath() const {
    return resolveTable(workspace().companyFolder, names_.table);
}

int ParameterEditor::currentRow() const {
    const QModelIndex current = grid_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

QTableView* ParameterEditor::grid() const { return grid_; }

int ParameterEditor::rowCount() const { return model_->rowCount(); }

bool ParameterEditor::saveWorkingCopy() {
    // A failed write is queued as a message instead of thrown. The change stays in the model, so
    // the next stored cell tries to write the whole copy again.
    try {
        model_->copy().save();
        return true;
    } catch (const std::exception& e) {
        tellLater(e.what(), Icon::Stop, Title::MainCaption);
        return false;
    }
}

void ParameterEditor::tellLater(std::string text, Icon icon, Title title) {
    // A refusal is told once, however many ways the cell was left at once.
    for (const Pending& p : pending_)
        if (p.text == text && p.icon == icon && p.title == title) return;
    // Only the first message of a batch starts the timer. When finishCell() or a button has
    // already shown the batch, the timer finds an empty list and shows nothing.
    if (pending_.empty()) QTimer::singleShot(0, this, &ParameterEditor::tellPending);
    pending_.push_back({std::move(text), icon, title});
}

void ParameterEditor::tellPending() {
    std::vector<Pending> now;
    // The list is emptied before anything is shown, so a message queued meanwhile starts a new
    // batch instead of changing the list being walked.
    now.swap(pending_);
    for (const Pending& p : now) notifier().message(p.text, p.icon, p.title);
}

// The order matters: mayLeaveCell() looks at the text still in the open editor, and only a text it
// accepts is committed by finishCell(). Buttons that move or add rows use both; deleting, saving,
// leaving and printing use finishCell() alone and so do not stop at a blank deduction cell.
bool ParameterEditor::leaveCell() { return mayLeaveCell() && finishCell(); }

bool ParameterEditor::finishCell() {
    // Committing hands the text to storeCell(), which sets refused_ when the text cannot stand;
    // the result below reads that.
    grid_->commitOpenEditor();
    tellPending();
    return !refused_;
}

void ParameterEditor::keepInCell(const QModelIndex& cell) {
    // Put off until the current event is done, since the cell is still being left when this is
    // called. The persistent index follows its row if rows shift meanwhile and turns invalid if
    // the row goes, in which case nothing happens. An editor still open in the cell keeps its text
    // and only gets the focus back.
    QTimer::singleShot(0, this, [this, cell = QPersistentModelIndex(cell)] {
        if (!cell.isValid()) return;
        if (delegate_->openIndex() == QModelIndex(cell)) {
            delegate_->openEditor()->setFocus();
            return;
        }
        grid_->enter(cell);
    });
}

void ParameterEditor::cellEntered(const QModelIndex& cell) { enteredCell_ = cell; }

void ParameterEditor::currentMoved(const QModelIndex& current) {
    // Both marks belong to the current cell alone. Once another cell is current, the blank
    // deduction test no longer counts the old one as entered and its refused text is dropped.
    if (QModelIndex(enteredCell_) != current) enteredCell_ = QPersistentModelIndex();
    if (refused_ && QModelIndex(refused_->cell) != current) refused_.reset();
}

void ParameterEditor::cellReverted() { refused_.reset(); }

std::optional<QString> ParameterEditor::refusedText(const QModelIndex& cell) const {
    if (refused_ && QModelIndex(refused_->cell) == cell) return refused_->text;
    return std::nullopt;
}

void ParameterEditor::storeCell(int row, int column, const QString& typed) {
    if (row < 0 || row >= model_->rowCount()) return;
    const QModelIndex cell = model_->index(row, column);
    // The earlier refusal goes before the new text is looked at, so typing back exactly what the
    // cell holds also clears it, although the next test then returns without storing.
    if (refusedText(cell)) refused_.reset();
    // A cell passed through without typing keeps what it holds untested.
    if (typed == model_->text(row, column)) return;
    if (std::optional<std::string> why = refusalOf(column, typed)) {
        // Nothing is stored; the cell shows the text as typed until it is
        // corrected.
        refused_ = Refused{cell, typed};
        tellLater(std::move(*why), Icon::Stop, Title::Application);
        keepInCell(cell);
        return;
    }
    const FieldDef& f = model_->field(column);
    const uint8_t ld = model_->languageDriver();
    Value value;
    if (f.isNumeric()) {
        value = numberFor(f, numberFromText(typed));
    } else {
        // The result can be read without a check: refusalOf() has just made the same conversion
        // and would have refused a text for which it gives nothing.
        std::string bytes = *textToTableExact(typed, ld);
        if (column == 0 && member_.accountTest && !trimBlanks(bytes).empty()) {
            bool exists = false;
            try {
                exists = accountExists(workspace().companyFolder, bytes, ld);
                if (!exists) tellLater("NO Existe este Codigo Contable", Icon::Stop, Title::MainCaption);
            } catch (const std::exception& e) { tellLater(e.what(), Icon::Stop, Title::MainCaption); }
            // An account that does not exist, or whose lookup failed, leaves the cell blank
            // instead of holding the typed code. Unlike a refusal this is stored, and the focus
            // may move on. A code typed blank is not looked up at all.
            if (!exists) bytes.clear();
        }
        value = Value::text(bytes);
    }
    model_->setValue(row, column, std::move(value));
    // Each stored cell writes the working copy at once; the parameter table itself waits for
    // save().
    saveWorkingCopy();
}

std::optional<std::string> ParameterEditor::refusalOf(int column, const QString& text) const {
    const FieldDef& f = model_->field(column);
    if (!f.isNumeric()) {
        // The conversion comes first, for every text column. Only a set's editor goes on to test
        // the concept, with the blanks around it taken off.
        if (!textToTableExact(text, model_->languageDriver())) return unstorableTextMessage(text);
        if (entry_ && f.name == "CPT") return conceptRefusal(text.trimmed().toStdString());
        return std::nullopt;
    }
    // The share of an amount that goes to one side: 0 to 100 per cent.
    if (FieldDef::upper(f.name) != "PORCENTA") return std::nullopt;
    const Decimal share = numberFromText(text);
    // Both ends are allowed: 0 and 100 pass, while -1 and 100.5 are refused. Other numeric fields
    // never get this far.
    if (share >= Decimal() && share <= Decimal::fromInt(100)) return std::nullopt;
    return "El porcentaje " + text.trimmed().toStdString() + " no está entre 0 y 100";
}

bool ParameterEditor::mayLeaveCell() {
    const QModelIndex current = grid_->currentIndex();
    if (!current.isValid()) return true;
    const bool open = delegate_->openIndex() == current;
    const QString text = open ? delegate_->openText() : model_->text(current.row(), current.column());
    // A refused text keeps the cell until it is corrected.
    const std::optional<QString> typed = open ? std::optional(text) : refusedText(current);
    // The text of an open editor is tested as it stands, and a closed cell with a refused text is
    // tested again. A closed cell without one is not tested, so values loaded from the table do
    // not hold the user back.
    if (std::optional<std::string> why = typed ? refusalOf(current.column(), *typed) : std::nullopt) {
        tellLater(std::move(*why), Icon::Stop, Title::Application);
        keepInCell(current);
        return false;
    }
    // A blank deduction is refused on leaving a cell the user went into; a
    // cell that a button made current was never entered.
    if (current.column() != deductionColumn_ || QModelIndex(enteredCell_) != current) return true;
    if (!text.trimmed().isEmpty()) return true;
    tellLater("Esta Columna NO Tiene un Nombre Válido", Icon::Stop, Title::Application);
    keepInCell(current);
    return false;
}

void ParameterEditor::pressedF4(int column) {
    // A set's editor is found by its own name.
    if (entry_ && column == 0) {
        // The set's editor passes its stem, not the member's routing code, which the branch below
        // uses.
        AccountPicker::open(context(), QString::fromStdString(names_.stem), this);
        return;
    }
    // Without a routing code F4 does nothing. With one it works in the account column, and in the
    // 1001 editor also in the second column.
    if (!member_.routingCode) return;
    const bool accountCell = column == 0;
    const bool conceptCell = column == 1 && member_.kind == EditorKind::Format1001;
    if (!accountCell && !conceptCell) return;
    AccountPicker::open(context(), QString::fromLatin1(member_.routingCode), this);
}

void ParameterEditor::takeAccountCode(const QString& code) {
    const int row = currentRow();
    if (row < 0) return;
    const QModelIndex cell = model_->index(row, 0);
    if (grid_->currentIndex() != cell) grid_->setCurrentIndex(cell);
    // The cell needs an open editor before the text can be put into it. The code goes into that
    // editor and not into the model, so it passes through storeCell() and its tests like typed
    // text. With no current row the code is dropped.
    if (delegate_->openIndex() != cell) grid_->edit(cell);
    delegate_->setOpenText(code);
}

void ParameterEditor::moveTo(int row) {
    const QModelIndex current = grid_->currentIndex();
    // Remembered because the column is lost once no cell is current; coming back from past the
    // last row then lands in the same column.
    if (current.isValid()) lastColumn_ = current.column();
    const int column = lastColumn_;
    // Any row outside the table means that no cell is current. This also covers an empty table,
    // where first() asks for row 0 and last() for row -1.
    if (row < 0 || row >= model_->rowCount()) {
        grid_->setCurrentIndex(QModelIndex());
        grid_->clearSelection();
    } else {
        grid_->setCurrentIndex(model_->index(row, column));
        grid_->scrollTo(grid_->currentIndex());
    }
    grid_->viewport()->update();
}

void ParameterEditor::focusAccountCell() {
    const int row = currentRow();
    if (row < 0) {
        grid_->setFocus();
        return;
    }
    grid_->enter(model_->index(row, 0));
}

void ParameterEditor::setMustSave(bool mustSave) {
    // After a deletion neither adding nor leaving is possible until a save has gone through.
    nuevo_->setEnabled(!mustSave);
    salir_->setEnabled(!mustSave);
}

void ParameterEditor::first() {
    if (!leaveCell()) return;
    moveTo(0);
}

void ParameterEditor::previous() {
    if (!leaveCell()) return;
    // With five rows, going back from past the end gives row 4, and going back from row 0 stays
    // there.
    const int row = currentRow();
    // From past the last row, back to the last one.
    moveTo(row < 0 ? model_->rowCount() - 1 : std::max(0, row - 1));
}

void ParameterEditor::next() {
    if (!leaveCell()) return;
    const int row = currentRow();
    // Already past the last row, so there is nothing further to move to.
    if (row < 0) return;
    // From the last row, past it: no row is current.
    moveTo(row + 1);
}

void ParameterEditor::last() {
    if (!leaveCell()) return;
    moveTo(model_->rowCount() - 1);
}

void ParameterEditor::addRow() {
    if (!leaveCell()) return;
    // The blank row is added to the working copy alone; the parameter table gets it only through
    // save().
    const int row = model_->appendBlank();
    saveWorkingCopy();
    tellPending();
    grid_->setCurrentIndex(model_->index(row, 0));
    focusAccountCell();
}

void ParameterEditor::deleteRow() {
    // Uses finishCell() and not leaveCell(), so a row with a blank deduction can still be deleted.
    const bool stored = finishCell();
    const int row = currentRow();
    // A refused text goes with the row that holds it.
    if (!stored && refused_->cell.row() != row) return;
    refused_.reset();
    if (row < 0) return;
    // The code, and for a set the shown values, are copied before the row is marked deleted, since
    // they are needed afterwards to find the row in the parameter table.
    const std::string code(model_->value(row, 0).asText());
    // A later set's account may stand on several rows: only this one goes.
    std::vector<std::pair<std::string, Value>> shown;
    if (member_.kind == EditorKind::SetColumns)
        for (size_t f = 0; f < member_.fields.size(); ++f)
            shown.emplace_back(member_.fields[f], model_->value(row, static_cast<int>(f)));
    model_->markDeleted(row);
    saveWorkingCopy();
    tellPending();
    try {
        // By account, all rows with the code go from the table; with the shown values, only a row
        // that matches them.
        if (shown.empty()) deleteAccountRows(tablePath(), member_.fields[0], code);
        else deleteMatchingRow(tablePath(), shown);
    } catch (const std::exception& e) { tellFailure(notifier(), e); }
    // The position is kept, or the last row taken when it lies past the end: deleting at position
    // 4 with four rows left makes row 3 current.
    if (model_->rowCount() > 0) grid_->setCurrentIndex(model_->index(std::min(row, model_->rowCount() - 1), 0));
    focusAccountCell();
    setMustSave(true);
}

bool ParameterEditor::rowsMayBeSaved() {
    // Rows marked deleted are left out, so they cannot hold up a save. An editor with neither an
    // entry nor the correspondence has no checks here and always passes.
    const Table rows = model_->copy().visible();
    std::vector<std::string> problems;
    if (entry_) problems = setParameterProblems(workspace(), *entry_, rows);
    else if (names_.correspondence) problems = correspondenceProblems(rows);
    if (problems.empty()) return true;
    notifier().message(problemsText(problems), Icon::Stop, Title::Application);
    return false;
}

void ParameterEditor::save() {
    if (!finishCell()) return;
    StoredTable& copy = model_->copy();
    const std::string code = member_.fields[0];
    // A reference into the run, not a copy: the flag set here is the one leave() reads, and the
    // 1001 and 1043 editors share it.
    bool& continuar = context().run->continuar;
    try {
        switch (member_.kind) {
            case EditorKind::Family1002:
            case EditorKind::SetColumns:
                if (anyBlank(copy, code)) {
                    notifier().message(kBlankAccountCode, Icon::Stop, Title::Application);
                    return;
                }
                break;
            case EditorKind::Format1001:
                continuar = true;
                if (anyBlank(copy, "deducion")) {
                    notifier().message(kMissingDeduction, Icon::Stop, Title::Application);
                    // Lowers the flag but does not stop the save, which goes on to the row checks.
                    // The rows can be written with deductions missing, and leave() then keeps the
                    // editor open. The flag is raised again at the start of each 1001 save.
                    continuar = false;
                }
                if (continuar && anyBlank(copy, code)) {
                    notifier().message(kBlankAccountCode, Icon::Stop, Title::Application);
                    return;
                }
                break;
            case EditorKind::Format1043:
                // Warned once: later saves skip the test while the flag stays down.
                if (continuar && anyBlank(copy, "deducion")) {
                    notifier().message(kMissingDeduction, Icon::Stop, Title::Application);
                    continuar = false;
                }
                break;
            case EditorKind::Plain:
            case EditorKind::Format1044: break;
        }
        if (!rowsMayBeSaved()) return;
        // The runs of the company read the table; a busy company keeps the
        // rows as typed, still to be saved.
        const auto lock = holdCompany(workspace().companyFolder, workspace().companyCode, notifier());
        // The lock lives to the end of the try block, so the table is written while it is held.
        // The checks above run before it is asked for.
        if (!lock) return;
        saveParameters(tablePath(), copy, loaded_);
    } catch (const std::exception& e) {
        tellFailure(notifier(), e);
        return;
    }
    // Reached only after the table has been written. Every earlier return leaves the buttons as a
    // deletion left them.
    setMustSave(false);
}

void ParameterEditor::leave() {
    if (!finishCell()) return;
    // Leaving removes the blank rows from the table the company's runs read
    // and packs it: a busy company keeps the editor open, as a save does.
    const auto lock = holdCompany(workspace().companyFolder, workspace().companyCode, notifier());
    if (!lock) return;
    const std::string code = member_.fields[0];
    // The working copy loses its blank rows too, except in the plain editors
    // and 1044, whose copy keeps them for the next look.
    const bool copyToo = keepsCompactCopy(member_.kind) || member_.kind == EditorKind::Format1043;
    try {
        if (copyToo && markBlankDeleted(model_->copy(), code)) {
            // The copy is written before the model is reloaded, because its rows were marked
            // without the model's part in it. If no row was blank, neither step is needed.
            model_->copy().save();
            model_->reload();
        }
        deleteAccountRows(tablePath(), code, "");
    } catch (const std::exception& e) {
        tellFailure(notifier(), e);
        return;
    }
    // Tested after the blank rows are gone, so an editor that stays open shows the cleaned rows.
    // Only a later 1001 save with all deductions filled, or a new opening of a 1001 or 1043
    // editor, raises the flag again.
    if (member_.kind == EditorKind::Format1001 && !context().run->continuar) {
        notifier().message(
            std::string("Por Favor Revisar que la columna MONTO BASE Contenga un ÚNICO VALOR para cada CPT") +
                kLineBreak + "            ó Algunos Códigos NO tienen Asignado el Tipo de DEDUCCIÓN",
            Icon::Stop, Title::Application);
        if (model_->rowCount() > 0 && currentRow() < 0) grid_->setCurrentIndex(model_->index(0, 0));
        return;
    }
    closeWindow();
}

void ParameterEditor::closeWindow() {
    try {
        // Runs under the company lock that leave() still holds.
        packTable(tablePath());
        // Only the editors of 1001 to 1012 compact their working copy.
        if (keepsCompactCopy(member_.kind)) {
            StoredTable& copy = model_->copy();
            // The counts differ only when deleted rows are still in the copy: 8 visible of 10
            // means packing, 10 of 10 leaves the file alone. A failure in this block is told, but
            // the window closes all the same.
            if (copy.visibleCount() != copy.rows().rowCount()) {
                copy.pack();
                copy.save();
            }
        }
    } catch (const std::exception& e) { tellFailure(notifier(), e); }
    // The order matters: without the flag closeEvent() would ignore the close, and forgetting the
    // editor and its name first keeps a new opening from finding a window on its way out.
    closing_ = true;
    forget();
    setObjectName(QString());
    closeScreen();
}

void ParameterEditor::print() {
    if (!finishCell()) return;
    const std::vector<std::string> columns(member_.printColumns.begin(), member_.printColumns.end());
    Table written;
    std::filesystem::path file;
    try {
        // Prints the working copy, so changes not yet saved to the parameter table are included.
        // The table filled here is also what the preview shows.
        file = writeParameterPrint(resolveFile(workspace().companyFolder, names_.print + ".XLS"), model_->copy(),
                                   columns, &written);
    } catch (const std::exception& e) {
        tellFailure(notifier(), e);
        return;
    }
    const std::string name = names_.print + ".XLS";
    notifier().message("Se Generó el Reporte en Excel llamado " + name, Icon::Information, Title::Application);
    QStringList captions;
    for (const char* c : member_.printCaptions) captions << QString::fromUtf8(c);
    PrintPreview::show(written, captions, file, QString::fromStdString(name), notifier(), window());
}

}  // namespace quenara
