// The check before submission from the window: "Validar " runs it off the
// window's thread and opens the screen of the problems, which filters by
// severity, sorts by any column, opens the worksheet and shows a problem's
// output row in full; a format not generated opens nothing.
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "DbfWriter.h"
#include "FakeDesktop.h"
#include "Generators.h"
#include "Validation.h"
#include "ValidationScreen.h"
#include "WindowTest.h"

using namespace quenara;
using namespace quenara::test;

namespace {

void triggerValidar(WindowTest& t, int format) {
    for (QAction* a : t.window->menuBar()->actions())
        if (a->text() == QStringLiteral("&Validar "))
            for (QAction* e : a->menu()->actions())
                if (e->text() == QStringLiteral("&Formato %1").arg(format)) return e->trigger();
    QFAIL("no entry");
}

// Format 1001 of twelve third parties: the first eleven with a check digit
// one off (rows 1 to 11 in NIT order, so that the rows pass 9), the twelfth,
// named in code page 850, with a fraction of a peso; its header left blank.
const std::string kAccented =
    "PE\xA5"
    "A LTDA";  // PEÑA LTDA in 850

// The launch folder's cities: Bogotá alone.
void writeCities(const CompanyFixture& c) {
    Table cities(Schema({FieldDef::text("dpto", 2), FieldDef::text("ciudad", 30), FieldDef::text("codigo", 3)}), 0x02);
    cities.appendRow({Value::text("11"), Value::text("BOGOTA"), Value::text("001")});
    writeDbf(c.launch() / "tmciudad.dbf", cities);
}

void generateFaulty1001(const CompanyFixture& c, long long nids = 900000000) {
    writeCities(c);
    c.writeParameters(1001, {{{"codval", "2.3.65"}, {"cptval", "5002"}, {"deducion", "PAG"}, {"porcenta", "100"}}});
    c.setMinimum(1001, "0", "0");
    std::vector<Movement> ms;
    for (int i = 1; i <= 12; ++i) {
        Movement m;
        m.codigo = "2.3.65." + std::to_string(10 + i);
        m.grupo = "01";
        m.cpt["01"] = "5002";
        m.nid = std::to_string(nids + i);
        m.dv = (nitCheckDigit(m.nid) + (i < 12 ? 1 : 0)) % 10;
        m.raz = i < 12 ? "PROVEEDOR" : kAccented;
        m.monto = i < 12 ? "1000" : "10.5";
        ms.push_back(m);
    }
    c.writeMovements(ms, "todos", 0x02);
    Recorder notes;
    if (generate(1001, c.ws(), notes) != Outcome::Done) QFAIL("1001 not generated");
}

void doubleClick(QTableView* grid, int row) {
    const QPoint at = grid->visualRect(grid->model()->index(row, 6)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

// The nid of the output row a view shows.
QString shownNid(QDialog* view) {
    auto* fields = view->findChild<QTableWidget*>("campos");
    for (int r = 0; r < fields->rowCount(); ++r)
        if (fields->item(r, 0)->text().toLower() == "nid") return fields->item(r, 1)->text();
    return {};
}

ValidationScreen* screenOf(WindowTest& t, int format) {
    return t.window->findChild<ValidationScreen*>(ValidationScreen::nameOf(format));
}

QStringList column(QTableView* grid, int c) {
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r) out << grid->model()->index(r, c).data().toString();
    return out;
}

void clickHeader(QTableView* grid, int section) {
    QHeaderView* h = grid->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2));
}

}  // namespace

namespace {
// 1001 takes the payments of 2.3.65 under 5002, every amount reported.
void paymentsOf2365(CompanyFixture& company) {
    writeCities(company);
    company.writeParameters(1001,
                            {{{"codval", "2.3.65"}, {"cptval", "5002"}, {"deducion", "PAG"}, {"porcenta", "100"}}});
    company.setMinimum(1001, "0", "0");
}
}  // namespace

class TestValidationScreen : public QObject {
    Q_OBJECT
private slots:
    void aFormatNotGeneratedOpensNothing();
    void theProblemsFilteredAndSorted();
    void aDoubleClickShowsTheOutputRow();
    void countsInTheSingularAndGrouped();
    void theScreenByKey();
    void aNewOutputIsCheckedAgain();
    void twoRunsOfTheSameOutputAreToldApart();
    void aReportInPartsOpensAtTheSelectedProblem();
};

void TestValidationScreen::aFormatNotGeneratedOpensNothing() {
    WindowTest t;
    triggerValidar(t, 1001);
    QCOMPARE(t.messageTexts(), QStringList{"Debe Generar el Formato 1001 Primero"});
    QCOMPARE(t.shown[0].icon, QMessageBox::Information);
    QVERIFY(!screenOf(t, 1001));
    QVERIFY(t.window->area()->subWindowList().isEmpty());

    // Nor does a check that cannot read its tables: the city table gone.
    generateFaulty1001(t.company);
    std::filesystem::remove(t.company.launch() / "tmciudad.dbf");
    t.shown.clear();
    triggerValidar(t, 1001);
    QCOMPARE(t.shown.size(), size_t(1));
    QCOMPARE(t.shown[0].icon, QMessageBox::Critical);
    QVERIFY2(t.shown[0].text.contains("tmciudad"), qPrintable(t.shown[0].text));
    QVERIFY(t.window->area()->subWindowList().isEmpty());
}

void TestValidationScreen::theProblemsFilteredAndSorted() {
    WindowTest t;
    generateFaulty1001(t.company);
    // The count is told while the progress window is up, the screen opens after.
    bool screenDuringMessage = true, progressDuringMessage = false;
    t.onMessage = [&](QMessageBox&) {
        screenDuringMessage = screenOf(t, 1001) != nullptr;
        progressDuringMessage = t.window->findChild<QDialog*>("progress") != nullptr;
    };
    triggerValidar(t, 1001);
    QCOMPARE(t.messageTexts(), QStringList{"Validación Formato 1001: 12 errores, 1 advertencias"});
    QVERIFY(!screenDuringMessage);
    QVERIFY(progressDuringMessage);
    ValidationScreen* screen = screenOf(t, 1001);
    QVERIFY(screen && screen->isVisible());
    QCOMPARE(t.window->area()->subWindowList().size(), 1);
    QCOMPARE(t.window->area()->subWindowList()[0]->windowTitle(), QString::fromUtf8("Validación Formato 1001"));
    // It keeps the size its columns ask for in the window's area.
    QVERIFY(t.window->area()->subWindowList()[0]->width() >= 560);
    QCOMPARE(screen->findChild<QLabel*>("resumen")->text(), QStringLiteral("12 errores, 1 advertencia"));

    auto* grid = screen->findChild<QTableView*>("problemas");
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    QStringList headers;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        headers << grid->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"fila", "cpt", "tdoc", "nid", "regla", "gravedad", "detalle", "cuentas"}));
    // In row order, the header (still without its year) first; each row's
    // problem names the account that fed it.
    QCOMPARE(column(grid, 0), (QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
    QCOMPARE(column(grid, 4), QStringList{"ENCABEZADO"} + QStringList(11, "DV") + QStringList{"DECIMALES"});
    QCOMPARE(grid->model()->index(1, 7).data().toString(), QStringLiteral("2.3.65.11"));
    QCOMPARE(grid->model()->index(12, 7).data().toString(), QStringLiteral("2.3.65.22"));

    // The filter by severity.
    auto* severity = screen->findChild<QComboBox*>("gravedad");
    QCOMPARE(severity->count(), 3);
    struct Case {
        const char* choice;
        int rows;
        const char* only;
    };
    for (const Case& c :
         {Case{"Advertencias", 1, "ADVERTENCIA"}, Case{"Errores", 12, "ERROR"}, Case{"Todos", 13, ""}}) {
        severity->setCurrentText(QString::fromLatin1(c.choice));
        QCOMPARE(grid->model()->rowCount(), c.rows);
        if (*c.only) QCOMPARE(column(grid, 5), QStringList(c.rows, QString::fromLatin1(c.only)));
    }

    // A click on a header sorts by that column, a second click the other way;
    // rows sort as numbers.
    clickHeader(grid, 0);
    QCOMPARE(column(grid, 0).mid(0, 4), (QStringList{"12", "11", "10", "9"}));
    clickHeader(grid, 5);
    QCOMPARE(column(grid, 5).first(), QStringLiteral("ADVERTENCIA"));
    clickHeader(grid, 5);
    QCOMPARE(column(grid, 5).first(), QStringLiteral("ERROR"));

    // The button hands the worksheet to the desktop; where no application
    // takes it, that is told.
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "take");
    {
        FakeDesktop none("");
        QTest::mouseClick(screen->findChild<QPushButton*>("abrir"), Qt::LeftButton);
    }
    QCOMPARE(catcher.url, QUrl());
    QCOMPARE(t.messageTexts().last(),
             QString::fromUtf8("No hay en este equipo una aplicación que abra validacion1001.xls"));
    {
        FakeDesktop calc("calc.desktop");
        QTest::mouseClick(screen->findChild<QPushButton*>("abrir"), Qt::LeftButton);
    }
    QDesktopServices::unsetUrlHandler("file");
    QCOMPARE(catcher.url,
             QUrl::fromLocalFile(QString::fromStdString((t.company.output() / "validacion1001.xls").string())));
    QCOMPARE(t.shown.size(), size_t(2));

    // A second check replaces the screen.
    triggerValidar(t, 1001);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(t.window->findChildren<ValidationScreen*>().size(), 1);
    QCOMPARE(t.window->area()->subWindowList().size(), 1);
}

void TestValidationScreen::aDoubleClickShowsTheOutputRow() {
    WindowTest t;
    generateFaulty1001(t.company);
    triggerValidar(t, 1001);
    ValidationScreen* screen = screenOf(t, 1001);
    QVERIFY(screen);
    auto* grid = screen->findChild<QTableView*>("problemas");
    // The header's problem has no output row.
    doubleClick(grid, 0);
    QVERIFY(!screen->findChild<QDialog*>("filaSalida"));
    doubleClick(grid, 12);
    auto* view = screen->findChild<QDialog*>("filaSalida");
    QVERIFY(view && view->isVisible());
    QCOMPARE(view->windowTitle(), QStringLiteral("alltracon1001 - fila 12"));

    // Every field of the row, by name, text read in the table's code page.
    const Table output = t.company.readOutput("alltracon1001");
    auto* fields = view->findChild<QTableWidget*>("campos");
    QCOMPARE(fields->rowCount(), static_cast<int>(output.columnCount()));
    QMap<QString, QString> shown;
    for (int r = 0; r < fields->rowCount(); ++r)
        shown[fields->item(r, 0)->text().toLower()] = fields->item(r, 1)->text();
    QCOMPARE(fields->item(0, 0)->text(), QString::fromStdString(output.schema()[0].name));
    QCOMPARE(shown.value("nid"), QStringLiteral("900000012"));
    QCOMPARE(shown.value("raz"), QString::fromUtf8("PEÑA LTDA"));
    QCOMPARE(shown.value("pag"), QString::fromStdString(output.at(11, output.column("pag")).asNumber().toString()));

    // Amounts grouped as the prompt groups them; codes as they are.
    doubleClick(grid, 1);
    const auto views = screen->findChildren<QDialog*>("filaSalida");
    auto* first = views.last();
    QCOMPARE(first->windowTitle(), QStringLiteral("alltracon1001 - fila 1"));
    auto* firstFields = first->findChild<QTableWidget*>("campos");
    for (int r = 0; r < firstFields->rowCount(); ++r) {
        const QString name = firstFields->item(r, 0)->text().toLower();
        if (name == "pag") QVERIFY2(firstFields->item(r, 1)->text().startsWith("1,000"), qPrintable(name));
        if (name == "pais") QCOMPARE(firstFields->item(r, 1)->text(), QStringLiteral("169"));
    }
}

void TestValidationScreen::countsInTheSingularAndGrouped() {
    WindowTest t;
    struct Case {
        size_t errors, warnings;
        const char* line;
    };
    for (const Case& c : {Case{1, 0, "1 error, 0 advertencias"}, Case{0, 1, "0 errores, 1 advertencia"},
                          Case{1234, 38187, "1,234 errores, 38,187 advertencias"}}) {
        ValidationSummary s;
        s.format = 1001;
        s.errors = c.errors;
        s.warnings = c.warnings;
        ValidationScreen screen(t.window->context(), s, {});
        QCOMPARE(screen.findChild<QLabel*>("resumen")->text(), QString::fromLatin1(c.line));
    }
}

void TestValidationScreen::theScreenByKey() {
    WindowTest t;
    generateFaulty1001(t.company);
    triggerValidar(t, 1001);
    ValidationScreen* screen = screenOf(t, 1001);
    QVERIFY(screen);
    auto* grid = screen->findChild<QTableView*>("problemas");

    // Enter on a row opens it.
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(12, 0));
    QTest::keyClick(grid, Qt::Key_Return);
    auto* view = screen->findChild<QDialog*>("filaSalida");
    QVERIFY(view && view->isVisible());
    QCOMPARE(view->windowTitle(), QStringLiteral("alltracon1001 - fila 12"));
    view->close();
    t.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(t.window.get()));

    // Tab leaves the grid for the controls after it.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), screen->findChild<QComboBox*>("gravedad"));

    // Access keys on the buttons, none taken by the main menu.
    QStringList menuKeys;
    for (QAction* a : t.window->menuBar()->actions()) menuKeys << QKeySequence::mnemonic(a->text()).toString();
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "take");
    {
        FakeDesktop calc("calc.desktop");
        for (const char* name : {"abrir", "cerrar"}) {
            const QKeySequence key = QKeySequence::mnemonic(screen->findChild<QPushButton*>(name)->text());
            QVERIFY2(!key.isEmpty() && !menuKeys.contains(key.toString()), name);
        }
        QTest::keyClick(grid, Qt::Key_A, Qt::AltModifier);
        QTRY_VERIFY(catcher.url.isValid());  // the button's press is drawn first
    }
    QDesktopServices::unsetUrlHandler("file");

    // Esc closes it, as "Cerrar" does.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!screenOf(t, 1001));
    QVERIFY(t.window->area()->subWindowList().isEmpty());
}

// A double-click never shows a row of a newer output under an older problem:
// a generation from the window checks again at once, one from elsewhere
// before the row is shown.
void TestValidationScreen::aNewOutputIsCheckedAgain() {
    WindowTest t;
    generateFaulty1001(t.company);
    triggerValidar(t, 1001);
    ValidationScreen* screen = screenOf(t, 1001);
    auto* grid = screen->findChild<QTableView*>("problemas");
    QCOMPARE(grid->model()->index(12, 3).data().toString(), QStringLiteral("900000012"));

    // The window's generator, on other third parties.
    generateFaulty1001(t.company, 800000000);
    t.shown.clear();
    t.window->runGenerator(1001);
    QCOMPARE(screenOf(t, 1001), screen);
    QVERIFY(t.messageTexts().contains(QString::fromUtf8("Validación Formato 1001: 12 errores, 1 advertencias")));
    QCOMPARE(grid->model()->index(12, 3).data().toString(), QStringLiteral("800000012"));
    doubleClick(grid, 12);
    auto* view = screen->findChild<QDialog*>("filaSalida");
    QVERIFY(view);
    QCOMPARE(shownNid(view), QStringLiteral("800000012"));
    view->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Generated elsewhere (the batch program): the double-click checks again.
    generateFaulty1001(t.company, 700000000);
    doubleClick(grid, 12);
    QCOMPARE(grid->model()->index(12, 3).data().toString(), QStringLiteral("700000012"));
    for (QDialog* shown : screen->findChildren<QDialog*>("filaSalida"))
        QCOMPARE(shownNid(shown), grid->model()->index(12, 3).data().toString());
    doubleClick(grid, 12);
    view = screen->findChild<QDialog*>("filaSalida");
    QVERIFY(view);
    QCOMPARE(shownNid(view), QStringLiteral("700000012"));

    // A run that leaves no output closes the screen: its problems tell of none.
    t.useFakeGenerator();
    std::filesystem::remove(t.company.output() / "alltracon1001.dbf");
    t.window->runGenerator(1001);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!screenOf(t, 1001));
}

// Two runs that write the same bytes within one second (a file's time in
// whole seconds, as on Windows) are still two outputs: the record of runs
// tells them apart.
void TestValidationScreen::twoRunsOfTheSameOutputAreToldApart() {
    WindowTest t;
    paymentsOf2365(t.company);
    Movement m;
    m.codigo = "2.3.65.10";
    m.grupo = "01";
    m.cpt["01"] = "5002";
    m.nid = "800000001";
    m.dv = nitCheckDigit(m.nid);
    m.raz = "PROVEEDOR";
    m.monto = "100000";
    t.company.writeMovements({m}, "todos", 0x02);
    Recorder notes;
    QCOMPARE(generate(1001, t.company.ws(), notes), Outcome::Done);
    OutputStamp first = ValidationScreen::outputStamp(t.company.ws(), 1001);
    QCOMPARE(generate(1001, t.company.ws(), notes), Outcome::Done);
    OutputStamp second = ValidationScreen::outputStamp(t.company.ws(), 1001);
    QVERIFY(first.run && second.run);
    first.written = second.written;
    QCOMPARE(first.size, second.size);
    QVERIFY(first != second);
}

void TestValidationScreen::aReportInPartsOpensAtTheSelectedProblem() {
    WindowTest t;
    // One sheet and one problem more: a fraction of a peso for every third
    // party, under the header's problem.
    paymentsOf2365(t.company);
    std::vector<Movement> ms;
    for (size_t i = 1; i <= kProblemsPerSheet; ++i) {
        Movement m;
        m.codigo = "2.3.65.10";
        m.grupo = "01";
        m.cpt["01"] = "5002";
        m.nid = std::to_string(800000000 + i);
        m.dv = nitCheckDigit(m.nid);
        m.raz = "PROVEEDOR";
        m.monto = "10.5";
        ms.push_back(m);
    }
    t.company.writeMovements(ms, "todos", 0x02);
    Recorder notes;
    QCOMPARE(generate(1001, t.company.ws(), notes), Outcome::Done);
    triggerValidar(t, 1001);
    ValidationScreen* screen = screenOf(t, 1001);
    QVERIFY2(screen, qPrintable(t.messageTexts().join('|')));
    auto* grid = screen->findChild<QTableView*>();
    auto* shown = qobject_cast<QSortFilterProxyModel*>(grid->model());
    QVERIFY(shown);
    QCOMPARE(shown->rowCount(), int(kProblemsPerSheet) + 1);

    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "take");
    FakeDesktop calc("calc.desktop");
    const QString output = QString::fromStdString(t.company.output().string());
    struct Case {
        int problem;  // in the report's order
        const char* sheet;
    };
    for (const Case& c : {Case{0, "validacion1001-0.xls"}, Case{int(kProblemsPerSheet) - 1, "validacion1001-0.xls"},
                          Case{int(kProblemsPerSheet), "validacion1001-16000.xls"}}) {
        grid->setCurrentIndex(shown->mapFromSource(shown->sourceModel()->index(c.problem, 0)));
        QTest::mouseClick(screen->findChild<QPushButton*>("abrir"), Qt::LeftButton);
        QCOMPARE(catcher.url, QUrl::fromLocalFile(output + "/" + c.sheet));
    }
    QDesktopServices::unsetUrlHandler("file");
}

QTEST_MAIN(TestValidationScreen)
#include "TestValidationScreen.moc"
