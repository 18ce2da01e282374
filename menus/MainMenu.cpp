#include "MainMenu.h"

#include <QAction>
#include <QMenu>

#include "FormatRegistry.h"

namespace quenara {
namespace menu {

bool offered(const FormatEntry& format, int startYear) { return !format.gatedByYear || startYear < 2011; }

std::vector<int> firstFormats(int startYear) {
    std::vector<int> out;
    for (const FormatEntry& e : formats())
        if (e.menu == MenuGroup::First && offered(e, startYear)) out.push_back(e.number);
    return out;
}

std::vector<int> otherFormats() {
    std::vector<int> out;
    for (const FormatEntry& e : formats())
        if (e.menu == MenuGroup::Other) out.push_back(e.number);
    return out;
}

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
    const FormatEntry* entry = findFormat(format);
    if (entry && entry->minimumAmounts > 0) {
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

void buildMainMenu(QMenuBar* bar, int startYear, MenuHandler& handler) {
    bar->clear();
    const std::vector<int> first = menu::firstFormats(startYear);

    QMenu* carita = bar->addMenu(QStringLiteral("&") + menu::kCarita);
    QMenu* headers = carita->addMenu(QStringLiteral("&Encabezado"));
    for (int f : first) {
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
    for (int f : menu::validatedFormats(startYear)) {
        QAction* a = validar->addAction(QStringLiteral("&Formato ") + number(f));
        QObject::connect(a, &QAction::triggered, validar, [&handler, f] { handler.openValidation(f); });
    }
    setStatusTipDeep(validar, QString::fromUtf8("Validar los formatos generados"));

    QMenu* salir = bar->addMenu(QStringLiteral("&") + menu::kSalir);
    QAction* quit = salir->addAction(QStringLiteral("Salir"));
    QObject::connect(quit, &QAction::triggered, salir, [&handler] { handler.quit(); });
}

}  // namespace quenara
