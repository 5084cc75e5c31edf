#pragma once

#include <QWidget>

class AppState;
class InkButton;
class QLabel;
class QuorvexMarkTile;
class SecondaryButton;

// What the window shows while the account opens, and keeps showing when
// opening fails: the brand mark (moving while the account opens), then
// either the number of stored messages and a detail line, or the failure with
// "Try Again" and, outside the demo account, "Restore Latest Backup". It
// decides nothing about the launch: it shows the account state and starts
// the state's operations.
class LaunchLoadingView : public QWidget
{
    Q_OBJECT
public:
    explicit LaunchLoadingView(AppState &state, QWidget *parent = nullptr);

    bool showsFailure() const;
    QuorvexMarkTile *markTile() const { return m_mark; }
    QLabel *errorLabel() const { return m_errorText; }
    QLabel *counterLabel() const { return m_counter; }
    QLabel *detailLabel() const { return m_detail; }
    InkButton *tryAgainButton() const { return m_tryAgain; }
    // Null for the demo account.
    SecondaryButton *restoreButton() const { return m_restore; }

    static const QString restoreToolTip;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void applyTheme();

    AppState &m_state;
    QuorvexMarkTile *m_mark;
    QWidget *m_failure;
    QLabel *m_errorIcon;
    QLabel *m_errorText;
    InkButton *m_tryAgain;
    SecondaryButton *m_restore = nullptr;
    QWidget *m_opening;
    QLabel *m_counter;
    QLabel *m_detail;
};
