#include "AmountBox.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QTimer>
#include <QValidator>

#include "MinimumAmountStore.h"  // groupedAmount

namespace quenara {
namespace {

// Digits with optional separators, at most nine whole digits and two decimals.
class AmountValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Commas and blanks do not count towards the nine digits, and commas may stand anywhere:
    // "1,2345.6" passes with the whole part "12345", while ten digits are refused.
    State validate(QString& input, int&) const override {
        static const QRegularExpression shape(QStringLiteral("^ *[0-9,]*(\\.[0-9]{0,2})? *$"));
        if (!shape.match(input).hasMatch()) return Invalid;
        QString whole = input.section(QLatin1Char('.'), 0, 0);
        whole.remove(QLatin1Char(',')).remove(QLatin1Char(' '));
        return whole.size() <= 9 ? Acceptable : Invalid;
    }
};

}  // namespace

AmountBox::AmountBox(QWidget* parent) : QLineEdit(parent) {
    setValidator(new AmountValidator(this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setPlaceholderText(QStringLiteral("0.00"));
    // Wide enough for the whole picture.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("999,999,999.99")) + 24);
}

QString AmountBox::format(Decimal amount) { return QString::fromStdString(groupedAmount(amount)); }

void AmountBox::setAmount(std::optional<Decimal> amount) { setText(amount ? format(*amount) : QString()); }

Decimal AmountBox::amount() const {
    // The picture reads one way: commas group thousands and the point
    // starts the decimals, so "1,500" is 1500 here, whatever other forms
    // an amount typed elsewhere may take.
    QString plain = text();
    plain.remove(QLatin1Char(',')).remove(QLatin1Char(' '));
    if (plain.isEmpty()) return Decimal();
    return Decimal::parse(plain.toStdString()).value_or(Decimal());
}

void AmountBox::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // After the click that gave the focus has placed the cursor.
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
}

void AmountBox::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Regroups what was typed, while a blank box is left blank.
    if (!text().trimmed().isEmpty()) setText(format(amount()));
}

void AmountBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace quenara
