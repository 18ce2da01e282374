#pragma once
// The screen "Exportar XML": the files a company sends the authority for the
// formats of a later set. It asks which format (one, or every generated one)
// and whether the sending is an insertion or a replacement (and which
// sending it replaces), has the export run, and shows its summary: per file
// its name, sending number, rows and ValorTotal, and where the record of the
// sendings of the year (envios-AAAA.xls) is, with a button that opens it.
#include <functional>

#include "Screen.h"
#include "Submission.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quenara {

class ExportScreen : public Screen {
    Q_OBJECT
public:
    // Runs an export to its end (off the window's thread, under its progress
    // window), filling the summary with what it wrote.
    using Export = std::function<Outcome(const ExportRequest& request, ExportSummary* summary)>;

    ExportScreen(const ScreenContext& context, Export exporter, QWidget* parent = nullptr);

    static QString name() { return QStringLiteral("exportarXml"); }

    // The request the choices on the screen make.
    ExportRequest request() const;
    // Runs the export of the choices and shows its summary.
    void exportChosen();
    // The files of an export in place of those shown.
    void showSummary(const ExportSummary& summary);

    QSize sizeHint() const override;

protected:
    bool escape() override;  // Esc: as "Cerrar"

private:
    void choicesChanged();

    Export exporter_;
    QComboBox* format_;
    QButtonGroup* concept_;
    QLineEdit* replaces_;
    QTableWidget* files_;
    QLabel* sendings_;
    QPushButton* openSendings_;
    ExportSummary summary_;
};

}  // namespace quenara
