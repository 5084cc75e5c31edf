#include "secrets/CredentialStorageMode.h"

namespace {

constexpr RawValue::Entry<CredentialStorageMode> kCredentialStorageModeRawTexts[] = {
    {CredentialStorageMode::keychain, u"keychain"},
    {CredentialStorageMode::appData, u"appData"},
};

} // namespace

QString toRaw(CredentialStorageMode mode)
{
    return RawValue::text(kCredentialStorageModeRawTexts, mode);
}

template<>
std::optional<CredentialStorageMode> fromRaw<CredentialStorageMode>(const QString &raw)
{
    return RawValue::find(kCredentialStorageModeRawTexts, raw);
}

QList<CredentialStorageMode> allCredentialStorageModes()
{
    return RawValue::cases(kCredentialStorageModeRawTexts);
}
