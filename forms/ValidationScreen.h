#pragma once
// The screen "Validación Formato NNNN": the problems the check before
// submission found in a generated format, read-only, sortable by any column
// and filtered by severity, with their count, a button that opens the
// worksheet validacionNNNN.xls in the desktop's spreadsheet application, and
// a double-click that shows the problem's output row in full.
#include "Screen.h"
#include "Validation.h"

class QComboBox;
class QLabel;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

namespace quenara {

class ValidationScreen : public Screen {
    Q_OBJECT
public:
    ValidationScreen(const ScreenContext& context, ValidationSummary summary, QWidget* parent = nullptr);

    // The object name of a format's screen: "validacion1001".
    static QString nameOf(int format);

    int format() const { return summary_.format; }
    // The window that shows output row `row` (1-based) of the format's table:
    // every field's name and value, the text in the table's code page.
    QWidget* showOutputRow(size_t row);

    // Wide enough for the problems' columns, high enough for a dozen rows.
    QSize sizeHint() const override { return preferred_; }

private:
    void filter(int choice);
    void openWorksheet();

    ValidationSummary summary_;
    QStandardItemModel* model_;
    QSortFilterProxyModel* shown_;
    QTableView* grid_;
    QComboBox* severity_;
    QLabel* count_;
    QSize preferred_;
};

}  // namespace quenara
