#include "secrets/SecretItemID.h"

namespace {

constexpr RawValue::Entry<SecretNamespace> kSecretItemIDRawTexts[] = {
    {SecretNamespace::current, u"current"},
    {SecretNamespace::legacy, u"legacy"},
};

} // namespace

QString toRaw(SecretNamespace ns)
{
    return RawValue::text(kSecretItemIDRawTexts, ns);
}

template<>
std::optional<SecretNamespace> fromRaw<SecretNamespace>(const QString &raw)
{
    return RawValue::find(kSecretItemIDRawTexts, raw);
}

QByteArray SecretItemID::canonicalAccount() const
{
    return account.normalized(QString::NormalizationForm_C).toUtf8();
}

bool operator==(const SecretItemID &left, const SecretItemID &right)
{
    return left.secretNamespace == right.secretNamespace
           && (left.account == right.account || left.canonicalAccount() == right.canonicalAccount());
}

std::strong_ordering operator<=>(const SecretItemID &left, const SecretItemID &right)
{
    if (left.secretNamespace != right.secretNamespace) {
        return toRaw(left.secretNamespace) < toRaw(right.secretNamespace) ? std::strong_ordering::less
                                                                          : std::strong_ordering::greater;
    }
    if (left.account == right.account)
        return std::strong_ordering::equal;
    // QByteArray compares bytes unsigned, which for UTF-8 is scalar order.
    const int order = left.canonicalAccount().compare(right.canonicalAccount());
    if (order < 0)
        return std::strong_ordering::less;
    if (order > 0)
        return std::strong_ordering::greater;
    return std::strong_ordering::equal;
}

QJsonObject SecretItemID::toJson() const
{
    return QJsonObject{{QStringLiteral("namespace"), toRaw(secretNamespace)},
                       {QStringLiteral("account"), account}};
}

SecretItemID SecretItemID::fromJson(const QJsonObject &object)
{
    return SecretItemID{Json::requireEnum<SecretNamespace>(object, QStringLiteral("namespace"),
                                                          &fromRaw<SecretNamespace>),
                        Json::requireString(object, QStringLiteral("account"))};
}

size_t qHash(const SecretItemID &id, size_t seed) noexcept
{
    return qHashMulti(seed, toRaw(id.secretNamespace), id.canonicalAccount());
}
