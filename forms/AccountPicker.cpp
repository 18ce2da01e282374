/*
 * Shows the company's account directory as a two-column list, searches or filters it, and hands
 * the chosen code to an open parameter editor. open() reads the table and makes the picker, which
 * holds both the full list and the last filtered one; the model only points at the one shown.
 * Typing and BUSCAR move the current row through locate(), FILTRAR switches lists through
 * display(), and handBack() looks the editor up in the run. Typed text is turned into the table's
 * code page before it is compared.
 */
#include "AccountPicker.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include "AccountDirectory.h"
#include "ParameterEditor.h"

namespace quenara {

// One of the picker's lists, shown as stored text turned into Unicode.
class AccountListModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The table is not copied, so it must stay in place while it is shown. The reset makes the
    // view drop its current row, so callers set the position again afterwards.
    void setList(const Table* list) {
        beginResetModel();
        list_ = list;
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() || !list_ ? 0 : static_cast<int>(list_->rowCount());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || !list_ || role != Qt::DisplayRole) return {};
        return textFromTable(list_->at(static_cast<size_t>(index.row()), static_cast<size_t>(index.column())).asText(),
                             list_->languageDriver());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return section == 0 ? QString::fromUtf8("Código") : QString::fromUtf8("Descripción");
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

private:
    const Table* list_ = nullptr;
};

// Maps a first-edition routing code to its format number: "1003VRET" gives 1003. The match is
// exact, and 0 means the code is not in the table, which handBack() takes as a sign that the code
// is itself the editor's stem.
int AccountPicker::routedFormat(const QString& routingCode) {
    static const std::pair<const char*, int> routes[] = {
        {"1001COD", 1001},  {"1002VAB", 1002}, {"1003VRET", 1003}, {"1004VPAG", 1004}, {"1005VIMP", 1005},
        {"1006VIMP", 1006}, {"1007ING", 1007}, {"1008SAL", 1008},  {"1009SAL", 1009},  {"1010VAL", 1010},
        {"1011SAL", 1011},  {"1012VAL", 1012}, {"1043COD", 1043},
    };
    for (const auto& [code, format] : routes)
        if (routingCode == QLatin1String(code)) return format;
    return 0;
}

// A directory that cannot be read is reported and gives nullptr, before any window is made.
// Otherwise the picker is returned already shown; it deletes itself on closing, so the pointer is
// good only until then.
AccountPicker* AccountPicker::open(const ScreenContext& context, const QString& routingCode, QWidget* opener) {
    Table full;
    try {
        full = accountDirectory(context.workspace.companyFolder);
    } catch (const std::exception& e) {
        tellFailure(context.notifier, e);
        return nullptr;
    }
    auto* picker = new AccountPicker(context, routingCode, std::move(full), opener);
    picker->setWindowModality(Qt::ApplicationModal);
    picker->adjustSize();
    // Centred over the program's window.
    QWidget* main = opener ? opener->window() : nullptr;
    QRect area = main ? main->frameGeometry() : QRect();
    // Without an opener there is no frame to centre on, so the screen's work area is used.
    if (area.isEmpty() && picker->screen()) area = picker->screen()->availableGeometry();
    picker->move(area.center() - QPoint(picker->width() / 2, picker->height() / 2));
    picker->QDialog::show();
    picker->raise();
    picker->activateWindow();
    picker->search_->setFocus();
    return picker;
}

AccountPicker::AccountPicker(const ScreenContext& context, const QString& routingCode, Table full, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      context_(context),
      routingCode_(routingCode),
      full_(std::move(full)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("FRMF4MAE"));
    setWindowTitle(QStringLiteral("Directorio de Cuentas"));

    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("buscarf4"));
    auto* buscar = new QPushButton(QStringLiteral("BUSCAR"), this);
    buscar->setObjectName(QStringLiteral("buscar"));
    auto* filtrar = new QPushButton(QStringLiteral("FILTRAR"), this);
    filtrar->setObjectName(QStringLiteral("filtrar"));
    auto* aceptar = new QPushButton(QStringLiteral("ACEPTAR"), this);
    aceptar->setObjectName(QStringLiteral("aceptar"));
    // A dialog's buttons are otherwise auto-default, and Enter would press one of them; here
    // eventFilter() decides what Enter does.
    for (QPushButton* b : {buscar, filtrar, aceptar}) b->setAutoDefault(false);

    model_ = new AccountListModel(this);
    model_->setList(&full_);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setTabKeyNavigation(false);
    grid_->setSortingEnabled(false);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionsClickable(true);
    grid_->horizontalHeader()->setHighlightSections(false);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 8);
    // Room for a code of 18 digits, plus 16 pixels.
    grid_->setColumnWidth(0, grid_->fontMetrics().horizontalAdvance(QString(18, QLatin1Char('0'))) + 16);
    QPalette pal = grid_->palette();
    // The inactive colours are made equal to the active ones, so the current row stays as visible
    // when the view is drawn as inactive.
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        pal.setColor(QPalette::Inactive, role, pal.color(QPalette::Active, role));
    grid_->setPalette(pal);
    grid_->setMinimumSize(600, 380);

    connect(search_, &QLineEdit::textChanged, this, &AccountPicker::typed);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &AccountPicker::headerClicked);
    connect(buscar, &QPushButton::clicked, this, &AccountPicker::buscar);
    connect(filtrar, &QPushButton::clicked, this, &AccountPicker::filtrar);
    connect(aceptar, &QPushButton::clicked, this, &AccountPicker::aceptar);
    // Both widgets are watched because each would otherwise receive Enter and Escape itself before
    // the dialog does.
    search_->installEventFilter(this);
    grid_->installEventFilter(this);

    auto* top = new QHBoxLayout;
    top->addWidget(search_, 1);
    top->addWidget(buscar);
    top->addWidget(filtrar);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(aceptar);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 10);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    layout->addLayout(bottom);

    // The first row is current from the start, so accepting at once hands back its code; an empty
    // directory has no current row.
    setPosition(full_.empty() ? std::nullopt : std::optional<size_t>(0));
}

AccountPicker::~AccountPicker() = default;

const Table& AccountPicker::currentList() const { return showingFiltered_ ? filtered_ : full_; }

int AccountPicker::position() const {
    const QModelIndex current = grid_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Accepts no row, or one past the end, as "none current". A filter that finds nothing can
// therefore ask for row 0 and end up without a selection.
void AccountPicker::setPosition(std::optional<size_t> row) {
    if (row && *row < currentList().rowCount()) {
        const QModelIndex cell = model_->index(static_cast<int>(*row), 0);
        grid_->setCurrentIndex(cell);
        grid_->scrollTo(cell);
    } else {
        // Past the last row: none is current.
        grid_->setCurrentIndex(QModelIndex());
        grid_->clearSelection();
    }
    grid_->viewport()->update();
}

// Moves to the first row whose value begins with the typed text, looking in column 0 or 1 of the
// list on show according to searchField_. With the code column chosen, "1105" stops at the first
// code starting with 1105. Blanks around the text are not part of the prefix.
void AccountPicker::locate(const QString& text) {
    // No stored value begins with a character the chart's code page lacks.
    const std::optional<std::string> bytes = textToTableExact(text, languageDriver());
    if (!bytes) {
        setPosition(std::nullopt);
        return;
    }
    const std::string prefix(trimBlanks(*bytes));
    setPosition(firstRowStartingWith(currentList(), searchField_ == SearchField::Codigo ? 0 : 1, prefix));
}

void AccountPicker::typed(const QString& text) { locate(text); }

// Choosing a column does not search again; it takes effect at the next typing or BUSCAR.
void AccountPicker::headerClicked(int section) {
    searchField_ = section == 0 ? SearchField::Codigo : SearchField::Nombre;
}

void AccountPicker::buscar() {
    // A blank search box leaves the current row alone here, whereas clearing the box by typing
    // still goes through locate().
    if (trimBlanks(textToTable(search_->text(), languageDriver())).empty()) return;
    locate(search_->text());
}

// Switches between the two lists and sets the row. On leaving the filtered list its row is kept,
// so leaving it at row 7 lets filtrar() return to row 7. This must come before setList(), whose
// reset loses the current row.
void AccountPicker::display(bool filtered, std::optional<size_t> row) {
    if (showingFiltered_ && !filtered) {
        const int at = position();
        filteredPosition_ = at < 0 ? std::nullopt : std::optional<size_t>(static_cast<size_t>(at));
    }
    showingFiltered_ = filtered;
    model_->setList(filtered ? &filtered_ : &full_);
    setPosition(row);
}

// The parsed text decides among three outcomes: back to the full list, a new filtered list, or the
// earlier filtered list again. Filters are built from full_, so a new one does not narrow the
// previous result.
void AccountPicker::filtrar() {
    const AccountFilter filter = parseAccountFilter(textToTable(search_->text(), languageDriver()),
                                                    codePageOf(languageDriver()));
    switch (filter.kind) {
        case AccountFilter::Kind::Clear: display(false, 0); break;
        case AccountFilter::Kind::Build:
            // The model points at filtered_, so it is detached before that table is replaced. The
            // view then has no row, and display() starts the new list at its top.
            if (showingFiltered_) model_->setList(nullptr);
            // A term with a character the chart's code page lacks is in no row.
            filtered_ = textToTableExact(search_->text(), languageDriver())
                            ? filterAccounts(full_, filter.terms)
                            : Table(full_.schema(), full_.languageDriver());
            // Set even when no row matched: an empty result is also a list to come back to.
            hasFiltered_ = true;
            display(true, 0);
            break;
        case AccountFilter::Kind::KeepPrevious:
            // The previous filtered list as it was left; before any filter
            // the list shown stays as it is.
            if (hasFiltered_ && !showingFiltered_) display(true, filteredPosition_);
            break;
    }
    grid_->setFocus();
}

// Gives the current code to the editor registered under the format's stem. "1003VRET" looks for
// "1003"; a code without a route is looked up as it stands. If no such editor is registered,
// nothing happens.
void AccountPicker::handBack() {
    // A first-edition editor by its routing code; a later set's by its stem.
    const int format = routedFormat(routingCode_);
    const std::string stem = format ? std::to_string(format) : routingCode_.toStdString();
    if (stem.empty()) return;
    QString code;
    // With no current row the code stays empty and is still handed over.
    if (const int row = position(); row >= 0)
        code = textFromTable(trimBlanks(currentList().at(static_cast<size_t>(row), 0).asText()), languageDriver());
    auto& open = context_.run->parameterEditors;
    auto it = open.find(stem);
    if (it == open.end()) return;
    // The cast gives null for an empty pointer or a widget of another type, and then nothing is
    // handed over.
    if (auto* editor = qobject_cast<ParameterEditor*>(it->second.data())) editor->takeAccountCode(code);
}

// The code is handed back first, while the picker is still open and its current row can be read.
// The picker closes even if no editor took the code.
void AccountPicker::aceptar() {
    handBack();
    accept();
}

bool AccountPicker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the numeric keypad carries KeypadModifier, so it counts as plain; combinations
        // such as Ctrl+Enter pass through untouched.
        const bool plain = key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
        if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // In the search box the code goes back and the picker stays.
            if (watched == search_) handBack();
            else aceptar();
            // Returning true keeps the key from the watched widget and the dialog, so Enter acts
            // only once.
            return true;
        }
        // Escape closes without handing a code back, though one already sent from the search box
        // stays with the editor.
        if (plain && key->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace quenara
