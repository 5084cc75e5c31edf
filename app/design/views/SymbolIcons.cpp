#include "design/views/SymbolIcons.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <memory>

namespace {

// 16 × 16 drawings in black; the colour is applied when painting.
struct SymbolEntry
{
    const char *name;
    const char *svg;
};

#define SVG_OPEN "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16' fill='none' stroke='black' " \
                 "stroke-width='1.6' stroke-linecap='round' stroke-linejoin='round'>"

constexpr SymbolEntry kSymbols[] = {
    {"checkmark", SVG_OPEN "<path d='M3 8.5l3.2 3.2L13 4.5'/></svg>"},
    {"doc.on.doc", SVG_OPEN "<rect x='5.5' y='5' width='7.5' height='9' rx='1.5'/>"
                   "<path d='M3 11V3.5A1.5 1.5 0 0 1 4.5 2H10'/></svg>"},
    {"calendar", SVG_OPEN "<rect x='2' y='3' width='12' height='11' rx='2'/><path d='M2 6.5h12M5 1.5v3M11 1.5v3'/>"
                 "</svg>"},
    {"chevron.left", SVG_OPEN "<path d='M10 3L5 8l5 5'/></svg>"},
    {"chevron.right", SVG_OPEN "<path d='M6 3l5 5-5 5'/></svg>"},
    {"arrow.uturn.backward", SVG_OPEN "<path d='M6 3L2.5 6.5 6 10'/><path d='M3 6.5h6.5a4 4 0 0 1 0 8H7'/></svg>"},
    {"tray", SVG_OPEN "<path d='M2 9l2-6h8l2 6v4H2z'/><path d='M2 9h3.5l1 2h3l1-2H14'/></svg>"},
    {"trash", SVG_OPEN "<path d='M2.5 4h11M6 4V2.5h4V4M4 4l.8 10h6.4L12 4'/></svg>"},
    {"envelope", SVG_OPEN "<rect x='1.5' y='3' width='13' height='10' rx='1.5'/><path d='M2 4l6 5 6-5'/></svg>"},
    {"bell", SVG_OPEN "<path d='M4 11V7a4 4 0 0 1 8 0v4l1.5 1.5h-11z'/><path d='M6.5 14h3'/></svg>"},
    {"magnifyingglass", SVG_OPEN "<circle cx='7' cy='7' r='4.5'/><path d='M10.5 10.5L14 14'/></svg>"},
    {"person.crop.circle", SVG_OPEN "<circle cx='8' cy='8' r='6.5'/><circle cx='8' cy='6.5' r='2.3'/>"
                           "<path d='M3.8 12.6c1-1.8 2.5-2.6 4.2-2.6s3.2.8 4.2 2.6'/></svg>"},
    {"sparkles", SVG_OPEN "<path d='M6 2l1.2 3.3L10.5 6.5 7.2 7.7 6 11 4.8 7.7 1.5 6.5l3.3-1.2z'/>"
                 "<path d='M12 9.5l.6 1.4 1.4.6-1.4.6-.6 1.4-.6-1.4-1.4-.6 1.4-.6z'/></svg>"},
    {"exclamationmark.triangle", SVG_OPEN "<path d='M8 2L1.5 13.5h13z'/><path d='M8 6.5v3.5M8 12v.1'/></svg>"},
    {"folder", SVG_OPEN "<path d='M1.5 4.5A1.5 1.5 0 0 1 3 3h3l1.5 1.5H13a1.5 1.5 0 0 1 1.5 1.5v6A1.5 1.5 0 0 1 13 13.5H3"
               "A1.5 1.5 0 0 1 1.5 12z'/></svg>"},
    {"plus", SVG_OPEN "<path d='M8 3v10M3 8h10'/></svg>"},
    {"xmark", SVG_OPEN "<path d='M4 4l8 8M12 4l-8 8'/></svg>"},
};

#undef SVG_OPEN

const char *kPlaceholder = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16' fill='none' "
                           "stroke='black' stroke-width='1.6'><rect x='3' y='3' width='10' height='10' rx='2'/></svg>";

QSvgRenderer &renderer(const QString &name)
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    auto found = cache.constFind(name);
    if (found != cache.constEnd())
        return **found;
    const char *svg = kPlaceholder;
    for (const SymbolEntry &entry : kSymbols) {
        if (name == QLatin1String(entry.name))
            svg = entry.svg;
    }
    auto created = std::make_shared<QSvgRenderer>(QByteArray(svg));
    cache.insert(name, created);
    return *created;
}

} // namespace

namespace SymbolIcons {

bool contains(const QString &name)
{
    for (const SymbolEntry &entry : kSymbols) {
        if (name == QLatin1String(entry.name))
            return true;
    }
    return false;
}

QStringList names()
{
    QStringList result;
    for (const SymbolEntry &entry : kSymbols)
        result.append(QLatin1String(entry.name));
    return result;
}

QPixmap pixmap(const QString &name, int side, const QColor &colour, qreal devicePixelRatio)
{
    const int pixels = std::max(1, int(side * devicePixelRatio));
    QPixmap result(pixels, pixels);
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer(name).render(&painter, QRectF(0, 0, pixels, pixels));
        // Keep the drawing's shape, take the colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(result.rect(), colour);
    }
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

void paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &colour)
{
    const qreal side = std::min(rect.width(), rect.height());
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap picture = pixmap(name, int(std::ceil(side)), colour, ratio);
    painter.drawPixmap(square, picture, QRectF(picture.rect()));
}

QIcon icon(const QString &name, int side, const QColor &colour)
{
    return QIcon(pixmap(name, side, colour, 2.0));
}

} // namespace SymbolIcons
