#include "Screen.h"

#include <QMdiSubWindow>

#include "CodePage.h"

namespace quenara {

QString textFromTable(std::string_view bytes, uint8_t languageDriver) {
    return QString::fromStdString(toUtf8(bytes, codePageOf(languageDriver)));
}

std::string textToTable(const QString& text, uint8_t languageDriver) {
    return fromUtf8(text.toStdString(), codePageOf(languageDriver));
}

void tellFailure(Notifier& notifier, const std::exception& error) {
    notifier.message(error.what(), Icon::Stop);
}

Screen::Screen(const ScreenContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    setAttribute(Qt::WA_DeleteOnClose);
    // A locked box reads as locked: the window's colour instead of the box's.
    setStyleSheet(QStringLiteral("QLineEdit[readOnly=\"true\"] { background: palette(window); }"));
}

void Screen::closeScreen() {
    if (auto* holder = qobject_cast<QMdiSubWindow*>(parentWidget())) holder->close();
    else close();
}

}  // namespace quenara
