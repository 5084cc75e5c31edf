#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

// The file a download writes into: "<destination>.part", created owner-only
// (0600) and renamed to the destination only by commit(), so that the
// destination never holds a partial body. The SHA-256 of the whole file is
// computed on the way. A staged file left by an interrupted download can be
// continued; its validator (a strong ETag or a Last-Modified date, kept in
// "<destination>.part.validator") says whether the server still has the same
// version. Throws HttpTransportError of kind file when the disk refuses.
class StagedDownloadFile
{
public:
    explicit StagedDownloadFile(QString destination);
    ~StagedDownloadFile();

    StagedDownloadFile(const StagedDownloadFile &) = delete;
    StagedDownloadFile &operator=(const StagedDownloadFile &) = delete;

    // Bytes an earlier attempt left staged (0 when none or unusable).
    qint64 stagedSize() const { return m_stagedSize; }
    QByteArray stagedValidator() const { return m_stagedValidator; }

    // Starts over with an empty staged file remembering `validator`.
    void startFresh(const QByteArray &validator);
    // Continues the staged file after stagedSize() bytes.
    void continueStaged();
    void append(const QByteArray &bytes);
    // Flushes to disk and renames the staged file to the destination.
    void commit();
    // Removes the staged file and its validator.
    void discard();

    qint64 size() const { return m_size; }
    QByteArray sha256Hex() const;

    static QString stagedPath(const QString &destination);

private:
    void closeFile();

    QString m_destination;
    QString m_staged;
    int m_fd = -1;
    qint64 m_stagedSize = 0;
    QByteArray m_stagedValidator;
    qint64 m_size = 0;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
};
