// The tax year in the window: the choice at the menu bar's corner (its dialog,
// what it remembers for the next window, the status bar, the menus rebuilt),
// the menus of a later set and what their entries open and run, the set's
// header defaults and its threshold prompt in UVT.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "DateBox.h"
#include "DbfWriter.h"
#include "FileNames.h"
#include "FormatRegistry.h"
#include "HeaderEditor.h"
#include "MinimumAmountPrompt.h"
#include "SetSettings.h"
#include "TaxYear.h"
#include "TaxYearDialog.h"
#include "Texts.h"
#include "WindowTest.h"

using namespace quenara;
using namespace quenara::test;

namespace {

const char* const kFirstEdition = "Formatos de la primera edición";
const char* const kYear2025 = "Año gravable 2025 (formatos vigentes)";

// The set's formats as "PREFIXnnnn - name", those that pass `keep`.
QStringList setEntries(const char* prefix, const std::function<bool(const FormatEntry&)>& keep = {}) {
    QStringList out;
    for (const FormatEntry* e : formatsOf("ag2025"))
        if (!keep || keep(*e))
            out << QString::fromUtf8(prefix) + QString::number(e->number) + " - " + QString::fromStdString(e->name);
    return out;
}

// Clicks the corner button (or presses its Alt+G) and answers the dialog it
// opens: the line `line` of the list, then "Aceptar" (or "Cancelar").
void chooseInDialog(WindowTest& t, const QString& line, bool accept = true, bool byKey = false) {
    bool answered = false;
    // The key presses the button a moment later, as a click shows itself.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<TaxYearDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        answer.stop();
        auto* years = dialog->findChild<QComboBox*>("anos");
        const int i = years->findText(line);
        QVERIFY2(i >= 0, qPrintable(line));
        years->setCurrentIndex(i);
        dialog->findChild<QPushButton*>(accept ? "aceptar" : "cancelar")->click();
        answered = true;
    });
    answer.start(5);
    auto* button = qobject_cast<QToolButton*>(t.window->menuBar()->cornerWidget(Qt::TopRightCorner));
    QVERIFY(button);
    if (byKey) QTest::keyClick(t.window.get(), Qt::Key_G, Qt::AltModifier);
    else button->click();
    QTRY_VERIFY(answered);
}

// A new session's window on the same company.
void reopen(WindowTest& t) {
    t.notifier.setWindow(nullptr);
    t.window.reset();
    t.company.ws().taxYear = 0;
    t.company.ws().formatSet.clear();
    t.window = std::make_unique<MainWindow>(t.company.ws(), t.notifier);
    t.notifier.setWindow(t.window.get());
    t.window->show();
}

// The fake generator's record of the set each run saw.
struct SetRuns {
    std::vector<std::pair<int, std::string>> runs;
    ScopedGenerator fake{[this](int format, const Workspace& ws, Notifier&) {
        runs.emplace_back(format, ws.formatSet);
        return Outcome::Done;
    }};
};

// The window on the fixture company in tax year 2025, its runs recorded.
struct Window2025 {
    WindowTest t;
    SetRuns fake;
    const bool applied = t.window->applyTaxYear(2025);

    // The threshold prompt of `format`, as its menu entry opens it.
    ThresholdPrompt* prompt(int format) {
        t.window->openThresholdPrompt(format);
        return t.window->findChild<ThresholdPrompt*>();
    }
};

}  // namespace

class TestTaxYearWindow : public QObject {
    Q_OBJECT
private slots:
    void theChoiceIsAppliedRememberedAndShown();
    void anotherSetWaitsForTheOpenScreens();
    void theSetsMenusListItsFormats();
    void theSetsFormatsRunTheirOwnGenerators();
    void theSetsHeaderStartsOnTheTaxYear();
    void thresholdPromptShowsPesosAndStoresUvt();
    void thresholdPromptLeftStoresAndRunsNothing_data();
    void thresholdPromptLeftStoresAndRunsNothing();
};

void TestTaxYearWindow::theChoiceIsAppliedRememberedAndShown() {
    WindowTest t;
    const QString caption = t.window->windowTitle();
    QCOMPARE(t.window->taxYearText(), QString::fromUtf8(kFirstEdition));
    QCOMPARE(t.window->findChild<QLabel*>("estadoAnoGravable")->text(), QString::fromUtf8(kFirstEdition));

    // "Cancelar" changes nothing.
    chooseInDialog(t, "2025", false, true);
    QCOMPARE(t.company.ws().formatSet, std::string());
    QVERIFY(!rememberedTaxYear(t.company.ws()));

    chooseInDialog(t, "2025");
    QCOMPARE(t.company.ws().taxYear, 2025);
    QCOMPARE(t.company.ws().formatSet, std::string("ag2025"));
    QCOMPARE(t.window->taxYearText(), QString::fromUtf8(kYear2025));
    QCOMPARE(actionTexts(t.window->menuBar()->actions()),
             (QStringList{"&Carita ", "&Formatos ", "&Validar ", "&Salir "}));
    QCOMPARE(t.window->windowTitle(), caption);
    QCOMPARE(rememberedTaxYear(t.company.ws()), std::optional<int>(2025));
    QVERIFY(findFile(t.company.company(), "AJUSTES_ag2025.DBF"));
    // The first opening proposed the set's parameters, and said so.
    QVERIFY(findFile(t.company.company(), "FORM1001_ag2025.DBF"));
    const int told = t.messageTexts().size();
    QVERIFY(told > 0);

    // The next session starts on it, and its dialog shows it chosen.
    reopen(t);
    QCOMPARE(t.company.ws().formatSet, std::string("ag2025"));
    QCOMPARE(t.window->taxYearText(), QString::fromUtf8(kYear2025));
    QCOMPARE(actionTexts(pad(t.window->menuBar(), "&Formatos ")->actions()), setEntries("&Formato "));
    {
        TaxYearDialog dialog(t.company.ws(), t.window.get());
        QCOMPARE(dialog.findChild<QComboBox*>("anos")->currentText(), QStringLiteral("2025"));
        QVERIFY(dialog.findChild<QLabel*>("descripcion")->text().contains("1001 v10"));
    }

    // Back to the first edition: its five pads again, remembered as its last year.
    chooseInDialog(t, "2024 y anteriores");
    QCOMPARE(t.company.ws().formatSet, std::string());
    QCOMPARE(t.window->taxYearText(), QString::fromUtf8(kFirstEdition));
    QCOMPARE(actionTexts(t.window->menuBar()->actions()),
             (QStringList{"&Carita ", "&Formatos ", "&Otros Formatos ", "&Validar ", "&Salir "}));
    QCOMPARE(rememberedTaxYear(t.company.ws()), std::optional<int>(2024));
    reopen(t);
    QCOMPARE(t.window->taxYearText(), QString::fromUtf8(kFirstEdition));

    // A remembered year no set serves yet starts on the first edition's, untold.
    rememberTaxYear(t.company.ws(), 2026);
    reopen(t);
    QCOMPARE(t.company.ws().formatSet, std::string());
    QCOMPARE(t.window->taxYearText(), QString::fromUtf8(kFirstEdition));
    QCOMPARE(t.messageTexts().size(), told);
}

void TestTaxYearWindow::anotherSetWaitsForTheOpenScreens() {
    WindowTest t;
    t.window->openHeaderEditor(1001);
    QCOMPARE(t.window->area()->subWindowList().size(), 1);
    QVERIFY(!t.window->applyTaxYear(2025));
    QCOMPARE(t.messageTexts(), QStringList{"Cierre las ventanas abiertas antes de cambiar el año gravable"});
    QCOMPARE(t.company.ws().formatSet, std::string());
    QCOMPARE(t.window->taxYearText(), QString::fromUtf8(kFirstEdition));
    QVERIFY(!rememberedTaxYear(t.company.ws()));
    // A year of the same set is no change of formats.
    QVERIFY(t.window->applyTaxYear(2012));
    QCOMPARE(rememberedTaxYear(t.company.ws()), std::optional<int>(2012));
    t.window->area()->closeAllSubWindows();
    QVERIFY(t.window->applyTaxYear(2025));
    QCOMPARE(t.window->taxYearText(), QString::fromUtf8(kYear2025));
}

void TestTaxYearWindow::theSetsMenusListItsFormats() {
    WindowTest t;
    QVERIFY(t.window->applyTaxYear(2025));
    QMenuBar* bar = t.window->menuBar();
    QMenu* carita = pad(bar, "&Carita ");
    QCOMPARE(actionTexts(carita->actions()), (QStringList{"&Encabezado", "&Parametrizar Formatos 1001 - 2276"}));
    QCOMPARE(actionTexts(submenu(carita, "&Encabezado")->actions()),
             setEntries("&Encabezado ", [](const FormatEntry& e) { return e.hasHeader(); }));
    QMenu* params = submenu(carita, "&Parametrizar Formatos 1001 - 2276");
    QCOMPARE(actionTexts(params->actions()),
             setEntries("&formato ") << QString() << QString::fromUtf8("&Correspondencia de conceptos 1002 - 1001"));
    // The correspondence of withholding concepts opens in its own editor.
    params->actions().last()->trigger();
    QCOMPARE(t.window->area()->subWindowList().size(), 1);
    QVERIFY(findFile(t.company.company(), "CORRESP_ag2025.DBF"));
    QCOMPARE(actionTexts(pad(bar, "&Formatos ")->actions()), setEntries("&Formato "));
    QCOMPARE(actionTexts(pad(bar, "&Validar ")->actions()),
             setEntries("&Formato ", [](const FormatEntry& e) { return e.developed(); })
                 << QString() << QString::fromUtf8(menu::kExportarXml));
    QCOMPARE(pad(bar, "&Formatos ")->menuAction()->statusTip(), QString::fromUtf8("Realización de los informes"));
    QVERIFY(
        actionTexts(pad(bar, "&Formatos ")->actions()).contains("&Formato 2276 - Rentas de trabajo y de pensiones"));
}

void TestTaxYearWindow::theSetsFormatsRunTheirOwnGenerators() {
    Window2025 w;
    WindowTest& t = w.t;
    SetRuns& fake = w.fake;
    QVERIFY(w.applied);
    QMenu* formats = pad(t.window->menuBar(), "&Formatos ");
    // Without a threshold: the set's generator at once.
    entry(formats, "&Formato 1003 - Retenciones en la fuente que le practicaron")->trigger();
    QCOMPARE(fake.runs, (std::vector<std::pair<int, std::string>>{{1003, "ag2025"}}));
    // With one: the prompt in UVT first, not the first edition's.
    entry(formats, "&Formato 1009 - Cuentas por pagar al 31 de diciembre")->trigger();
    QVERIFY(!t.window->findChild<MinimumAmountPrompt*>());
    auto* prompt = t.window->findChild<ThresholdPrompt*>();
    QVERIFY(prompt && prompt->isVisible() && prompt->isModal());
    QCOMPARE(prompt->format(), 1009);
    QCOMPARE(fake.runs.size(), size_t(1));
    prompt->findChild<QPushButton*>("aceptar")->click();
    QCOMPARE(fake.runs.back(), (std::pair<int, std::string>{1009, "ag2025"}));
}

void TestTaxYearWindow::theSetsHeaderStartsOnTheTaxYear() {
    WindowTest t;
    QVERIFY(t.window->applyTaxYear(2025));
    // The company's settings give the version.
    StoredTable settings = StoredTable::load(resolveFile(t.company.company(), "AJUSTES_ag2025.DBF"));
    for (size_t r = 0; r < settings.rows().rowCount(); ++r)
        if (settings.rows().at(r, settings.column("formato")).asNumber() == Decimal::fromInt(1007))
            settings.rows().at(r, settings.column("version")) = Value::number(11);
    settings.save();
    QVERIFY(!findFile(t.company.company(), "ENCA1007_ag2025.DBF"));

    entry(submenu(pad(t.window->menuBar(), "&Carita "), "&Encabezado"), "&Encabezado 1007 - Ingresos recibidos")
        ->trigger();
    auto* editor = t.window->findChild<HeaderEditor*>();
    QVERIFY(editor);
    QCOMPARE(editor->windowTitle(), QString::fromUtf8("ENCABEZADO 1007 v9  Ingresos recibidos"));
    QCOMPARE(editor->state(), HeaderEditor::State::Entry);
    auto text = [editor](const char* name) { return editor->findChild<QLineEdit*>(name)->text(); };
    QCOMPARE(text("ano"), QStringLiteral("2026"));
    QCOMPARE(text("formato"), QStringLiteral("1007"));
    QCOMPARE(text("version"), QStringLiteral("11"));
    QCOMPARE(text("numenvio"), QStringLiteral("1"));
    QVERIFY(editor->findChild<QRadioButton*>("insercion")->isChecked());
    QCOMPARE(editor->findChild<DateBox*>("fecinicial")->date(), Date::fromYmd(2025, 1, 1));
    QCOMPARE(editor->findChild<DateBox*>("fecfinal")->date(), Date::fromYmd(2025, 12, 31));
    QVERIFY(!editor->findChild<DateBox*>("fecenvio")->date().empty());

    // Stored in the set's own table, the first edition's left alone.
    editor->findChild<QPushButton*>("guardar")->click();
    Table header = t.company.readCompany("ENCA1007_ag2025");
    QCOMPARE(header.rowCount(), size_t(1));
    QCOMPARE(header.at(0, header.column("ano")).asNumber(), Decimal::fromInt(2026));
    QCOMPARE(header.at(0, header.column("codcpt")).asNumber(), Decimal::fromInt(1));
    QCOMPARE(header.at(0, header.column("formato")).asNumber(), Decimal::fromInt(1007));
    QCOMPARE(header.at(0, header.column("version")).asNumber(), Decimal::fromInt(11));
    QCOMPARE(t.company.readCompany("ENCA1007").rowCount(), size_t(0));
    QVERIFY(findFile(t.company.output(), "enca1007_ag2025.dbf"));
}

void TestTaxYearWindow::thresholdPromptShowsPesosAndStoresUvt() {
    Window2025 w;
    WindowTest& t = w.t;
    QVERIFY(w.applied);
    auto* prompt = w.prompt(1008);
    QVERIFY(prompt);
    QCOMPARE(prompt->windowTitle(), QString::fromUtf8("Monto Mínimo para Formato 1008"));
    auto* box = prompt->findChild<QLineEdit*>("txtUmbral");
    auto* pesos = prompt->findChild<QLabel*>("lblPesos");
    // The set's 12 UVT at 49,799 pesos each.
    QCOMPARE(box->text(), QStringLiteral("12"));
    QCOMPARE(pesos->text(), QStringLiteral("= 597,588.00 pesos (UVT 2025: 49,799.00)"));
    QTRY_VERIFY(box->hasFocus());
    box->selectAll();
    QTest::keyClicks(box, "3.5");
    QCOMPARE(pesos->text(), QStringLiteral("= 174,296.50 pesos (UVT 2025: 49,799.00)"));
    // A third decimal is not taken.
    QTest::keyClicks(box, "55");
    QCOMPARE(box->text(), QStringLiteral("3.55"));
    QTest::keyClick(box, Qt::Key_Backspace);
    // Enter accepts: stored, then the run.
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(formatSettings(t.company.ws(), *findFormat("ag2025", 1008)).thresholdUvt, *Decimal::parse("3.5"));
    QCOMPARE(w.fake.runs, (std::vector<std::pair<int, std::string>>{{1008, "ag2025"}}));
    QTRY_VERIFY(!t.window->findChild<ThresholdPrompt*>());
    // The stored amount is the next prompt's.
    QCOMPARE(w.prompt(1008)->findChild<QLineEdit*>("txtUmbral")->text(), QStringLiteral("3.5"));
}

void TestTaxYearWindow::thresholdPromptLeftStoresAndRunsNothing_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("Cancelar") << "cancelar";
    QTest::newRow("Esc") << "esc";
    QTest::newRow("close box") << "close";
}

void TestTaxYearWindow::thresholdPromptLeftStoresAndRunsNothing() {
    QFETCH(QString, way);
    Window2025 w;
    QVERIFY(w.applied);
    auto* prompt = w.prompt(1001);
    QVERIFY(prompt);
    auto* box = prompt->findChild<QLineEdit*>("txtUmbral");
    QCOMPARE(box->text(), QStringLiteral("3"));
    box->setText("7");
    if (way == "cancelar") prompt->findChild<QPushButton*>("cancelar")->click();
    else if (way == "esc") QTest::keyClick(box, Qt::Key_Escape);
    else prompt->close();
    QTRY_VERIFY(!w.t.window->findChild<ThresholdPrompt*>());
    QVERIFY(w.fake.runs.empty());
    QCOMPARE(formatSettings(w.t.company.ws(), *findFormat("ag2025", 1001)).thresholdUvt, Decimal::fromInt(3));
}

QTEST_MAIN(TestTaxYearWindow)
#include "TestTaxYearWindow.moc"
