#include "store/FileSystemError.h"

#include <cstring>

FileSystemError::FileSystemError(QString operation, QString path, int errorNumber)
    : m_operation(std::move(operation)),
      m_path(std::move(path)),
      m_reason(QString::fromLocal8Bit(std::strerror(errorNumber))),
      m_errorNumber(errorNumber)
{
    m_what = localizedDescription().toUtf8();
}

FileSystemError::FileSystemError(QString operation, QString path, QString reason)
    : m_operation(std::move(operation)), m_path(std::move(path)), m_reason(std::move(reason))
{
    m_what = localizedDescription().toUtf8();
}

QString FileSystemError::localizedDescription() const
{
    return QStringLiteral("Could not %1 “%2”: %3").arg(m_operation, m_path, m_reason);
}
