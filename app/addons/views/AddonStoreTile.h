#pragma once

#include "addons/AddonDescriptor.h"

#include <QFrame>

#include <functional>

// One add-on of the store grid: a plain clickable card that opens the
// add-on's detail page.
class AddonStoreTile : public QFrame
{
    Q_OBJECT
public:
    AddonStoreTile(const AddonDescriptor &descriptor, bool installed, std::function<void()> action,
                   QWidget *parent = nullptr);

    const AddonDescriptor &descriptor() const { return m_descriptor; }
    bool installed() const { return m_installed; }
    bool isHovered() const { return m_hovered; }
    // Runs the action unless the tile is disabled.
    void click();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    AddonDescriptor m_descriptor;
    bool m_installed;
    std::function<void()> m_action;
    bool m_hovered = false;
};
