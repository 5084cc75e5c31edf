#include "secrets/SecretStoreError.h"

#include <cstring>

SecretStoreError::SecretStoreError(const QString &description)
    : std::runtime_error(description.toStdString())
    , m_description(description)
{
}

namespace {

QString systemDescription(int code)
{
    char buffer[256] = {};
    // The GNU variant returns a pointer that need not be the buffer.
    const char *text = strerror_r(code, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text);
}

} // namespace

PosixError::PosixError(int code)
    : SecretStoreError(systemDescription(code))
    , m_code(code)
{
}

QString describeSecretStoreFailure(const std::exception &error)
{
    if (const auto *storeError = dynamic_cast<const SecretStoreError *>(&error))
        return storeError->description();
    return QString::fromLocal8Bit(error.what());
}
