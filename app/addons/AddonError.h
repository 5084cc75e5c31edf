#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The add-on framework's refusals, each with the sentence shown to the user.
class AddonError : public std::exception
{
public:
    enum class Kind {
        unknownAddon,
        unsupportedDocumentVersion,
        includedAddon,
        disabled,
        unsavedNotes,
        documentsUnavailable,
        invalidDocument,
        invalidIdentifier,
        titleRequired,
        presenterRequired,
        invalidDuration,
        invalidDate,
        invalidSlideLink,
        invalidAttachment,
        duplicateAttachment,
    };

    // An add-on id this version does not register.
    static AddonError unknownAddon(const QString &addonID);
    // A stored document written by another version of its format.
    static AddonError unsupportedDocumentVersion(qint64 version);
    explicit AddonError(Kind kind);

    Kind kind() const { return m_kind; }
    // The payload of unknownAddon (empty otherwise).
    QString addonID() const { return m_addonID; }
    // The payload of unsupportedDocumentVersion (0 otherwise).
    qint64 version() const { return m_version; }

    // Case and value; the sentence follows from the case.
    bool operator==(const AddonError &other) const
    {
        return m_kind == other.m_kind && m_addonID == other.m_addonID && m_version == other.m_version;
    }

    QString localizedDescription() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    AddonError(Kind kind, QString addonID, qint64 version);

    Kind m_kind;
    QString m_addonID;
    qint64 m_version = 0;
    QByteArray m_what;
};
