#include "notes/NotepadSection.h"

#include "domain/Localized.h"

NotepadSectionError::NotepadSectionError(Kind kind) : m_kind(kind), m_what(localizedDescription().toUtf8()) {}

QString NotepadSectionError::localizedDescription() const
{
    switch (m_kind) {
    case Kind::unavailable:
        return localized(QStringLiteral("Notepad is not available for this account."));
    case Kind::emptyTitle:
        return localized(QStringLiteral("Enter a title for the section."));
    case Kind::sectionUnavailable:
        return localized(QStringLiteral("That section is no longer available."));
    case Kind::rootRequired:
        break;
    }
    return localized(QStringLiteral("Move a complete thread into a section. Replies follow their thread."));
}
