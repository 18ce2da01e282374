// Both demo companies in tax year 2025 from the window, as the accountant
// goes: the year chosen at the menu bar's corner, the first opening's
// question answered, every format of the set run from "Formatos " (the
// threshold prompt accepted where it asks); and, with the books of 2025
// closed, every format exported from "Validar ". What the window writes is,
// byte for byte, what the batch program writes on a copy of the same demo.
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <set>
#include <sstream>

#include "Cli.h"
#include "ExportScreen.h"
#include "FileOps.h"
#include "FixedClock.h"
#include "FormatRegistry.h"
#include "MainMenu.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "MinimumAmountPrompt.h"
#include "SetOpening.h"
#include "Startup.h"
#include "TempDir.h"
#include "WindowNotifier.h"
#include "WindowTest.h"

using namespace quenara;
using namespace quenara::test;
namespace fs = std::filesystem;

namespace {

// Boxes read and closed, their texts kept.
class KeptBoxes : public MessageBoxes {
public:
    void answer(QMessageBox& box) const override { texts.push_back(box.text()); }
    mutable QStringList texts;
};

// A file as the comparison reads it: a table's date of last update
// (bytes 1 to 3) is the day each program ran.
std::string comparable(const fs::path& file) {
    std::string bytes = fileops::readFile(file);
    const std::string ext = file.extension().string();
    if ((ext == ".dbf" || ext == ".DBF") && bytes.size() > 4) bytes.replace(1, 3, "\0\0\0", 3);
    return bytes;
}

// Every format of the set run from "Formatos ", the threshold prompt
// accepted where it asks; each run ends with its message.
bool runEveryFormat(MainWindow& window, const KeptBoxes& boxes) {
    QMenu* formats = pad(window.menuBar(), QStringLiteral("&Formatos "));
    if (!formats || formats->actions().size() != static_cast<qsizetype>(formatsOf("ag2025").size())) return false;
    for (QAction* a : formats->actions()) {
        const qsizetype before = boxes.texts.size();
        a->trigger();
        // A prompt closed before waits for its deletion: only the one shown.
        for (auto* prompt : window.findChildren<ThresholdPrompt*>())
            if (prompt->isVisible()) prompt->findChild<QPushButton*>(QStringLiteral("aceptar"))->click();
        if (!QTest::qWaitFor([&] { return boxes.texts.size() > before; })) return false;
    }
    return true;
}

// A demo installation and a copy of it for the batch program.
struct TwoDemos {
    TempDir dir;
    fs::path byWindow = dir / "ventana", byBatch = dir / "lotes";
    bool made(const std::string& options) {
        if (runCommand("'" QUENARA_BIN_DIR "/quenara-demo' '" + byWindow.string() +
                       "' --movimientos 1500 --semilla 11 " + options + " >/dev/null 2>&1") != 0)
            return false;
        fs::copy(byWindow, byBatch, fs::copy_options::recursive);
        return true;
    }
};

}  // namespace

class TestTaxYearDemoWindow : public QObject {
    Q_OBJECT
private slots:
    void everyFormatFromTheMenusAsTheBatchProgramWritesIt_data();
    void everyFormatFromTheMenusAsTheBatchProgramWritesIt();
    void closedBooksExportEveryFormatAsTheBatchProgramDoes_data();
    void closedBooksExportEveryFormatAsTheBatchProgramDoes();
};

void TestTaxYearDemoWindow::everyFormatFromTheMenusAsTheBatchProgramWritesIt_data() {
    QTest::addColumn<QString>("company");
    QTest::newRow("Windows 1252") << "EMP01";
    QTest::newRow("DOS 850") << "EMP02";
}

void TestTaxYearDemoWindow::everyFormatFromTheMenusAsTheBatchProgramWritesIt() {
    QFETCH(QString, company);
    const std::string code = company.toStdString();
    TwoDemos demos;
    QVERIFY(demos.made(""));
    const fs::path &byWindow = demos.byWindow, &byBatch = demos.byBatch;

    // Both runs stamp the headers they insert at one moment.
    const FixedClock clock(LocalTime{2026, 5, 15, 10, 11, 0});
    std::ostringstream out, err;
    QCOMPARE(runCli({code, "parametrizar", "--ag", "2025", "--deducible", "PAG"}, byBatch, out, err), 0);
    QCOMPARE(runCli({code, "generar", "todos", "--ag", "2025"}, byBatch, out, err), 0);

    KeptBoxes boxes;
    ScopedMessageBoxes boxesInPlace(boxes);
    WindowNotifier notifier;
    StartupResult start = startUp({code}, byWindow, notifier);
    QVERIFY(start.workspace);
    MainWindow window(*start.workspace, notifier);
    notifier.setWindow(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The first opening asks which side of FORM1001 was deductible.
    bool asked = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* question = qobject_cast<SetOpeningDialog*>(QApplication::activeModalWidget());
        if (!question) return;
        answer.stop();
        asked = true;
        question->findChild<QPushButton*>(QStringLiteral("Aceptar"))->click();
    });
    answer.start(5);
    QVERIFY(window.applyTaxYear(2025));
    QVERIFY(asked);

    const std::vector<const FormatEntry*> set = formatsOf("ag2025");
    QVERIFY(runEveryFormat(window, boxes));

    size_t compared = 0;
    for (const FormatEntry* e : set) {
        const fs::path output = start.workspace->outputFolder;
        const std::string table = "alltracon" + e->stem() + ".dbf";
        QVERIFY2(fs::exists(output / table), table.c_str());
        for (const auto& file : fs::directory_iterator(output)) {
            const std::string name = file.path().filename().string();
            if (name.find(e->stem()) == std::string::npos) continue;
            const fs::path other = byBatch / code / "exogena" / name;
            QVERIFY2(fs::exists(other), name.c_str());
            QVERIFY2(comparable(file.path()) == comparable(other), name.c_str());
            ++compared;
        }
    }
    // Each format's table, its worksheets and its header's.
    QVERIFY(compared >= 3 * set.size());
    notifier.setWindow(nullptr);
}

void TestTaxYearDemoWindow::closedBooksExportEveryFormatAsTheBatchProgramDoes_data() {
    everyFormatFromTheMenusAsTheBatchProgramWritesIt_data();
}

void TestTaxYearDemoWindow::closedBooksExportEveryFormatAsTheBatchProgramDoes() {
#if !QUENARA_SUBMISSION
    QSKIP("this build has no XML export");
#endif
    QFETCH(QString, company);
    const std::string code = company.toStdString();
    TwoDemos demos;
    QVERIFY(demos.made("--ag 2025"));

    // Both send at one moment: the files' FecEnvio and the record's dates.
    const FixedClock clock(LocalTime{2026, 5, 15, 10, 11, 0});
    std::ostringstream out, err;
    QCOMPARE(runCli({code, "generar", "todos"}, demos.byBatch, out, err), 0);
    QCOMPARE(runCli({code, "exportar", "todos"}, demos.byBatch, out, err), 0);

    KeptBoxes boxes;
    ScopedMessageBoxes boxesInPlace(boxes);
    WindowNotifier notifier;
    StartupResult start = startUp({code}, demos.byWindow, notifier);
    QVERIFY(start.workspace);
    MainWindow window(*start.workspace, notifier);
    notifier.setWindow(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The demo left the company in tax year 2025: the set's menus, no question.
    QVERIFY(runEveryFormat(window, boxes));

    QMenu* validar = pad(window.menuBar(), QStringLiteral("&Validar "));
    QVERIFY(validar);
    QAction* exportar = entry(validar, QString::fromUtf8(menu::kExportarXml));
    QVERIFY(exportar);
    exportar->trigger();
    auto* screen = window.findChild<ExportScreen*>(ExportScreen::name());
    QVERIFY(screen);
    auto* formats = screen->findChild<QComboBox*>(QStringLiteral("formato"));
    formats->setCurrentIndex(formats->findData(0));
    screen->findChild<QPushButton*>(QStringLiteral("exportar"))->click();

    // Every format sent, and every file as the batch program wrote it.
    const fs::path output = start.workspace->outputFolder;
    std::set<std::string> sent;
    for (const auto& file : fs::directory_iterator(output)) {
        const std::string name = file.path().filename().string();
        if (!name.starts_with("Dmuisca_") && !name.starts_with("envios-")) continue;
        const fs::path other = demos.byBatch / code / "exogena" / name;
        QVERIFY2(fs::exists(other), name.c_str());
        QVERIFY2(comparable(file.path()) == comparable(other), name.c_str());
        if (name.starts_with("Dmuisca_")) sent.insert(name.substr(10, 5));
    }
    QCOMPARE(sent.size(), formatsOf("ag2025").size());
    QVERIFY(comparable(start.workspace->companyFolder / "ENVIOS.DBF") ==
            comparable(demos.byBatch / code / "ENVIOS.DBF"));
    notifier.setWindow(nullptr);
}

QTEST_MAIN(TestTaxYearDemoWindow)
#include "TestTaxYearDemoWindow.moc"
