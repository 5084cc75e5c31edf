#include "accounts/MailFolderRef.h"

namespace {

// Ampersand first, so that the entities added after it are not escaped again.
// Apostrophes stay: the attribute is quoted with quotation marks.
QString escapedAttribute(QString text)
{
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    text.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return text;
}

} // namespace

QString MailFolderRef::xml() const
{
    switch (m_kind) {
    case Kind::folderId:
        return QStringLiteral("<t:FolderId Id=\"") + escapedAttribute(m_value) + QStringLiteral("\"/>");
    case Kind::distinguished:
        // Distinguished names are fixed lower-case words.
        return QStringLiteral("<t:DistinguishedFolderId Id=\"") + m_value + QStringLiteral("\"/>");
    }
    Q_UNREACHABLE();
    return QString();
}

size_t qHash(const MailFolderRef &ref, size_t seed) noexcept
{
    return qHashMulti(seed, static_cast<int>(ref.kind()), ref.value());
}
