#pragma once

#include <QCheckBox>

// A toggle in the system's look (a toggle style). Outside high contrast it is
// the standard check box, or a switch; in high contrast it draws its own
// opaque indicator and the whole row is the click target. It stays a check
// box for assistive technologies in every look.
class ThemeToggle : public QCheckBox
{
    Q_OBJECT
public:
    // Which toggle look.
    enum class Kind { automatic, checkbox, switchControl };

    explicit ThemeToggle(const QString &label, Kind kind = Kind::automatic, bool hidesLabel = false,
                         QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    // In high contrast only the indicator shows.
    bool hidesLabel() const { return m_hidesLabel; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The size of the indicator: the 34 × 20 switch or the 14-point box.
    static QSize indicatorSize(Kind kind);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &position) const override;

private:
    bool drawsItself() const;
    bool showsLabel() const;
    void paintIndicator(QPainter &painter, const QRectF &rect) const;

    Kind m_kind;
    bool m_hidesLabel;
};
