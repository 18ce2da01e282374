#pragma once
// A date box in year-month-day order: it takes a date only when typed
// complete and valid, or stays empty. Anything else typed stays shown, not
// taken, for the screen to refuse: a date typed day first (15/04/2012 gives
// 1504-20-12) is not silently dropped.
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
    // What the box shows when it is neither empty nor a date it took.
    std::optional<QString> untaken() const;

protected:
    // A click into an empty box starts the typing at its first digit.
    void mousePressEvent(QMouseEvent* event) override;

private:
    void takeTyped();
    void display(Date date);

    Date taken_;
};

}  // namespace quenara
