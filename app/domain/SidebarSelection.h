#pragma once

#include "domain/Hashing.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <utility>

// The mail scope chosen in the mail space's sidebar. `tag` carries a tag name
// and `personGroup` a person group's identifier; the other cases carry
// nothing. The store turns a selection into a query condition.
class SidebarSelection
{
public:
    // Declared order; the hash mixes a case's position with its text.
    enum class Kind {
        all,         // every message
        untagged,    // messages without a live tag
        tag,         // messages carrying the tag
        team,        // messages from current members in the people records
        personGroup, // messages from members of the group
    };

    static SidebarSelection all() { return SidebarSelection(Kind::all, QString()); }
    static SidebarSelection untagged() { return SidebarSelection(Kind::untagged, QString()); }
    static SidebarSelection tag(const QString &name) { return SidebarSelection(Kind::tag, name); }
    static SidebarSelection team() { return SidebarSelection(Kind::team, QString()); }
    static SidebarSelection personGroup(const QString &groupId)
    {
        return SidebarSelection(Kind::personGroup, groupId);
    }

    // The default selection shows all mail.
    SidebarSelection() = default;

    Kind kind() const { return m_kind; }
    std::optional<QString> tagName() const;
    std::optional<QString> personGroupId() const;

    bool operator==(const SidebarSelection &) const = default;

    friend size_t qHash(const SidebarSelection &selection, size_t seed = 0) noexcept
    {
        return Hashing::combine(seed, static_cast<int>(selection.m_kind), selection.m_text);
    }

private:
    SidebarSelection(Kind kind, QString text)
        : m_kind(kind)
        , m_text(std::move(text))
    {
    }

    Kind m_kind = Kind::all;
    QString m_text; // empty for the cases that carry nothing
};
