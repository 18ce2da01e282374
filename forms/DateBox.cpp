#include "DateBox.h"

#include <QRegularExpression>

namespace quenara {
namespace {

// The date the box shows, complete and valid; nullopt for anything else, an
// empty date for a box with no digit.
std::optional<Date> readShown(const QString& shown) {
    if (shown.size() != 10) return std::nullopt;
    QString digits;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (shown[i].isDigit()) digits += shown[i];
    if (digits.isEmpty()) return Date{};
    if (digits.size() != 8) return std::nullopt;
    int y = digits.left(4).toInt(), m = digits.mid(4, 2).toInt(), d = digits.mid(6, 2).toInt();
    if (!Date::valid(y, m, d)) return std::nullopt;
    return Date::fromYmd(y, m, d);
}

}  // namespace

DateBox::DateBox(QWidget* parent) : QLineEdit(parent) {
    setInputMask(QStringLiteral("9999-99-99;_"));
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 24);
    setMaximumWidth(minimumWidth() + 20);
    connect(this, &QLineEdit::textEdited, this, &DateBox::takeTyped);
}

void DateBox::setDate(Date date) {
    taken_ = date;
    display(date);
}

void DateBox::display(Date date) {
    if (date.empty()) {
        clear();
        return;
    }
    int y, m, d;
    date.toYmd(y, m, d);
    setText(QStringLiteral("%1-%2-%3")
                .arg(y, 4, 10, QLatin1Char('0'))
                .arg(m, 2, 10, QLatin1Char('0'))
                .arg(d, 2, 10, QLatin1Char('0')));
}

void DateBox::takeTyped() {
    if (auto typed = readShown(displayText())) taken_ = *typed;
}

void DateBox::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    // The click leaves the cursor where it fell, past the blanks of the mask
    // if it fell there, and what was typed then went nowhere.
    if (!displayText().contains(QRegularExpression(QStringLiteral("[0-9]")))) setCursorPosition(0);
}

std::optional<QString> DateBox::untaken() const {
    if (readShown(displayText())) return std::nullopt;
    return displayText();
}

}  // namespace quenara
