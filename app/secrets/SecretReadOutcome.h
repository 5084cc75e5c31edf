#pragma once

#include <QString>

// The answer to reading one secret. `missing` means no secret is set;
// `unavailable` means one may exist but cannot be used now (the store cannot
// be read, or the stored bytes are not UTF-8), which is not the same as absent.
struct SecretReadOutcome
{
    enum class Kind { found, missing, unavailable };

    Kind kind = Kind::missing;
    QString text; // the secret, only for `found`

    static SecretReadOutcome found(const QString &text) { return {Kind::found, text}; }
    static SecretReadOutcome missing() { return {Kind::missing, {}}; }
    static SecretReadOutcome unavailable() { return {Kind::unavailable, {}}; }

    bool isFound() const { return kind == Kind::found; }

    friend bool operator==(const SecretReadOutcome &left, const SecretReadOutcome &right)
    {
        return left.kind == right.kind && (left.kind != Kind::found || left.text == right.text);
    }
};
