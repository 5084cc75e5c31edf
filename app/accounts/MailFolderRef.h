#pragma once

#include <QHash>
#include <QString>

// The folder a transport operation works on: a well-known folder by its
// Exchange distinguished name ("inbox", "junkemail", …) or any folder by the
// server's identifier.
class MailFolderRef
{
public:
    enum class Kind { distinguished, folderId };

    static MailFolderRef distinguished(const QString &name) { return MailFolderRef(Kind::distinguished, name); }
    static MailFolderRef folderId(const QString &id) { return MailFolderRef(Kind::folderId, id); }

    Kind kind() const { return m_kind; }
    // The distinguished name or the folder identifier.
    const QString &value() const { return m_value; }

    // The Exchange Web Services folder element that requests embed:
    // <t:DistinguishedFolderId Id="…"/> or <t:FolderId Id="…"/>, the
    // identifier escaped for an XML attribute.
    QString xml() const;

    bool operator==(const MailFolderRef &other) const = default;

private:
    MailFolderRef(Kind kind, QString value)
        : m_kind(kind)
        , m_value(std::move(value))
    {
    }

    Kind m_kind;
    QString m_value;
};

size_t qHash(const MailFolderRef &ref, size_t seed = 0) noexcept;
