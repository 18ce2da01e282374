#pragma once
// The shared base of the window tests: a started fixture company and the
// real main window over it, shown offscreen. Message boxes are built as the
// program builds them, recorded and answered instead of waiting for a click.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "CompanyFixture.h"
#include "GeneratorRunner.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "WindowNotifier.h"

namespace quenara::test {

struct ShownMessage {
    QString text;
    QString title;
    QMessageBox::Icon icon;
};

class WindowTest {
public:
    explicit WindowTest(int startYear = 2010);
    ~WindowTest();

    // Replaces the program's generators by one that records the format, the
    // thread it ran on, and tells "generado nnnn".
    void useFakeGenerator();
    QStringList messageTexts() const;

    CompanyFixture company;
    // Every box of the test is recorded and answered here, the window's
    // last ones too.
    class RecordingBoxes : public MessageBoxes {
    public:
        explicit RecordingBoxes(WindowTest& test) : test_(test) {}
        void answer(QMessageBox& box) const override;

    private:
        WindowTest& test_;
    };
    RecordingBoxes boxes{*this};
    ScopedMessageBoxes boxesInPlace{boxes};
    WindowNotifier notifier;
    std::unique_ptr<MainWindow> window;
    std::optional<ScopedGenerator> fakeGenerator;
    std::vector<ShownMessage> shown;
    std::vector<int> generated;
    std::vector<std::thread::id> generatedOn;
    // Called with each box before it is recorded, to look at the screen then.
    std::function<void(QMessageBox&)> onMessage;
};

// The menu bar's lists by their texts, as the user finds them.
QStringList actionTexts(const QList<QAction*>& actions);
QMenu* pad(QMenuBar* bar, const QString& text);    // the pad's list
QMenu* submenu(QMenu* menu, const QString& text);  // an entry's list
QAction* entry(QMenu* menu, const QString& text);

// The visible value of a valormin row's column, as text.
std::string minimumOf(const CompanyFixture& company, int format, const std::string& column);

}  // namespace quenara::test
