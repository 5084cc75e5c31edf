#pragma once

#include "platform/UserDefaults.h"
#include "shell/core/PaneResizeRules.h"

#include <QObject>
#include <QString>

// The remembered width of one resizable pane, kept by the screen that owns
// the split in a user-defaults suite under a key of its own, so the pane
// opens at the same width after a restart. A missing, non-numeric or
// non-finite stored value reads as the default width.
class PaneWidthSetting : public QObject
{
    Q_OBJECT
public:
    PaneWidthSetting(UserDefaults defaults, QString key, double defaultWidth, PaneWidthRange range,
                     QObject *parent = nullptr);

    double width() const { return m_width; }
    // Stores and persists the width as given (a pane divider only writes
    // widths within its range, or the default width on a double-click).
    // Non-finite widths are refused.
    void setWidth(double width);

    const QString &key() const { return m_key; }
    double defaultWidth() const { return m_defaultWidth; }
    const PaneWidthRange &range() const { return m_range; }

signals:
    void widthChanged(double width);

private:
    UserDefaults m_defaults;
    QString m_key;
    double m_defaultWidth;
    PaneWidthRange m_range;
    double m_width;
};
