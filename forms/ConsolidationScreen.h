#pragma once
// The screen "GENERAR ALLTRACON": the first and the last month of the range
// and the button "Generar", which runs the consolidation. After a refused
// range or a missing table the screen stays open with its choices, so the
// user can correct them and press "Generar" again; after a completed run it
// closes. Closing it first writes nothing.
#include "Screen.h"

class QComboBox;
class QPushButton;

namespace quenara {

class ConsolidationScreen : public Screen {
    Q_OBJECT
public:
    // `workspace` is the run's own: each run stores the layout it detects there.
    ConsolidationScreen(const ScreenContext& context, Workspace& workspace, QWidget* parent = nullptr);

protected:
    bool escape() override;  // Esc: closing before "Generar" writes nothing

private:
    void generate();

    Workspace& workspace_;
    QComboBox* combo1_;
    QComboBox* combo2_;
    QPushButton* aceptar_;
};

}  // namespace quenara
