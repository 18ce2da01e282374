/*
 * Paints small pictures in code and puts them on push buttons. Each picture is drawn on a
 * transparent 32 by 32 pixmap from shapes at fixed pixel coordinates, and every button paints its
 * own, as no icon is kept for reuse. Within a case the shapes go from back to front, and a pen or
 * brush stays in force until the next one is set.
 */
#include "PictureButtons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>

namespace quenara {

QIcon picture(Picture which) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue(0x1f, 0x4e, 0x79);
    // x is the left edge of a triangle 12 wide and 18 high, whichever way it points. First has its
    // bar from 7 to 10 and its triangle from 11 to 23; Last, with 9 to 21 and 22 to 25, mirrors it
    // about the centre, 16.
    auto triangle = [&](qreal x, bool right) {
        QPainterPath path;
        if (right) {
            path.moveTo(x, 7);
            path.lineTo(x + 12, 16);
            path.lineTo(x, 25);
        } else {
            path.moveTo(x + 12, 7);
            path.lineTo(x, 16);
            path.lineTo(x + 12, 25);
        }
        path.closeSubpath();
        p.fillPath(path, blue);
    };
    switch (which) {
        case Picture::First:
            p.fillRect(QRectF(7, 7, 3, 18), blue);
            triangle(11, false);
            break;
        case Picture::Previous: triangle(10, false); break;
        case Picture::Next: triangle(10, true); break;
        case Picture::Last:
            triangle(9, true);
            p.fillRect(QRectF(22, 7, 3, 18), blue);
            break;
        case Picture::New: {
            p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1.5));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(6, 4, 16, 22));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x2e, 0x8b, 0x3e));
            p.drawEllipse(QRectF(15, 15, 14, 14));
            // The two white bars cross at (22, 22), the centre of the disc, so the three shapes
            // must move together.
            p.fillRect(QRectF(21, 18, 2, 8), Qt::white);
            p.fillRect(QRectF(18, 21, 8, 2), Qt::white);
            break;
        }
        case Picture::Delete:
            p.setPen(QPen(QColor(0xc0, 0x20, 0x20), 4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(9, 9), QPointF(23, 23));
            p.drawLine(QPointF(23, 9), QPointF(9, 23));
            break;
        case Picture::Leave: {
            p.setPen(QPen(QColor(0x6b, 0x4a, 0x2b), 1.5));
            p.setBrush(QColor(0xb0, 0x7d, 0x48));
            p.drawRect(QRectF(5, 4, 13, 24));
            p.setPen(QPen(blue, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawLine(QPointF(14, 16), QPointF(28, 16));
            p.drawLine(QPointF(23, 11), QPointF(28, 16));
            p.drawLine(QPointF(23, 21), QPointF(28, 16));
            break;
        }
        case Picture::Save:
            p.setPen(Qt::NoPen);
            p.setBrush(blue);
            p.drawRoundedRect(QRectF(5, 5, 22, 22), 2, 2);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(9, 5, 14, 8));
            p.setBrush(QColor(0xdd, 0xdd, 0xdd));
            p.drawRect(QRectF(9, 17, 14, 10));
            break;
        case Picture::Print:
            p.setPen(QPen(QColor(0x44, 0x44, 0x44), 1.5));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(10, 4, 12, 9));
            p.setBrush(QColor(0x70, 0x70, 0x70));
            p.drawRoundedRect(QRectF(4, 12, 24, 11), 2, 2);
            // Painted last, so that the lower sheet covers the body it comes out of.
            p.setBrush(Qt::white);
            p.drawRect(QRectF(9, 19, 14, 9));
            break;
    }
    return QIcon(pixmap);
}

QPushButton* pictureButton(QWidget* parent, const char* name, const char* tip, Picture which, bool showTip) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(picture(which));
    b->setIconSize(QSize(28, 28));
    b->setFixedSize(44, 40);
    // Left on, Enter in a dialog could press this button instead of the one meant as default.
    b->setAutoDefault(false);
    // Set whatever showTip says, because the button has no text of its own for a screen reader.
    b->setAccessibleName(QString::fromLatin1(tip));
    if (showTip) b->setToolTip(QString::fromLatin1(tip));
    return b;
}

}  // namespace quenara
