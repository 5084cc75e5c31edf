#pragma once

#include "addons/SeminarTalk.h"

#include <QFuture>
#include <QString>

#include <functional>

class AppState;

// The changes the lab seminars workspace makes: talks are saved and deleted
// as add-on documents, slide files are copied into the account's slide
// folder. The four changes run as add-on operations (one at a time, reported
// through addonError, ending with a refresh of seminarTalks) and answer true
// only when everything succeeded. A value made on the spot: it keeps nothing
// but the state.
class SeminarTalkOperations
{
public:
    explicit SeminarTalkOperations(AppState &state) : m_state(state) {}

    // Saves the normalised talk; its attachments are always the stored ones
    // (they change only through import and removal).
    QFuture<bool> saveSeminarTalk(const SeminarTalk &talk);
    // Deletes the talk's document; its slide copies stay.
    QFuture<bool> deleteSeminarTalk(const SeminarTalk &talk);
    // Copies the file at `sourcePath` (off the main thread) and adds it to
    // the stored talk `talkID`; the copy is removed again when anything fails.
    QFuture<bool> importSeminarAttachment(const QString &sourcePath, const QString &talkID);
    // Removes the attachment from the stored talk; the copy stays.
    QFuture<bool> removeSeminarAttachment(const SeminarAttachment &attachment, const SeminarTalk &talk);
    // Opens the stored copy of an attachment of a talk on screen in its
    // default application; failures go to addonError.
    void openSeminarAttachment(const SeminarAttachment &attachment);
    // Standalone demo only: installs the seminars add-on (and the one the demo
    // asks for) and saves four sample talks, straight to the store. The future
    // fails with the store's error.
    QFuture<void> seedDemoAddons();

    // Opens a local file in the desktop's default application; false when it
    // could not be handed over. Replaced in tests.
    static std::function<bool(const QString &path)> &fileOpener();

private:
    AppState &m_state;
};
