#pragma once

#include <QByteArray>
#include <QIODevice>

// The body of a request that must reach the server at most once. The network
// stack rewinds an upload to send it again, both to answer an authentication
// challenge and, on its own, when a kept-alive connection closed before the
// answer came. This device rewinds only before it was first read and as often
// as allowResends() permitted (the legs of one challenge); any other rewind is
// refused, which ends the request with an error instead of a second delivery.
class SingleSendUploadDevice final : public QIODevice
{
public:
    explicit SingleSendUploadDevice(QByteArray body, QObject *parent = nullptr);

    void allowResends(int count) { m_allowedResends += count; }
    int refusedResends() const { return m_refusedResends; }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    qint64 size() const override { return m_body.size(); }
    bool atEnd() const override { return m_position >= m_body.size(); }
    bool reset() override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_body;
    qint64 m_position = 0;
    bool m_read = false;
    int m_allowedResends = 0;
    int m_refusedResends = 0;
};
