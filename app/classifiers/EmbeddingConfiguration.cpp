#include "classifiers/EmbeddingConfiguration.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace {

const QString kSpaceVersion = QStringLiteral("quorvex-embedding-space-v1");
const QString kRecipe = QStringLiteral("email-recipe-v1");
// Fixed by the local model's recipe: it pools the last token of a
// 1024-component output and the index keeps the first 256, L2-normalised.
constexpr qint64 kLocalNativeDimensions = 1024;
constexpr qint64 kLocalStoredDimensions = 256;

} // namespace

EmbeddingConfiguration EmbeddingConfiguration::hosted(const QUrl &endpoint, const QString &model,
                                                      const QString &generation)
{
    EmbeddingConfiguration configuration;
    configuration.kind = Kind::hosted;
    configuration.endpoint = endpoint;
    configuration.model = model;
    configuration.generation = generation;
    return configuration;
}

EmbeddingConfiguration EmbeddingConfiguration::managedLocalQwen(const QString &model, const QString &artifactSHA256,
                                                                const QString &revision)
{
    EmbeddingConfiguration configuration;
    configuration.kind = Kind::managedLocalQwen;
    configuration.model = model;
    configuration.artifactSHA256 = artifactSHA256;
    configuration.revision = revision;
    return configuration;
}

EmbeddingProfile EmbeddingConfiguration::profile() const
{
    EmbeddingProfile profile;
    profile.model = model;
    if (kind == Kind::managedLocalQwen) {
        profile.space = spaceIdentity({
            kSpaceVersion,
            QStringLiteral("managed-local-qwen"),
            QStringLiteral("artifact-sha256:") + artifactSHA256.toLower(),
            QStringLiteral("revision:") + revision,
            QStringLiteral("pooling:last"),
            QStringLiteral("normalization:l2"),
            QStringLiteral("native-dimensions:%1").arg(kLocalNativeDimensions),
            QStringLiteral("stored-dimensions:%1").arg(kLocalStoredDimensions),
            kRecipe,
        });
        profile.expectedNativeDimensions = kLocalNativeDimensions;
        profile.queryEncoding = EmbeddingProfile::QueryEncoding::qwenRetrieval;
        profile.vectorStorage = EmbeddingProfile::VectorStorage::truncateAndL2Normalize(kLocalStoredDimensions);
        return profile;
    }
    profile.space = spaceIdentity({kSpaceVersion, QStringLiteral("hosted"), canonicalEndpoint(endpoint), model,
                                   generation, kRecipe});
    profile.expectedNativeDimensions = std::nullopt;
    profile.queryEncoding = EmbeddingProfile::QueryEncoding::plain;
    profile.vectorStorage = EmbeddingProfile::VectorStorage::preserve();
    return profile;
}

QString EmbeddingConfiguration::canonicalEndpoint(const QUrl &url)
{
    const QString absolute = url.toString(QUrl::FullyEncoded);
    if (!url.isValid())
        return absolute;
    QUrl canonical = url;
    canonical.setScheme(url.scheme().toLower());
    if (!url.host().isEmpty())
        canonical.setHost(url.host().toLower());
    canonical.setFragment(QString());
    const QString scheme = canonical.scheme();
    if ((scheme == u"https" && url.port() == 443) || (scheme == u"http" && url.port() == 80))
        canonical.setPort(-1);
    QString path = url.path(QUrl::FullyEncoded);
    if (path.isEmpty())
        path = QStringLiteral("/");
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    canonical.setPath(path, QUrl::TolerantMode);
    if (!canonical.isValid())
        return absolute;
    return canonical.toString(QUrl::FullyEncoded);
}

EmbeddingSpaceIdentity EmbeddingConfiguration::spaceIdentity(const QStringList &components)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &component : components) {
        const QByteArray bytes = component.toUtf8();
        const quint64 length = qToBigEndian(static_cast<quint64>(bytes.size()));
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(&length), sizeof length));
        hash.addData(bytes);
    }
    return EmbeddingSpaceIdentity{QString::fromLatin1(hash.result().toHex())};
}
