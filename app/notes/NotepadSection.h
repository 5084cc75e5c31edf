#pragma once

#include "addons/AddonResourceSource.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <exception>
#include <optional>

// A named group of private notepad threads. A section made for an add-on
// resource (a private grant, a shared lab project) remembers its source; one
// source has at most one section.
struct NotepadSection
{
    QString id;
    QString title;
    QString description;
    double position = 0.0; // ascending
    bool isArchived = false;
    std::optional<AddonResourceSource> source;
    QDateTime createdAt;
    QDateTime updatedAt;

    bool operator==(const NotepadSection &) const = default;
};

class NotepadSectionError : public std::exception
{
public:
    enum class Kind { unavailable, emptyTitle, sectionUnavailable, rootRequired };

    explicit NotepadSectionError(Kind kind);

    Kind kind() const { return m_kind; }
    QString localizedDescription() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    QByteArray m_what;
};
