#include "accounts/MailAccountRegistryError.h"

#include "domain/Localized.h"
#include "domain/UuidText.h"

MailAccountRegistryError::MailAccountRegistryError(Kind kind, QUuid id, qint64 version, QString text)
    : m_kind(kind)
    , m_id(id)
    , m_version(version)
    , m_text(std::move(text))
{
    m_what = localizedDescription().toUtf8();
}

MailAccountRegistryError MailAccountRegistryError::profileNotFound(const QUuid &id)
{
    return {Kind::profileNotFound, id, 0, {}};
}

MailAccountRegistryError MailAccountRegistryError::unsupportedRegistryVersion(qint64 version)
{
    return {Kind::unsupportedRegistryVersion, {}, version, {}};
}

MailAccountRegistryError MailAccountRegistryError::invalidRegistry(const QString &reason)
{
    return {Kind::invalidRegistry, {}, 0, reason};
}

MailAccountRegistryError MailAccountRegistryError::preferencesUnavailable(const QString &suiteName)
{
    return {Kind::preferencesUnavailable, {}, 0, suiteName};
}

MailAccountRegistryError MailAccountRegistryError::notBundledDemoProfile(const QUuid &id)
{
    return {Kind::notBundledDemoProfile, id, 0, {}};
}

MailAccountRegistryError MailAccountRegistryError::notOnboardingPlaceholder(const QUuid &id)
{
    return {Kind::notOnboardingPlaceholder, id, 0, {}};
}

MailAccountRegistryError MailAccountRegistryError::duplicateProfileID(const QUuid &id)
{
    return {Kind::duplicateProfileID, id, 0, {}};
}

MailAccountRegistryError MailAccountRegistryError::duplicateUsername(const QString &username)
{
    return {Kind::duplicateUsername, {}, 0, username};
}

MailAccountRegistryError MailAccountRegistryError::notBootstrapped()
{
    return {Kind::notBootstrapped, {}, 0, {}};
}

MailAccountRegistryError MailAccountRegistryError::alreadyBootstrappedInAnotherMode()
{
    return {Kind::alreadyBootstrappedInAnotherMode, {}, 0, {}};
}

MailAccountRegistryError MailAccountRegistryError::demoIsReadOnly()
{
    return {Kind::demoIsReadOnly, {}, 0, {}};
}

QString MailAccountRegistryError::localizedDescription() const
{
    const QString id = UuidText::write(m_id);
    switch (m_kind) {
    case Kind::profileNotFound:
        return localizedFormat(QStringLiteral("Mail account %@ was not found."), {id});
    case Kind::unsupportedRegistryVersion:
        return localizedFormat(QStringLiteral("Mail account registry version %@ is not supported."),
                               {QString::number(m_version)});
    case Kind::invalidRegistry:
        return localizedFormat(QStringLiteral("The saved mail account list could not be read: %@"), {m_text});
    case Kind::preferencesUnavailable:
        return localizedFormat(QStringLiteral("Could not open mail account preferences %@."), {m_text});
    case Kind::notBundledDemoProfile:
        return localizedFormat(QStringLiteral("Mail account %@ is not the bundled demo account."), {id});
    case Kind::notOnboardingPlaceholder:
        return localizedFormat(
            QStringLiteral("Mail account %@ has already been configured and cannot change connection type."), {id});
    case Kind::duplicateProfileID:
        return localizedFormat(QStringLiteral("Mail account %@ is already registered."), {id});
    case Kind::duplicateUsername:
        return localizedFormat(
            QStringLiteral("%@ is already connected. Choose it from the account switcher instead."), {m_text});
    case Kind::notBootstrapped:
        return localized(QStringLiteral("The mail account registry has not been opened yet."));
    case Kind::alreadyBootstrappedInAnotherMode:
        return localized(QStringLiteral("The mail account registry is already open in another mode."));
    case Kind::demoIsReadOnly:
        return localized(QStringLiteral("Demo mode cannot change saved mail accounts."));
    }
    Q_UNREACHABLE();
    return QString();
}

bool MailAccountRegistryError::operator==(const MailAccountRegistryError &other) const
{
    return m_kind == other.m_kind && m_id == other.m_id && m_version == other.m_version && m_text == other.m_text;
}
