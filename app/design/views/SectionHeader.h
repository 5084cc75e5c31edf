#pragma once

#include "design/DesignColor.h"

#include <QLabel>

#include <optional>

// An upper-case heading in the monospaced design: the small bold heading of a
// card, or the heading of a page section.
class SectionHeader : public QLabel
{
    Q_OBJECT
public:
    enum class Voice { card, page };

    // `title` is looked up in the string table.
    SectionHeader(const QString &title, Voice voice, std::optional<DynamicColor> tint = std::nullopt,
                  QWidget *parent = nullptr);

    Voice voice() const { return m_voice; }
    // The colour the heading is drawn in now.
    DynamicColor textColour() const;

private:
    void applyTheme();

    Voice m_voice;
    std::optional<DynamicColor> m_tint;
};
