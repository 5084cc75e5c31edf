#pragma once

#include <QString>
#include <QtGlobal>

// Colours of the design system without the GUI module: the token logic lives
// in the core library, and views turn these values into QColor (Theme.h).

// The light or dark look a window is drawn in.
enum class WindowLook {
    light,
    dark,
};

// One sRGB colour: channels 0…255 and an opacity 0…1.
struct Rgba
{
    int red = 0;
    int green = 0;
    int blue = 0;
    double alpha = 1.0;

    // 0xRRGGBB, opaque.
    static constexpr Rgba hex(quint32 rgb)
    {
        return Rgba{int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF), 1.0};
    }
    static constexpr Rgba clear() { return Rgba{0, 0, 0, 0.0}; }

    // The same colour with its opacity multiplied by `opacity`.
    Rgba withOpacity(double opacity) const;
    bool isOpaque() const { return alpha >= 1.0; }
    // "#RRGGBB" (opacity not included).
    QString hexName() const;
    // This colour painted over an opaque `background`, as an opaque colour.
    Rgba over(const Rgba &background) const;

    friend bool operator==(const Rgba &, const Rgba &) = default;
};

// A colour with one value for the light look and one for the dark look; a
// fixed colour has the same value on both sides. Which side is used is decided
// when a window draws it.
struct DynamicColor
{
    Rgba light;
    Rgba dark;

    // Two 24-bit values 0xRRGGBB, opaque.
    static constexpr DynamicColor fromHex(quint32 lightHex, quint32 darkHex)
    {
        return DynamicColor{Rgba::hex(lightHex), Rgba::hex(darkHex)};
    }
    static constexpr DynamicColor fixed(Rgba colour) { return DynamicColor{colour, colour}; }
    static constexpr DynamicColor fixedHex(quint32 hex) { return fixed(Rgba::hex(hex)); }
    static constexpr DynamicColor clear() { return fixed(Rgba::clear()); }

    Rgba resolved(WindowLook look) const { return look == WindowLook::dark ? dark : light; }
    DynamicColor withOpacity(double opacity) const
    {
        return DynamicColor{light.withOpacity(opacity), dark.withOpacity(opacity)};
    }
    bool isFixed() const { return light == dark; }

    friend bool operator==(const DynamicColor &, const DynamicColor &) = default;
};
