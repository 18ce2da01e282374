/*
 * Loads the embedded Spanish catalogue of Qt's texts and installs it; the static pointer is set
 * only after both steps succeed, so a failed call can be tried again.
 */
#include "StandardTexts.h"

#include <QCoreApplication>
#include <QTranslator>

namespace quenara {

bool installStandardTexts() {
    static QTranslator* installed = nullptr;
    if (installed) return true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral(":/translations/qtbase_es.qm")) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    installed = translator;
    return true;
}

}  // namespace quenara
