#include "accounts/MailAccountPaths.h"

#include "platform/OwnerOnlyPaths.h"
#include "store/FileSystemError.h"

#include <QDir>

namespace {

QString child(const QString &folder, const QString &name)
{
    return QDir::cleanPath(folder + QLatin1Char('/') + name);
}

} // namespace

MailAccountPaths MailAccountPaths::make(const MailAccountProfile &profile, const QString &applicationSupportRoot,
                                        const QString &temporaryRoot)
{
    QString root;
    switch (profile.storageLayout) {
    case MailAccountStorageLayout::legacy:
        root = QDir::cleanPath(applicationSupportRoot);
        break;
    case MailAccountStorageLayout::isolated:
        root = child(child(applicationSupportRoot, QStringLiteral("Accounts")), MailAccountNames::lowerCaseID(profile.id));
        break;
    case MailAccountStorageLayout::demo:
        root = child(child(temporaryRoot, QStringLiteral("Accounts")), MailAccountNames::lowerCaseID(profile.id));
        break;
    }
    MailAccountPaths paths;
    paths.profileID = profile.id;
    paths.rootDirectory = root;
    paths.databaseURL = child(root, QStringLiteral("mail.sqlite"));
    paths.attachmentsDirectory = child(root, QStringLiteral("Attachments"));
    paths.spamModelURL = child(root, QStringLiteral("SpamModel.mlmodelc"));
    paths.actionModelURL = child(root, QStringLiteral("ActionModel.mlmodelc"));
    paths.storageLayout = profile.storageLayout;
    return paths;
}

void createPrivateProfileDirectory(const QString &path)
{
    if (!OwnerOnlyPaths::makeFolder(path))
        throw FileSystemError(QStringLiteral("create the folder"), path, QStringLiteral("the folder could not be made"));
}

void tightenApplicationFolders(const QString &suitesDirectory, const QString &applicationSupportRoot)
{
    OwnerOnlyPaths::tightenFolderAndFiles(suitesDirectory);
    OwnerOnlyPaths::tighten(applicationSupportRoot);
    const QDir accounts(child(applicationSupportRoot, QStringLiteral("Accounts")));
    OwnerOnlyPaths::tighten(accounts.path());
    for (const QString &name : accounts.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks))
        OwnerOnlyPaths::tighten(accounts.filePath(name));
}
