/*
 * Builds a read-only window over rows already in memory; the file itself is only named and handed
 * to the desktop, not read. The constructor is private, so show is the way in: it closes an open
 * preview of the same report under the same parent, then creates, names and raises the new one.
 * Cells are copied into the table widget as text, so the rows and captions may go once show
 * returns, but the notifier is held by reference and must outlive the window.
 */
#include "PrintPreview.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "Screen.h"

namespace quenara {

namespace {

// A null gives an empty cell, tested first so that no conversion meets it. Text bytes are decoded
// by the table's own language driver.
QString cellText(const Value& v, const FieldDef& f, uint8_t languageDriver) {
    if (v.isNull()) return {};
    if (f.isNumeric()) return QString::fromStdString(v.asNumber().toString());
    if (f.isText()) return textFromTable(v.asText(), languageDriver);
    return QString::fromStdString(v.display());
}

}  // namespace

PrintPreview* PrintPreview::show(const Table& rows, const QStringList& captions, const std::filesystem::path& file,
                                 const QString& reportName, Notifier& notifier, QWidget* parent) {
    const QString name = QStringLiteral("vista ") + reportName;
    // Without a parent there is nowhere to search, and earlier previews stay open.
    if (parent)
        for (auto* open : parent->findChildren<PrintPreview*>(name, Qt::FindDirectChildrenOnly)) {
            // A closed window is deleted later, not at once, and remains a child of the parent
            // until then. Without its name it can't be taken for the new preview in a search by
            // name.
            open->setObjectName(QString());
            open->close();
        }
    auto* preview = new PrintPreview(rows, captions, file, reportName, notifier, parent);
    preview->setObjectName(name);
    // Qualified because the static show of this class hides the inherited one.
    preview->QDialog::show();
    preview->raise();
    preview->activateWindow();
    return preview;
}

PrintPreview::PrintPreview(const Table& rows, const QStringList& captions, std::filesystem::path file,
                           const QString& reportName, Notifier& notifier, QWidget* parent)
    : QDialog(parent, Qt::Window), file_(std::move(file)), reportName_(reportName), notifier_(notifier) {
    // Closing destroys the window, so the pointer show returns must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(reportName);

    auto* where = new QLabel(pathText(file_), this);
    where->setObjectName(QStringLiteral("archivo"));
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* sheet = new QTableWidget(static_cast<int>(rows.rowCount()), static_cast<int>(rows.columnCount()), this);
    sheet->setObjectName(QStringLiteral("hoja"));
    sheet->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sheet->setSelectionBehavior(QAbstractItemView::SelectItems);
    sheet->setHorizontalHeaderLabels(captions);
    sheet->verticalHeader()->hide();
    for (size_t r = 0; r < rows.rowCount(); ++r)
        for (size_t c = 0; c < rows.columnCount(); ++c) {
            const FieldDef& f = rows.schema()[c];
            auto* item = new QTableWidgetItem(cellText(rows.at(r, c), f, rows.languageDriver()));
            if (f.isNumeric()) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            sheet->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    // Every column as wide as its contents, as the print leaves the sheet.
    sheet->resizeColumnsToContents();
    for (int c = 0; c < sheet->columnCount(); ++c) sheet->setColumnWidth(c, sheet->columnWidth(c) + 16);

    auto* abrir = new QPushButton(QString::fromUtf8("Abrir en la hoja de cálculo"), this);
    abrir->setObjectName(QStringLiteral("abrir"));
    auto* cerrar = new QPushButton(QStringLiteral("Cerrar"), this);
    cerrar->setObjectName(QStringLiteral("cerrar"));
    abrir->setAutoDefault(false);
    connect(abrir, &QPushButton::clicked, this, &PrintPreview::openInSpreadsheet);
    connect(cerrar, &QPushButton::clicked, this, &QDialog::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(abrir);
    buttons->addWidget(cerrar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(where);
    layout->addWidget(sheet, 1);
    layout->addLayout(buttons);

    // The window is sized to its sheet within limits: columns adding up to 700 with a frame of 1
    // ask for 742 pixels, while a very wide sheet stops at 900 and scrolls. Height counts at least
    // three rows, so an empty print still shows a sheet.
    int width = 2 * sheet->frameWidth() + 40;
    for (int c = 0; c < sheet->columnCount(); ++c) width += sheet->columnWidth(c);
    const int rowsHigh = sheet->horizontalHeader()->sizeHint().height() +
                         sheet->verticalHeader()->defaultSectionSize() * std::max(sheet->rowCount(), 3);
    resize(std::clamp(std::max(width, where->sizeHint().width() + 30), 420, 900), std::clamp(rowsHigh + 110, 240, 600));
    // Enter closes the window from the start: this button has the focus, and the other one is not
    // auto-default.
    cerrar->setFocus();
}

void PrintPreview::openInSpreadsheet() {
    const QUrl url = QUrl::fromLocalFile(qtPath(file_));
    if (!QDesktopServices::openUrl(url))
        notifier_.message("No hay en este equipo una aplicación que abra " + reportName_.toStdString(),
                          Icon::Information, Title::Application);
}

}  // namespace quenara
