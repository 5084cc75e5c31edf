#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QShortcut;

// A one-line notice with an undo button, drawn on ink. It has no timer or
// dismissal of its own: the view that shows it decides when it appears and
// disappears, and what undo does.
class ToastBar : public QWidget
{
    Q_OBJECT
public:
    // `text` and `undoTitle` are shown as given. With `undoKey`, Ctrl plus
    // that key performs the undo.
    ToastBar(const QString &symbol, const QString &text, const QString &undoTitle,
             std::optional<Qt::Key> undoKey, std::function<void()> undo, QWidget *parent = nullptr);

    QPushButton *undoButton() const { return m_undoButton; }
    // Empty without an undo key.
    QKeySequence undoShortcut() const;
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyTheme();
    void elideText();

    QString m_symbol;
    QString m_text;
    QLabel *m_icon;
    QLabel *m_label;
    QPushButton *m_undoButton;
    QShortcut *m_shortcut = nullptr;
};
