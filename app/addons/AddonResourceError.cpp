#include "addons/AddonResourceError.h"

#include "domain/Localized.h"

AddonResourceError::AddonResourceError(Kind kind)
    : m_kind(kind)
    , m_what(localizedDescription().toUtf8())
{
}

QString AddonResourceError::localizedDescription() const
{
    switch (m_kind) {
    case Kind::unavailable:
        return localized(QStringLiteral("Install the required add-on before setting up this resource."));
    case Kind::staleSession:
        return localized(QStringLiteral("The account or lab changed. Open this setup again."));
    case Kind::invalidSource:
        return localized(QStringLiteral("This add-on cannot manage resources for that item."));
    case Kind::sourceUnavailable:
        return localized(QStringLiteral("The linked project is no longer available."));
    }
    Q_UNREACHABLE();
    return QString();
}
