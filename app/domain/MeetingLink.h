#pragma once

#include "domain/RawValue.h"

#include <QString>
#include <QUrl>

#include <cstddef>
#include <optional>

// An online-meeting link found in a calendar entry's texts.
struct MeetingLink
{
    // The raw text is also the provider's display name.
    enum class Provider {
        zoom,  // "Zoom"
        teams, // "Teams"
        meet,  // "Meet"
        webex, // "Webex"
    };

    Provider provider = Provider::zoom;
    QUrl url;

    bool operator==(const MeetingLink &) const = default;
};

QString toRaw(MeetingLink::Provider provider);
template<>
std::optional<MeetingLink::Provider> fromRaw<MeetingLink::Provider>(const QString &raw);

size_t qHash(const MeetingLink &link, size_t seed = 0) noexcept;
