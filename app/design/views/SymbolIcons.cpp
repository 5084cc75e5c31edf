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
    // Toolbar controls of the main window.
    {"arrow.clockwise", SVG_OPEN "<path d='M13 8a5 5 0 1 1-1.5-3.6'/><path d='M12 1.5v3.2H8.8'/></svg>"},
    {"arrow.left", SVG_OPEN "<path d='M13 8H3M7 4L3 8l4 4'/></svg>"},
    {"sidebar.trailing", SVG_OPEN "<rect x='1.5' y='2.5' width='13' height='11' rx='1.5'/><path d='M10 2.5v11'/></svg>"},
    {"square.and.pencil", SVG_OPEN "<path d='M7 2.5H3.5a1.5 1.5 0 0 0-1.5 1.5v8.5a1.5 1.5 0 0 0 1.5 1.5H12"
                          "a1.5 1.5 0 0 0 1.5-1.5V9'/><path d='M12 1.8l2.2 2.2L8.5 9.7 6 10.3l.6-2.5z'/></svg>"},
    {"ellipsis.circle", SVG_OPEN "<circle cx='8' cy='8' r='6.5'/><path d='M5 8h.1M8 8h.1M11 8h.1'/></svg>"},
    {"line.3.horizontal.decrease.circle", SVG_OPEN "<circle cx='8' cy='8' r='6.5'/><path d='M4.5 6h7M5.8 8.2h4.4"
                                          "M7 10.4h2'/></svg>"},
    {"line.3.horizontal.decrease.circle.fill",
     "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16'><circle cx='8' cy='8' r='7' fill='black'/>"
     "<path d='M4.5 6h7M5.8 8.2h4.4M7 10.4h2' stroke='white' stroke-width='1.6' stroke-linecap='round'/></svg>"},
    {"square.grid.2x2", SVG_OPEN "<rect x='2' y='2' width='5' height='5' rx='1'/><rect x='9' y='2' width='5' height='5'"
                        " rx='1'/><rect x='2' y='9' width='5' height='5' rx='1'/><rect x='9' y='9' width='5'"
                        " height='5' rx='1'/></svg>"},
    {"list.bullet", SVG_OPEN "<path d='M6 4h8M6 8h8M6 12h8M2.5 4h.1M2.5 8h.1M2.5 12h.1'/></svg>"},
    {"person.crop.circle.badge.plus", SVG_OPEN "<circle cx='7' cy='8' r='5.5'/><circle cx='7' cy='6.8' r='2'/>"
                                      "<path d='M3.6 11.8c.8-1.4 2-2.1 3.4-2.1s2.6.7 3.4 2.1M13 1.5v4M11 3.5h4'/></svg>"},
    {"slider.horizontal.3", SVG_OPEN "<path d='M2 4h12M2 8h12M2 12h12'/><circle cx='5' cy='4' r='1.3' fill='white'/>"
                            "<circle cx='10.5' cy='8' r='1.3' fill='white'/><circle cx='7' cy='12' r='1.3'"
                            " fill='white'/></svg>"},
    {"chart.bar.xaxis", SVG_OPEN "<path d='M2 14h12M4 11.5V8M7.3 11.5V4M10.6 11.5V6.5M13 11.5V9.5'/></svg>"},
    {"tablecells", SVG_OPEN "<rect x='1.5' y='2.5' width='13' height='11' rx='1.5'/><path d='M1.5 6.5h13M1.5 10h13"
                   "M6 2.5v11'/></svg>"},
    {"person.2.badge.plus", SVG_OPEN "<circle cx='5.5' cy='6' r='2'/><circle cx='10' cy='7' r='1.6'/><path d='M1.8 13"
                            "c.6-2 2-3 3.7-3s3.1 1 3.7 3M9.6 10.3c1.6 0 2.8.8 3.3 2.2M13 1.5v3.6M11.2 3.3h3.6'/></svg>"},
    {"lock", SVG_OPEN "<rect x='3' y='7' width='10' height='7' rx='1.5'/><path d='M5.5 7V5a2.5 2.5 0 0 1 5 0v2'/></svg>"},
    {"lock.shield", SVG_OPEN "<path d='M8 1.5l5.5 2v4c0 3.4-2.4 5.9-5.5 7-3.1-1.1-5.5-3.6-5.5-7v-4z'/>"
                    "<rect x='5.8' y='7.6' width='4.4' height='3.4' rx='.6'/><path d='M6.7 7.6V6.4a1.3 1.3 0 0 1 2.6 0"
                    "v1.2'/></svg>"},
    {"person.3", SVG_OPEN "<circle cx='8' cy='5.5' r='2'/><circle cx='3.5' cy='7' r='1.5'/><circle cx='12.5' cy='7'"
                 " r='1.5'/><path d='M4.8 13c.5-2 1.7-3 3.2-3s2.7 1 3.2 3M1 12.5c.3-1.4 1.1-2.2 2.5-2.2M15 12.5"
                 "c-.3-1.4-1.1-2.2-2.5-2.2'/></svg>"},
    // The spaces of the sidebar and the menus.
    {"sun.max", SVG_OPEN "<circle cx='8' cy='8' r='3'/><path d='M8 1.5v1.5M8 13v1.5M1.5 8H3M13 8h1.5M3.4 3.4l1 1"
                "M11.6 11.6l1 1M3.4 12.6l1-1M11.6 4.4l1-1'/></svg>"},
    {"lightbulb", SVG_OPEN "<path d='M5.5 10.5C4.3 9.6 3.5 8.2 3.5 6.6a4.5 4.5 0 0 1 9 0c0 1.6-.8 3-2 3.9V12h-5z'/>"
                  "<path d='M6 14.5h4'/></svg>"},
    {"checkmark.circle", SVG_OPEN "<circle cx='8' cy='8' r='6.5'/><path d='M5 8.2l2 2 4-4.2'/></svg>"},
    {"building.columns", SVG_OPEN "<path d='M1.5 5.5L8 2l6.5 3.5zM2 14h12M3.5 7v5M6.5 7v5M9.5 7v5M12.5 7v5'/></svg>"},
    {"rectangle.portrait.on.rectangle.portrait", SVG_OPEN "<rect x='5' y='4' width='8' height='10.5' rx='1.5'/>"
                                                 "<path d='M3 11.5V3a1.5 1.5 0 0 1 1.5-1.5H10'/></svg>"},
    {"target", SVG_OPEN "<circle cx='8' cy='8' r='6.5'/><circle cx='8' cy='8' r='3.5'/><circle cx='8' cy='8' r='.6'/>"
               "</svg>"},
    {"note.text", SVG_OPEN "<rect x='2.5' y='1.5' width='11' height='13' rx='1.5'/><path d='M5 5h6M5 8h6M5 11h3.5'/>"
                  "</svg>"},
    {"person.2", SVG_OPEN "<circle cx='6' cy='5.5' r='2.3'/><circle cx='11.5' cy='6.5' r='1.8'/><path d='M1.8 13.5"
                 "c.6-2.3 2.2-3.5 4.2-3.5s3.6 1.2 4.2 3.5M10.5 10.2c1.8 0 3.1.9 3.7 2.6'/></svg>"},
    {"message", SVG_OPEN "<path d='M8 2.5c3.6 0 6.5 2.3 6.5 5.2S11.6 12.9 8 12.9c-.8 0-1.6-.1-2.3-.3L2.5 14l.9-2.7"
                "C2.2 10.3 1.5 9.1 1.5 7.7 1.5 4.8 4.4 2.5 8 2.5z'/></svg>"},
    {"puzzlepiece.extension", SVG_OPEN "<path d='M3 5h2.5a1.5 1.5 0 1 1 3 0H11v2.5a1.5 1.5 0 1 1 0 3V13H3v-2.5"
                              "a1.5 1.5 0 1 0 0-3z'/></svg>"},
    {"number", SVG_OPEN "<path d='M6 2L4.5 14M11.5 2L10 14M2.5 5.5h11.5M2 10.5h11.5'/></svg>"},
    // Commands of the palette and the menus.
    {"command", SVG_OPEN "<path d='M6 6h4v4H6zM6 6V4.5A1.5 1.5 0 1 0 4.5 6zM10 6h1.5A1.5 1.5 0 1 0 10 4.5zM10 10v1.5"
                "A1.5 1.5 0 1 0 11.5 10zM6 10H4.5A1.5 1.5 0 1 0 6 11.5z'/></svg>"},
    {"gearshape", SVG_OPEN "<circle cx='8' cy='8' r='2.2'/><path d='M8 1.5v2M8 12.5v2M1.5 8h2M12.5 8h2M3.4 3.4l1.4 1.4"
                  "M11.2 11.2l1.4 1.4M3.4 12.6l1.4-1.4M11.2 4.8l1.4-1.4'/><circle cx='8' cy='8' r='4.5'/></svg>"},
    {"keyboard", SVG_OPEN "<rect x='1.5' y='3.5' width='13' height='9' rx='1.5'/><path d='M4 6.5h.1M6.5 6.5h.1M9 6.5h.1"
                 "M11.5 6.5h.1M5 10h6'/></svg>"},
    {"chart.bar", SVG_OPEN "<path d='M3 14V9M8 14V3M13 14V6.5'/></svg>"},
    {"note.text.badge.plus", SVG_OPEN "<path d='M9 14.5H3.5A1.5 1.5 0 0 1 2 13V3a1.5 1.5 0 0 1 1.5-1.5h7A1.5 1.5 0 0 1"
                             " 12 3v5M4.5 5h5M4.5 8h3M13 10.5v4M11 12.5h4'/></svg>"},
    {"pencil.line", SVG_OPEN "<path d='M10.5 2.5l2.5 2.5-7 7-3 .5.5-3zM2 14.5h12'/></svg>"},
    {"plus.circle", SVG_OPEN "<circle cx='8' cy='8' r='6.5'/><path d='M8 5v6M5 8h6'/></svg>"},
    {"stop.circle", SVG_OPEN "<circle cx='8' cy='8' r='6.5'/><rect x='5.8' y='5.8' width='4.4' height='4.4' rx='.6'/>"
                    "</svg>"},
    {"bubble.left.and.bubble.right", SVG_OPEN "<path d='M6.5 2C9.3 2 11 3.7 11 5.7S9.3 9.4 6.5 9.4c-.6 0-1.1-.1-1.6-.2"
                                     "L2.5 10.2l.7-2C2.4 7.5 2 6.7 2 5.7 2 3.7 3.7 2 6.5 2zM12.3 7.2c1.3.6 2.2 1.7 2.2"
                                     " 3 0 .8-.3 1.5-.9 2.1l.5 1.7-1.9-.7c-.5.2-1 .2-1.6.2-1.5 0-2.8-.6-3.6-1.5'/></svg>"},
    {"doc.badge.clock", SVG_OPEN "<path d='M8 14.5H4A1.5 1.5 0 0 1 2.5 13V3A1.5 1.5 0 0 1 4 1.5h4.5l3 3V7'/>"
                        "<circle cx='11.5' cy='11.5' r='3'/><path d='M11.5 10v1.6l1 .8'/></svg>"},
    {"doc.text.below.ecg", SVG_OPEN "<path d='M12 8V4.5l-3-3H4.5A1.5 1.5 0 0 0 3 3v5M5.5 5h3M5.5 7h4M1.5 12h3l1.2-2"
                           " 2 4 1.6-3H14.5'/></svg>"},
    {"rectangle.on.rectangle", SVG_OPEN "<rect x='4.5' y='5' width='10' height='8' rx='1.5'/><path d='M2 10.5V4.5"
                               "A1.5 1.5 0 0 1 3.5 3h8'/></svg>"},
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
