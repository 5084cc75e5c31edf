#pragma once

#include "platform/GlobalHotKeys.h"
#include "shell/core/BindableAction.h"
#include "shell/core/ShortcutRegistry.h"
#include "shell/views/DimmedOverlay.h"

#include <QString>

#include <functional>
#include <optional>
#include <variant>

class AppState;
class AppUpdater;
class QKeyEvent;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class ShortcutChip;

// The keyboard shortcuts sheet with its rebinding recorder: the rebindable
// commands with their chips, the two system-wide capture keys with the
// switch, and the fixed shortcuts in their groups, on a dimmed backdrop that
// fills the parent.
//
// Clicking a chip records: until the next key press (Escape cancels, Delete
// or Backspace restores the default), every key press of the application is
// swallowed, so a shortcut pressed as the new combination does not also run.
// Every change goes through the keyboard settings, which validate; a refusal
// is shown in the footer. Escape (while not recording), the close button and
// a click on the backdrop clear `showShortcutHelp`, which closes the sheet.
class ShortcutHelpOverlay : public DimmedOverlay
{
    Q_OBJECT
public:
    // A command binding or one of the two capture hot keys.
    using RecordingTarget = std::variant<BindableAction, GlobalHotKeys::Kind>;

    explicit ShortcutHelpOverlay(AppState &state, QWidget *parent = nullptr);
    ~ShortcutHelpOverlay() override;

    const std::optional<RecordingTarget> &recording() const { return m_recording; }
    // The sentence the footer shows: the last refusal.
    const std::optional<QString> &bindingError() const { return m_bindingError; }
    ShortcutChip *chip(const RecordingTarget &target) const;

    void startRecording(const RecordingTarget &target);
    void stopRecording();

protected:
    QRect cardGeometry(const QRect &area) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void handleRecordedKey(const QKeyEvent &event, const RecordingTarget &target);
    void rebuild();
    void refreshFooter();
    void close();
    QWidget *commandsSection(QWidget *parent);
    QWidget *globalCaptureSection(QWidget *parent);
    QWidget *globalCaptureRow(GlobalHotKeys::Kind kind, QWidget *parent);
    QWidget *fixedSection(const QString &title, const QList<ShortcutRegistry::FixedShortcut> &rows, QWidget *parent);
    QWidget *chipRow(const RecordingTarget &target, const QString &display, bool custom, const QString &defaultDisplay,
                     QWidget *title, std::function<std::optional<QString>()> restore, QWidget *parent);
    bool notepadEnabled() const;

    AppState &m_state;
    std::optional<RecordingTarget> m_recording;
    std::optional<QString> m_bindingError;
    bool m_monitorInstalled = false;
    bool m_notepadWasEnabled = false;

    QScrollArea *m_scroll;
    QWidget *m_content = nullptr;
    QWidget *m_footer;
    QLabel *m_errorLabel;
    QPushButton *m_resetAll;
};
