#include "addons/AddonError.h"

#include "domain/Localized.h"

AddonError::AddonError(Kind kind, QString addonID, qint64 version)
    : m_kind(kind), m_addonID(std::move(addonID)), m_version(version)
{
    m_what = localizedDescription().toUtf8();
}

AddonError::AddonError(Kind kind) : AddonError(kind, QString(), 0) {}

AddonError AddonError::unknownAddon(const QString &addonID)
{
    return AddonError(Kind::unknownAddon, addonID, 0);
}

AddonError AddonError::unsupportedDocumentVersion(qint64 version)
{
    return AddonError(Kind::unsupportedDocumentVersion, QString(), version);
}

QString AddonError::localizedDescription() const
{
    switch (m_kind) {
    case Kind::unknownAddon:
        return localized(QStringLiteral("This add-on is not available in this version of the app."));
    case Kind::unsupportedDocumentVersion:
        return localized(QStringLiteral("This add-on's data needs a different app version. It has been kept unchanged."));
    case Kind::includedAddon:
        return localized(QStringLiteral("This built-in space uses its existing settings."));
    case Kind::disabled:
        return localized(QStringLiteral("Install this add-on before making changes."));
    case Kind::unsavedNotes:
        return localized(QStringLiteral("Some note edits or links could not be saved. Resolve the save error before "
                                        "uninstalling Notepad."));
    case Kind::documentsUnavailable:
        return localized(QStringLiteral("This add-on uses its existing data storage."));
    case Kind::invalidDocument:
        return localized(QStringLiteral("The saved add-on data could not be read."));
    case Kind::invalidIdentifier:
        return localized(QStringLiteral("This add-on item has an invalid identifier."));
    case Kind::titleRequired:
        return localized(QStringLiteral("Enter a talk title."));
    case Kind::presenterRequired:
        return localized(QStringLiteral("Enter the presenter's name."));
    case Kind::invalidDuration:
        return localized(QStringLiteral("Choose a duration between 5 and 480 minutes."));
    case Kind::invalidDate:
        return localized(QStringLiteral("Choose a valid date and time."));
    case Kind::invalidSlideLink:
        return localized(QStringLiteral("Slide links must be http or https web addresses without embedded sign-in "
                                        "details."));
    case Kind::invalidAttachment:
        return localized(QStringLiteral("A slide file has invalid file information. Add the file again."));
    case Kind::duplicateAttachment:
        return localized(QStringLiteral("The same slide file was added more than once."));
    }
    return QString();
}
