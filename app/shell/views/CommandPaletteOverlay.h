#pragma once

#include "shell/core/PaletteEntry.h"
#include "shell/views/DimmedOverlay.h"

#include <QList>

class AppState;
class AppUpdater;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

// The command palette laid over the main interface: a one-line field above
// the ranked entries, on a dimmed backdrop that fills the parent. Used from
// the keyboard alone: the field has the focus, Up and Down move the
// highlight, Return runs the highlighted entry and closes, Escape or a click
// beside the panel closes without running anything. Closing means clearing
// `showCommandPalette`; the root view then deletes the overlay.
class CommandPaletteOverlay : public DimmedOverlay
{
    Q_OBJECT
public:
    explicit CommandPaletteOverlay(AppState &state, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    // The rows now shown, in order.
    const QList<PaletteEntry> &results() const { return m_results; }
    // Index into results() of the row Return runs; may lie past the last row
    // when rows vanished meanwhile (then nothing is highlighted).
    int highlighted() const { return m_highlighted; }

    // Runs the highlighted row when there is one.
    void runHighlighted();

protected:
    QRect cardGeometry(const QRect &area) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuildRows();
    void setHighlighted(int index);
    void moveHighlight(int step);
    void run(const PaletteEntry &entry);
    void close();
    void applyTheme();

    AppState &m_state;
    QLineEdit *m_field;
    QWidget *m_symbol;
    QScrollArea *m_scroll;
    QWidget *m_rowsHost;
    QVBoxLayout *m_rowsLayout;
    QList<PaletteEntry> m_results;
    QList<QWidget *> m_rows;
    int m_highlighted = 0;
};
