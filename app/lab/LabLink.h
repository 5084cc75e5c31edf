#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <exception>
#include <optional>

// A private lab link: a titled web address kept only in this account, stored
// as a document of the "lab-links" add-on whose id is the link's id.
struct LabLink
{
    QString id;
    QString title;
    QString url;
    QString category;
    QString note;
    QDateTime createdAt;
    QDateTime updatedAt;

    bool operator==(const LabLink &) const = default;

    // Throws the first failure: AddonError::invalidIdentifier,
    // LabLinkError::invalidTitle, invalidURL, textTooLong, then
    // AddonError::invalidDate. Texts are judged in their trimmed form.
    void validate() const;

    // The address the program will open for `text`: trimmed, at most 8,192
    // scalars, http or https with a host and no sign-in details, every "%"
    // starting a hexadecimal escape.
    static std::optional<QString> webURL(const QString &text);

    // Keys "id", "title", "url", "category", "note", "createdAt",
    // "updatedAt"; dates in seconds since 2001-01-01 UTC; all required.
    QJsonObject toJson() const;
    static LabLink fromJson(const QJsonObject &object); // throws DecodingError
};

// Refusals of a lab link's texts.
class LabLinkError : public std::exception
{
public:
    enum class Kind { invalidTitle, invalidURL, textTooLong };

    explicit LabLinkError(Kind kind);

    Kind kind() const { return m_kind; }
    QString localizedDescription() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    QByteArray m_what;
};

// The identifier rule of shared lab links (operation, item and member ids and
// the parts of a favourite scope): 1 to 256 bytes, each an ASCII letter,
// digit, "_" or "-", so such ids can be joined with ":" unambiguously.
bool isValidTeamLabLinkIdentifier(const QString &text);
