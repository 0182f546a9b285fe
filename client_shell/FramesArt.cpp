/*
 * Paints the shell's pictures at run time, so no image files are needed. Each function returns a
 * finished pixmap or icon and keeps no state between calls. Measurements are mostly fractions of
 * the requested size, so the same drawing serves small icons and large pictures. QPixmap needs the
 * GUI application object to exist before any of the drawing functions is called.
 */
#include "FramesArt.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace FramesArt {

QColor areaColor(Area area)
{
    switch (area) {
    case Area::Purchase: return QColor(0x2e, 0x7d, 0x32);
    case Area::Sale: return QColor(0x15, 0x65, 0xc0);
    case Area::Stock: return QColor(0xef, 0x6c, 0x00);
    case Area::Member: return QColor(0xad, 0x14, 0x57);
    case Area::Repair: return QColor(0x45, 0x5a, 0x64);
    case Area::Money: return QColor(0xc6, 0x28, 0x28);
    case Area::Setup: return QColor(0x6a, 0x1b, 0x9a);
    case Area::Toolbar: return QColor(0x00, 0x83, 0x8f);
    }
    // Reached only by a value outside the enumeration. The switch has no default, which lets the
    // compiler warn when a new area lacks a colour.
    return Qt::darkGray;
}

// Paints in layers from back to front: gradient, outline, highlight, glyph. The order matters,
// since each layer covers part of the one before.
QPixmap tilePixmap(const QString& glyph, const QColor& color, int size)
{
    QPixmap pm(size, size);
    // A new pixmap has undefined contents; without the fill the corners outside the rounded shape
    // would show them.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // One pixel is left free on every side so that the outline is not cut off. At size 64 this is
    // a 62 by 62 square starting at (1, 1).
    const QRectF r(1, 1, size - 2, size - 2);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, color.lighter(135));
    g.setColorAt(1, color.darker(115));
    QPainterPath path;
    path.addRoundedRect(r, size * 0.18, size * 0.18);
    p.fillPath(path, g);
    p.setPen(QPen(color.darker(140), 1));
    p.drawPath(path);
    // a soft highlight on the upper half
    QPainterPath shine;
    shine.addRoundedRect(QRectF(r.left() + 3, r.top() + 3, r.width() - 6, r.height() * 0.42), size * 0.14, size * 0.14);
    p.fillPath(shine, QColor(255, 255, 255, 40));
    QFont f;
    f.setBold(true);
    // Two characters need a smaller font to fit side by side: at size 64 they get 21 pixels each,
    // a single one gets 32.
    f.setPixelSize(glyph.size() > 1 ? int(size * 0.34) : int(size * 0.5));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, glyph);
    return pm;
}

QIcon tileIcon(const QString& glyph, const QColor& color, int size) { return QIcon(tilePixmap(glyph, color, size)); }

// Any symbol other than Lock is drawn as the key, so a new enum value needs its own branch here.
QPixmap symbolPixmap(Symbol symbol, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    if (symbol == Symbol::Lock) {
        // shackle and body of a padlock
        p.setPen(QPen(QColor(0x60, 0x60, 0x60), s * 0.1, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, so 180 * 16 is a half circle. It starts
        // at the right and runs over the top to the left, where the two straight legs continue it.
        p.drawArc(QRectF(s * 0.28, s * 0.08, s * 0.44, s * 0.5), 0, 180 * 16);
        p.drawLine(QPointF(s * 0.28, s * 0.33), QPointF(s * 0.28, s * 0.45));
        p.drawLine(QPointF(s * 0.72, s * 0.33), QPointF(s * 0.72, s * 0.45));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xe0, 0xa0, 0x00));
        // Drawn after the shackle so that it covers the ends of the legs, which reach down to 0.45
        // while the body starts at 0.42.
        p.drawRoundedRect(QRectF(s * 0.16, s * 0.42, s * 0.68, s * 0.5), s * 0.08, s * 0.08);
        p.setBrush(QColor(0x50, 0x30, 0x00));
        p.drawEllipse(QPointF(s * 0.5, s * 0.62), s * 0.07, s * 0.07);
        p.drawRect(QRectF(s * 0.47, s * 0.64, s * 0.06, s * 0.16));
    } else {
        // a key: ring and bit
        p.setPen(QPen(QColor(0xc0, 0x90, 0x00), s * 0.1, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(s * 0.3, s * 0.5), s * 0.16, s * 0.16);
        p.drawLine(QPointF(s * 0.46, s * 0.5), QPointF(s * 0.9, s * 0.5));
        p.drawLine(QPointF(s * 0.78, s * 0.5), QPointF(s * 0.78, s * 0.66));
        p.drawLine(QPointF(s * 0.66, s * 0.5), QPointF(s * 0.66, s * 0.62));
    }
    return pm;
}

// No transparent fill is needed here, because the gradient covers the whole pixmap before anything
// else is drawn.
QPixmap bannerPixmap(const QSize& size, const QString& title, const QString& subtitle)
{
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(0x0d, 0x47, 0xa1));
    g.setColorAt(1, QColor(0x00, 0x83, 0x8f));
    p.fillRect(pm.rect(), g);
    // a few circles in the background
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 22));
    p.drawEllipse(QPointF(size.width() * 0.85, size.height() * 0.2), size.height() * 0.5, size.height() * 0.5);
    p.drawEllipse(QPointF(size.width() * 0.1, size.height() * 0.95), size.height() * 0.35, size.height() * 0.35);
    // a stylised handset
    const QRectF phone(size.width() * 0.08, size.height() * 0.2, size.height() * 0.3, size.height() * 0.52);
    p.setBrush(QColor(255, 255, 255, 220));
    p.drawRoundedRect(phone, phone.width() * 0.15, phone.width() * 0.15);
    p.setBrush(QColor(0x0d, 0x47, 0xa1));
    p.drawRect(phone.adjusted(phone.width() * 0.1, phone.height() * 0.1, -phone.width() * 0.1, -phone.height() * 0.2));
    p.setBrush(QColor(0x90, 0x90, 0x90));
    p.drawEllipse(QPointF(phone.center().x(), phone.bottom() - phone.height() * 0.09), phone.width() * 0.07, phone.width() * 0.07);
    QFont f;
    f.setBold(true);
    // Text grows with the banner but has a lower limit. At height 240 the title is 30 pixels and
    // the subtitle 15; at height 80 the limits of 14 and 11 apply.
    f.setPixelSize(qMax(14, size.height() / 8));
    p.setFont(f);
    p.setPen(Qt::white);
    // The box starts 5% of the width right of the handset and ends at 97% of the banner, which
    // leaves a 3% margin.
    const QRectF text(phone.right() + size.width() * 0.05, size.height() * 0.22, size.width() - phone.right() - size.width() * 0.08,
                      size.height() * 0.3);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, title);
    f.setBold(false);
    f.setPixelSize(qMax(11, size.height() / 16));
    p.setFont(f);
    p.setPen(QColor(255, 255, 255, 200));
    // Reuses the title's box, moved down by 26% of the height. The title is centred vertically
    // between 22% and 52%, and the subtitle starts at 48%.
    p.drawText(text.translated(0, size.height() * 0.26), Qt::AlignLeft | Qt::AlignTop, subtitle);
    return pm;
}

} // namespace FramesArt
