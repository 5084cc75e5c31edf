#include "AccountStateFixture.h"

#include "accounts/MailAccountProfile.h"
#include "domain/ConnectionStatus.h"
#include "secrets/CredentialStorageDisclosure.h"
#include "state/AccountConnectionState.h"
#include "state/CredentialState.h"

namespace {

// Changing where secrets are kept, and the first-run choice of it, driven
// through the state's own operations against the test session's keyring and
// a vault in a temporary folder.
class CredentialStorageChoiceTest : public AccountStateTest
{
protected:
    QString mailAccount() const { return QStringLiteral("profile:") + MailAccountNames::lowerCaseID(profile.id); }

    template<typename T>
    static T settled(AppState &state, QFuture<T> future)
    {
        EXPECT_TRUE(waitFor([&] { return future.isFinished(); }));
        settleSecrets(state);
        if constexpr (!std::is_void_v<T>)
            return future.result();
    }

    // A state whose saved password could not be read: the keyring refused.
    std::unique_ptr<AppState> stateWithLockedKeyring()
    {
        EXPECT_TRUE(storage->setPassword(QStringLiteral("saved"), mailAccount()));
        failKeyring(QStringLiteral("lookup"));
        auto state = makeState();
        EXPECT_TRUE(state->credentials().credentialsLocked());
        EXPECT_EQ(state->accountConnection().password(), QString());
        return state;
    }
};

TEST_F(CredentialStorageChoiceTest, ASuccessfulChangeEndsTheLockedState)
{
    struct Case
    {
        const char *name;
        bool withoutReadingKeychain;
        bool keyringUnlockedFirst;
        const char *status;
    };
    const Case cases[] = {
        {"move after unlocking", false, true, "Secrets moved to the Quorvex Lab data folder."},
        {"direct setup", true, false,
         "The Quorvex Lab data folder is ready. The system keyring was not accessed."},
    };
    for (const Case &c : cases) {
        auto state = stateWithLockedKeyring();
        if (c.keyringUnlockedFirst)
            backend->setScript({});

        EXPECT_TRUE(settled(*state, state->credentials().changeCredentialStorageMode(CredentialStorageMode::appData,
                                                                                     c.withoutReadingKeychain)))
            << c.name;
        EXPECT_EQ(state->credentialStorageMode(), CredentialStorageMode::appData) << c.name;
        EXPECT_FALSE(state->credentials().credentialsLocked()) << c.name;
        EXPECT_EQ(state->accountConnection().status(), ConnectionStatus::connected(QString::fromUtf8(c.status)))
            << c.name;

        // Back to the keyring for the next case, with nothing failing.
        backend->setScript({});
        EXPECT_TRUE(settled(*state, state->credentials().changeCredentialStorageMode(CredentialStorageMode::keychain,
                                                                                     false)))
            << c.name;
    }
}

TEST_F(CredentialStorageChoiceTest, AFailedChangeLeavesTheLockAndTheMode)
{
    auto state = stateWithLockedKeyring();
    failKeyring(QStringLiteral("search"));

    EXPECT_FALSE(settled(*state, state->credentials().changeCredentialStorageMode(CredentialStorageMode::appData,
                                                                                  false)));
    EXPECT_EQ(state->credentialStorageMode(), CredentialStorageMode::keychain);
    EXPECT_TRUE(state->credentials().credentialsLocked());
    EXPECT_EQ(state->accountConnection().status().kind(), ConnectionStatus::Kind::failed);
    EXPECT_TRUE(state->accountConnection().status().text().startsWith(QStringLiteral("Could not change secret storage: ")))
        << state->accountConnection().status().text().toStdString();
}

TEST_F(CredentialStorageChoiceTest, ChoosingTheDataFolderAtFirstRunMovesThenEndsTheQuestion)
{
    ASSERT_TRUE(storage->setPassword(QStringLiteral("saved"), mailAccount()));
    storage->preferences().remove(CredentialStorage::disclosureVersionKey);
    auto state = makeState();
    ASSERT_TRUE(state->requiresCredentialStorageDisclosure());

    settled(*state, state->credentials().completeCredentialStorageDisclosure(CredentialStorageMode::appData, false));
    settleSecrets(*state);
    EXPECT_FALSE(state->requiresCredentialStorageDisclosure());
    EXPECT_EQ(state->credentialStorageMode(), CredentialStorageMode::appData);
    EXPECT_EQ(state->accountConnection().password(), QStringLiteral("saved")) << "read again from the vault";
    EXPECT_EQ(storage->preferences().integer(CredentialStorage::disclosureVersionKey),
              CredentialStorageDisclosure::currentVersion);
}

TEST_F(CredentialStorageChoiceTest, AFailedFirstRunMoveKeepsTheQuestionAndRecordsNothing)
{
    storage->preferences().remove(CredentialStorage::disclosureVersionKey);
    auto state = makeState();
    ASSERT_TRUE(state->requiresCredentialStorageDisclosure());
    failKeyring(QStringLiteral("search"));

    settled(*state, state->credentials().completeCredentialStorageDisclosure(CredentialStorageMode::appData, false));
    EXPECT_TRUE(state->requiresCredentialStorageDisclosure());
    EXPECT_EQ(state->credentialStorageMode(), CredentialStorageMode::keychain);
    EXPECT_FALSE(storage->preferences().contains(CredentialStorage::disclosureVersionKey));
    EXPECT_EQ(state->accountConnection().status().kind(), ConnectionStatus::Kind::failed);
}

} // namespace
