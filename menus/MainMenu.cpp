/*
 * Turns the format registry into the pads and lists of the menu bar, with entries that do no more
 * than call a MenuHandler. The four-argument buildMainMenu empties the bar and then takes one of
 * two paths: an empty format set gets pads built from lists of format numbers, a named set goes
 * through buildSetMenu. The connections hold the handler by reference, so it must outlive the bar.
 * Registry and start year are read while the bar is filled, so a change of either shows only after
 * another call. Status tips are spread once a pad's lists are complete, because the walk reaches
 * just the actions that exist by then.
 */
#include "MainMenu.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include "FormatRegistry.h"

namespace quenara {
namespace menu {

// A gated format needs a start year below 2011: 2010 keeps it, 2011 drops it. Year 0, which
// Workspace uses when no start date is found, also keeps it.
bool offered(const FormatEntry& format, int startYear) { return !format.gatedByYear || startYear < 2011; }

std::vector<int> firstFormats(int startYear) {
    std::vector<int> out;
    for (const FormatEntry& e : formats())
        if (e.menu == MenuGroup::First && offered(e, startYear)) out.push_back(e.number);
    return out;
}

// Takes no start year, so gatedByYear has no effect on the lists of this group.
std::vector<int> otherFormats() {
    std::vector<int> out;
    for (const FormatEntry& e : formats())
        if (e.menu == MenuGroup::Other) out.push_back(e.number);
    return out;
}

// Chooses by developed() and not by menu group, so formats of either group can be listed here.
std::vector<int> validatedFormats(int startYear) {
    std::vector<int> out;
    for (const FormatEntry& e : formats())
        if (e.developed() && offered(e, startYear)) out.push_back(e.number);
    return out;
}

}  // namespace menu

namespace {

QString number(int format) { return QString::number(format); }

// The pad's message stays in the status bar while the user walks its lists.
void setStatusTipDeep(QMenu* menu, const QString& tip) {
    // The action that opens a list belongs to the list itself, so it is set here. The loop below
    // therefore recurses for nested lists and writes directly on plain entries only.
    menu->menuAction()->setStatusTip(tip);
    for (QAction* a : menu->actions()) {
        if (a->menu()) setStatusTipDeep(a->menu(), tip);
        else a->setStatusTip(tip);
    }
}

// A format entry of "Formatos " or "Otros Formatos ": the prompt first for
// the formats with minimum amounts, the generator directly for the others.
void addFormatEntry(QMenu* list, int format, MenuHandler& handler) {
    QAction* a = list->addAction(QStringLiteral("&Formato ") + number(format));
    // An entry the registry does not know comes back null and is treated like one without minimum
    // amounts: it runs the generator.
    const FormatEntry* entry = findFormat(format);
    if (entry && entry->minimumAmounts > 0) {
        // Converted now and captured by value, so the prompt's texts do not depend on the registry
        // entry when the user clicks.
        const QString concept1 = QString::fromUtf8(entry->minimumConcept1),
                      concept2 = QString::fromUtf8(entry->minimumConcept2);
        QObject::connect(a, &QAction::triggered, list, [&handler, format, concept1, concept2] {
            handler.openMinimumAmountPrompt(number(format), concept1, concept2);
        });
    } else {
        QObject::connect(a, &QAction::triggered, list, [&handler, format] { handler.runGenerator(format); });
    }
}

}  // namespace

namespace {

// The format's number and its authority's name, as a later set's lists show it.
QString numberAndName(const char* prefix, const FormatEntry& e) {
    // The prefix brings its own "&" and trailing blank: "&Formato " with 1001 and the name X gives
    // "&Formato 1001 - X".
    return QString::fromUtf8(prefix) + number(e.number) + QStringLiteral(" - ") + QString::fromStdString(e.name);
}

// The tax year's button, put once at the bar's right corner: the five pads
// and their lists stay as they are, and the year is one choice for the whole
// session rather than an entry of one pad.
void addTaxYearButton(QMenuBar* bar, MenuHandler& handler) {
    // Clearing the bar removes its actions but not its corner widget, so a second filling finds
    // the button and stops here. The button stays connected to the handler of the first filling;
    // later fillings must pass the same one.
    if (bar->cornerWidget(Qt::TopRightCorner)) return;
    auto* button = new QToolButton(bar);
    button->setObjectName(QStringLiteral("anoGravable"));
    button->setText(QString::fromUtf8(menu::kAnoGravable));
    button->setAutoRaise(true);
    button->setStatusTip(QString::fromUtf8("Escoger el año gravable de la información y sus formatos"));
    QObject::connect(button, &QToolButton::clicked, bar, [&handler] { handler.openTaxYearDialog(); });
    bar->setCornerWidget(button, Qt::TopRightCorner);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    button->show();
}

// The pads of a later set: its formats by number and name; it has no
// "Otros Formatos ".
void buildSetMenu(QMenuBar* bar, std::string_view formatSet, MenuHandler& handler) {
    const std::vector<const FormatEntry*> set = formatsOf(formatSet);
    QMenu* carita = bar->addMenu(QStringLiteral("&") + menu::kCarita);
    QMenu* headers = carita->addMenu(QStringLiteral("&Encabezado"));
    for (const FormatEntry* e : set) {
        if (!e->hasHeader()) continue;
        // The number is copied so that the connection captures a plain int and not the registry
        // pointer.
        const int f = e->number;
        QAction* a = headers->addAction(numberAndName("&Encabezado ", *e));
        QObject::connect(a, &QAction::triggered, headers, [&handler, f] { handler.openHeaderEditor(f); });
    }
    // The title takes its range from the first and last entries, for example " 1001 - 2276", so it
    // is true only while the set is listed in ascending order. An empty set gives no range, which
    // also keeps front() and back() off an empty vector.
    const QString range = set.empty() ? QString()
                                      : QStringLiteral(" %1 - %2").arg(set.front()->number).arg(set.back()->number);
    QMenu* params = carita->addMenu(QStringLiteral("&Parametrizar Formatos") + range);
    for (const FormatEntry* e : set) {
        const int f = e->number;
        QAction* a = params->addAction(numberAndName("&formato ", *e));
        QObject::connect(a, &QAction::triggered, params, [&handler, f] { handler.openParameterEditor(f); });
    }
    // The correspondence translates into the concepts of 1001, so it is offered only in a set that
    // has that format.
    if (findFormat(formatSet, 1001)) {
        params->addSeparator();
        QAction* a = params->addAction(QString::fromUtf8("&Correspondencia de conceptos 1002 - 1001"));
        QObject::connect(a, &QAction::triggered, params, [&handler] { handler.openCorrespondenceEditor(); });
    }
    setStatusTipDeep(carita, QString::fromUtf8("Llenar la información del encabezado del informe"));

    QMenu* formats = bar->addMenu(QStringLiteral("&") + menu::kFormatos);
    for (const FormatEntry* e : set) {
        const int f = e->number;
        QAction* a = formats->addAction(numberAndName("&Formato ", *e));
        // The formats with a small-amount threshold ask for it first.
        if (e->minimumAmounts > 0)
            QObject::connect(a, &QAction::triggered, formats, [&handler, f] { handler.openThresholdPrompt(f); });
        else QObject::connect(a, &QAction::triggered, formats, [&handler, f] { handler.runGenerator(f); });
    }
    setStatusTipDeep(formats, QString::fromUtf8("Realización de los informes"));

    QMenu* validar = bar->addMenu(QStringLiteral("&") + menu::kValidar);
    for (const FormatEntry* e : set) {
        if (!e->developed()) continue;
        const int f = e->number;
        QAction* a = validar->addAction(numberAndName("&Formato ", *e));
        QObject::connect(a, &QAction::triggered, validar, [&handler, f] { handler.openValidation(f); });
    }
    setStatusTipDeep(validar, QString::fromUtf8("Validar los formatos generados"));
    // Under the checks: the files go to the authority once they pass.
    validar->addSeparator();
    QAction* exportar = validar->addAction(QString::fromUtf8(menu::kExportarXml));
    // Set after the deep pass, which would otherwise write the pad's own message over this one.
    exportar->setStatusTip(QString::fromUtf8("Escribir los archivos XML que se envían a la DIAN"));
    QObject::connect(exportar, &QAction::triggered, validar, [&handler] { handler.openExport(); });
}

// Both kinds of menu call this last, which keeps the pad at the end of the bar.
void addSalir(QMenuBar* bar, MenuHandler& handler) {
    QMenu* salir = bar->addMenu(QStringLiteral("&") + menu::kSalir);
    QAction* quit = salir->addAction(QStringLiteral("Salir"));
    QObject::connect(quit, &QAction::triggered, salir, [&handler] { handler.quit(); });
}

}  // namespace

void buildMainMenu(QMenuBar* bar, int startYear, MenuHandler& handler) { buildMainMenu(bar, startYear, "", handler); }

void buildMainMenu(QMenuBar* bar, int startYear, std::string_view formatSet, MenuHandler& handler) {
    // Without this, choosing another tax year would add a second row of pads after the old ones.
    bar->clear();
    addTaxYearButton(bar, handler);
    // A named set is complete after these two calls. The start year plays no part in it: its lists
    // are not gated.
    if (!formatSet.empty()) {
        buildSetMenu(bar, formatSet, handler);
        addSalir(bar, handler);
        return;
    }
    // Computed once and used for the headers, the parameters and the generators, so the three
    // lists agree on what the year leaves out.
    const std::vector<int> first = menu::firstFormats(startYear);

    QMenu* carita = bar->addMenu(QStringLiteral("&") + menu::kCarita);
    QMenu* headers = carita->addMenu(QStringLiteral("&Encabezado"));
    for (int f : first) {
        // A format without a header table has nothing to edit here, yet it keeps its entries in
        // the parameter and generator lists.
        if (!hasHeaderTable(f)) continue;
        QAction* a = headers->addAction(QStringLiteral("&Encabezado ") + number(f));
        QObject::connect(a, &QAction::triggered, headers, [&handler, f] { handler.openHeaderEditor(f); });
    }
    QMenu* params = carita->addMenu(QStringLiteral("&Parametrizar Formatos 1001 - 1012"));
    for (int f : first) {
        QAction* a = params->addAction(QStringLiteral("&formato ") + number(f));
        QObject::connect(a, &QAction::triggered, params, [&handler, f] { handler.openParameterEditor(f); });
    }
    QMenu* otherParams = carita->addMenu(QStringLiteral("Parametrizar &Otros Formatos"));
    for (int f : menu::otherFormats()) {
        QAction* a = otherParams->addAction(QStringLiteral("&formato ") + number(f));
        QObject::connect(a, &QAction::triggered, otherParams, [&handler, f] { handler.openParameterEditor(f); });
    }
    setStatusTipDeep(carita, QString::fromUtf8("Llenar la información del encabezado del informe"));

    QMenu* formats = bar->addMenu(QStringLiteral("&") + menu::kFormatos);
    for (int f : first) addFormatEntry(formats, f, handler);
    setStatusTipDeep(formats, QString::fromUtf8("Realización de los informes"));

    QMenu* others = bar->addMenu(QStringLiteral("&") + menu::kOtrosFormatos);
    for (int f : menu::otherFormats()) addFormatEntry(others, f, handler);

    QMenu* validar = bar->addMenu(QStringLiteral("&") + menu::kValidar);
    // Asks for its own list instead of filtering `first`, since developed formats of the other
    // group belong here too.
    for (int f : menu::validatedFormats(startYear)) {
        QAction* a = validar->addAction(QStringLiteral("&Formato ") + number(f));
        QObject::connect(a, &QAction::triggered, validar, [&handler, f] { handler.openValidation(f); });
    }
    setStatusTipDeep(validar, QString::fromUtf8("Validar los formatos generados"));
    addSalir(bar, handler);
}

}  // namespace quenara
