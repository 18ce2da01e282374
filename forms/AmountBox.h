#pragma once
// A box for an amount with the picture 999,999,999.99: up to nine whole
// digits and two decimals, shown with thousands separators, its whole content
// selected when it receives the focus; Enter moves on to the next control.
#include <QLineEdit>
#include <optional>

#include "Decimal.h"

namespace quenara {

class AmountBox : public QLineEdit {
    Q_OBJECT
public:
    explicit AmountBox(QWidget* parent = nullptr);

    void setAmount(std::optional<Decimal> amount);
    // The amount as typed; an empty box is 0.
    Decimal amount() const;

    // "1234567.5" -> "1,234,567.50"
    static QString format(Decimal amount);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace quenara
