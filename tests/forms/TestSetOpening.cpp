// The first opening of the tax year 2025 set: the question of which side of
// the first edition's FORM1001 was deductible, asked only where FORM1001 has
// rows, with "PAG es deducible" chosen at first; the answer deciding the
// proposal; "Cancelar" writing nothing; the summary told.
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "DbfReader.h"
#include "FileNames.h"
#include "Layouts.h"
#include "SetWorkspace.h"
#include "SetOpening.h"
#include "WindowTest.h"

using namespace quenara;
using namespace quenara::test;

namespace {

// The columns FORM1001_ag2025 gives, in order.
QStringList columns1001(const CompanyFixture& company) {
    // Only "columna" is requested, so it is field 0 of each row read below. Rows keep the table's
    // order, which the expected lists rely on.
    const Table t = readTable(resolveTable(company.company(), parameterTableName("1001_ag2025")), {"columna"});
    QStringList out;
    for (size_t r = 0; r < t.rowCount(); ++r) out << QString::fromStdString(std::string(t.at(r, 0).trimmed()));
    return out;
}

// Answers the question once it is shown: what it offered, then `side`
// chosen and `button` pressed.
struct Answer {
    const char* side = nullptr;  // "optPag", "optDed" or nullptr: as offered
    const char* button = "Aceptar";
    bool asked = false;
    bool pagOffered = false;
    QString title = {};
};

// Call this before openSetFirstTime: the question is modal and holds that call until it is
// answered, so the zero-delay timer has to be queued already and fires from the dialog's own event
// loop.
void answerWhenAsked(Answer& a) {
    QTimer::singleShot(0, [&a] {
        auto* dialog = qobject_cast<SetOpeningDialog*>(QApplication::activeModalWidget());
        // With no question on screen `asked` stays false, which is what the tests for an unasked
        // question check.
        if (!dialog) return;
        a.asked = true;
        a.title = dialog->windowTitle();
        // Read before any click, because choosing a side would change which button is checked and
        // hide what was offered at first.
        a.pagOffered = dialog->findChild<QRadioButton*>("optPag")->isChecked();
        if (a.side) dialog->findChild<QRadioButton*>(a.side)->click();
        QTest::mouseClick(dialog->findChild<QPushButton*>(a.button), Qt::LeftButton);
    });
}

}  // namespace

class TestSetOpening : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs this with the test of the same name by the _data suffix and runs that test
    // once per row.
    void theAnswerDecidesWhichSideIsPago_data();
    void theAnswerDecidesWhichSideIsPago();
    void cancelWritesNothing();
    void noQuestionWithoutRowsToSplit();
};

// The two FORM1001 rows written by the test become three proposed rows, and answering DED swaps
// pago and pnded in each of them. An empty side means the dialog's first choice is left alone.
void TestSetOpening::theAnswerDecidesWhichSideIsPago_data() {
    QTest::addColumn<QString>("side");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("as offered: PAG") << QString() << QStringList({"pago", "pnded", "pago"});
    QTest::newRow("DED") << QStringLiteral("optDed") << QStringList({"pnded", "pago", "pnded"});
}

void TestSetOpening::theAnswerDecidesWhichSideIsPago() {
    QFETCH(QString, side);
    QFETCH(QStringList, columns);
    WindowTest t;
    t.company.writeParameters(1001, {{{"codval", "5.1.10"}, {"deducion", "PAG"}, {"porcenta", "100"}},
                                     {{"codval", "5.1.35"}, {"deducion", "DED"}, {"porcenta", "40"}}});
    const Workspace ws = setWorkspace(t.company);
    // Answer keeps only a pointer to the characters, so this byte array must be a named local that
    // lives through the opening.
    const QByteArray sideName = side.toLatin1();
    Answer a{.side = side.isEmpty() ? nullptr : sideName.constData()};
    answerWhenAsked(a);
    QVERIFY(openSetFirstTime(t.window.get(), ws, t.notifier));
    QVERIFY(a.asked);
    QVERIFY(a.pagOffered);
    QCOMPARE(a.title, QString::fromUtf8("Parámetros del año gravable 2025"));
    QCOMPARE(columns1001(t.company), columns);
    // The 3 rows told here are the three that columns1001 has just read back.
    QCOMPARE(t.messageTexts(), QStringList{QString::fromUtf8("Parámetros propuestos para el año gravable 2025: 3 "
                                                             "filas en 12 tablas; 0 esperan su revisión "
                                                             "(Revisar = S)")});
    // Opened again: nothing is missing, nothing is asked or told.
    Answer again;
    answerWhenAsked(again);
    // Emptied so that the check below sees only messages from the second opening.
    t.shown.clear();
    QVERIFY(openSetFirstTime(t.window.get(), ws, t.notifier));
    QVERIFY(!again.asked);
    QCOMPARE(t.messageTexts(), QStringList());
}

void TestSetOpening::cancelWritesNothing() {
    WindowTest t;
    t.company.writeParameters(1001, {{{"codval", "5.1.10"}, {"deducion", "PAG"}, {"porcenta", "100"}}});
    const Workspace ws = setWorkspace(t.company);
    // Taken after the parameters and the workspace are set up, so a difference can come only from
    // the opening itself.
    const auto before = CompanyFixture::snapshot(t.company.company());
    Answer a{.button = "Cancelar"};
    answerWhenAsked(a);
    // Cancelling is reported as false; the openings that go ahead return true, even when there was
    // nothing left to propose.
    QVERIFY(!openSetFirstTime(t.window.get(), ws, t.notifier));
    QVERIFY(a.asked);
    QCOMPARE(CompanyFixture::snapshot(t.company.company()), before);
    QCOMPARE(t.messageTexts(), QStringList());
}

void TestSetOpening::noQuestionWithoutRowsToSplit() {
    WindowTest t;
    // Only format 1002 gets rows, so there is no PAG or DED to ask about. Its single row still
    // yields one proposal, which the summary lists under 1001 as waiting for review.
    t.company.writeParameters(1002, {{{"codvret", "2.3.65.15"}, {"cptvret", "1311"}}});
    const Workspace ws = setWorkspace(t.company);
    Answer a;
    answerWhenAsked(a);
    QVERIFY(openSetFirstTime(t.window.get(), ws, t.notifier));
    QVERIFY(!a.asked);
    QCOMPARE(t.messageTexts(), QStringList{QString::fromUtf8("Parámetros propuestos para el año gravable 2025: 1 "
                                                             "fila en 12 tablas; 1 espera su revisión "
                                                             "(Revisar = S)\u2028"
                                                             "Formatos con filas por revisar: 1001 (1)")});
    // The first edition has nothing to propose.
    const Workspace first = t.company.ws();
    // Checks that true also covers a workspace with no proposal to make, so a caller cannot read
    // it as a sign that tables were written.
    QVERIFY(openSetFirstTime(t.window.get(), first, t.notifier));
}

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included here, after the
// class.
QTEST_MAIN(TestSetOpening)
#include "TestSetOpening.moc"
