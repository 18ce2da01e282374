// The minimum-amount prompt on a fixture company: its three ways out (what
// valormin and TmpMonto hold afterwards, whether the generator ran), the
// boxes' picture and focus, the refusal of an amount too large, and format
// 1001 run for real through it.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "AmountBox.h"
#include "FileNames.h"
#include "MinimumAmountPrompt.h"
#include "WindowTest.h"

using namespace quenara;
using namespace quenara::test;

namespace {

// Opens the prompt as the menu does, for `format`.
MinimumAmountPrompt* openPrompt(WindowTest& t, int format) {
    // 1001 and 1043 are the formats asked with two concepts, 5001 and 5002, and the tests expect a
    // second amount for them alone.
    const bool concepts = format == 1001 || format == 1043;
    // A prompt closed earlier in the same test may still be waiting for its deletion. Delivering
    // those deletions now makes sure that findChild below returns the new prompt and not the old
    // one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    t.window->openMinimumAmountPrompt(QString::number(format), concepts ? "5001" : "", concepts ? "5002" : "");
    // Opening does not block even though the prompt is modal, so the test gets the pointer and can
    // drive the prompt itself.
    return t.window->findChild<MinimumAmountPrompt*>();
}

// The boxes are found by object name. The second exists for a one-amount format too, only hidden,
// so a result here does not mean that the user can see it.
AmountBox* box(QWidget* prompt, const char* name) { return prompt->findChild<AmountBox*>(name); }

// Replaces a box's content as the user does: a click (which selects it all), then typing.
// The selection comes from a timer after the focus; on a busy machine it may
// come late, so the typing waits for it.
void typeInto(AmountBox* b, const QString& text) {
    QTest::mouseClick(b, Qt::LeftButton);
    // Typing before the selection is complete would add to the old amount instead of replacing it.
    // If the wait runs out, the failure is recorded and nothing is typed.
    QTRY_VERIFY(b->hasFocus() && b->selectedText() == b->text());
    QTest::keyClicks(b, text);
}

// Looks for the table's file on disk, so it tells whether the temporary table was really removed
// and not merely closed.
bool tmpMontoExists(const WindowTest& t) { return findFile(t.company.company(), "TmpMonto.dbf").has_value(); }

}  // namespace

// Most tests store known amounts first, open the prompt, leave it by one of its ways out and then
// read the table back from disk. The stored, typed and default values differ, so the value found
// shows which path was taken.
class TestMinimumAmountPrompt : public QObject {
    Q_OBJECT
private slots:
    void opensWithTheStoredAmounts_data();
    void opensWithTheStoredAmounts();
    void focusSelectsTheWholeAmount();
    void aceptarStoresConfirmsAndGenerates();
    void aceptarOfAOneAmountFormatLeavesTheSecond();
    void cancelarStoresNothingAndGeneratesNothing();
    void closeBoxGeneratesWithTheStoredAmounts();
    void escapeIsCancelar();
    void enterOnAButtonPressesIt();
    void tooLargeAnAmountKeepsThePromptOpen();
    void format1001RunsThroughThePrompt();
};

// `second` tells whether the second amount's label, box and concept are to be visible. 1001 and
// 1043 share the same layout, and 1008 stands for the formats with one amount.
void TestMinimumAmountPrompt::opensWithTheStoredAmounts_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("second");
    QTest::addColumn<QString>("cpt1");
    QTest::newRow("1001") << 1001 << true << "CPT 5001";
    QTest::newRow("1043") << 1043 << true << "CPT 5001";
    QTest::newRow("1008") << 1008 << false << "CPT";
}

void TestMinimumAmountPrompt::opensWithTheStoredAmounts() {
    QFETCH(int, format);
    QFETCH(bool, second);
    QFETCH(QString, cpt1);
    WindowTest t;
    // Has to come before the prompt is opened, which reads the amounts at that moment. The values
    // show both parts of the formatting: 1500000 appears as 1,500,000.00, and 250.5 is filled up
    // to 250.50.
    t.company.setMinimum(format, "1500000", "250.5");
    auto* prompt = openPrompt(t, format);
    QVERIFY(prompt && prompt->isVisible());
    QVERIFY(prompt->isModal());
    QCOMPARE(prompt->windowTitle(), QString::fromUtf8("Monto Mínimo para Formato") + QString::number(format));
    // The bits are tested together: the result is zero only if neither the minimize nor the
    // maximize button is there.
    QVERIFY(!(prompt->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(prompt->windowFlags() & Qt::WindowCloseButtonHint);
    QCOMPARE(prompt->findChild<QLabel*>("lblValorMinimo1")->text(), QString::fromUtf8("Valor del Monto Mínimo 1"));
    QCOMPARE(prompt->findChild<QLabel*>("lblCpt1")->text(), cpt1);
    QCOMPARE(box(prompt, "txtMonto1")->text(), QStringLiteral("1,500,000.00"));
    // For 1008 a second amount is stored too, yet its three widgets must stay hidden: what decides
    // is the format, not the presence of a value.
    QCOMPARE(prompt->findChild<QLabel*>("lblValorMonto2")->isVisible(), second);
    QCOMPARE(box(prompt, "txtMonto2")->isVisible(), second);
    QCOMPARE(prompt->findChild<QLabel*>("lblCpt2")->isVisible(), second);
    if (second) {
        QCOMPARE(prompt->findChild<QLabel*>("lblValorMonto2")->text(), QString::fromUtf8("Valor del Monto Mínimo 2"));
        QCOMPARE(prompt->findChild<QLabel*>("lblCpt2")->text(), QStringLiteral("CPT 5002..."));
        QCOMPARE(box(prompt, "txtMonto2")->text(), QStringLiteral("250.50"));
    }
    QCOMPARE(prompt->findChild<QPushButton*>("aceptar")->text(), QStringLiteral("&Aceptar"));
    QCOMPARE(prompt->findChild<QPushButton*>("cancelar")->text(), QStringLiteral("&Cancelar"));
    // TmpMonto holds the format's amounts while the prompt is open.
    Table tmp = t.company.readCompany("TmpMonto");
    QCOMPARE(tmp.rowCount(), size_t(1));
    // The table keeps the plain number. The thousands separators and the two decimals exist only
    // in the box.
    QCOMPARE(tmp.at(0, tmp.column("monto1")).display(), std::string("1500000"));
    QTest::mouseClick(prompt->findChild<QPushButton*>("cancelar"), Qt::LeftButton);
}

void TestMinimumAmountPrompt::focusSelectsTheWholeAmount() {
    WindowTest t;
    t.company.setMinimum(1001, "1234.5", "10");
    auto* prompt = openPrompt(t, 1001);
    AmountBox* second = box(prompt, "txtMonto2");
    // The click lands near the left edge, where it would normally just place the cursor. The whole
    // amount must be selected even so.
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(4, second->height() / 2));
    QTRY_COMPARE(second->selectedText(), QStringLiteral("10.00"));
    // Enter moves on like Tab; the picture keeps out letters and a tenth digit.
    AmountBox* first = box(prompt, "txtMonto1");
    QTest::mouseClick(first, Qt::LeftButton);
    QTRY_COMPARE(first->selectedText(), QStringLiteral("1,234.50"));
    // The x is refused, the digits stop at the ninth so the 0 is dropped, and the decimals stop at
    // two so the last 9 is dropped. What remains is 123456789.12, still without separators while
    // the box has the focus.
    QTest::keyClicks(first, "12x34567890.129");
    QCOMPARE(first->text(), QStringLiteral("123456789.12"));
    QTest::keyClick(first, Qt::Key_Return);
    QVERIFY(second->hasFocus());
    // The separators are put in when the focus leaves the box, so the same text now reads
    // 123,456,789.12.
    QCOMPARE(first->text(), QStringLiteral("123,456,789.12"));
    // A comma in the box groups thousands, whatever it is followed by.
    first->setFocus();
    first->selectAll();
    QTest::keyClicks(first, "1,500");
    QTest::keyClick(first, Qt::Key_Return);
    // Read as a decimal comma, 1,500 would have become 1.50. It must stay one thousand five
    // hundred.
    QCOMPARE(first->text(), QStringLiteral("1,500.00"));
    QTest::mouseClick(prompt->findChild<QPushButton*>("cancelar"), Qt::LeftButton);
}

void TestMinimumAmountPrompt::aceptarStoresConfirmsAndGenerates() {
    WindowTest t;
    t.useFakeGenerator();
    t.company.setMinimum(1001, "100", "200");
    // Starts as false, so the test also fails if the generator's message never comes and the check
    // inside the hook is never made.
    bool promptHiddenWhenGenerating = false;
    t.onMessage = [&](QMessageBox& m) {
        // The hook runs for each message while it is on screen. The confirmation comes first and
        // is passed over, since what matters is the state at the moment the generator speaks.
        if (m.text() == "generado 1001") {
            auto* p = t.window->findChild<MinimumAmountPrompt*>();
            promptHiddenWhenGenerating = !p || !p->isVisible();
            // TmpMonto is gone before the generator runs.
            QVERIFY(!tmpMontoExists(t));
        }
    };
    auto* prompt = openPrompt(t, 1001);
    typeInto(box(prompt, "txtMonto1"), "3000000");
    typeInto(box(prompt, "txtMonto2"), "1234.56");
    QTest::mouseClick(prompt->findChild<QPushButton*>("aceptar"), Qt::LeftButton);

    // The typed amounts must have replaced 100 and 200, and they are stored without separators or
    // padded decimals.
    QCOMPARE(minimumOf(t.company, 1001, "monto1"), std::string("3000000"));
    QCOMPARE(minimumOf(t.company, 1001, "monto2"), std::string("1234.56"));
    // Only the length is checked, so the result does not depend on the clock.
    QVERIFY(minimumOf(t.company, 1001, "fecha").size() >= 10);  // stamped
    // The order is part of the rule: the confirmation is shown first, and the generator runs after
    // it.
    QCOMPARE(t.messageTexts(),
             (QStringList{QString::fromUtf8("Con Este Monto Base se generará el Formato 1001"), "generado 1001"}));
    QCOMPARE(t.shown[0].title, QStringLiteral("Quenara"));
    QCOMPARE(t.shown[0].icon, QMessageBox::Information);
    QCOMPARE(t.generated, std::vector<int>{1001});
    QVERIFY(promptHiddenWhenGenerating);
    QVERIFY(!tmpMontoExists(t));
    // The prompt is hidden at once but deleted later from the event loop, hence the retry.
    QTRY_VERIFY(!t.window->findChild<MinimumAmountPrompt*>());
}

void TestMinimumAmountPrompt::aceptarOfAOneAmountFormatLeavesTheSecond() {
    WindowTest t;
    t.useFakeGenerator();
    t.company.setMinimum(1008, "100", "200");
    auto* prompt = openPrompt(t, 1008);
    // Zero is a valid minimum and must not be taken for an empty box, which would leave the stored
    // 100 in place.
    typeInto(box(prompt, "txtMonto1"), "0");
    QTest::mouseClick(prompt->findChild<QPushButton*>("aceptar"), Qt::LeftButton);
    QCOMPARE(minimumOf(t.company, 1008, "monto1"), std::string("0"));  // zero is stored too
    // The second box is hidden for this format, so the stored 200 must survive and not be
    // overwritten from a box that the user never saw.
    QCOMPARE(minimumOf(t.company, 1008, "monto2"), std::string("200"));
    QCOMPARE(t.generated, std::vector<int>{1008});
}

void TestMinimumAmountPrompt::cancelarStoresNothingAndGeneratesNothing() {
    WindowTest t;
    t.useFakeGenerator();
    t.company.setMinimum(1043, "100", "200");
    // Taken before the prompt opens, so the comparison covers its whole life: TmpMonto has to be
    // created and removed again without a trace in the company's folder.
    const auto before = CompanyFixture::snapshot(t.company.company());
    auto* prompt = openPrompt(t, 1043);
    QVERIFY(tmpMontoExists(t));
    typeInto(box(prompt, "txtMonto1"), "999");
    QTest::mouseClick(prompt->findChild<QPushButton*>("cancelar"), Qt::LeftButton);
    QVERIFY(!tmpMontoExists(t));
    // Compares everything in the snapshot, not just the minimum. The typed 999 must not have
    // reached any table.
    QVERIFY(CompanyFixture::snapshot(t.company.company()) == before);
    QVERIFY(t.generated.empty());
    QVERIFY(t.shown.empty());
    QTRY_VERIFY(!t.window->findChild<MinimumAmountPrompt*>());
}

void TestMinimumAmountPrompt::closeBoxGeneratesWithTheStoredAmounts() {
    WindowTest t;
    t.useFakeGenerator();
    t.company.setMinimum(1001, "100", "200");
    auto* prompt = openPrompt(t, 1001);
    typeInto(box(prompt, "txtMonto1"), "555");
    std::string monto1WhenGenerating;
    // The stored amount is read while the generator's message is up, which shows what the run had
    // to work with and not just what is left afterwards.
    t.onMessage = [&](QMessageBox&) { monto1WhenGenerating = minimumOf(t.company, 1001, "monto1"); };
    prompt->close();  // the close box
    // Closing is not cancelling: the format is generated, but the typed 555 is dropped and the run
    // works with the stored 100.
    QCOMPARE(t.generated, std::vector<int>{1001});
    QCOMPARE(monto1WhenGenerating, std::string("100"));
    // The confirmation is missing on purpose, as no new amount was accepted. Aceptar shows two
    // messages, this way out just one.
    QCOMPARE(t.messageTexts(), QStringList{"generado 1001"});
    QVERIFY(!tmpMontoExists(t));
}

void TestMinimumAmountPrompt::escapeIsCancelar() {
    WindowTest t;
    t.useFakeGenerator();
    auto* prompt = openPrompt(t, 1009);
    // The key goes to the box that has the focus, as it would for a user, so the box must let
    // Escape through to the prompt.
    QTest::keyClick(box(prompt, "txtMonto1"), Qt::Key_Escape);
    QVERIFY(t.generated.empty());
    QVERIFY(!tmpMontoExists(t));
}

// Enter on a box moves on; on a button it presses that button.
void TestMinimumAmountPrompt::enterOnAButtonPressesIt() {
    WindowTest t;
    t.useFakeGenerator();
    t.company.setMinimum(1009, "100", "0");
    auto* prompt = openPrompt(t, 1009);
    typeInto(box(prompt, "txtMonto1"), "250");
    QTest::keyClick(box(prompt, "txtMonto1"), Qt::Key_Return);
    auto* aceptar = prompt->findChild<QPushButton*>("aceptar");
    // With a single amount, the next stop after the first box is Aceptar: the hidden second box
    // has to be skipped.
    QTRY_VERIFY(aceptar->hasFocus());
    // Enter in the box has only moved the focus. Had it also pressed the default button, the
    // format would already have run.
    QVERIFY(t.generated.empty());
    QTest::keyClick(aceptar, Qt::Key_Return);
    QCOMPARE(minimumOf(t.company, 1009, "monto1"), std::string("250"));
    QCOMPARE(t.generated, std::vector<int>{1009});

    // Cancelar by Enter on the keypad.
    prompt = openPrompt(t, 1009);
    auto* cancelar = prompt->findChild<QPushButton*>("cancelar");
    cancelar->setFocus();
    // The keypad sends Key_Enter where the main keyboard sends Key_Return. They are different
    // codes in Qt, and a button has to answer to both.
    QTest::keyClick(cancelar, Qt::Key_Enter, Qt::KeypadModifier);
    // Still the one run from the first prompt, so Enter pressed Cancelar itself and not a default
    // Aceptar.
    QCOMPARE(t.generated, std::vector<int>{1009});
    QVERIFY(!tmpMontoExists(t));
    QTRY_VERIFY(!t.window->findChild<MinimumAmountPrompt*>());
}

void TestMinimumAmountPrompt::tooLargeAnAmountKeepsThePromptOpen() {
    WindowTest t;
    t.useFakeGenerator();
    t.company.setMinimum(1001, "100", "200");
    auto* prompt = openPrompt(t, 1001);
    typeInto(box(prompt, "txtMonto2"), "10000000");
    // The box takes up to nine digits before the point, so 10000000 can be typed. The limit of
    // 9,999,999.99 is enforced only here, on accepting.
    QTest::mouseClick(prompt->findChild<QPushButton*>("aceptar"), Qt::LeftButton);
    QCOMPARE(t.shown.size(), size_t(1));
    // Both amounts grouped alike.
    QCOMPARE(t.shown[0].text, QStringLiteral("El monto 10,000,000.00 es mayor que el permitido (9,999,999.99)"));
    QCOMPARE(t.shown[0].icon, QMessageBox::Critical);
    QVERIFY(prompt->isVisible());
    // A refusal leaves everything as it was: the prompt and its temporary table stay, nothing is
    // stored and nothing runs, so the user can correct the amount and try again.
    QVERIFY(tmpMontoExists(t));
    QCOMPARE(minimumOf(t.company, 1001, "monto2"), std::string("200"));
    QVERIFY(t.generated.empty());

    // Corrected, it goes through.
    typeInto(box(prompt, "txtMonto2"), "9999999.99");
    QTest::mouseClick(prompt->findChild<QPushButton*>("aceptar"), Qt::LeftButton);
    // The limit itself is allowed, so only amounts above 9,999,999.99 are refused.
    QCOMPARE(minimumOf(t.company, 1001, "monto2"), std::string("9999999.99"));
    QCOMPARE(t.generated, std::vector<int>{1001});
}

void TestMinimumAmountPrompt::format1001RunsThroughThePrompt() {
    WindowTest t;
    t.company.writeParameters(1001,
                              {{{"codval", "2.3.65"}, {"cptval", "5002"}, {"deducion", "PAG"}, {"porcenta", "100"}}});
    Movement m;
    m.codigo = "2.3.65.15";
    m.grupo = "01";
    m.cpt["01"] = "5002";
    m.nid = "900";
    m.monto = "100.00";
    m.raz = "PROVEEDOR";
    t.company.writeMovements({m});
    // The stored second minimum of 200 is above the movement's 100.00. Both are set to 0 in the
    // prompt further down, so neither minimum exceeds the amount.
    t.company.setMinimum(1001, "100", "200");

    QString progressText;
    // The progress text is read while a message is on screen, because the progress window may be
    // gone once the run has ended.
    t.onMessage = [&](QMessageBox&) {
        if (auto* label = qApp->findChild<QLabel*>("progressText")) progressText = label->text();
        // Top-level windows without a parent are not children of the application object, so they
        // are searched for separately, and only a visible one counts.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "progress" && w->isVisible())
                if (auto* l = w->findChild<QLabel*>("progressText")) progressText = l->text();
    };
    QMenu* formats = nullptr;
    for (QAction* a : t.window->menuBar()->actions())
        if (a->text() == "&Formatos ") formats = a->menu();
    // Goes through the menu entry instead of openPrompt(), so the whole path from the menu to the
    // finished file is covered.
    for (QAction* a : formats->actions())
        if (a->text() == "&Formato 1001") a->trigger();
    auto* prompt = t.window->findChild<MinimumAmountPrompt*>();
    QVERIFY(prompt);
    typeInto(box(prompt, "txtMonto1"), "0");
    typeInto(box(prompt, "txtMonto2"), "0");
    QTest::mouseClick(prompt->findChild<QPushButton*>("aceptar"), Qt::LeftButton);

    // The second message comes from the real generator at the end of its run, so its presence
    // shows that the run finished with success.
    QCOMPARE(t.messageTexts(), (QStringList{QString::fromUtf8("Con Este Monto Base se generará el Formato 1001"),
                                            QString::fromUtf8("Transacción Realizada Con Exito Para Formato 1001 ")}));
    // The run's notice is what its progress window shows.
    QCOMPARE(progressText, QStringLiteral("Generando form1001 ..."));
    QVERIFY(std::filesystem::exists(t.company.output() / "form1001.xls"));
    Table header = t.company.readCompany("ENCA1001");
    QCOMPARE(header.rowCount(), size_t(1));
    // One movement went in, so the header must count one record. The file's existence alone would
    // not show that it holds anything.
    QCOMPARE(header.at(0, header.column("cantreg")).display(), std::string("1"));
}

QTEST_MAIN(TestMinimumAmountPrompt)
#include "TestMinimumAmountPrompt.moc"
