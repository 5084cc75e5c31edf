#pragma once

#include "design/QuorvexMarkMotion.h"
#include "platform/Clock.h"

#include <QTimer>
#include <QWidget>

#include <memory>

// The brand mark: a point-symmetric pair of hooks that, while busy, gives way
// to a motion (a gap running round an outline, or tiles sliding round a grid).
// The motion fades in and out; it runs only while the mark is shown, the
// application is active and the desktop does not ask for reduced motion.
// Painted in the widget's foreground (WindowText) colour.
class QuorvexMark : public QWidget
{
    Q_OBJECT
public:
    QuorvexMark(double size, bool busy, QuorvexMarkMotion motion, QWidget *parent = nullptr,
                std::shared_ptr<Clock> clock = Clock::system());

    double markSize() const { return m_size; }
    bool isBusy() const { return m_busy; }
    QuorvexMarkMotion motion() const { return m_motion; }
    void setBusy(bool busy);
    void setMotion(QuorvexMarkMotion motion);
    // Follows the desktop's wish unless set here.
    void setReduceMotion(bool reduce);
    bool reducesMotion() const { return m_reduceMotion; }

    // The frame drawn now; what a screenshot of the mark shows.
    QuorvexMarkFrame currentFrame() const;
    bool isAnimating() const { return m_redraw.isActive(); }

    QSize sizeHint() const override;

    // Paints a frame of the artwork centred in `rect`.
    static void paintArtwork(QPainter &painter, const QRectF &rect, const QuorvexMarkFrame &frame,
                             QuorvexMarkMotion motion, const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool isEnabledToAnimate() const;
    double now() const;
    void updatePlayback();

    double m_size;
    bool m_busy;
    QuorvexMarkMotion m_motion;
    std::shared_ptr<Clock> m_clock;
    QuorvexMarkPlayback m_playback;
    bool m_visible = false;
    bool m_appIsActive;
    bool m_reduceMotion;
    QTimer m_redraw;
    QTimer m_settle;
};

// The mark on a rounded tile, as the application's identity is shown.
class QuorvexMarkTile : public QWidget
{
    Q_OBJECT
public:
    QuorvexMarkTile(double size, bool busy, QuorvexMarkMotion motion, QWidget *parent = nullptr,
                    std::shared_ptr<Clock> clock = Clock::system());

    QuorvexMark *mark() const { return m_mark; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyTheme();

    double m_size;
    QuorvexMark *m_mark;
};
