#include "domain/SidebarSelection.h"

std::optional<QString> SidebarSelection::tagName() const
{
    if (m_kind != Kind::tag)
        return std::nullopt;
    return m_text;
}

std::optional<QString> SidebarSelection::personGroupId() const
{
    if (m_kind != Kind::personGroup)
        return std::nullopt;
    return m_text;
}
