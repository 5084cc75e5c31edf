#pragma once

#include <QString>

// One folder of the mail server.
struct EWSFolder
{
    QString id; // the server's folder identifier; the record's identity
    QString changeKey;
    QString displayName;
    QString folderClass;       // "IPF.Note" for mail folders
    bool isMailFolder = false; // holds mail (class empty or "IPF.Note")
    QString parentId;

    bool operator==(const EWSFolder &other) const = default;
};

size_t qHash(const EWSFolder &folder, size_t seed = 0) noexcept;
