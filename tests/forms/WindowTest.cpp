// The window tests' shared fixture: the company started and the main window shown offscreen.
#include "WindowTest.h"

#include <QTest>

#include "DbfReader.h"
#include "FileNames.h"
#include "StandardTexts.h"

namespace quenara::test {

void WindowTest::RecordingBoxes::answer(QMessageBox& box) const {
    if (test_.onMessage) test_.onMessage(box);
    test_.shown.push_back({box.text(), box.windowTitle(), box.icon()});
}

WindowTest::WindowTest(int startYear) : company("EMP01", startYear) {
    // Qt's own texts as the program shows them.
    if (!installStandardTexts()) qWarning("Qt's Spanish texts not loaded");
    window = std::make_unique<MainWindow>(company.ws(), notifier);
    notifier.setWindow(window.get());
    // A common laptop screen, as the maximised window would have it.
    window->resize(1366, 768);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) qWarning("main window not exposed");
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get())) qWarning("main window not active");
}

WindowTest::~WindowTest() {
    // Screens still open go with the window; boxes of a later test do not
    // find this one.
    notifier.setWindow(nullptr);
    // The window goes here rather than with the members: onMessage, shown and the generated lists
    // are declared after it and would be destroyed first, while the hook and the fake generator
    // still reach them through this.
    window.reset();
}

void WindowTest::useFakeGenerator() {
    fakeGenerator.emplace([this](int format, const Workspace&, Notifier& n) {
        generated.push_back(format);
        generatedOn.push_back(std::this_thread::get_id());
        n.message("generado " + std::to_string(format), Icon::Information);
        return Outcome::Done;
    });
}

QStringList WindowTest::messageTexts() const {
    QStringList out;
    for (const ShownMessage& m : shown) out << m.text;
    return out;
}

QStringList actionTexts(const QList<QAction*>& actions) {
    QStringList out;
    for (QAction* a : actions) out << a->text();
    return out;
}

QMenu* pad(QMenuBar* bar, const QString& text) {
    for (QAction* a : bar->actions())
        if (a->text() == text) return a->menu();
    return nullptr;
}

QMenu* submenu(QMenu* menu, const QString& text) {
    QAction* a = entry(menu, text);
    return a ? a->menu() : nullptr;
}

QAction* entry(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

std::string minimumOf(const CompanyFixture& company, int format, const std::string& column) {
    Table t = company.readCompany("valormin");
    for (size_t r = 0; r < t.rowCount(); ++r)
        if (t.at(r, t.column("nombre")).trimmed() == "form" + std::to_string(format))
            return t.at(r, t.column(column)).display();
    return "(no row)";
}

}  // namespace quenara::test
