#include "secrets/CredentialStorageMode.h"

namespace {

constexpr RawValue::Entry<CredentialStorageMode> kRawTexts[] = {
    {CredentialStorageMode::keychain, u"keychain"},
    {CredentialStorageMode::appData, u"appData"},
};

} // namespace

QString toRaw(CredentialStorageMode mode)
{
    return RawValue::text(kRawTexts, mode);
}

template<>
std::optional<CredentialStorageMode> fromRaw<CredentialStorageMode>(const QString &raw)
{
    return RawValue::find(kRawTexts, raw);
}

QList<CredentialStorageMode> allCredentialStorageModes()
{
    return RawValue::cases(kRawTexts);
}
