#pragma once

#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class UserDefaultsSuite;

// Persisted preferences: one suite is one JSON file
// ($XDG_CONFIG_HOME/QuorvexMail/<suite>.json) holding typed values by key.
//
// Values keep their JSON type, and every typed reader returns nothing when the
// stored value has another type, so a value of the wrong type reads as absent.
// Byte values are stored as {"$data": "<base64>"}.
//
// Handles are cheap: every handle of the same file shares one in-memory copy,
// so a write through one is seen at once through the others and announced by
// the suite's changed() signal. Safe to use from any thread; each write
// replaces the file atomically.
class UserDefaults
{
public:
    // The application's main suite.
    static UserDefaults standard();

    // A named suite in the default folder (suite names are file names: no
    // path separators).
    explicit UserDefaults(const QString &suiteName);

    // A suite stored in an explicit file (tests, test profiles).
    static UserDefaults atPath(const QString &filePath);

    // Folder of the default suites; honours XDG_CONFIG_HOME.
    static QString defaultDirectory();

    std::optional<QJsonValue> value(const QString &key) const;
    std::optional<QString> string(const QString &key) const;
    std::optional<bool> boolean(const QString &key) const;
    std::optional<double> number(const QString &key) const;
    // A number that has no fractional part and fits in 64 bits.
    std::optional<qint64> integer(const QString &key) const;
    // Absent unless the value is an array of texts only.
    std::optional<QStringList> stringList(const QString &key) const;
    std::optional<QJsonObject> object(const QString &key) const;
    std::optional<QByteArray> data(const QString &key) const;

    bool contains(const QString &key) const;
    QStringList keys() const;

    void set(const QString &key, const QJsonValue &value);
    void setString(const QString &key, const QString &value) { set(key, value); }
    void setBoolean(const QString &key, bool value) { set(key, value); }
    void setNumber(const QString &key, double value) { set(key, value); }
    void setInteger(const QString &key, qint64 value) { set(key, static_cast<double>(value)); }
    void setStringList(const QString &key, const QStringList &value);
    void setData(const QString &key, const QByteArray &value);
    void remove(const QString &key);
    // Writes the values held in memory to the file again; false when the file
    // could not be written (a write above never reports that).
    bool synchronize() const;

    // The shared suite object, for observing changes.
    UserDefaultsSuite *suite() const { return m_suite.get(); }
    QString filePath() const;

private:
    explicit UserDefaults(std::shared_ptr<UserDefaultsSuite> suite);
    std::shared_ptr<UserDefaultsSuite> m_suite;
};

// The shared state of one suite file.
class UserDefaultsSuite : public QObject
{
    Q_OBJECT
public:
    explicit UserDefaultsSuite(QString filePath);

    QString filePath() const { return m_filePath; }
    std::optional<QJsonValue> value(const QString &key) const;
    QStringList keys() const;
    void set(const QString &key, const QJsonValue &value);
    void remove(const QString &key);
    bool synchronize() const;

signals:
    // Emitted on the thread that wrote; connect with a queued connection to
    // observe from another thread.
    void changed(const QString &key);

private:
    void load();
    bool save(const QJsonObject &values) const;

    const QString m_filePath;
    mutable std::mutex m_mutex;
    QJsonObject m_values;
};
