/*
 * Shows and edits the header record of one format, and stores it both in the company's table and
 * as a DBF copy in the output folder. open finds the table, creates it where needed and builds the
 * screen; load fills the boxes from the first visible row, and enterState then locks or opens
 * them. An empty table starts in Entry, a filled one in Viewing, from which edit leads to Editing.
 * save checks the dates, takes the company lock and calls store, which reads the table again
 * instead of trusting what was loaded. loadedFormat_ and loadedConcept_ carry stored values that
 * the boxes cannot change or the buttons cannot show.
 */
#include "HeaderEditor.h"

#include <QButtonGroup>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyle>

#include "AmountBox.h"
#include "CompanyLock.h"
#include "DateBox.h"
#include "DbfWriter.h"
#include "FileNames.h"
#include "FormatRegistry.h"
#include "Layouts.h"
#include "SetSettings.h"
#include "TableError.h"

namespace quenara {
namespace {

// Positions of the header's first ten columns, which the screen maps by place.
enum Column : size_t {
    // The values index table rows and the schema directly, so their order must match the table's.
    // Code that reads by them first makes sure the table has at least kColumns columns.
    Ano,
    Codcpt,
    Formato,
    Version,
    Numenvio,
    Fecenvio,
    Fecinicial,
    Fecfinal,
    Valortotal,
    Cantreg,
    kColumns
};

// A null gives an empty box, which the user can tell apart from a stored 0.
QString numberText(const Value& v) {
    if (v.isNull()) return {};
    return QString::fromStdString(v.asNumber().toString());
}

QString totalText(const Value& v) {
    if (v.isNull()) return {};
    Decimal d = v.asNumber();
    // An amount that two decimals can hold gets the grouped picture, 1234.5 as 1,234.50. One with
    // more decimals, such as 1234.567, is shown in full without grouping, because the picture
    // would hide digits.
    return d.rounded(2) == d ? AmountBox::format(d) : QString::fromStdString(d.toString());
}

// The time of a datetime is dropped, since the date boxes hold only a day.
Date dateOf(const Value& v) {
    if (v.kind() == Value::Kind::DateTime) return Date{v.asDateTime().julianDay};
    return v.asDate();
}

// A date for the column's own type: a datetime column holds it at 00:00:00.
Value dateFor(const FieldDef& f, Date d) {
    if (f.type == 'T') return Value::dateTime(DateTime{d.julianDay, 0});
    return Value::date(d);
}

QLineEdit* numberBox(QWidget* parent, const char* name, int width) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setMaxLength(width);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Short columns still get a box six digits wide: width 4 takes four characters in the room of
    // six.
    const int chars = std::max(width, 6);
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('9'))) + 16);
    return box;
}

}  // namespace

// Formats without a header are skipped. Each member points at the registry's own entry instead of
// copying it.
std::vector<HeaderMember> headerMembers() {
    std::vector<HeaderMember> members;
    for (const FormatEntry& e : formats())
        if (e.hasHeader()) members.push_back({e.number, e.headerCaption, &e});
    return members;
}

std::optional<HeaderMember> headerMember(int format) { return headerMember("", format); }

// Gives nullopt both for a format the set does not have and for one that has no header.
std::optional<HeaderMember> headerMember(std::string_view set, int format) {
    const FormatEntry* e = findFormat(set, format);
    if (!e || !e->hasHeader()) return std::nullopt;
    return HeaderMember{e->number, e->headerCaption, e};
}

// Format 1001 gives "enca1001.dbf".
std::string headerCopyName(int format) { return "enca" + std::to_string(format) + ".dbf"; }

// Named from the entry's stem, like the stored table itself; store() uses this one.
std::string headerCopyName(const FormatEntry& entry) { return "enca" + entry.stem() + ".dbf"; }

// Takes the number at the start of the text and ignores what follows: " -12.5x" gives -12.5, "7."
// gives 7, and "abc" or an empty text gives 0. A second point ends the number, so "1.2.3" gives
// 1.2.
Decimal numberFromText(const QString& text) {
    const std::string s = text.toStdString();
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    std::string number;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) number += s[i++];
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9') {
            number += s[i];
            digits = true;
        } else if (s[i] == '.' && !point) {
            number += s[i];
            point = true;
        } else {
            break;
        }
    }
    // A sign or a point alone is not a number and counts as 0.
    if (!digits) return Decimal();
    if (number.back() == '.') number.pop_back();
    // What parse does not accept, whether it answers with nullopt or throws, becomes 0, so a save
    // is not stopped by it.
    try {
        return Decimal::parse(number).value_or(Decimal());
    } catch (...) { return Decimal(); }
}

Value numberFor(const FieldDef& f, Decimal d) {
    // The number is rounded to the column's decimals, but to no more than Decimal itself holds:
    // with 2 decimals 12.341 becomes 12.34.
    return Value::number(d.rounded(std::min(f.decimals, Decimal::kScale)));
}

// Returns nullptr without a word when the format has no header in the workspace's set, and after
// telling the failure when the table cannot be created, read or used.
HeaderEditor* HeaderEditor::open(const ScreenContext& context, int format) {
    const std::optional<HeaderMember> member = headerMember(context.workspace.formatSet, format);
    if (!member) return nullptr;
    try {
        auto file = resolveFile(context.workspace.companyFolder, headerTableName(member->entry->stem()));
        // Start-up provisions the first edition's; a later set's comes with
        // its first header.
        if (!member->entry->set.empty() && !findFile(context.workspace.companyFolder, file.filename().string()))
            StoredTable::create(file, headerTableSchema()).save();
        // The column count is checked before the constructor runs, because that reads the schema
        // by position as far as Cantreg.
        StoredTable stored = StoredTable::load(file);
        if (stored.rows().columnCount() < kColumns)
            throw TableError(file, "la tabla de encabezado no tiene las columnas esperadas");
        return new HeaderEditor(context, *member, file, stored);
    } catch (const std::exception& e) {
        tellFailure(context.notifier, e);
        return nullptr;
    }
}

// `stored` serves only while the screen is built, for the box widths and the first row;
// refreshFigures and store read the file at table_ again.
HeaderEditor::HeaderEditor(const ScreenContext& context, const HeaderMember& member, std::filesystem::path table,
                           const StoredTable& stored)
    : Screen(context), member_(member), table_(std::move(table)) {
    setObjectName(QStringLiteral("encab%1").arg(member.format));
    setWindowTitle(QString::fromUtf8(member.caption));
    const Schema& schema = stored.rows().schema();

    // Each box takes no more characters than its column is long.
    ano_ = numberBox(this, "ano", schema[Ano].length);
    formato_ = numberBox(this, "formato", schema[Formato].length);
    version_ = numberBox(this, "version", schema[Version].length);
    numenvio_ = numberBox(this, "numenvio", schema[Numenvio].length);
    // Thousands separators need room beyond the column's length: 18 places get 18 + 18 / 3 = 24
    // characters. With less, the box would cut off the end of a long grouped total.
    valortotal_ = numberBox(this, "valortotal", schema[Valortotal].length + schema[Valortotal].length / 3);
    cantreg_ = numberBox(this, "cantreg", schema[Cantreg].length);

    auto* options = new QWidget(this);
    options->setObjectName(QStringLiteral("selector"));
    insercion_ = new QRadioButton(QString::fromUtf8("Inserción"), options);
    insercion_->setObjectName(QStringLiteral("insercion"));
    reemplazo_ = new QRadioButton(QStringLiteral("Reemplazo"), options);
    reemplazo_->setObjectName(QStringLiteral("reemplazo"));
    selector_ = new QButtonGroup(this);
    // The ids are the codes stored in the Codcpt column. With neither button checked, checkedId()
    // is -1.
    selector_->addButton(insercion_, 1);
    selector_->addButton(reemplazo_, 2);
    auto* optionsLayout = new QHBoxLayout(options);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    optionsLayout->addWidget(insercion_);
    optionsLayout->addWidget(reemplazo_);
    optionsLayout->addStretch();

    fecenvio_ = new DateBox(this);
    fecenvio_->setObjectName(QStringLiteral("fecenvio"));
    fecinicial_ = new DateBox(this);
    fecinicial_->setObjectName(QStringLiteral("fecinicial"));
    fecfinal_ = new DateBox(this);
    fecfinal_->setObjectName(QStringLiteral("fecfinal"));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(8);
    // The order here is the order on the screen from the top down.
    const std::pair<const char*, QWidget*> rows[] = {
        {"Año", ano_},
        {"Concepto", options},
        {"Formato", formato_},
        {"Versión", version_},
        {"Número de envio", numenvio_},
        {"Fecha de envio", fecenvio_},
        {"Fecha Inicial", fecinicial_},
        {"Fecha Final", fecfinal_},
        {"Valor Total", valortotal_},
        {"Cantidad de Registros", cantreg_},
    };
    int r = 0;
    for (const auto& [label, box] : rows) {
        auto* l = new QLabel(QString::fromUtf8(label), this);
        l->setBuddy(box);
        grid->addWidget(l, r, 0);
        grid->addWidget(box, r, 1, Qt::AlignLeft);
        ++r;
    }
    grid->setColumnStretch(1, 1);

    editar_ = new QPushButton(QStringLiteral("Editar"), this);
    editar_->setObjectName(QStringLiteral("editar"));
    guardar_ = new QPushButton(QStringLiteral("Guardar"), this);
    guardar_->setObjectName(QStringLiteral("guardar"));
    connect(editar_, &QPushButton::clicked, this, &HeaderEditor::edit);
    connect(guardar_, &QPushButton::clicked, this, &HeaderEditor::save);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(editar_);
    buttons->addWidget(guardar_);

    // Tab follows the screen from the top down; the locked boxes take no focus.
    const std::vector<QWidget*> tabOrder = {ano_,      insercion_,  reemplazo_, version_, numenvio_,
                                            fecenvio_, fecinicial_, fecfinal_,  editar_,  guardar_};
    // Each widget is placed right after the one before it, so the calls must run in list order.
    for (size_t i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->addLayout(grid);
    layout->addSpacing(10);
    layout->addLayout(buttons);

    // The caption is long; the child window shows it whole.
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 140);

    // Comes after all boxes and buttons exist, since load ends in enterState, which touches nearly
    // all of them. The visible table is a temporary, so load copies the values it keeps.
    load(stored.visible());
    // With `this` as the context object the connection ends with the screen. Runs of other formats
    // are ignored.
    connect(&context.run->events, &ScreenEvents::generatorEnded, this, [this](int format) {
        if (format == member_.format) refreshFigures();
    });
}

// Takes over the total and the count a generator has just stored and touches no other box, so what
// the user is typing stays.
void HeaderEditor::refreshFigures() {
    try {
        const Table visible = StoredTable::load(table_).visible();
        // A table now without a visible row, or with too few columns, leaves the figures as they
        // were.
        if (visible.empty() || visible.columnCount() < kColumns) return;
        valortotal_->setText(totalText(visible.at(0, Valortotal)));
        cantreg_->setText(numberText(visible.at(0, Cantreg)));
    } catch (const std::exception& e) { tellFailure(notifier(), e); }
}

// The boxes are filled before enterState in both branches, because enterState records their
// content as the unchanged state.
void HeaderEditor::load(const Table& visible) {
    if (visible.empty()) {
        formato_->setText(QString::number(member_.format));
        // No row exists to take these from; the concept falls back to 1, the same as the button
        // checked below.
        loadedFormat_ = Value::number(member_.format);
        loadedConcept_ = Value::number(1);
        insercion_->setChecked(true);
        // Only the header of a later set gets proposed values; otherwise the remaining boxes start
        // empty.
        if (!member_.entry->set.empty()) proposeSetHeader();
        enterState(State::Entry);
        return;
    }
    auto row = visible.row(0);
    ano_->setText(numberText(row[Ano]));
    formato_->setText(numberText(row[Formato]));
    version_->setText(numberText(row[Version]));
    numenvio_->setText(numberText(row[Numenvio]));
    valortotal_->setText(totalText(row[Valortotal]));
    cantreg_->setText(numberText(row[Cantreg]));
    fecenvio_->setDate(dateOf(row[Fecenvio]));
    fecinicial_->setDate(dateOf(row[Fecinicial]));
    fecfinal_->setDate(dateOf(row[Fecfinal]));
    // Kept as stored, because save writes the format back unchanged, and the concept too when no
    // button is checked.
    loadedConcept_ = row[Codcpt];
    loadedFormat_ = row[Formato];
    const Decimal stored = row[Codcpt].asNumber();
    // Any other code, or a null, checks neither button, so the screen does not show a concept the
    // table does not hold. store() then writes the stored code back unless the user picks one.
    if (!row[Codcpt].isNull() && stored == Decimal::fromInt(1)) insercion_->setChecked(true);
    else if (!row[Codcpt].isNull() && stored == Decimal::fromInt(2)) reemplazo_->setChecked(true);
    enterState(State::Viewing);
}

// Puts a starting header into the boxes only; nothing reaches the table before a save. For tax
// year 2011 it proposes year 2012 and the period 2011-01-01 to 2011-12-31, with today as the
// sending date.
void HeaderEditor::proposeSetHeader() {
    const int year = workspace().taxYear;
    // The information of a tax year is sent the year after.
    ano_->setText(QString::number(year + 1));
    // Settings that cannot be read do not stop the proposal: the version comes from the registry
    // entry instead, and the failure is told.
    try {
        version_->setText(QString::number(formatSettings(workspace(), *member_.entry).version));
    } catch (const std::exception& e) {
        version_->setText(QString::number(member_.entry->version));
        tellFailure(notifier(), e);
    }
    numenvio_->setText(QStringLiteral("1"));
    const QDate today = QDate::currentDate();
    fecenvio_->setDate(Date::fromYmd(today.year(), today.month(), today.day()));
    fecinicial_->setDate(Date::fromYmd(year, 1, 1));
    fecfinal_->setDate(Date::fromYmd(year, 12, 31));
}

// Sets what can be typed, pressed and focused in a state. It runs once from load and once more
// from edit, so Editing is entered at most once per screen.
void HeaderEditor::enterState(State state) {
    state_ = state;
    const bool open = state != State::Viewing;
    for (QLineEdit* box : {ano_, version_, numenvio_}) {
        box->setReadOnly(!open);
        // Free text when entering; numbers once the boxes hold the stored ones.
        if (state == State::Editing)
            box->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^ *[+-]?[0-9]*\\.?[0-9]*$")), box));
    }
    for (DateBox* box : {fecenvio_, fecinicial_, fecfinal_}) box->setReadOnly(!open);
    insercion_->setEnabled(open);
    reemplazo_->setEnabled(open);
    // Locked in every state: the format belongs to the screen, and the total and the count are the
    // generator's.
    for (QLineEdit* box : {formato_, valortotal_, cantreg_}) {
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
    }
    editar_->setEnabled(state == State::Viewing);
    guardar_->setEnabled(open);
    if (open) ano_->setFocus();
    else editar_->setFocus();
    // The snapshot escape() compares with. It is taken after the boxes are filled, so proposed
    // values do not count as the user's changes.
    shownOnEntry_ = entered();
    // The style sheet's read-only rule is applied anew.
    for (QLineEdit* box : findChildren<QLineEdit*>()) {
        box->style()->unpolish(box);
        box->style()->polish(box);
    }
}

// Joins all that the user can change into one string for comparison. The total and the count are
// left out, so a refresh by the generator does not look like an edit.
QString HeaderEditor::entered() const {
    QStringList texts;
    for (const QLineEdit* box :
         std::initializer_list<const QLineEdit*>{ano_, version_, numenvio_, fecenvio_, fecinicial_, fecfinal_})
        texts << box->text();
    texts << QString::number(selector_->checkedId());
    // The null character keeps the boxes apart: without a separator "1" and "23" would compare
    // equal to "12" and "3".
    return texts.join(QChar(0));
}

bool HeaderEditor::escape() {
    // The question comes only when something differs from the snapshot. A "no" keeps the screen
    // open, and the key still counts as handled.
    if (state_ != State::Viewing && entered() != shownOnEntry_ && !notifier().ask(kCloseUnsaved)) return true;
    closeScreen();
    return true;
}

void HeaderEditor::edit() {
    // In any other state a second call would take a new snapshot and lose track of the changes
    // made so far.
    if (state_ == State::Viewing) enterState(State::Editing);
}

void HeaderEditor::save() {
    if (state_ == State::Viewing) return;
    // A date box holding what is not a date refuses the save, as an amount
    // out of range does: nothing is stored and the box keeps what was typed.
    const std::pair<const char*, DateBox*> dates[] = {
        {"Fecha de envio", fecenvio_}, {"Fecha Inicial", fecinicial_}, {"Fecha Final", fecfinal_}};
    // The first refused box stops the save and gets the focus. An empty box passes, and is stored
    // as the empty date.
    for (const auto& [label, box] : dates)
        if (std::optional<QString> typed = box->untaken()) {
            notifier().message(std::string(label) + ": «" + typed->toStdString() +
                                   "» no es una fecha válida; digítela como año-mes-día, por ejemplo 2012-04-15",
                               Icon::Stop, Title::Application);
            box->setFocus();
            return;
        }
    try {
        // The header is read and written by the runs of the company; a busy
        // company keeps the screen open with what was typed.
        const auto lock = holdCompany(workspace().companyFolder, workspace().companyCode, notifier());
        // The lock lives until the end of the try block, so it covers the whole of store():
        // reading the table, saving it and writing the copy.
        if (!lock) return;
        store();
    } catch (const std::exception& e) {
        // After a failure the screen stays open with its content, so the user can try again.
        tellFailure(notifier(), e);
        return;
    }
    closeScreen();
}

// Writes the boxes into the table and then makes the DBF copy. Throws on failure, which save()
// reports.
void HeaderEditor::store() {
    StoredTable stored = StoredTable::load(table_);
    Table& rows = stored.rows();
    // The table was read anew and may have changed since open() checked it.
    if (rows.columnCount() < kColumns)
        throw TableError(table_, "la tabla de encabezado no tiene las columnas esperadas");
    const Schema& s = rows.schema();

    // Without a checked button the code loaded from the table is kept, even if it is neither 1 nor
    // 2.
    Value chosen = selector_->checkedId() == 1   ? Value::number(1)
                   : selector_->checkedId() == 2 ? Value::number(2)
                                                 : loadedConcept_;
    // Fills the ten mapped columns and leaves any further ones alone. The format, total and count
    // come from the caller, as they differ between a new row and stored ones.
    auto fill = [&](std::span<Value> row, const Value& formato, const Value& total, const Value& count) {
        // An empty box is stored as 0, not as null.
        row[Ano] = numberFor(s[Ano], numberFromText(ano_->text()));
        row[Codcpt] = chosen;
        row[Formato] = formato;
        row[Version] = numberFor(s[Version], numberFromText(version_->text()));
        row[Numenvio] = numberFor(s[Numenvio], numberFromText(numenvio_->text()));
        row[Fecenvio] = dateFor(s[Fecenvio], fecenvio_->date());
        row[Fecinicial] = dateFor(s[Fecinicial], fecinicial_->date());
        row[Fecfinal] = dateFor(s[Fecfinal], fecfinal_->date());
        row[Valortotal] = total;
        row[Cantreg] = count;
    };

    // The first row not marked as deleted, the same one load showed if the table has not changed.
    std::optional<size_t> first;
    for (size_t r = 0; r < rows.rowCount() && !first; ++r)
        if (!stored.deleted()[r]) first = r;

    if (!first) {
        // Starts from blanks for the whole schema, so columns past the tenth also get a value of
        // their type.
        std::vector<Value> row;
        for (const FieldDef& f : s.fields()) row.push_back(Table::blankOf(f));
        fill(row, numberFor(s[Formato], Decimal::fromInt(member_.format)),
             numberFor(s[Valortotal], numberFromText(valortotal_->text())),
             numberFor(s[Cantreg], numberFromText(cantreg_->text())));
        stored.append(std::move(row));
    } else {
        // The generator may have stored a newer total and count since the
        // screen opened: those of the table now are kept.
        const Value total = rows.at(*first, Valortotal);
        // Copied before the loop, because fill writes to the very row these come from.
        const Value count = rows.at(*first, Cantreg);
        // If the table holds several live rows, all of them receive the same header, with the
        // first one's total and count. Deleted rows keep their content.
        for (size_t r = 0; r < rows.rowCount(); ++r)
            if (!stored.deleted()[r]) fill(rows.row(r), loadedFormat_, total, count);
    }
    // The table is saved before the copy is made, so a copy that fails leaves the header stored,
    // and a later save writes the copy again.
    stored.save();
    // The copy repeats the whole table, deleted rows and their marks included, in the version of
    // the stored file.
    writeDbf(resolveFile(workspace().outputFolder, headerCopyName(*member_.entry)), stored.rows(), &stored.deleted(),
             DbfWriteOptions{stored.version()});
}

}  // namespace quenara
