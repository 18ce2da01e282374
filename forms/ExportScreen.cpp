/*
 * Turns the choices on the screen into an export request, runs it through the function given at
 * construction and lists the files it wrote. exportChosen takes the request from request(), passes
 * the exporter an empty summary and gives the result to showSummary. That method keeps a copy in
 * summary_, where the button that opens the record of sendings finds its path. choicesChanged
 * enables the box for the replaced number only when that number counts, and request() goes by that
 * state.
 */
#include "ExportScreen.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include "FormatRegistry.h"
#include "MinimumAmountStore.h"

namespace quenara {
namespace {

// The order here is the order of the grid's columns and of kHeaders; ColumnCount must stay last,
// as it sizes both.
enum Column { Archivo, Formato, Envio, Registros, ValorTotal, ColumnCount };
const char* const kHeaders[ColumnCount] = {"Archivo", "Formato", "Envío", "Registros", "Valor total"};

// The ids of the two radio buttons in concept_, compared with checkedId().
enum Concept { Insertion = 1, Replacement = 2 };

QTableWidgetItem* number(const std::string& text) {
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

}  // namespace

// The exporter may be empty; exportChosen then does nothing.
ExportScreen::ExportScreen(const ScreenContext& context, Export exporter, QWidget* parent)
    : Screen(context, parent), exporter_(std::move(exporter)) {
    setObjectName(name());
    setWindowTitle(QStringLiteral("Exportar XML"));

    // Access keys apart from the main menu's (C, F, O, S, V).
    format_ = new QComboBox(this);
    format_->setObjectName(QStringLiteral("formato"));
    // The item data is the format's number, and 0 means all of them; request() and
    // choicesChanged() both read it.
    format_->addItem(QStringLiteral("Todos los formatos generados"), 0);
    // Formats of the workspace's set that are not developed are left out of the list.
    for (const FormatEntry* e : formatsOf(context.workspace.formatSet))
        if (e->developed())
            format_->addItem(QString::number(e->number) + QStringLiteral(" - ") + QString::fromStdString(e->name),
                             e->number);

    auto* insertion = new QRadioButton(QString::fromUtf8("&Inserción (envío nuevo)"), this);
    insertion->setObjectName(QStringLiteral("insercion"));
    insertion->setChecked(true);
    auto* replacement = new QRadioButton(QStringLiteral("R&eemplazo de un envío anterior"), this);
    replacement->setObjectName(QStringLiteral("reemplazo"));
    concept_ = new QButtonGroup(this);
    concept_->addButton(insertion, Insertion);
    concept_->addButton(replacement, Replacement);

    // A sending number has one to eight digits; blank is the format's last.
    replaces_ = new QLineEdit(this);
    replaces_->setObjectName(QStringLiteral("reemplaza"));
    // The first digit cannot be 0, so a typed number is at least 1 and at most 99999999, and 0 is
    // left to mean a blank box.
    replaces_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-9][0-9]{0,7}")), replaces_));
    replaces_->setPlaceholderText(QString::fromUtf8("el último del formato"));
    replaces_->setMaximumWidth(180);

    auto* exportar = new QPushButton(QStringLiteral("E&xportar"), this);
    exportar->setObjectName(QStringLiteral("exportar"));
    exportar->setDefault(true);
    connect(exportar, &QPushButton::clicked, this, &ExportScreen::exportChosen);
    auto* cerrar = new QPushButton(QStringLiteral("Ce&rrar"), this);
    cerrar->setObjectName(QStringLiteral("cerrar"));
    connect(cerrar, &QPushButton::clicked, this, &Screen::closeScreen);

    files_ = new QTableWidget(0, ColumnCount, this);
    files_->setObjectName(QStringLiteral("archivos"));
    for (int c = 0; c < ColumnCount; ++c)
        files_->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromUtf8(kHeaders[c])));
    files_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    files_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab leaves the grid instead of walking its cells, so the button after it can be reached from
    // the keyboard.
    files_->setTabKeyNavigation(false);
    files_->verticalHeader()->hide();
    // The names take the room left; the numbers their width.
    files_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // This has to follow the call for all sections, which would otherwise set this column back to
    // its contents' width.
    files_->horizontalHeader()->setSectionResizeMode(Archivo, QHeaderView::Stretch);

    sendings_ = new QLabel(this);
    sendings_->setObjectName(QStringLiteral("envios"));
    sendings_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    sendings_->setWordWrap(true);
    openSendings_ = new QPushButton(QString::fromUtf8("&Abrir la relación de envíos"), this);
    openSendings_->setObjectName(QStringLiteral("abrirEnvios"));
    // There is no record to open until showSummary receives a path.
    openSendings_->setEnabled(false);
    // The path is read from summary_ at the click, so the button opens the record of the latest
    // export shown.
    connect(openSendings_, &QPushButton::clicked, this, [this] { openWorksheet(summary_.sendings, this->notifier()); });

    auto* formatLabel = new QLabel(QStringLiteral("For&mato"), this);
    // A label's access key moves the focus to its buddy; without one, Alt+M would do nothing for
    // the list.
    formatLabel->setBuddy(format_);
    auto* replacesLabel = new QLabel(QString::fromUtf8("E&nvío que reemplaza"), this);
    replacesLabel->setBuddy(replaces_);
    auto* concepts = new QVBoxLayout;
    concepts->addWidget(insertion);
    auto* replacing = new QHBoxLayout;
    replacing->addWidget(replacement);
    replacing->addSpacing(12);
    replacing->addWidget(replacesLabel);
    replacing->addWidget(replaces_);
    replacing->addStretch();
    concepts->addLayout(replacing);
    auto* choices = new QFormLayout;
    choices->addRow(formatLabel, format_);
    choices->addRow(QStringLiteral("Concepto"), concepts);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(exportar);
    buttons->addWidget(cerrar);
    auto* where = new QHBoxLayout;
    where->addWidget(sendings_, 1);
    where->addWidget(openSendings_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addLayout(buttons);
    layout->addWidget(files_, 1);
    layout->addLayout(where);
    // Each call puts the second widget right after the first, so the chain is built from front to
    // back.
    setTabOrder(format_, insertion);
    setTabOrder(insertion, replacement);
    setTabOrder(replacement, replaces_);
    setTabOrder(replaces_, exportar);
    setTabOrder(exportar, cerrar);
    setTabOrder(cerrar, files_);
    setTabOrder(files_, openSendings_);

    // Connected only now, because filling the list already changes its index and choicesChanged
    // needs concept_ and replaces_ to exist. The direct call below sets the starting state.
    connect(format_, &QComboBox::currentIndexChanged, this, &ExportScreen::choicesChanged);
    connect(concept_, &QButtonGroup::idToggled, this, &ExportScreen::choicesChanged);
    choicesChanged();
    format_->setFocus();
}

// Wide enough for the files' names, high enough for a dozen of them.
QSize ExportScreen::sizeHint() const { return {820, 540}; }

void ExportScreen::choicesChanged() {
    // A sending replaced is one format's: with every format, each replaces
    // its own last sending.
    const bool one = format_->currentData().toInt() != 0;
    // Disabling the box keeps its text, so a number typed earlier is there again when the user
    // returns to one format and a replacement.
    replaces_->setEnabled(one && concept_->checkedId() == Replacement);
}

ExportRequest ExportScreen::request() const {
    ExportRequest r;
    r.format = format_->currentData().toInt();
    r.replacement = concept_->checkedId() == Replacement;
    // With one format and a replacement, "12" gives 12 and a blank box gives 0. While the box is
    // disabled its leftover text is ignored and the field keeps its default.
    if (r.replacement && replaces_->isEnabled()) r.replaces = replaces_->text().toLongLong();
    return r;
}

void ExportScreen::exportChosen() {
    // Calling an empty std::function would throw.
    if (!exporter_) return;
    // A fresh summary for each run: an export that writes nothing empties the grid instead of
    // leaving the files of the run before.
    ExportSummary summary;
    exporter_(request(), &summary);
    // What the export wrote, even where it stopped on the way: those files
    // have their numbers and are in the record of sendings.
    showSummary(summary);
}

void ExportScreen::showSummary(const ExportSummary& summary) {
    summary_ = summary;
    // Dropping the rows also deletes their items, which the table owns.
    files_->setRowCount(0);
    for (const SentFile& f : summary_.files) {
        const int row = files_->rowCount();
        files_->insertRow(row);
        auto* name = new QTableWidgetItem(pathText(f.file.filename()));
        // The cell shows the bare file name to save width; the tooltip gives the whole path.
        name->setToolTip(pathText(f.file));
        files_->setItem(row, Archivo, name);
        files_->setItem(row, Formato, number(std::to_string(f.format)));
        files_->setItem(row, Envio, number(std::to_string(f.number)));
        // Row counts and totals are quantities and get grouped; the format and sending numbers
        // above are identifiers and are shown plain.
        files_->setItem(row, Registros, number(groupedNumber(std::to_string(f.rows))));
        files_->setItem(row, ValorTotal, number(groupedNumber(f.total.toString(0))));
    }
    // An empty path means no record was written: the label is cleared and the button disabled, so
    // it cannot be pressed without a file.
    const bool recorded = !summary_.sendings.empty();
    sendings_->setText(recorded ? QString::fromUtf8("Relación de los envíos del año: ") + pathText(summary_.sendings)
                                : QString());
    openSendings_->setEnabled(recorded);
}

bool ExportScreen::escape() {
    closeScreen();
    return true;
}

}  // namespace quenara
