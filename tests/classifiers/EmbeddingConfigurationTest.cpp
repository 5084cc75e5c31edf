#include "classifiers/EmbeddingConfiguration.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Identities are compared with digests computed independently of this code
// (SHA-256 over 8-byte big-endian lengths and UTF-8 bytes of each component).
TEST(EmbeddingConfigurationTest, AHostedSpaceIsNamedByItsCanonicalEndpointModelAndGeneration)
{
    const EmbeddingProfile profile
        = EmbeddingConfiguration::hosted(QUrl(QStringLiteral("https://LLM.example.org:443/v1/#part")),
                                         QStringLiteral("e"), QStringLiteral("g"))
              .profile();
    EXPECT_EQ(profile.space.rawValue, QStringLiteral("a0ae918bbfd4fef0b6282aac4f7232ce83026ca32b1922bb378d80305fda2532"));
    EXPECT_EQ(profile.model, QStringLiteral("e"));
    EXPECT_EQ(profile.expectedNativeDimensions, std::nullopt);
    EXPECT_EQ(profile.queryEncoding, EmbeddingProfile::QueryEncoding::plain);
    EXPECT_EQ(profile.vectorStorage, EmbeddingProfile::VectorStorage::preserve());

    const EmbeddingProfile otherGeneration
        = EmbeddingConfiguration::hosted(QUrl(QStringLiteral("https://llm.example.org/v1")), QStringLiteral("e"),
                                         QStringLiteral("h"))
              .profile();
    EXPECT_NE(otherGeneration.space, profile.space);
}

TEST(EmbeddingConfigurationTest, TheLocalSpaceIsNamedByTheModelFileAndRecipe)
{
    const EmbeddingProfile profile
        = EmbeddingConfiguration::managedLocalQwen(QStringLiteral("embed-local"), QString(64, u'C'),
                                                   QStringLiteral("rev-e"))
              .profile();
    EXPECT_EQ(profile.space.rawValue, QStringLiteral("9c4a4a847d387a71106e7ec7d1353733ef2fe78d2fb913a50879b8a5b7e43bdf"));
    EXPECT_EQ(profile.expectedNativeDimensions, 1024);
    EXPECT_EQ(profile.queryEncoding, EmbeddingProfile::QueryEncoding::qwenRetrieval);
    EXPECT_EQ(profile.vectorStorage, EmbeddingProfile::VectorStorage::truncateAndL2Normalize(256));
}

struct EndpointCase
{
    const char *address;
    const char *canonical;
};

class CanonicalEndpoint : public ::testing::TestWithParam<EndpointCase>
{
};

TEST_P(CanonicalEndpoint, DropsOnlyWhatDoesNotChangeTheDestination)
{
    EXPECT_EQ(EmbeddingConfiguration::canonicalEndpoint(QUrl(QString::fromUtf8(GetParam().address))),
              QString::fromUtf8(GetParam().canonical));
}

INSTANTIATE_TEST_SUITE_P(Addresses, CanonicalEndpoint,
                         ::testing::Values(EndpointCase{"HTTPS://Llm.Example.org:443/v1/", "https://llm.example.org/v1"},
                                           EndpointCase{"http://localhost:80", "http://localhost/"},
                                           EndpointCase{"http://localhost:8080/", "http://localhost:8080/"},
                                           EndpointCase{"https://h.example/a//?q=1#f", "https://h.example/a?q=1"},
                                           EndpointCase{"https://h.example:8443/A/B", "https://h.example:8443/A/B"}));

} // namespace
