#include "state/FallbackAccount.h"

#include "state/AccountConnectionState.h"
#include "state/StateLogging.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>

QString FallbackAccount::preferencesSuiteName(const QUuid &profileID)
{
    return QStringLiteral("de.quorvex.mail.account.error.") + MailAccountNames::lowerCaseID(profileID);
}

FallbackAccount FallbackAccount::make(bool demo, const QString &temporaryDirectory)
{
    FallbackAccount account;
    MailAccountProfile &profile = account.profile;
    profile.id = QUuid::createUuid();
    profile.username = demo ? AccountConnectionState::demoMailboxAddress : QString();
    profile.exchangeVersion = QStringLiteral("Exchange2013_SP1");
    profile.authMode = QStringLiteral("Automatic");
    profile.storageLayout = MailAccountStorageLayout::demo;
    if (demo)
        profile.kind = MailAccountKind::demo;

    MailAccountPaths &paths = account.paths;
    paths.profileID = profile.id;
    paths.storageLayout = MailAccountStorageLayout::demo;

    const QString name = QStringLiteral("QuorvexMail-Account-Error-")
                         + profile.id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral("-XXXXXX");
    QByteArray pattern = QFile::encodeName(QDir(temporaryDirectory).filePath(name));
    if (!::mkdtemp(pattern.data())) {
        qCWarning(lcState) << "no private folder for the fallback account:" << std::strerror(errno);
        return account;
    }
    const QString root = QDir::cleanPath(QFile::decodeName(pattern));
    paths.rootDirectory = root;
    paths.databaseURL = root + QStringLiteral("/mail.sqlite");
    paths.attachmentsDirectory = root + QStringLiteral("/Attachments");
    paths.spamModelURL = root + QStringLiteral("/SpamModel.mlmodelc");
    paths.actionModelURL = root + QStringLiteral("/ActionModel.mlmodelc");
    return account;
}
