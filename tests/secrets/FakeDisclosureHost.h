#pragma once

#include "secrets/CredentialStorageDisclosure.h"

#include <QFuture>
#include <QList>

// The state's side of the disclosure: a mode, a change that succeeds or fails
// as told, and a record of what was asked.
class FakeDisclosureHost : public CredentialStorageDisclosure::Host
{
public:
    struct Change
    {
        CredentialStorageMode mode;
        bool withoutReadingKeychain;
        bool operator==(const Change &) const = default;
    };

    CredentialStorageMode credentialStorageMode() const override { return mode; }

    QFuture<bool> changeCredentialStorageMode(CredentialStorageMode target, bool withoutReadingKeychain) override
    {
        changes.append({target, withoutReadingKeychain});
        if (changeSucceeds) {
            mode = target;
            failure.reset();
        } else {
            failure = QStringLiteral("Could not change secret storage: The credential vault is missing.");
        }
        return QtFuture::makeReadyFuture(changeSucceeds);
    }

    void retryKeychainPassword() override { ++passwordReads; }
    std::optional<QString> failedStatusText() const override { return failure; }

    CredentialStorageMode mode = CredentialStorageMode::keychain;
    bool changeSucceeds = true;
    std::optional<QString> failure;
    QList<Change> changes;
    int passwordReads = 0;
};
