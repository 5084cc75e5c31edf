#pragma once

#include <QString>

#include <optional>

// A lab invitation or device link: the lab server's address and the one-time
// code. So far only the parsing that a saved acceptance is checked against.
struct TeamInvitation
{
    QString serverURL; // canonical absolute address
    QString code;

    // The invitation for an address and a code, or none. The address must be
    // https (http only for a loopback host) with a host and nothing but a
    // path after it; its canonical form has a lower-case scheme and host and
    // no trailing "/". The code is "qxi_" (invitation) or "qxl_" (device
    // link) followed by ASCII letters, digits, "_" or "-", 12 to 256
    // characters in all.
    static std::optional<TeamInvitation> parse(const QString &serverURL, const QString &code);

    bool operator==(const TeamInvitation &) const = default;
};
