#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QMenu;
class QToolButton;

// One row of the sidebar list: an optional disclosure chevron, a symbol, a
// plain-text title, small markers, a trailing accessory and a count badge.
// A selectable row carries a selection key and is highlighted while it is
// the current one; a button row (empty key) only reports activation.
class SidebarRow : public QWidget
{
    Q_OBJECT
public:
    struct Content
    {
        // Identifies the row in the list: the selection key, or a fixed
        // name for a button row.
        QString id;
        bool selectable = true;
        QString title;
        QString symbol;
        int indentation = 0;
        qint64 badge = 0;
        QStringList markers;
        // Present for a row that unfolds: whether it is unfolded now.
        std::optional<bool> expanded;
        // Secondary, smaller text (fold and archive switches).
        bool secondaryText = false;
        QString toolTip;
    };

    explicit SidebarRow(Content content, QWidget *parent = nullptr);

    const Content &content() const { return m_content; }
    QString id() const { return m_content.id; }

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    // Null unless the row unfolds. Rotated 90 degrees while unfolded.
    QToolButton *disclosureButton() const { return m_disclosure; }
    QLabel *titleLabel() const { return m_title; }
    // Hidden while the count is 0.
    QLabel *badgeLabel() const { return m_badge; }
    // A control placed over the row's trailing edge (the new-chat button).
    void setAccessory(QWidget *accessory);

    // Fills the row's context menu; unset: the row has none.
    std::function<void(QMenu &)> menuProvider;

signals:
    // A click on the row outside the chevron, or Return/Space while focused.
    void activated();
    void expansionToggled();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Content m_content;
    bool m_selected = false;
    QToolButton *m_disclosure = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_badge = nullptr;
    QHBoxLayout *m_layout = nullptr;
};
