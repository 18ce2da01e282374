#include "Screen.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMimeDatabase>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>

#include "CodePage.h"

namespace quenara {

QString textFromTable(std::string_view bytes, uint8_t languageDriver) {
    return QString::fromStdString(toUtf8(bytes, codePageOf(languageDriver)));
}

std::string textToTable(const QString& text, uint8_t languageDriver) {
    return fromUtf8(text.toStdString(), codePageOf(languageDriver));
}

std::optional<std::string> textToTableExact(const QString& text, uint8_t languageDriver) {
    const CodePage cp = codePageOf(languageDriver);
    // Composed first: an accent typed as a combining mark is the letter the
    // code page holds.
    return fromUtf8Exact(text.normalized(QString::NormalizationForm_C).toStdString(), cp);
}

std::string unstorableTextMessage(const QString& text) {
    return "El texto «" + text.toStdString() + "» tiene caracteres que la tabla no puede guardar";
}

QString pathText(const std::filesystem::path& file) { return QDir::toNativeSeparators(qtPath(file)); }

QString qtPath(const std::filesystem::path& file) { return QFileInfo(file).filePath(); }

void tellFailure(Notifier& notifier, const std::exception& error) { notifier.message(error.what(), Icon::Stop); }

namespace {

// Where files are opened through xdg-open, the opener starts whether or not
// an application takes the file's type, and says nothing when none does:
// its own table of applications is asked first. Elsewhere the desktop's
// answer to the opening tells.
bool hasApplicationFor(const QString& file) {
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty()) return true;
    const QString type = QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension).name();
    QProcess asked;
    asked.start(query, {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!asked.waitForFinished(5000)) return true;
    return !asked.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

void openWorksheet(const std::filesystem::path& sheet, Notifier& notifier) {
    const QString file = qtPath(sheet);
    if (!hasApplicationFor(file) || !QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        notifier.message("No hay en este equipo una aplicación que abra " + sheet.filename().string(),
                         Icon::Information, Title::Application);
}

Screen::Screen(const ScreenContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    setAttribute(Qt::WA_DeleteOnClose);
    // A locked box reads as locked: the window's colour instead of the box's.
    setStyleSheet(QStringLiteral("QLineEdit[readOnly=\"true\"] { background: palette(window); }"));
}

bool pressOnEnter(QWidget* window, QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    auto* button = qobject_cast<QPushButton*>(window->focusWidget());
    if (!button || !window->isAncestorOf(button))
        for (QPushButton* b : window->findChildren<QPushButton*>())
            if (b->isDefault() && b->isVisible()) button = b;
    if (!button || !button->isEnabled() || !button->isVisible()) return false;
    button->click();
    return true;
}

void Screen::keyPressEvent(QKeyEvent* event) {
    if (pressOnEnter(this, event)) return;
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && escape()) return;
    QWidget::keyPressEvent(event);
}

void Screen::closeScreen() {
    if (auto* holder = qobject_cast<QMdiSubWindow*>(parentWidget())) holder->close();
    else close();
}

}  // namespace quenara
