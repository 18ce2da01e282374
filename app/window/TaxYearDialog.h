#pragma once
// The choice of the tax year (año gravable) the company works on: one line
// per year a later set serves, and one for the first edition's years. What
// the choice brings is said under the list.
#include <QDialog>
#include <QString>
#include <vector>

#include "Workspace.h"

class QComboBox;
class QLabel;

namespace quenara {

struct TaxYearChoice {
    int year;             // the year chosen and remembered
    QString text;         // the list's line: "2025", "2024 y anteriores"
    QString description;  // what the year brings
};

// Later sets' years first, the latest on top; the first edition's last.
std::vector<TaxYearChoice> taxYearChoices();

// The main window's status-bar text of the workspace's year:
// "Año gravable 2025 (formatos vigentes)", "Formatos de la primera edición".
QString taxYearStatus(const Workspace& ws);

class TaxYearDialog : public QDialog {
    Q_OBJECT
public:
    // The list starts on the workspace's year.
    TaxYearDialog(const Workspace& ws, QWidget* parent);
    int chosenYear() const;

private:
    void showDescription();

    std::vector<TaxYearChoice> choices_;
    QComboBox* years_;
    QLabel* description_;
};

}  // namespace quenara
