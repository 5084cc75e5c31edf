#pragma once

#include <QAbstractButton>
#include <QDateTime>
#include <QWidget>

#include <optional>

class QLabel;

// The box of a date field: the date (or a placeholder) and a calendar glyph,
// with the field's title above it in the regular form. A click runs the
// field's action; while its calendar is open the box shows the accent.
class MonoDateTrigger : public QWidget
{
    Q_OBJECT
public:
    // `title` and `placeholder` are looked up in the string table.
    MonoDateTrigger(const QString &title, const QString &placeholder, bool compact, QWidget *parent = nullptr);

    void setDate(std::optional<QDateTime> date);
    void setActive(bool active);
    std::optional<QDateTime> date() const { return m_date; }
    bool isActive() const { return m_active; }
    bool isCompact() const { return m_compact; }

    // The text the box shows: the date in the abbreviated (regular) or
    // numeric (compact) style, or the placeholder.
    QString displayText() const;
    QString accessibilityLabel() const;
    QString accessibilityValue() const;
    QString accessibilityHint() const;

    QAbstractButton *box() const { return m_box; }
    QLabel *titleLabel() const { return m_titleLabel; }

signals:
    void clicked();

private:
    void refresh();

    QString m_title;
    QString m_placeholder;
    bool m_compact;
    std::optional<QDateTime> m_date;
    bool m_active = false;
    QLabel *m_titleLabel = nullptr;
    QAbstractButton *m_box;
};
