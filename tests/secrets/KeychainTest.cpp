#include "secrets/Keychain.h"

#include "SecretTestSupport.h"

// These tests use the session's real Secret Service (scripts/test-session);
// each test has services of its own, so parallel runs do not meet.
class KeychainTest : public KeyringTest
{
protected:
    QString current() const { return keychain.services().current; }
    QString legacy() const { return keychain.services().legacy; }

    void put(const SecretItemID &id, const QByteArray &bytes)
    {
        ASSERT_EQ(backend->store(keychain.service(id.secretNamespace), id.account, bytes).kind,
                  SecretServiceBackend::Status::Kind::success);
    }
};

TEST_F(KeychainTest, PasswordsRoundTripAndAWriteReplacesTheItem)
{
    EXPECT_EQ(keychain.readPassword(QStringLiteral("profile:a")), SecretReadOutcome::missing());
    ASSERT_TRUE(keychain.setPassword(QStringLiteral("first \u00E4"), QStringLiteral("profile:a")));
    ASSERT_TRUE(keychain.setPassword(QStringLiteral("second"), QStringLiteral("profile:a")));
    EXPECT_EQ(keychain.readPassword(QStringLiteral("profile:a")), SecretReadOutcome::found(QStringLiteral("second")));
    EXPECT_EQ(keychain.snapshot(), snapshotOf({{currentID(QStringLiteral("profile:a")), QByteArray("second")}}));

    EXPECT_TRUE(keychain.deletePassword(QStringLiteral("profile:a")));
    EXPECT_EQ(keychain.readPassword(QStringLiteral("profile:a")), SecretReadOutcome::missing());
    EXPECT_TRUE(keychain.deletePassword(QStringLiteral("profile:a"))) << "nothing left to delete is success";
}

TEST_F(KeychainTest, AWriteRemovesTheLegacyItemOnlyWhenItSucceeded)
{
    put(legacyID(QStringLiteral("a@b")), "old");
    backend->failNth(QStringLiteral("store"), 1);
    EXPECT_FALSE(keychain.setPassword(QStringLiteral("new"), QStringLiteral("a@b")));
    EXPECT_EQ(keychain.snapshot(), snapshotOf({{legacyID(QStringLiteral("a@b")), "old"}}));

    backend->setScript({});
    EXPECT_TRUE(keychain.setPassword(QStringLiteral("new"), QStringLiteral("a@b")));
    EXPECT_EQ(keychain.snapshot(), snapshotOf({{currentID(QStringLiteral("a@b")), "new"}}));
}

TEST_F(KeychainTest, ReadsAdoptALegacyItemAndCopyALocalPartItem)
{
    put(legacyID(QStringLiteral("old@lab")), "legacy-pw");
    put(currentID(QStringLiteral("x")), "short-pw");

    EXPECT_EQ(keychain.readPassword(QStringLiteral("old@lab")), SecretReadOutcome::found(QStringLiteral("legacy-pw")));
    EXPECT_EQ(keychain.readPassword(QStringLiteral("x@y")), SecretReadOutcome::found(QStringLiteral("short-pw")));

    EXPECT_EQ(keychain.snapshot(), snapshotOf({{currentID(QStringLiteral("old@lab")), "legacy-pw"},
                                               {currentID(QStringLiteral("x")), "short-pw"},
                                               {currentID(QStringLiteral("x@y")), "short-pw"}}));
}

TEST_F(KeychainTest, AnUnreadableFirstCandidateDecidesTheRead)
{
    put(currentID(QStringLiteral("x@y")), QByteArray("\xFF\xFE"));
    put(currentID(QStringLiteral("x")), "fallback");
    backend->clearCalls();

    EXPECT_EQ(keychain.readPassword(QStringLiteral("x@y")), SecretReadOutcome::unavailable());
    EXPECT_EQ(backend->calls().size(), 1) << "later candidates are not tried";
}

TEST_F(KeychainTest, ALockedOrUnreachableKeyringReadsAsUnavailableNeverMissing)
{
    put(currentID(QStringLiteral("a")), "pw");
    backend->setScript([](const ScriptedSecretServiceBackend::Call &call, int) -> std::optional<SecretServiceBackend::Status> {
        if (call.operation == QLatin1String("lookup"))
            return SecretServiceBackend::Status::failed(SecretServiceBackend::lockedCode);
        return std::nullopt;
    });
    EXPECT_EQ(keychain.readPassword(QStringLiteral("a")), SecretReadOutcome::unavailable());
    EXPECT_EQ(keychain.readPassword(QStringLiteral("never-stored")), SecretReadOutcome::unavailable());
}

TEST_F(KeychainTest, DeletingAnAccountRemovesEveryCandidateInOrder)
{
    for (const SecretItemID &id : {currentID(QStringLiteral("x@y")), legacyID(QStringLiteral("x@y")),
                                   currentID(QStringLiteral("x")), legacyID(QStringLiteral("x"))})
        put(id, "pw");
    put(currentID(QStringLiteral("other")), "kept");
    backend->clearCalls();

    EXPECT_TRUE(keychain.deletePassword(QStringLiteral("x@y")));

    QStringList order;
    for (const auto &call : backend->calls())
        order.append(call.operation + QLatin1Char(' ') + (call.service == current() ? "current " : "legacy ") + call.account);
    EXPECT_EQ(order, QStringList({QStringLiteral("remove legacy x@y"), QStringLiteral("remove legacy x"),
                                  QStringLiteral("remove current x"), QStringLiteral("remove current x@y")}));
    EXPECT_EQ(keychain.snapshot(), snapshotOf({{currentID(QStringLiteral("other")), "kept"}}));
}

TEST_F(KeychainTest, AFailedDeletionStopsTheSequence)
{
    put(legacyID(QStringLiteral("x@y")), "a");
    put(currentID(QStringLiteral("x@y")), "b");
    backend->failNth(QStringLiteral("remove"), 2);
    EXPECT_FALSE(keychain.deletePassword(QStringLiteral("x@y")));
    EXPECT_EQ(keychain.snapshot(), snapshotOf({{currentID(QStringLiteral("x@y")), "b"}}));
}

TEST_F(KeychainTest, InstallKeepsOtherItemsAndOverwritesGivenOnes)
{
    EXPECT_EQ(keychain.snapshot(), SecretSnapshot{});
    keychain.installPreservingExisting(SecretSnapshot{});
    EXPECT_EQ(keychain.snapshot(), SecretSnapshot{});

    put(currentID(QStringLiteral("kept")), "k");
    put(currentID(QStringLiteral("replaced")), "before");
    const SecretSnapshot given = snapshotOf({{currentID(QStringLiteral("replaced")), "after"},
                                             {legacyID(QStringLiteral("old")), QByteArray("\x00\xFF", 2)}});
    keychain.installPreservingExisting(given);

    EXPECT_EQ(keychain.snapshot(), snapshotOf({{currentID(QStringLiteral("kept")), "k"},
                                               {currentID(QStringLiteral("replaced")), "after"},
                                               {legacyID(QStringLiteral("old")), QByteArray("\x00\xFF", 2)}}));
}

TEST_F(KeychainTest, AnInstallFailingHalfWayKeepsWhatItWroteAndReportsTheStatus)
{
    const SecretSnapshot given = snapshotOf({{currentID(QStringLiteral("a")), "1"},
                                             {currentID(QStringLiteral("b")), "2"},
                                             {currentID(QStringLiteral("c")), "3"}});
    backend->failNth(QStringLiteral("store"), 2, 7);
    try {
        keychain.installPreservingExisting(given);
        ADD_FAILURE() << "the install succeeded";
    } catch (const KeychainSnapshotError &error) {
        EXPECT_EQ(error, KeychainSnapshotError::keychain(7));
        EXPECT_EQ(error.description(), QStringLiteral("The system keyring operation failed (status 7)."));
    }
    backend->setScript({});
    EXPECT_EQ(keychain.snapshot(), snapshotOf({{currentID(QStringLiteral("a")), "1"}}));
}

TEST_F(KeychainTest, AnInstallThatDoesNotStickFailsVerification)
{
    // The store answers success but writes nothing, as if another program
    // removed the item at once.
    backend->setScript([](const ScriptedSecretServiceBackend::Call &call, int) -> std::optional<SecretServiceBackend::Status> {
        if (call.operation == QLatin1String("store"))
            return SecretServiceBackend::Status::success();
        return std::nullopt;
    });
    try {
        keychain.installPreservingExisting(snapshotOf({{currentID(QStringLiteral("a")), "1"}}));
        ADD_FAILURE() << "an install that left nothing passed verification";
    } catch (const KeychainSnapshotError &error) {
        EXPECT_EQ(error, KeychainSnapshotError::verificationFailed());
        EXPECT_EQ(error.description(),
                  QStringLiteral("The saved system keyring items did not match the requested credential snapshot."));
    }
}

TEST_F(KeychainTest, SnapshotFailuresAreReportedNotTakenForAnEmptyKeyring)
{
    put(currentID(QStringLiteral("a")), "1");
    backend->failNth(QStringLiteral("search"), 2, SecretServiceBackend::lockedCode);
    try {
        keychain.snapshot();
        ADD_FAILURE() << "a failing listing produced a snapshot";
    } catch (const KeychainSnapshotError &error) {
        EXPECT_EQ(error, KeychainSnapshotError::keychain(SecretServiceBackend::lockedCode));
    }
}

TEST_F(KeychainTest, RemovingSnapshotItemsRemovesExactlyThoseInOrder)
{
    put(currentID(QStringLiteral("b")), "1");
    put(legacyID(QStringLiteral("a")), "2");
    put(currentID(QStringLiteral("kept")), "3");
    backend->clearCalls();

    keychain.removeSnapshotItems({legacyID(QStringLiteral("a")), currentID(QStringLiteral("b")),
                                  currentID(QStringLiteral("never-there"))});
    QStringList accounts;
    for (const auto &call : backend->calls())
        accounts.append(call.account);
    EXPECT_EQ(accounts, QStringList({QStringLiteral("b"), QStringLiteral("never-there"), QStringLiteral("a")}));
    EXPECT_EQ(keychain.snapshot(), snapshotOf({{currentID(QStringLiteral("kept")), "3"}}));

    backend->failNth(QStringLiteral("remove"), 1, 5);
    EXPECT_THROW(keychain.removeSnapshotItems({currentID(QStringLiteral("kept"))}), KeychainSnapshotError);
}
