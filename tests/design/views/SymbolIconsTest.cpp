#include "design/views/SymbolIcons.h"
#include "domain/AppMode.h"

#include <QImage>

#include <gtest/gtest.h>

// Every space is drawn with its own symbol in the sidebar, the menus and the
// palette: a missing table entry would show the neutral placeholder instead.
TEST(SymbolIcons, EverySpaceHasADrawnSymbol)
{
    for (AppMode mode : allAppModes())
        EXPECT_TRUE(SymbolIcons::contains(icon(mode))) << icon(mode).toStdString();
}

TEST(SymbolIcons, EveryTableEntryDrawsSomethingUnlikeThePlaceholder)
{
    const QImage placeholder = SymbolIcons::pixmap(QStringLiteral("no.such.symbol"), 16, Qt::black).toImage();
    for (const QString &name : SymbolIcons::names()) {
        const QImage image = SymbolIcons::pixmap(name, 16, Qt::black).toImage();
        EXPECT_NE(image, placeholder) << name.toStdString();
        bool inked = false;
        for (int y = 0; y < image.height() && !inked; ++y)
            for (int x = 0; x < image.width() && !inked; ++x)
                inked = qAlpha(image.pixel(x, y)) > 0;
        EXPECT_TRUE(inked) << name.toStdString();
    }
}
