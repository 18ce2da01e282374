/*
 * Shows the problems found in a format's generated output as a sortable, filterable grid, and
 * opens the output row or the worksheet behind the selected one. The summary and the stamp of its
 * output are kept as a pair: fill() copies the summary into model_, the grid sees that model
 * through the proxy shown_, and reload() replaces both. Before a row is opened, and when the
 * format's generator ends, the stamp is taken again; a difference leads to a new validation
 * instead of a row that may belong to other data.
 */
#include "ValidationScreen.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "DbfReader.h"
#include "FileNames.h"
#include "FormatRegistry.h"
#include "MinimumAmountStore.h"
#include "Pipeline.h"
#include "TableError.h"

namespace quenara {
namespace {

// The order is shared with kHeaders and with the order in which fill() adds its items; ColumnCount
// must stay last, since it sizes the array and the model.
enum Column { Fila, Cpt, Tdoc, Nid, Regla, Gravedad, Detalle, Cuentas, ColumnCount };
const char* const kHeaders[ColumnCount] = {"fila", "cpt", "tdoc", "nid", "regla", "gravedad", "detalle", "cuentas"};

// The outputs' amount columns are the wide numbers; codes (tdoc, dv, dpto,
// mun, pais) are short.
constexpr uint8_t kAmountWidth = 10;

// Null gives an empty text. Numbers are grouped by the field's declared length and not by their
// value: a field of length 10 is grouped even when it holds a small number, one of length 9 is
// left plain.
QString cellText(const Value& v, const FieldDef& f, uint8_t languageDriver) {
    if (v.isNull()) return {};
    if (f.isNumeric()) {
        const std::string plain = v.asNumber().toString();
        return QString::fromStdString(f.length >= kAmountWidth ? groupedNumber(plain) : plain);
    }
    if (f.isText()) {
        // The field's padding is no part of the value.
        std::string_view t = v.asText();
        while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
        return textFromTable(t, languageDriver);
    }
    return QString::fromStdString(v.display());
}

QString countOf(size_t n, const char* one, const char* many) {
    return QString::fromStdString(groupedNumber(std::to_string(n)) + " " + (n == 1 ? one : many));
}

QString summaryLine(const ValidationSummary& s) {
    return countOf(s.errors, "error", "errores") + QStringLiteral(", ") +
           countOf(s.warnings, "advertencia", "advertencias");
}

}  // namespace

QString ValidationScreen::nameOf(int format) { return QStringLiteral("validacion%1").arg(format); }

// Compared with stamp_ to notice a new output. An unknown format, a missing table or a caught
// exception is not told: the parts of the stamp not yet filled just keep their defaults.
OutputStamp ValidationScreen::outputStamp(const Workspace& workspace, int format) {
    OutputStamp stamp;
    const FormatEntry* entry = findFormat(workspace.formatSet, format);
    if (!entry) return stamp;
    try {
        // The run tells two outputs apart where a file's time cannot (whole
        // seconds on some systems, and the same size).
        stamp.run = outputTableWriter(workspace, entry->outputTable);
        if (auto file = findTable(workspace.outputFolder, entry->outputTable)) {
            std::error_code ec;
            const auto written = std::filesystem::last_write_time(*file, ec);
            if (!ec) stamp.written = written;
            stamp.size = std::filesystem::file_size(*file, ec);
        }
    } catch (const std::exception&) {}
    return stamp;
}

ValidationScreen::ValidationScreen(const ScreenContext& context, ValidationSummary summary, OutputStamp stamp,
                                   QWidget* parent)
    : Screen(context, parent), summary_(std::move(summary)), stamp_(stamp) {
    // Taken from summary_ and not from the parameter, which the initializer list has moved from.
    setObjectName(nameOf(summary_.format));
    setWindowTitle(QString::fromUtf8("Validación Formato %1").arg(summary_.format));

    model_ = new QStandardItemModel(0, ColumnCount, this);
    for (int c = 0; c < ColumnCount; ++c) model_->setHeaderData(c, Qt::Horizontal, QString::fromLatin1(kHeaders[c]));
    shown_ = new QSortFilterProxyModel(this);
    shown_->setSourceModel(model_);
    shown_->setFilterKeyColumn(Gravedad);

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("problemas"));
    grid_->setModel(shown_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab goes on to the next control; the arrows move in the grid.
    grid_->setTabKeyNavigation(false);
    grid_->verticalHeader()->hide();
    grid_->setWordWrap(false);
    // Sorted by row until a header is clicked.
    grid_->horizontalHeader()->setSortIndicator(Fila, Qt::AscendingOrder);
    // Enabling sorting sorts at once by the header's indicator, so the indicator has to be set
    // before this call.
    grid_->setSortingEnabled(true);
    grid_->horizontalHeader()->setStretchLastSection(true);
    connect(grid_, &QTableView::doubleClicked, this, &ValidationScreen::openProblem);
    grid_->installEventFilter(this);

    severity_ = new QComboBox(this);
    severity_->setObjectName(QStringLiteral("gravedad"));
    severity_->addItems({QStringLiteral("Todos"), QStringLiteral("Errores"), QStringLiteral("Advertencias")});
    connect(severity_, &QComboBox::currentIndexChanged, this, &ValidationScreen::filter);
    auto* severityLabel = new QLabel(QStringLiteral("&Gravedad"), this);
    severityLabel->setBuddy(severity_);

    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("resumen"));

    // Access keys apart from the main menu's (C, F, O, S, V).
    auto* abrir = new QPushButton(QString::fromUtf8("&Abrir en la hoja de cálculo"), this);
    abrir->setObjectName(QStringLiteral("abrir"));
    connect(abrir, &QPushButton::clicked, this, &ValidationScreen::openWorksheet);
    auto* cerrar = new QPushButton(QStringLiteral("Ce&rrar"), this);
    cerrar->setObjectName(QStringLiteral("cerrar"));
    connect(cerrar, &QPushButton::clicked, this, &Screen::closeScreen);

    auto* top = new QHBoxLayout;
    top->addWidget(count_);
    top->addStretch();
    top->addWidget(severityLabel);
    top->addWidget(severity_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(abrir);
    buttons->addWidget(cerrar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    setTabOrder(grid_, severity_);
    setTabOrder(severity_, abrir);
    setTabOrder(abrir, cerrar);

    // Must come before the measuring below: the column widths and the row count are taken from the
    // filled model.
    fill();
    grid_->resizeColumnsToContents();
    grid_->setColumnWidth(Detalle, std::min(grid_->columnWidth(Detalle), 460));
    int width = 2 * grid_->frameWidth() + 40;
    for (int c = 0; c < ColumnCount; ++c) width += grid_->columnWidth(c);
    // Room for 3 to 14 rows: an empty list gets the height of 3, a list of 50 problems that of 14.
    const int high = grid_->horizontalHeader()->sizeHint().height() +
                     grid_->verticalHeader()->defaultSectionSize() * std::clamp(model_->rowCount(), 3, 14);
    preferred_ = QSize(std::clamp(width, 560, 980), high + 110);
    resize(preferred_);
    grid_->setFocus();

    // A new output of the format is checked again at once: the problems
    // shown are always those of the output a double-click opens.
    connect(&context.run->events, &ScreenEvents::generatorEnded, this, [this](int format) {
        // Written this->context() because the constructor's parameter of the same name hides the
        // method. An ending that left the output's stamp unchanged starts no new check.
        if (format == summary_.format && outputStamp(workspace(), format) != stamp_ && this->context().runValidation)
            this->context().runValidation(format);
    });
}

// Rebuilds the rows from summary_ in the order of its problems: openWorksheet() relies on a model
// row being the index of its problem. setRowCount(0) drops the rows but keeps the headers, which
// clear() would remove.
void ValidationScreen::fill() {
    model_->setRowCount(0);
    for (const Problem& p : summary_.problems) {
        QList<QStandardItem*> items;
        auto* fila = new QStandardItem;
        // A number, so that the column sorts as one; 0 is the header.
        fila->setData(static_cast<qulonglong>(p.row), Qt::DisplayRole);
        fila->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        items << fila;
        for (const std::string* s : {&p.cpt, &p.tdoc, &p.nid, &p.rule})
            items << new QStandardItem(QString::fromStdString(*s));
        auto* gravedad = new QStandardItem(QString::fromLatin1(severityName(p.severity)));
        if (p.severity == Severity::Error) gravedad->setForeground(QColor(0xb0, 0x00, 0x20));
        items << gravedad;
        // The long texts whole when the column cuts them.
        for (const std::string* s : {&p.detail, &p.accounts}) {
            auto* item = new QStandardItem(QString::fromStdString(*s));
            item->setToolTip(item->text());
            items << item;
        }
        for (QStandardItem* i : items) i->setEditable(false);
        model_->appendRow(items);
    }
    count_->setText(summaryLine(summary_));
}

// Summary and stamp have to change together: with the old stamp kept, openProblem() would find a
// difference and validate again instead of showing the row.
void ValidationScreen::reload(ValidationSummary summary, OutputStamp stamp) {
    summary_ = std::move(summary);
    stamp_ = stamp;
    // The rows of the old problems are gone with them.
    for (auto* view : findChildren<QDialog*>(QStringLiteral("filaSalida"))) view->close();
    fill();
}

bool ValidationScreen::escape() {
    closeScreen();
    return true;
}

// Enter opens the current problem as a double-click does; returning true keeps the key from the
// table. The keypad modifier is masked out because the keypad's Enter carries it, while Enter with
// Ctrl, Shift or Alt goes the usual way.
bool ValidationScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            openProblem(grid_->currentIndex());
            return true;
        }
    }
    return Screen::eventFilter(watched, event);
}

// The index belongs to the proxy, so its row depends on sorting and filter; it is mapped to model_
// before the number is read from the Fila column.
void ValidationScreen::openProblem(const QModelIndex& index) {
    if (!index.isValid()) return;
    const QModelIndex fila = model_->index(shown_->mapToSource(index).row(), Fila);
    const qulonglong row = fila.data().toULongLong();
    if (!row) return;
    // Generated again since this check (by the batch program, say): the
    // row of that number is no longer the one of the problem.
    if (outputStamp(workspace(), summary_.format) != stamp_) {
        if (context().runValidation) context().runValidation(summary_.format);
        return;
    }
    showOutputRow(row);
}

void ValidationScreen::filter(int choice) {
    static const char* const severities[] = {"", "^ERROR$", "^ADVERTENCIA$"};
    shown_->setFilterRegularExpression(QString::fromLatin1(severities[std::clamp(choice, 0, 2)]));
}

void ValidationScreen::openWorksheet() {
    // A report in parts opens at the part that holds the selected problem.
    std::filesystem::path sheet = summary_.worksheet;
    const QModelIndex current = grid_->currentIndex();
    if (current.isValid() && summary_.worksheets.size() > 1) {
        // Integer division gives the part: source rows 0 to kProblemsPerSheet - 1 lie in part 0,
        // the next one starts part 1. The source row is used because sorting the grid does not
        // change the order of the problems.
        const size_t part = static_cast<size_t>(shown_->mapToSource(current).row()) / kProblemsPerSheet;
        if (part < summary_.worksheets.size()) sheet = summary_.worksheets[part];
    }
    // Qualified because the method of the same name hides the function in Screen.h.
    quenara::openWorksheet(sheet, notifier());
}

// Lists the fields of one output record in a window. Returns nullptr when the format is unknown,
// the table is missing or cannot be read (told), or no record has that number. The window deletes
// itself on closing, so the pointer is good only while it is open.
QWidget* ValidationScreen::showOutputRow(size_t row) {
    const FormatEntry* entry = findFormat(workspace().formatSet, summary_.format);
    if (!entry) return nullptr;
    Table rows;
    try {
        auto file = findTable(workspace().outputFolder, entry->outputTable);
        if (!file) throw TableError(workspace().outputFolder / (entry->outputTable + ".dbf"), "no existe");
        DbfReader reader(*file);
        // Counts the records the reader offers, from 1. For row 3 the first two give false, the
        // third true and later ones false again, so the result holds at most one row.
        size_t visible = 0;
        // Only the asked row is decoded.
        rows = reader.read({}, [&](const RawRecord&) { return ++visible == row; });
    } catch (const std::exception& e) {
        tellFailure(notifier(), e);
        return nullptr;
    }
    if (rows.empty()) return nullptr;

    // A child of this screen, so that reload() can find it by its object name and close it;
    // Qt::Window still makes it a separate window.
    auto* view = new QDialog(this, Qt::Window);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setObjectName(QStringLiteral("filaSalida"));
    view->setWindowTitle(QString::fromStdString(entry->outputTable) + QStringLiteral(" - fila %1").arg(row));
    auto* fields = new QTableWidget(static_cast<int>(rows.columnCount()), 2, view);
    fields->setObjectName(QStringLiteral("campos"));
    fields->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fields->setHorizontalHeaderLabels({QStringLiteral("campo"), QStringLiteral("valor")});
    fields->verticalHeader()->hide();
    for (size_t c = 0; c < rows.columnCount(); ++c) {
        const FieldDef& f = rows.schema()[c];
        fields->setItem(static_cast<int>(c), 0, new QTableWidgetItem(QString::fromStdString(f.name)));
        auto* value = new QTableWidgetItem(cellText(rows.at(0, c), f, rows.languageDriver()));
        if (f.isNumeric()) value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        fields->setItem(static_cast<int>(c), 1, value);
    }
    fields->resizeColumnsToContents();
    fields->horizontalHeader()->setStretchLastSection(true);
    auto* cerrar = new QPushButton(QStringLiteral("Cerrar"), view);
    connect(cerrar, &QPushButton::clicked, view, &QDialog::close);
    auto* layout = new QVBoxLayout(view);
    layout->addWidget(fields, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cerrar);
    layout->addLayout(buttons);
    view->resize(std::clamp(fields->columnWidth(0) + fields->columnWidth(1) + 60, 360, 700),
                 std::clamp(fields->verticalHeader()->defaultSectionSize() * fields->rowCount() + 110, 240, 620));
    view->show();
    return view;
}

}  // namespace quenara
