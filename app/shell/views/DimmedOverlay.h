#pragma once

#include <QWidget>

// The base of the window's overlays: fills its parent (and follows its size),
// paints a black wash at 25 % over everything below and holds one card.
// A click on the wash, outside the card, reports backdropClicked().
class DimmedOverlay : public QWidget
{
    Q_OBJECT
public:
    // The card gets rounded corners of `cardCornerRadius` points. Subclasses
    // call placeCard() once their card is filled.
    DimmedOverlay(double cardCornerRadius, QWidget *parent = nullptr);

signals:
    void backdropClicked();

protected:
    // The card's geometry inside the overlay's rectangle; placed again on
    // every resize.
    virtual QRect cardGeometry(const QRect &area) const = 0;
    // The card the subclass fills; a rounded card background with a hairline
    // border and a soft shadow.
    QWidget *card() const { return m_card; }
    void placeCard();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_card;
};

// The card of an overlay: `cardBg` in a rounded rectangle with a 1-point
// `softBorder(0.12)` inside and a shadow of black at 35 % below it.
class OverlayCard : public QWidget
{
    Q_OBJECT
public:
    OverlayCard(double cornerRadius, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_cornerRadius;
};
