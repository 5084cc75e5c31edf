#pragma once

#include <QString>

// What the user typed into the add-account form for a further Exchange
// account. Nothing here is saved: the account operations turn it into a
// candidate profile and store the password only after a successful test.
struct AdditionalAccountDraft
{
    QString serverURL;
    QString username;
    QString password;
    QString exchangeVersion = QStringLiteral("Exchange2013_SP1");
    QString authMode = QStringLiteral("Automatic");
    bool acceptSelfSignedCertificates = false;

    // Server address and user name are not blank (white space and line breaks
    // trimmed) and the password is not empty. The password is never trimmed:
    // a password of spaces counts as given.
    bool isComplete() const;

    bool operator==(const AdditionalAccountDraft &other) const = default;
};
