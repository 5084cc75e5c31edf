#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

// The named symbols views ask for, drawn from small bundled vector images in
// one table. A name without an image draws a neutral placeholder, so a view
// never fails over a missing symbol.
namespace SymbolIcons {

bool contains(const QString &name);
QStringList names();

// Draws the symbol fitted into `rect`, in one colour.
void paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &colour);
// A square picture of the symbol; `side` in device-independent pixels.
QPixmap pixmap(const QString &name, int side, const QColor &colour, qreal devicePixelRatio = 1.0);
QIcon icon(const QString &name, int side, const QColor &colour);

} // namespace SymbolIcons
