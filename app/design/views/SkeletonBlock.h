#pragma once

#include "platform/Clock.h"

#include <QTimer>
#include <QWidget>

#include <memory>

// A loading placeholder: a faint rounded block with a soft highlight band
// sweeping across it every 1.5 seconds (standing still when the desktop asks
// for reduced motion).
class SkeletonBlock : public QWidget
{
    Q_OBJECT
public:
    explicit SkeletonBlock(double cornerRadius, QWidget *parent = nullptr,
                           std::shared_ptr<Clock> clock = Clock::system());

    void setReduceMotion(bool reduce);
    bool reducesMotion() const { return m_reduceMotion; }
    // Position in the 1.5-second sweep, 0 ≤ p < 1, for the clock's time.
    double sweepPosition() const;
    // Where the band's leading edge is for a block `width` wide.
    static double bandOffset(double width, double position);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateTimer();

    double m_cornerRadius;
    std::shared_ptr<Clock> m_clock;
    bool m_reduceMotion;
    QTimer m_redraw;
};

// A paragraph of skeleton lines with a ragged right edge and a short last line.
class SkeletonLines : public QWidget
{
    Q_OBJECT
public:
    SkeletonLines(int lines, double lineHeight, double spacing, QWidget *parent = nullptr,
                  std::shared_ptr<Clock> clock = Clock::system());

    // The trailing inset of row `index` of `count` rows.
    static int trailingInset(int index, int count);
    QList<SkeletonBlock *> blocks() const { return m_blocks; }

private:
    QList<SkeletonBlock *> m_blocks;
};
