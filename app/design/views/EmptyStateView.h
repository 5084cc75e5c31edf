#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class InkButton;

// The placeholder of an empty list or pane: a large symbol, a title, an
// optional subtitle and a row of ink buttons.
class EmptyStateView : public QWidget
{
    Q_OBJECT
public:
    // `title` and `subtitle` are looked up in the string table.
    EmptyStateView(const QString &symbol, const QString &title, std::optional<QString> subtitle = std::nullopt,
                   QWidget *parent = nullptr);

    // Adds an action button (in the ink button style) to the actions row.
    InkButton *addAction(const QString &title, std::function<void()> action);

    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }

private:
    void applyTheme();

    QString m_symbol;
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_subtitle = nullptr;
    QWidget *m_actions;
    QHBoxLayout *m_actionsLayout;
};
