#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The mail folders a feature covers: every folder, or exactly a chosen set of
// folder keys (in the form of Email::folder).
class MailFolderScope
{
public:
    static MailFolderScope allMail();
    static MailFolderScope selected(QSet<QString> folderKeys);

    // Reads the settings form back. An absent list gives `defaultScope`; the
    // one-element list ["*"] gives allMail; any other list (the empty one
    // included) selects its elements, leaving out every "*".
    static MailFolderScope fromStorageValue(const std::optional<QStringList> &storageValue,
                                            const MailFolderScope &defaultScope);

    bool isAllMail() const { return m_allMail; }
    // The chosen keys; empty for allMail.
    const QSet<QString> &folderKeys() const { return m_folderKeys; }

    // The form kept in settings: ["*"] for allMail, otherwise the keys in
    // code-point order, so that the stored list does not depend on the locale
    // or on set iteration order.
    QStringList storageValue() const;

    bool operator==(const MailFolderScope &other) const = default;

private:
    MailFolderScope(bool allMail, QSet<QString> folderKeys);

    bool m_allMail = true;
    QSet<QString> m_folderKeys;
};
