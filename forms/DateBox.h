#pragma once
// A date box in year-month-day order: it takes a date only when typed
// complete and valid, or stays empty; anything else goes back to the last
// date it took when the box loses the focus.
#include <QLineEdit>
#include <optional>

#include "Value.h"

namespace quenara {

class DateBox : public QLineEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);

    void setDate(Date date);  // the empty date empties the box
    Date date() const { return taken_; }

protected:
    void focusOutEvent(QFocusEvent* event) override;
    // A click into an empty box starts the typing at its first digit.
    void mousePressEvent(QMouseEvent* event) override;

private:
    void takeTyped();
    void display(Date date);

    Date taken_;
};

}  // namespace quenara
