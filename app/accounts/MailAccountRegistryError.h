#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <exception>

// The failures of the account registry and its recovery journals. Each carries
// the sentence shown to the user; ids appear in upper case. Equal when case and
// payload are equal.
class MailAccountRegistryError : public std::exception
{
public:
    enum class Kind {
        profileNotFound,                  // id
        unsupportedRegistryVersion,       // version
        invalidRegistry,                  // reason
        preferencesUnavailable,           // suite name or defaults key
        notBundledDemoProfile,            // id
        notOnboardingPlaceholder,         // id
        duplicateProfileID,               // id
        duplicateUsername,                // user name as given
        notBootstrapped,
        alreadyBootstrappedInAnotherMode,
        demoIsReadOnly,
    };

    static MailAccountRegistryError profileNotFound(const QUuid &id);
    static MailAccountRegistryError unsupportedRegistryVersion(qint64 version);
    static MailAccountRegistryError invalidRegistry(const QString &reason);
    static MailAccountRegistryError preferencesUnavailable(const QString &suiteName);
    static MailAccountRegistryError notBundledDemoProfile(const QUuid &id);
    static MailAccountRegistryError notOnboardingPlaceholder(const QUuid &id);
    static MailAccountRegistryError duplicateProfileID(const QUuid &id);
    static MailAccountRegistryError duplicateUsername(const QString &username);
    static MailAccountRegistryError notBootstrapped();
    static MailAccountRegistryError alreadyBootstrappedInAnotherMode();
    static MailAccountRegistryError demoIsReadOnly();

    Kind kind() const { return m_kind; }
    // The id of the cases that carry one (null otherwise).
    QUuid id() const { return m_id; }
    qint64 version() const { return m_version; }
    // The reason, suite name or user name of the cases that carry text.
    QString text() const { return m_text; }

    QString localizedDescription() const;
    const char *what() const noexcept override { return m_what.constData(); }

    bool operator==(const MailAccountRegistryError &other) const;

private:
    MailAccountRegistryError(Kind kind, QUuid id, qint64 version, QString text);

    Kind m_kind;
    QUuid m_id;
    qint64 m_version = 0;
    QString m_text;
    QByteArray m_what;
};
