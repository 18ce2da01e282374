// The XML export from the window: the entry under "Validar " of a later
// set, the choices of its screen (the format or all of them, insertion or
// replacement and the sending replaced) and the summary of a real export of
// the tax year 2025 fixture company: per file its name, number, rows and
// total as the file's header has them, and the record of the sendings.
#include <QButtonGroup>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <thread>

#include "Company2025.h"
#include "ExportScreen.h"
#include "FakeDesktop.h"
#include "FormatRegistry.h"
#include "Generators.h"
#include "RecordingNotifier.h"
#include "SetWorkspace.h"
#include "WindowTest.h"

using namespace quenara;
using namespace quenara::test;

Q_DECLARE_METATYPE(quenara::ExportRequest)

namespace {

QAction* exportEntry(WindowTest& t) {
    QMenu* validar = pad(t.window->menuBar(), "&Validar ");
    return validar ? entry(validar, QString::fromUtf8(menu::kExportarXml)) : nullptr;
}

ExportScreen* screenOf(WindowTest& t) { return t.window->findChild<ExportScreen*>(ExportScreen::name()); }

// The screen as the entry opens it.
ExportScreen* openScreen(WindowTest& t) {
    QAction* a = exportEntry(t);
    if (!a) return nullptr;
    a->trigger();
    return screenOf(t);
}

void choose(ExportScreen* screen, int format, bool replacement, const QString& typed = {}) {
    auto* formats = screen->findChild<QComboBox*>("formato");
    formats->setCurrentIndex(formats->findData(format));
    // On its round mark: the button is wider than its text.
    auto* kind = screen->findChild<QRadioButton*>(replacement ? "reemplazo" : "insercion");
    QTest::mouseClick(kind, Qt::LeftButton, {}, QPoint(8, kind->height() / 2));
    auto* replaces = screen->findChild<QLineEdit*>("reemplaza");
    if (replaces->isEnabled()) {
        replaces->clear();
        QTest::keyClicks(replaces, typed);
    }
}

QString cell(QTableWidget* grid, int row, int column) { return grid->item(row, column)->text(); }

// A header element's text in a sent file.
QString headerValue(const QByteArray& xml, const char* element) {
    const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(QString::fromLatin1(element)));
    return re.match(QString::fromLatin1(xml)).captured(1);
}

// The fixture company of tax year 2025 in the window, every format generated.
struct Exported2025 {
    WindowTest t;
    bool ready = [this] {
        writeCompany2025(t.company, kWindowsLayout);
        RecordingNotifier quiet;
        const Workspace ws = setWorkspace(t.company);
        for (const FormatEntry* e : formatsOf(ws.formatSet))
            if (e->developed() && generate(*e, ws, quiet) != Outcome::Done) return false;
        return t.window->applyTaxYear(2025);
    }();
    // The screen as its entry opens it.
    ExportScreen* screen = ready ? openScreen(t) : nullptr;
};

}  // namespace

// A build without libxml2 has no export (its entry says so).
#if QUENARA_SUBMISSION
#define SKIP_WITHOUT_EXPORT()
#else
#define SKIP_WITHOUT_EXPORT() QSKIP("this build has no XML export")
#endif

class TestExportScreen : public QObject {
    Q_OBJECT
private slots:
    void theEntryIsTheLastOfTheSetsValidar();
    void theChoicesMakeTheRequest_data();
    void theChoicesMakeTheRequest();
    void theSummaryIsWhatTheFilesSay();
    void anExportThatStopsShowsNoFiles();
};

void TestExportScreen::theEntryIsTheLastOfTheSetsValidar() {
    WindowTest t;
    // The first edition's formats have no XML of the program's.
    QVERIFY(!exportEntry(t));
    QVERIFY(t.window->applyTaxYear(2025));
    QMenu* validar = pad(t.window->menuBar(), "&Validar ");
    QAction* a = exportEntry(t);
    QVERIFY(a);
    QCOMPARE(validar->actions().last(), a);
    QVERIFY(validar->actions().at(validar->actions().size() - 2)->isSeparator());
    QCOMPARE(a->statusTip(), QString::fromUtf8("Escribir los archivos XML que se envían a la DIAN"));
#if !QUENARA_SUBMISSION
    a->trigger();
    QCOMPARE(t.messageTexts().last(),
             QString::fromUtf8("Esta compilación de Quenara no trae la exportación de los archivos XML"));
    return;
#endif
    // One screen: a second opening brings the same one to the front.
    ExportScreen* screen = openScreen(t);
    QVERIFY(screen && screen->isVisible());
    QCOMPARE(screen->windowTitle(), QStringLiteral("Exportar XML"));
    a->trigger();
    QCOMPARE(t.window->area()->subWindowList().size(), 1);
    QCOMPARE(t.window->area()->activeSubWindow()->widget(), screen);
    // Its list: every generated format at once, or one of the set's.
    auto* formats = screen->findChild<QComboBox*>("formato");
    QCOMPARE(formats->itemText(0), QStringLiteral("Todos los formatos generados"));
    QCOMPARE(formats->count(), 1 + static_cast<int>(formatsOf("ag2025").size()));
    QCOMPARE(formats->itemText(formats->findData(2276)), QStringLiteral("2276 - Rentas de trabajo y de pensiones"));
    // Esc leaves it.
    QTest::keyClick(screen, Qt::Key_Escape);
    QTRY_VERIFY(t.window->area()->subWindowList().isEmpty());
}

void TestExportScreen::theChoicesMakeTheRequest_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("replacement");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("numberAsked");
    QTest::addColumn<quenara::ExportRequest>("expected");
    QTest::newRow("todos, insertion") << 0 << false << "" << false << ExportRequest{0, false, 0};
    QTest::newRow("one format, insertion") << 1003 << false << "" << false << ExportRequest{1003, false, 0};
    // With every format each replaces its own last sending.
    QTest::newRow("todos, replacement") << 0 << true << "" << false << ExportRequest{0, true, 0};
    QTest::newRow("replacing the last") << 1001 << true << "" << true << ExportRequest{1001, true, 0};
    QTest::newRow("replacing sending 7") << 1001 << true << "7" << true << ExportRequest{1001, true, 7};
    // The box takes one to eight digits and nothing else.
    QTest::newRow("letters and a ninth digit")
        << 1001 << true << "12a345678901" << true << ExportRequest{1001, true, 12345678};
    QTest::newRow("no sending 0") << 1001 << true << "0" << true << ExportRequest{1001, true, 0};
}

void TestExportScreen::theChoicesMakeTheRequest() {
    QFETCH(int, format);
    QFETCH(bool, replacement);
    QFETCH(QString, typed);
    QFETCH(bool, numberAsked);
    QFETCH(quenara::ExportRequest, expected);
    WindowTest t;
    QVERIFY(t.window->applyTaxYear(2025));
    std::vector<ExportRequest> asked;
    auto* screen = new ExportScreen(t.window->context(), [&asked](const ExportRequest& r, ExportSummary*) {
        asked.push_back(r);
        return Outcome::Done;
    });
    t.window->addScreen(screen);
    // A number typed before the choice of replacement is not sent with an insertion.
    choose(screen, 1001, true, "99");
    choose(screen, format, replacement, typed);
    QCOMPARE(screen->findChild<QLineEdit*>("reemplaza")->isEnabled(), numberAsked);
    QTest::mouseClick(screen->findChild<QPushButton*>("exportar"), Qt::LeftButton);
    QCOMPARE(asked.size(), size_t(1));
    QCOMPARE(asked[0].format, expected.format);
    QCOMPARE(asked[0].replacement, expected.replacement);
    QCOMPARE(asked[0].replaces, expected.replaces);
}

void TestExportScreen::theSummaryIsWhatTheFilesSay() {
    SKIP_WITHOUT_EXPORT();
    Exported2025 x;
    QVERIFY(x.screen);
    WindowTest& t = x.t;
    ExportScreen* screen = x.screen;
    auto* grid = screen->findChild<QTableWidget*>("archivos");
    auto* open = screen->findChild<QPushButton*>("abrirEnvios");
    QCOMPARE(grid->rowCount(), 0);
    QVERIFY(!open->isEnabled());

    choose(screen, 0, false);
    QTest::mouseClick(screen->findChild<QPushButton*>("exportar"), Qt::LeftButton);
    // A file per generated format (the fixture's are small), each as its
    // header says.
    const std::vector<const FormatEntry*> set = formatsOf("ag2025");
    const int developed = static_cast<int>(
        std::count_if(set.begin(), set.end(), [](const FormatEntry* e) { return e->developed(); }));
    QCOMPARE(grid->rowCount(), developed);
    const QRegularExpression name(QStringLiteral("^Dmuisca_01(\\d{5})(\\d{2})2026(\\d{8})\\.xml$"));
    long long last = 0;
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QString file = cell(grid, r, 0);
        const auto m = name.match(file);
        QVERIFY2(m.hasMatch(), qPrintable(file));
        QFile sent(grid->item(r, 0)->toolTip());
        QVERIFY2(sent.open(QIODevice::ReadOnly), qPrintable(sent.fileName()));
        const QByteArray xml = sent.readAll();
        QCOMPARE(cell(grid, r, 1), headerValue(xml, "Formato"));
        QCOMPARE(m.captured(1).toInt(), cell(grid, r, 1).toInt());
        QCOMPARE(cell(grid, r, 2), headerValue(xml, "NumEnvio"));
        QCOMPARE(m.captured(3).toLongLong(), cell(grid, r, 2).toLongLong());
        // Amounts grouped by thousands, as the program's other screens show them.
        QCOMPARE(cell(grid, r, 3).remove(','), headerValue(xml, "CantReg"));
        QCOMPARE(cell(grid, r, 4).remove(','), headerValue(xml, "ValorTotal"));
        // Numbered one after another.
        QCOMPARE(cell(grid, r, 2).toLongLong(), last + 1);
        last = cell(grid, r, 2).toLongLong();
    }
    // Where the record of the sendings is, and the button that opens it.
    const QString sendings = QString::fromStdString((t.company.output() / "envios-2026.xls").string());
    QVERIFY(QFile::exists(sendings));
    QVERIFY(screen->findChild<QLabel*>("envios")->text().endsWith(sendings));
    QVERIFY(open->isEnabled());
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "take");
    {
        FakeDesktop calc("calc.desktop");
        QTest::mouseClick(open, Qt::LeftButton);
    }
    QDesktopServices::unsetUrlHandler("file");
    QCOMPARE(catcher.url, QUrl::fromLocalFile(sendings));

    // A replacement of 1001's sending: concept 02, the next number.
    const int row1001 = static_cast<int>(grid->findItems(QStringLiteral("1001"), Qt::MatchExactly).first()->row());
    choose(screen, 1001, true, cell(grid, row1001, 2));
    QTest::mouseClick(screen->findChild<QPushButton*>("exportar"), Qt::LeftButton);
    QCOMPARE(grid->rowCount(), 1);
    QVERIFY2(cell(grid, 0, 0).startsWith("Dmuisca_0201001"), qPrintable(cell(grid, 0, 0)));
    QCOMPARE(cell(grid, 0, 2).toLongLong(), last + 1);
}

void TestExportScreen::anExportThatStopsShowsNoFiles() {
    SKIP_WITHOUT_EXPORT();
    Exported2025 x;
    QVERIFY(x.screen);
    WindowTest& t = x.t;
    ExportScreen* screen = x.screen;
    QTest::mouseClick(screen->findChild<QPushButton*>("exportar"), Qt::LeftButton);
    auto* grid = screen->findChild<QTableWidget*>("archivos");
    QVERIFY(grid->rowCount() > 0);
    // A replacement of a sending that was never made is refused, told, and
    // the files of the earlier export are no longer shown as this one's.
    const size_t told = t.shown.size();
    choose(screen, 1001, true, "9999");
    QTest::mouseClick(screen->findChild<QPushButton*>("exportar"), Qt::LeftButton);
    QCOMPARE(t.shown.size(), told + 1);
    QCOMPARE(t.shown.back().icon, QMessageBox::Critical);
    QVERIFY2(t.shown.back().text.contains("9999"), qPrintable(t.shown.back().text));
    QCOMPARE(grid->rowCount(), 0);
    QVERIFY(!screen->findChild<QPushButton*>("abrirEnvios")->isEnabled());
}

QTEST_MAIN(TestExportScreen)
#include "TestExportScreen.moc"
