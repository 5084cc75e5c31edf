#pragma once

#include <QString>

#include <exception>

// A failing file-system call of the store (creating folders, changing
// permissions, listing or removing files). The description names the
// operation, the path and the system's error text.
class FileSystemError : public std::exception
{
public:
    FileSystemError(QString operation, QString path, int errorNumber);
    // An error described without a system error number.
    FileSystemError(QString operation, QString path, QString reason);

    QString operation() const { return m_operation; }
    QString path() const { return m_path; }
    // The errno of the failing call, 0 when there was none.
    int errorNumber() const { return m_errorNumber; }

    QString localizedDescription() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_operation;
    QString m_path;
    QString m_reason;
    int m_errorNumber = 0;
    QByteArray m_what;
};
