#include "secrets/SecretLookup.h"

#include <QStringDecoder>

namespace SecretLookup {

std::optional<QString> localPart(const QString &account)
{
    const qsizetype at = account.indexOf(QLatin1Char('@'));
    if (at <= 0)
        return std::nullopt;
    return account.left(at);
}

QList<SecretItemID> candidates(const QString &account)
{
    QList<SecretItemID> result{{SecretNamespace::current, account}, {SecretNamespace::legacy, account}};
    if (const auto local = localPart(account)) {
        result.append({SecretNamespace::current, *local});
        result.append({SecretNamespace::legacy, *local});
    }
    return result;
}

std::optional<QString> decodeText(const QByteArray &bytes)
{
    // A leading byte-order mark is part of the secret, not a marker to drop.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace SecretLookup
