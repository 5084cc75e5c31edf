#pragma once

#include "accounts/MailAccountProfile.h"

#include <QString>
#include <QUuid>

// Where everything of one account lives. Paths are absolute, without a
// trailing separator; equal only when all seven fields are.
struct MailAccountPaths
{
    QUuid profileID;
    QString rootDirectory;
    QString databaseURL;          // root + "mail.sqlite"
    QString attachmentsDirectory; // root + "Attachments"
    QString spamModelURL;         // root + "SpamModel.mlmodelc" (a compiled-model folder)
    QString actionModelURL;       // root + "ActionModel.mlmodelc"
    MailAccountStorageLayout storageLayout = MailAccountStorageLayout::isolated;

    // Pure composition by the profile's layout:
    //  legacy   → the application-support root itself,
    //  isolated → application-support root + "Accounts" + lower-case id,
    //  demo     → temporary root + "Accounts" + lower-case id.
    static MailAccountPaths make(const MailAccountProfile &profile, const QString &applicationSupportRoot,
                                 const QString &temporaryRoot);

    bool operator==(const MailAccountPaths &other) const = default;
};

// Makes a folder (and any missing parents) and gives the folder itself, not
// its parents, mode 0700. An existing folder is no failure; its mode is reset.
// Throws FileSystemError; nothing is undone.
void createPrivateProfileDirectory(const QString &path);
