#pragma once
// The pictures of the shell, drawn with QPainter: tiles of the navigation frames and the toolbar,
// the pictures of the splash, the login dialog and the no-permission notice.
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace FramesArt {

enum class Symbol { Lock, Key };

// One colour per area: purchasing, sales, stock, members, repair, money, settings, toolbar.
enum class Area { Purchase, Sale, Stock, Member, Repair, Money, Setup, Toolbar };
QColor areaColor(Area area);

// A rounded tile in the colour with a glyph (one or two characters) in white.
QPixmap tilePixmap(const QString& glyph, const QColor& color, int size = 64);
QIcon tileIcon(const QString& glyph, const QColor& color, int size = 64);

QPixmap symbolPixmap(Symbol symbol, int size);

// A banner of the given size with the product title: the splash and the login dialog.
QPixmap bannerPixmap(const QSize& size, const QString& title, const QString& subtitle);

} // namespace FramesArt
