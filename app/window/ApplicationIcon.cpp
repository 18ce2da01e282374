#include "ApplicationIcon.h"

#include <QFile>

namespace quenara {

QIcon applicationIcon() {
    // Built into the program from the packaging's SVG. Where Qt has no SVG
    // plugins (the Windows build) the build drew it at fixed sizes as well,
    // and those are taken; elsewhere the SVG is drawn by Qt's SVG icon
    // engine (libqt6svg6).
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64, 128, 256}) {
        const QString png = QStringLiteral(":/icons/quenara-%1.png").arg(side);
        if (QFile::exists(png)) icon.addFile(png, QSize(side, side));
    }
    if (!icon.isNull()) return icon;
    return QIcon(QStringLiteral(":/icons/quenara.svg"));
}

}  // namespace quenara
