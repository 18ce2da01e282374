#pragma once
// The minimum-amount prompt of formats 1001, 1007, 1008, 1009 and 1043: shows
// the format's stored amounts, stores what the user accepts and, unless the
// user cancels, runs the format's generator once it has closed. Shown modally,
// so only one is open at a time.
#include <QDialog>

#include "Screen.h"

class QLabel;
class QPushButton;

namespace quenara {

class AmountBox;

class MinimumAmountPrompt : public QDialog {
    Q_OBJECT
public:
    // Writes TmpMonto and shows the prompt; nullptr (the failure told) when
    // the company's minimum amounts cannot be read.
    static MinimumAmountPrompt* open(const ScreenContext& context, const QString& format, const QString& concept1,
                                     const QString& concept2, QWidget* parent);

    int format() const { return format_; }
    // The run-wide "Continuar": false once "Cancelar" has been pressed.
    bool continuing() const { return context_.run->continuar; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;  // the close box

private:
    MinimumAmountPrompt(const ScreenContext& context, int format, const QString& formatText, const QString& concept1,
                        const QString& concept2, QWidget* parent);
    void accept() override;  // "Aceptar"
    void cancel();           // "Cancelar"
    // The closing steps, whichever way the prompt is closed.
    void finish(int result);

    ScreenContext context_;
    int format_;
    bool twoAmounts_;  // from the format's entry, read once
    bool finished_ = false;
    AmountBox* monto1_;
    AmountBox* monto2_;
};

}  // namespace quenara
