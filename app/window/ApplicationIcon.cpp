#include "ApplicationIcon.h"

namespace quenara {

QIcon applicationIcon() {
    // Built into the program from the packaging's SVG; drawn by Qt's SVG
    // icon engine (libqt6svg6).
    return QIcon(QStringLiteral(":/icons/quenara.svg"));
}

}  // namespace quenara
