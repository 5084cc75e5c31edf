#pragma once

#include "addons/AddonDescriptor.h"
#include "addons/AddonDocument.h"
#include "addons/AddonError.h"
#include "domain/JsonDecoding.h"

#include <QFuture>
#include <QHash>
#include <QSet>

#include <functional>
#include <optional>

class AppState;
class QWidget;

// What a registration may create for its records through AddonResourceHost.
enum class AddonResourceCapability { chatChannel, privateNotepadSection };

QString toRaw(AddonResourceCapability capability);
template<>
std::optional<AddonResourceCapability> fromRaw<AddonResourceCapability>(const QString &raw);

inline size_t qHash(AddonResourceCapability capability, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(capability), seed);
}

// The format of the documents an add-on keeps in the account database: every
// stored document carries `version` as its schema version, and its payload
// passes `validatePayload` (callable from any thread; throws AddonError).
struct AddonDocumentFormat
{
    int version = 1;
    std::function<void(const AddonDocument &)> validatePayload;

    // The format of documents holding one JSON record each: the payload must
    // decode as a Record (Record::fromJson, throwing DecodingError) whose `id`
    // is the document's id; then `validate` decides. Decoding failures and a
    // mismatching id are AddonError::invalidDocument; the validation's own
    // error passes through unchanged.
    template<typename Record>
    static AddonDocumentFormat forRecords(int version, std::function<void(const Record &)> validate)
    {
        return AddonDocumentFormat{version, [validate = std::move(validate)](const AddonDocument &document) {
                                       Record record;
                                       try {
                                           record = Record::fromJson(Json::parseObject(document.payload));
                                       } catch (const DecodingError &) {
                                           throw AddonError(AddonError::Kind::invalidDocument);
                                       }
                                       if (record.id != document.documentID)
                                           throw AddonError(AddonError::Kind::invalidDocument);
                                       validate(record);
                                   }};
    }
};

// Passed to installationStateDidLoad after each refresh of the installations.
struct AddonInstallationState
{
    bool wasEnabled = false;   // installed before this refresh
    bool isEnabled = false;    // installed now
    bool isInitialLoad = false; // the first refresh of the session

    bool operator==(const AddonInstallationState &) const = default;
};

// Hooks around installation changes; all run on the main thread with the
// account's state. A prepare hook that fails (its future carries an
// exception) refuses the change; the complete hook runs after every change
// whose prepare hook was entered, also after a failure.
struct AddonLifecycle
{
    std::function<QFuture<void>(AppState &, bool enabled)> prepareInstallationChange;
    std::function<QFuture<void>(AppState &, bool succeeded)> completeInstallationChange;
    std::function<void(AppState &, const AddonInstallationState &)> installationStateDidLoad;
    std::function<void(AppState &)> resetAfterRestore;
};

// What a workspace view gets from the store hosting it: `openStore` leaves
// the workspace and returns to the add-on store (wired to the back control).
struct AddonWorkspaceContext
{
    std::function<void()> openStore;
};

// Builds an add-on's workspace view on the main thread. The view may be null
// when the feature's view is not part of this build; the store then shows a
// placeholder.
using AddonWorkspaceFactory = std::function<QWidget *(const AddonWorkspaceContext &)>;

// One built-in add-on: its description and what the framework needs to run it.
struct AddonRegistration
{
    AddonDescriptor descriptor;
    std::optional<AddonDocumentFormat> documentFormat; // none: the add-on keeps no documents
    QSet<AddonResourceCapability> resourceCapabilities;
    // Required for a workspace destination, forbidden for a space.
    AddonWorkspaceFactory workspace;
    std::optional<AddonLifecycle> lifecycle;
};
