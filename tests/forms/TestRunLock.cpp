// The window and the run lock of its company: held by a run only while it
// runs; a run or a save that finds the company busy says so, and a save keeps
// what the user typed.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <filesystem>

#include "AmountBox.h"
#include "CompanyLock.h"
#include "ConsolidationScreen.h"
#include "EditorDriver.h"
#include "FileNames.h"
#include "FileOps.h"
#include "HeaderEditor.h"
#include "Layouts.h"
#include "MinimumAmountPrompt.h"
#include "WindowTest.h"

using namespace quenara;
using namespace quenara::test;
using namespace std::chrono_literals;

namespace {

const QString kBusy = QString::fromUtf8(
    "La empresa EMP01 está ocupada con otro proceso de Quenara; intente de nuevo cuando termine");

// The tests make the wait short; the next test finds the program's own.
struct ShortWait {
    ShortWait() { setCompanyLockWait(200ms); }
    ~ShortWait() { setCompanyLockWait(before); }
    std::chrono::milliseconds before = companyLockWait();
};

bool companyFree(const WindowTest& t) { return CompanyLock::take(t.company.company(), 0ms).has_value(); }

}  // namespace

class TestRunLock : public QObject {
    Q_OBJECT
private slots:
    void heldByARunOnlyWhileItRuns();
    void aRunOnABusyCompanyDoesNotStart();
    void savesOnABusyCompanyKeepWhatWasTyped();
};

void TestRunLock::heldByARunOnlyWhileItRuns() {
    WindowTest t;
    // Start-up let it go once the company was provisioned.
    QVERIFY(companyFree(t));
    bool heldMeanwhile = false;
    const ScopedGenerator generator([&](int, const Workspace& ws, Notifier&) {
        heldMeanwhile = !CompanyLock::take(ws.companyFolder, 0ms);
        return Outcome::Done;
    });
    t.window->runGenerator(1002);
    QVERIFY(heldMeanwhile);
    QVERIFY(companyFree(t));
}

void TestRunLock::aRunOnABusyCompanyDoesNotStart() {
    WindowTest t;
    t.useFakeGenerator();
    ShortWait wait;
    {
        auto other = CompanyLock::take(t.company.company(), 0ms);
        QVERIFY(other);
        QCOMPARE(t.window->runner().run(1002), Outcome::Stopped);
        QVERIFY(t.generated.empty());
        QCOMPARE(t.messageTexts(), QStringList{kBusy});
        QCOMPARE(t.shown.back().icon, QMessageBox::Critical);
        // The consolidation, which runs on the window's thread, alike; its
        // screen stays open with the months chosen.
        Workspace ws = t.company.ws();
        auto* screen = new ConsolidationScreen(t.window->context(), ws);
        t.window->addScreen(screen);
        screen->findChild<QComboBox*>("Combo1")->setCurrentIndex(0);
        screen->findChild<QComboBox*>("Combo2")->setCurrentIndex(11);
        QTest::mouseClick(screen->findChild<QPushButton*>("Aceptar"), Qt::LeftButton);
        QCOMPARE(t.messageTexts(), (QStringList{kBusy, kBusy}));
        QVERIFY(screen->isVisible());
        QCOMPARE(screen->findChild<QComboBox*>("Combo2")->currentIndex(), 11);
    }
    QCOMPARE(t.window->runner().run(1002), Outcome::Done);
    QCOMPARE(t.generated, std::vector<int>{1002});
}

void TestRunLock::savesOnABusyCompanyKeepWhatWasTyped() {
    WindowTest t;
    t.useFakeGenerator();
    ShortWait wait;
    const auto header = *findFile(t.company.company(), headerTableName(1004));
    const auto minimums = *findFile(t.company.company(), "valormin.dbf");
    const std::string headerBefore = fileops::readFile(header), minimumsBefore = fileops::readFile(minimums);

    auto other = CompanyLock::take(t.company.company(), 0ms);
    QVERIFY(other);
    // The header editor stays open with the typed year, nothing stored.
    t.window->openHeaderEditor(1004);
    auto* editor = t.window->findChild<HeaderEditor*>("encab1004");
    QVERIFY(editor);
    auto* ano = editor->findChild<QLineEdit*>("ano");
    ano->setFocus();
    QTest::keyClicks(ano, "2011");
    QTest::mouseClick(editor->findChild<QPushButton*>("guardar"), Qt::LeftButton);
    QCOMPARE(t.messageTexts(), QStringList{kBusy});
    QVERIFY(editor->isVisible());
    QCOMPARE(ano->text(), QStringLiteral("2011"));
    QCOMPARE(fileops::readFile(header), headerBefore);

    // The parameter editor keeps the typed row in its grid, still to be saved.
    writeChart(t.company, {{"2.3.65", "RETENCION EN LA FUENTE", ""}});
    t.company.writeParameters(1002, {{{"codvret", "2.3.65"}, {"cptvret", "1301"}}});
    const std::string parametersBefore = fileops::readFile(formTable(t, 1002));
    ParameterEditor* parameters = openEditor(t, 1002);
    QVERIFY(parameters);
    fillCell(parameters, 0, 1, "1309");
    click(parameters, "cmdGuardar");
    QCOMPARE(t.messageTexts(), (QStringList{kBusy, kBusy}));
    QCOMPARE(gridRows(parameters), QStringList{"2.3.65|1309|"});
    QCOMPARE(fileops::readFile(formTable(t, 1002)), parametersBefore);

    // The minimum-amount prompt stays open with the typed amount, nothing
    // stored, nothing generated.
    t.window->openMinimumAmountPrompt(QStringLiteral("1008"), QString(), QString());
    auto* prompt = t.window->findChild<MinimumAmountPrompt*>();
    QVERIFY(prompt);
    auto* monto = prompt->findChild<AmountBox*>("txtMonto1");
    monto->setFocus();
    monto->selectAll();
    QTest::keyClicks(monto, "5000");
    QTest::mouseClick(prompt->findChild<QPushButton*>("aceptar"), Qt::LeftButton);
    QCOMPARE(t.messageTexts(), (QStringList{kBusy, kBusy, kBusy}));
    QVERIFY(prompt->isVisible());
    QVERIFY(t.generated.empty());
    QCOMPARE(fileops::readFile(minimums), minimumsBefore);

    // Leaving the parameter editor rewrites its table: it stays open.
    click(parameters, "cmdSalir");
    QCOMPARE(t.messageTexts(), (QStringList{kBusy, kBusy, kBusy, kBusy}));
    QVERIFY(parameters->isVisible());
    QCOMPARE(fileops::readFile(formTable(t, 1002)), parametersBefore);

    // Once the other run ends, the same clicks store and generate.
    other.reset();
    QTest::mouseClick(prompt->findChild<QPushButton*>("aceptar"), Qt::LeftButton);
    QTRY_COMPARE(t.generated, std::vector<int>{1008});
    click(parameters, "cmdGuardar");
    QCOMPARE(visibleRows(formTable(t, 1002), {"codvret", "cptvret"}), QStringList{"2.3.65|1309"});
    QTest::mouseClick(editor->findChild<QPushButton*>("guardar"), Qt::LeftButton);
    QVERIFY(fileops::readFile(header) != headerBefore);
}

QTEST_MAIN(TestRunLock)
#include "TestRunLock.moc"
