#pragma once

#include <QString>

#include <stdexcept>

// Base of every failure of the secret stores. The description is the
// user-facing sentence; the status line quotes it after "Could not change
// secret storage: ". It never contains a secret.
class SecretStoreError : public std::runtime_error
{
public:
    explicit SecretStoreError(const QString &description);

    QString description() const { return m_description; }

private:
    QString m_description;
};

// A failing operating-system call, with the system's own description of its
// error number.
class PosixError : public SecretStoreError
{
public:
    explicit PosixError(int code);

    int code() const { return m_code; }

    friend bool operator==(const PosixError &left, const PosixError &right) { return left.m_code == right.m_code; }

private:
    int m_code;
};

// The description of any exception that reached a secret-store boundary.
QString describeSecretStoreFailure(const std::exception &error);
