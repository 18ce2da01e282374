#pragma once
// What every screen shares: the company's run-wide values, the notifier, the
// way to run a generator, and the conversion of table text for display.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Notifier.h"
#include "Workspace.h"

class QKeyEvent;

namespace quenara {

// What happens elsewhere in the run that open screens follow.
class ScreenEvents : public QObject {
    Q_OBJECT
signals:
    // A format's generator has ended, whatever its outcome: the format's
    // header may hold a new record count and total.
    void generatorEnded(int format);
};

// What the screens share among themselves for the whole run.
struct ScreenRunState {
    // "Continuar": set by the minimum-amount prompt (false once "Cancelar" is
    // pressed) and by the parameter editors of 1001 and 1043 (false while a
    // saved row lacks its deduction type).
    bool continuar = true;
    // The open parameter editors by their tables' stem ("1001",
    // "1001_ag2025", ...): where the account picker hands its code, and what
    // a second opening brings to the front.
    std::map<std::string, QPointer<QWidget>> parameterEditors;
    ScreenEvents events;
};

struct ScreenContext {
    const Workspace& workspace;
    Notifier& notifier;
    // Runs a format's generator to its end, the window kept responsive but
    // closed to other input meanwhile.
    std::function<void(int format)> runGenerator;
    // Runs the check before submission of a generated format and shows its
    // problems (an open screen of the format shows the new ones).
    std::function<void(int format)> runValidation;
    // One for the run: every copy of the context shares it.
    std::shared_ptr<ScreenRunState> run = std::make_shared<ScreenRunState>();
};

// Table text is kept in the table's code page; a person reads Unicode.
QString textFromTable(std::string_view bytes, uint8_t languageDriver);
std::string textToTable(const QString& text, uint8_t languageDriver);
// The text in the table's code page, or nullopt when one of its characters
// has no place there ("€" in a code page 850 table): such a text is refused,
// never stored with "?" in its place.
std::optional<std::string> textToTableExact(const QString& text, uint8_t languageDriver);
// The refusal of such a text, naming it.
std::string unstorableTextMessage(const QString& text);

// A file's path as a person reads it, with the system's separators. Qt reads
// the path in its own encoding on each system (UTF-16 on Windows, where the
// narrow form would lose what the ANSI code page lacks).
QString pathText(const std::filesystem::path& file);
// The same path for Qt's file and URL functions ('/' as separator).
QString qtPath(const std::filesystem::path& file);

// Tells a failed read or write (naming the file) with a stop message.
void tellFailure(Notifier& notifier, const std::exception& error);

// Opens a worksheet the program wrote in the desktop's spreadsheet
// application; where no application takes it, says so naming the file.
void openWorksheet(const std::filesystem::path& file, Notifier& notifier);

// Enter on a focused push button presses it, as Space does; elsewhere in
// `window` it presses the button drawn as the default. True when pressed.
bool pressOnEnter(QWidget* window, QKeyEvent* event);

// Base of the modeless screens that open as child windows of the main
// window: deleted when closed, locked boxes drawn as such. Enter presses the
// focused button (or the default one); Esc leaves the screen where its
// escape() says how.
class Screen : public QWidget {
    Q_OBJECT
public:
    explicit Screen(const ScreenContext& context, QWidget* parent = nullptr);

    const Workspace& workspace() const { return context_.workspace; }
    Notifier& notifier() const { return context_.notifier; }
    const ScreenContext& context() const { return context_; }

    // Closes the screen together with the child window that holds it.
    void closeScreen();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Esc: false (the key passed on) where the screen has no way out by key.
    virtual bool escape() { return false; }

private:
    ScreenContext context_;
};

}  // namespace quenara
