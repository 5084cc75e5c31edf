#pragma once

#include "design/ColorTokens.h"
#include "design/Typo.h"

#include <QFont>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <functional>

// Small pieces the two account views are drawn from. Colours are read from
// the tokens whenever a piece paints or is refreshed, so a change of look or
// text size needs no rebuilding.
namespace AccountViewParts {

// A plain-text label (outside text is never read as markup) in the system
// font at a text style, coloured by a token.
QLabel *textLabel(const QString &text, Typo typo, const std::function<DynamicColor()> &colour,
                  QWidget *parent, QFont::Weight weight = QFont::Normal, bool wraps = true);

// A symbol drawn at a text style's size, coloured by a token.
class SymbolView : public QWidget
{
    Q_OBJECT
public:
    SymbolView(const QString &name, Typo typo, std::function<DynamicColor()> colour, QWidget *parent = nullptr);

    const QString &name() const { return m_name; }
    void setName(const QString &name);
    void setColour(std::function<DynamicColor()> colour);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    Typo m_typo;
    std::function<DynamicColor()> m_colour;
};

// A container painted as a rounded rectangle with a fill and a one-point
// border drawn inside its edge.
class RoundedPanel : public QWidget
{
    Q_OBJECT
public:
    RoundedPanel(double radius, std::function<DynamicColor()> fill, std::function<DynamicColor()> border,
                 QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_radius;
    std::function<DynamicColor()> m_fill;
    std::function<DynamicColor()> m_border;
};

// Re-applies a label's colour token and font after a change of look.
void restyle(QLabel *label, Typo typo, const DynamicColor &colour, QFont::Weight weight = QFont::Normal);

} // namespace AccountViewParts
