#pragma once

#include "shell/core/PaneResizeRules.h"

#include <QWidget>

#include <functional>
#include <optional>

class PaneWidthSetting;

// The draggable divider between two panes. It changes the pane's width by
// mouse drag, arrow keys (left and right follow the drag direction, up always
// widens) and double-click (the default width, written as given). Every other
// width it writes lies within the range. The grip shows while hovered or
// focused; hovering sets the left-right resize cursor.
//
// The widget is 7 pixels wide (the 1-point divider plus 3 points either side,
// which is the strip that reacts to the pointer); the screen that owns the
// split places it over the seam.
class PaneResizeHandle : public QWidget
{
    Q_OBJECT
public:
    struct WidthBinding
    {
        std::function<double()> get;
        std::function<void(double)> set;
    };

    // +1 for a handle on the trailing edge of the pane it sizes (dragging
    // right widens), −1 for one on the leading edge of a trailing pane.
    PaneResizeHandle(WidthBinding width, PaneWidthRange range, double defaultWidth, double dragDirection,
                     QString name, bool showsLine, QWidget *parent = nullptr);
    // Bound to a remembered width, with its range and default.
    PaneResizeHandle(PaneWidthSetting &setting, double dragDirection, QString name, bool showsLine,
                     QWidget *parent = nullptr);

    // The width plus `delta`, clamped to the range.
    void adjustWidth(double delta);
    // The text assistive technologies read as the value ("412 points").
    QString accessibilityValue() const;

    bool isHovering() const { return m_isHovering; }
    bool isGripVisible() const { return m_isHovering || hasFocus(); }
    bool isDragging() const { return m_dragStartWidth.has_value(); }

    QSize sizeHint() const override { return QSize(7, 26); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void write(double width);
    void refreshAccessibility();

    WidthBinding m_width;
    PaneWidthRange m_range;
    double m_defaultWidth;
    double m_dragDirection;
    QString m_name;
    bool m_showsLine;
    std::optional<double> m_pressGlobalX;
    std::optional<double> m_dragStartWidth;
    bool m_isHovering = false;
};
