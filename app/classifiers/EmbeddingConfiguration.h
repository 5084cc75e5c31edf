#pragma once

#include "store/EmbeddingSpace.h"

#include <QString>
#include <QStringList>
#include <QUrl>

// Which embedding model fills the semantic mail index: the hosted endpoint of
// the configured provider, or the catalogue's local embedding model. The
// profile derived from it names the vector space; every component that makes
// vectors comparable is part of the space's identity, so vectors made under
// other settings are never found under this one.
struct EmbeddingConfiguration
{
    enum class Kind { hosted, managedLocalQwen };

    Kind kind = Kind::hosted;
    // hosted
    QUrl endpoint;
    QString generation;
    // both: the embedding model name (the catalogue identifier for local)
    QString model;
    // managedLocalQwen
    QString artifactSHA256;
    QString revision;

    static EmbeddingConfiguration hosted(const QUrl &endpoint, const QString &model, const QString &generation);
    static EmbeddingConfiguration managedLocalQwen(const QString &model, const QString &artifactSHA256,
                                                   const QString &revision);

    // Computed anew on every call.
    EmbeddingProfile profile() const;

    // The endpoint as the identity sees it: scheme and host lower-case, no
    // fragment, no default port, "/" for an empty path and no trailing "/".
    static QString canonicalEndpoint(const QUrl &url);

    // SHA-256 over each component's UTF-8 length (8 bytes, big-endian) and
    // bytes, as 64 lower-case hexadecimal digits.
    static EmbeddingSpaceIdentity spaceIdentity(const QStringList &components);

    bool operator==(const EmbeddingConfiguration &other) const = default;
};
