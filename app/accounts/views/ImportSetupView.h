#pragma once

#include <QFuture>
#include <QWidget>

#include <functional>

class AppState;
class QLabel;
class QStackedLayout;

// The screen that prepares and follows the first local import of the whole
// mailbox. Before the import it explains what is stored, offers the AI
// processing and task planning windows and (when asked to) the button that
// starts the import; while any synchronisation runs it shows the progress.
// It holds no state of its own: everything it shows or changes lives in the
// account's AppState, and it redraws when that changes.
class ImportSetupView : public QWidget
{
    Q_OBJECT
public:
    // What the start button runs; by default the state's initial import.
    using StartImport = std::function<QFuture<void>(AppState &)>;

    ImportSetupView(AppState &state, bool showsStartButton, QWidget *parent = nullptr);
    ~ImportSetupView() override;

    bool showsStartButton() const { return m_showsStartButton; }
    // Tests replace the import the button starts.
    void setStartImport(StartImport start) { m_startImport = std::move(start); }

    // True while the progress layout is shown.
    bool showsProgress() const;

    static const QString importButtonTitle; // "Import Full Mailbox"

private:
    void buildOptions();
    void buildProgress();
    void refresh();
    void startImport();

    AppState &m_state;
    bool m_showsStartButton;
    StartImport m_startImport;
    QStackedLayout *m_layouts = nullptr;
    QWidget *m_options = nullptr;
    QWidget *m_progress = nullptr;
    // Parts that follow the state.
    QLabel *m_aiCardText = nullptr;
    QWidget *m_aiPicker = nullptr;
    QLabel *m_aiOff = nullptr;
    QWidget *m_taskCard = nullptr;
    QWidget *m_notice = nullptr;
    QLabel *m_noticeText = nullptr;
    QLabel *m_syncDetail = nullptr;
    QLabel *m_storedLine = nullptr;
    QLabel *m_eligibleLine = nullptr;
};
