#include "design/views/SectionHeader.h"

#include "design/views/DesignWidget.h"
#include "design/views/Theme.h"
#include "domain/Localized.h"

SectionHeader::SectionHeader(const QString &title, Voice voice, std::optional<DynamicColor> tint, QWidget *parent)
    : QLabel(parent)
    , m_voice(voice)
    , m_tint(tint)
{
    setTextFormat(Qt::PlainText);
    setText(localized(title).toUpper());
    applyTheme();
    DesignWidget::followTheme(this, [this] { applyTheme(); });
}

DynamicColor SectionHeader::textColour() const
{
    if (m_tint)
        return *m_tint;
    if (m_voice == Voice::page || DesignWidget::isHighContrast())
        return Color::textTertiary();
    return Color::primary.withOpacity(0.4);
}

void SectionHeader::applyTheme()
{
    QFont heading = m_voice == Voice::page
                        ? Theme::font(Typo::meta, QFont::Normal, Theme::FontDesign::monospaced)
                        : Theme::font(Typo::micro, QFont::Bold, Theme::FontDesign::monospaced);
    heading.setLetterSpacing(QFont::AbsoluteSpacing, m_voice == Voice::page ? 1.0 : 0.6);
    setFont(heading);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Theme::color(textColour()));
    setPalette(colours);
}
