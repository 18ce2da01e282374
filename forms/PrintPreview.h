#pragma once
// The window that shows a parameter print once it is written: the rows of
// the worksheet, read-only, under the print's captions (the file keeps the
// field names), with a button that opens the file in the desktop's
// spreadsheet application where one is installed.
#include <QDialog>
#include <QStringList>
#include <filesystem>

#include "Notifier.h"
#include "Table.h"

namespace quenara {

class PrintPreview : public QDialog {
    Q_OBJECT
public:
    // Shows `rows` as written to `file`; a preview of the same report still
    // open is replaced.
    static PrintPreview* show(const Table& rows, const QStringList& captions, const std::filesystem::path& file,
                              const QString& reportName, Notifier& notifier, QWidget* parent);

    const std::filesystem::path& file() const { return file_; }

private:
    PrintPreview(const Table& rows, const QStringList& captions, std::filesystem::path file, const QString& reportName,
                 Notifier& notifier, QWidget* parent);
    void openInSpreadsheet();

    std::filesystem::path file_;
    QString reportName_;
    Notifier& notifier_;
};

}  // namespace quenara
