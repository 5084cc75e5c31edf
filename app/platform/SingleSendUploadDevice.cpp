#include "platform/SingleSendUploadDevice.h"

#include <cstring>

SingleSendUploadDevice::SingleSendUploadDevice(QByteArray body, QObject *parent)
    : QIODevice(parent)
    , m_body(std::move(body))
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 SingleSendUploadDevice::bytesAvailable() const
{
    return m_body.size() - m_position;
}

bool SingleSendUploadDevice::reset()
{
    if (m_read) {
        if (m_allowedResends <= 0) {
            ++m_refusedResends;
            return false;
        }
        --m_allowedResends;
    }
    m_position = 0;
    m_read = false;
    return true;
}

qint64 SingleSendUploadDevice::readData(char *data, qint64 maxSize)
{
    m_read = true;
    const qint64 count = qMin(maxSize, m_body.size() - m_position);
    if (count <= 0)
        return maxSize == 0 ? 0 : -1;
    std::memcpy(data, m_body.constData() + m_position, static_cast<size_t>(count));
    m_position += count;
    return count;
}
