#pragma once

#include <QAbstractButton>

// The clickable chip of a rebindable shortcut on the shortcuts sheet: the
// binding's text in a small rounded field, "press keys…" in the accent fill
// while it records, drawn stronger for a custom binding and faded while
// disabled.
class ShortcutChip : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ShortcutChip(QWidget *parent = nullptr);

    void setDisplay(const QString &display);
    void setEmphasized(bool emphasized);
    void setRecording(bool recording);
    bool isRecording() const { return m_recording; }
    bool isEmphasized() const { return m_emphasized; }
    // What the chip shows now.
    QString shownText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_display;
    bool m_emphasized = false;
    bool m_recording = false;
};
