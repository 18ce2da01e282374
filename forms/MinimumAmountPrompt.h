#pragma once
// The minimum-amount prompt of formats 1001, 1007, 1008, 1009 and 1043: shows
// the format's stored amounts, stores what the user accepts and, unless the
// user cancels, runs the format's generator once it has closed. Shown modally,
// so only one is open at a time. A later set's formats ask instead for their
// small-amount threshold in UVT (ThresholdPrompt).
#include <QDialog>
#include <optional>

#include "Decimal.h"
#include "Screen.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quenara {

class AmountBox;
struct FormatEntry;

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

// The threshold prompt of a later set's format with small amounts (1001,
// 1007, 1008, 1009): one amount in UVT, the company's stored one first, shown
// in pesos of the tax year as it is typed. "Aceptar" stores it and runs the
// generator; "Cancelar", Esc and the close box leave both undone.
class ThresholdPrompt : public QDialog {
    Q_OBJECT
public:
    // Shows the prompt modally; it is deleted once closed.
    static ThresholdPrompt* open(const ScreenContext& context, const FormatEntry& entry, QWidget* parent);

    int format() const;
    // The threshold as typed; an empty box is 0.
    Decimal threshold() const;
    // The UVT of the tax year; nullopt when the program has none for it.
    const std::optional<Decimal>& uvt() const { return uvt_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;  // Esc, the close box

private:
    ThresholdPrompt(const ScreenContext& context, const FormatEntry& entry, QWidget* parent);
    void accept() override;  // "Aceptar"
    void showPesos();

    ScreenContext context_;
    const FormatEntry& entry_;
    std::optional<Decimal> uvt_;
    QLineEdit* umbral_;
    QLabel* pesos_;
};

}  // namespace quenara
