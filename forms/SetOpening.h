#pragma once
// The first opening of a later version set by a company that lacks its
// parameter tables: the question of what the two sides of the first
// edition's FORM1001 meant (which one was the deductible payment), then the
// proposal written and what it proposed told.
#include <QDialog>

#include "ColumnParameters.h"
#include "Notifier.h"
#include "Workspace.h"

class QRadioButton;

namespace quenara {

// The question, answered with "Aceptar"; PAG deductible at first.
class SetOpeningDialog : public QDialog {
    Q_OBJECT
public:
    SetOpeningDialog(const FormatSet& set, QWidget* parent);
    DeductibleSide side() const;

private:
    QRadioButton* pag_;
    QRadioButton* ded_;
};

// Writes the proposal of the set's parameter tables the company lacks,
// asking the question first where FORM1001 has rows; tells what was proposed
// and how many rows await the accountant's review. True when the proposal
// was written or was not needed; false when the question was cancelled, the
// company is busy or a table could not be read or written (told).
bool openSetFirstTime(QWidget* parent, const Workspace& ws, Notifier& n);

}  // namespace quenara
