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

// Makes a folder and gives it mode 0700; parents it has to make (the
// application folder, "Accounts") get 0700 too, existing parents keep their
// mode. An existing folder is no failure; its mode is reset. Throws
// FileSystemError; nothing is undone.
void createPrivateProfileDirectory(const QString &path);

// Takes other users' access away from what earlier versions left open: the
// settings folder and the suite files in it, the application folder, its
// "Accounts" folder and each account folder there. Nothing missing is made.
// Run at start, before anything reads or writes them.
void tightenApplicationFolders(const QString &suitesDirectory, const QString &applicationSupportRoot);
