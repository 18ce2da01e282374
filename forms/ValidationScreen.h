#pragma once
// The screen "Validación Formato NNNN": the problems the check before
// submission found in a generated format, read-only, sortable by any column
// and filtered by severity, with their count, a button that opens the
// worksheet validacionNNNN.xls in the desktop's spreadsheet application, and
// a double-click (or Enter) that shows the problem's output row in full. A
// new output of the format, written by the window or not, is checked again
// before one of its rows is shown under the problems.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "Screen.h"
#include "Validation.h"

class QComboBox;
class QLabel;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

namespace quenara {

// Which output of a format a check read: the run that wrote it (as the
// company's record of runs tells), its file's time and size.
struct OutputStamp {
    std::optional<std::string> run;
    std::optional<std::filesystem::file_time_type> written;
    std::uintmax_t size = 0;
    bool operator==(const OutputStamp&) const = default;
};

class ValidationScreen : public Screen {
    Q_OBJECT
public:
    // `stamp`: the output as it was when the check began.
    ValidationScreen(const ScreenContext& context, ValidationSummary summary, OutputStamp stamp,
                     QWidget* parent = nullptr);

    // The object name of a format's screen: "validacion1001".
    static QString nameOf(int format);
    // The format's output as it is now (no time when there is none).
    static OutputStamp outputStamp(const Workspace& workspace, int format);

    // The problems of a new check in place of those shown; the filter and
    // the sorting stay.
    void reload(ValidationSummary summary, OutputStamp stamp);

    int format() const { return summary_.format; }
    // The window that shows output row `row` (1-based) of the format's table:
    // every field's name and value, the text in the table's code page.
    QWidget* showOutputRow(size_t row);

    // Wide enough for the problems' columns, high enough for a dozen rows.
    QSize sizeHint() const override { return preferred_; }

protected:
    bool escape() override;  // Esc: as "Cerrar"
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();
    void filter(int choice);
    void openWorksheet();
    // The output row of the problem at `index` of the grid, where the output
    // is still the one checked; else the check runs again.
    void openProblem(const QModelIndex& index);

    ValidationSummary summary_;
    OutputStamp stamp_;
    QStandardItemModel* model_;
    QSortFilterProxyModel* shown_;
    QTableView* grid_;
    QComboBox* severity_;
    QLabel* count_;
    QSize preferred_;
};

}  // namespace quenara
