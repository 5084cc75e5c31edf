#pragma once

#include <QString>

#include <optional>

// One attachment of a message as the mail server lists it.
struct EWSAttachmentInfo
{
    QString id; // the server's attachment identifier, used to fetch its data
    QString name;
    QString contentType;
    bool isFile = false; // a file, as opposed to an attached item such as a forwarded message
    std::optional<qint64> size; // bytes; absent when the server reports none

    bool operator==(const EWSAttachmentInfo &other) const = default;
};

size_t qHash(const EWSAttachmentInfo &attachment, size_t seed = 0) noexcept;
