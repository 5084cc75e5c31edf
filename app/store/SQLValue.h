#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <type_traits>
#include <variant>

// One value bound to a statement parameter or read back from a column.
// A value read from a row carries the storage class SQLite reports for that
// cell, not the column's declared type: an INTEGER column holding 2.5 reads as
// real. Callers take it apart by kind; there is deliberately no equality.
//
// Exposed as EmailStore::SQLValue.
class SQLValue
{
public:
    // `integer` stands for SQLite's INTEGER class (`int` is a C++ keyword).
    enum class Kind { text, real, integer, blob, null };

    SQLValue() = default; // null
    SQLValue(std::nullptr_t) {}
    SQLValue(const QString &text) : m_value(text) {}
    SQLValue(const char *utf8) : m_value(QString::fromUtf8(utf8)) {}
    SQLValue(double real) : m_value(real) {}
    // Any integer type (int, qint64, qsizetype, …) binds as a 64-bit integer.
    template<typename Integer>
        requires(std::is_integral_v<Integer> && !std::is_same_v<Integer, bool>)
    SQLValue(Integer integer) : m_value(qint64(integer))
    {
    }
    // A flag is stored as 0 or 1.
    SQLValue(bool flag) : m_value(qint64(flag ? 1 : 0)) {}
    SQLValue(const QByteArray &blob) : m_value(blob) {}

    // An absent optional binds as NULL.
    template<typename T>
    SQLValue(const std::optional<T> &value)
    {
        if (value)
            *this = SQLValue(*value);
    }

    static SQLValue null() { return {}; }

    Kind kind() const;
    bool isNull() const { return kind() == Kind::null; }

    // The one conversion the store relies on: an integer as it is, a real
    // truncated toward zero; text, blob and null give none. A real that is not
    // finite or lies outside the 64-bit range also gives none.
    std::optional<qint64> intValue() const;

    // Exact readers: a value only when the kind matches.
    std::optional<QString> textValue() const;
    std::optional<QByteArray> blobValue() const;
    // A real, or an integer widened to real (row readers accept an integer
    // where a real is stored).
    std::optional<double> realValue() const;

private:
    std::variant<std::monostate, QString, double, qint64, QByteArray> m_value;
};
