#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

// The Private/Lab switch with which the notepad, people and projects spaces
// choose between their private records and the lab's shared ones, with one
// line of explanation beside it. The switch only reports the choice; what it
// changes belongs to the space that placed it.
class NativeOwnershipSwitch : public QWidget
{
    Q_OBJECT
public:
    NativeOwnershipSwitch(const QString &labTitle, const QString &caption, bool isLab, QWidget *parent = nullptr);

    bool isLab() const { return m_isLab; }
    // Shows the given side without reporting it (the space's state changed).
    void setIsLab(bool isLab);

    QToolButton *privateSegment() const { return m_private; }
    QToolButton *labSegment() const { return m_lab; }
    QLabel *captionLabel() const { return m_caption; }

signals:
    // The user chose a side.
    void isLabChanged(bool isLab);

private:
    void applyTheme();

    bool m_isLab;
    QToolButton *m_private;
    QToolButton *m_lab;
    QLabel *m_caption;
};
