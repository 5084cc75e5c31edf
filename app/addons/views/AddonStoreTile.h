#pragma once

#include "addons/AddonDescriptor.h"

#include <QAbstractButton>

#include <functional>

// One add-on of the store grid: a plain button in the shape of a card that
// opens the add-on's detail page. It takes the keyboard focus like any button
// (Tab, then Space or Return) and is read by assistive technology as a button
// named after the add-on.
class AddonStoreTile : public QAbstractButton
{
    Q_OBJECT
public:
    AddonStoreTile(const AddonDescriptor &descriptor, bool installed, std::function<void()> action,
                   QWidget *parent = nullptr);

    const AddonDescriptor &descriptor() const { return m_descriptor; }
    bool installed() const { return m_installed; }
    bool isHovered() const { return m_hovered; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    AddonDescriptor m_descriptor;
    bool m_installed;
    std::function<void()> m_action;
    bool m_hovered = false;
};
