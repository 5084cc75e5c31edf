#include "accounts/InstituteDirectory.h"
#include "accounts/SettingsPrefill.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// The state's settings as plain values, with a log of every write.
class FakeSettings final : public SettingsPrefill::Settings
{
public:
    QString serverURL() const override { return server; }
    void setServerURL(const QString &value) override
    {
        writes.append(QStringLiteral("serverURL"));
        server = value;
    }
    void setExchangeVersion(const QString &value) override { exchangeVersion = value; }
    void setAuthMode(const QString &value) override { authMode = value; }
    void setAcceptSelfSignedCertificates(bool value) override { acceptSelfSigned = value; }
    QString username() const override { return user; }
    bool usesHostedAIProvider() const override { return hosted; }
    QString aiBaseURL() const override { return baseURL; }
    QString aiModel() const override { return model; }
    QString embeddingModel() const override { return embedding; }
    void setEmbeddingModel(const QString &value) override
    {
        writes.append(QStringLiteral("embeddingModel"));
        embedding = value;
    }

    QString server;
    QString exchangeVersion = QStringLiteral("Exchange2010_SP2");
    QString authMode = QStringLiteral("Basic");
    bool acceptSelfSigned = true;
    QString user;
    bool hosted = true;
    QString baseURL = SettingsPrefill::vennaborBaseURL();
    QString model = QStringLiteral("alias-fast");
    QString embedding;
    QStringList writes;
};

QString wendalAddress()
{
    return QStringLiteral("ada@") + InstituteDirectory::wendalDomain();
}

} // namespace

TEST(SettingsPrefillTest, WendalDefaultsSetTheRecommendedExchangeSettings)
{
    SettingsPrefill prefill;
    FakeSettings settings;
    settings.user = QStringLiteral("ada@elsewhere.example");
    prefill.useWendalDefaults(settings);
    EXPECT_EQ(settings.server, InstituteDirectory::wendalEWSEndpoint());
    EXPECT_EQ(settings.exchangeVersion, QStringLiteral("Exchange2013_SP1"));
    EXPECT_EQ(settings.authMode, QStringLiteral("Automatic"));
    EXPECT_FALSE(settings.acceptSelfSigned);
    EXPECT_EQ(settings.user, QStringLiteral("ada@elsewhere.example"));
    EXPECT_TRUE(prefill.lastAutofilledServerURL.get().isEmpty());
}

TEST(SettingsPrefillTest, AutofillFillsAndWithdrawsItsOwnSuggestionOnly)
{
    SettingsPrefill prefill;
    FakeSettings settings;

    settings.user = QStringLiteral("ada@lab.") + InstituteDirectory::wendalDomain(); // a sub-domain fills too
    prefill.autofillEWSServer(settings);
    EXPECT_EQ(settings.server, InstituteDirectory::wendalEWSEndpoint());
    EXPECT_EQ(prefill.lastAutofilledServerURL.get(), InstituteDirectory::wendalEWSEndpoint());

    settings.user = QStringLiteral("ada@gmail.com");
    prefill.autofillEWSServer(settings);
    EXPECT_TRUE(settings.server.isEmpty());
    EXPECT_TRUE(prefill.lastAutofilledServerURL.get().isEmpty());

    // Nothing matches and nothing to withdraw: nothing is written.
    settings.writes.clear();
    prefill.autofillEWSServer(settings);
    EXPECT_TRUE(settings.writes.isEmpty());
}

TEST(SettingsPrefillTest, AnAddressTheUserTypedIsNeverOverwritten)
{
    SettingsPrefill prefill;
    FakeSettings settings;
    settings.user = wendalAddress();
    prefill.autofillEWSServer(settings);
    settings.server = QStringLiteral("https://own.example/EWS/Exchange.asmx"); // edited by the user

    for (const QString &user : {QStringLiteral("bob@gmail.com"), wendalAddress()}) {
        settings.user = user;
        prefill.autofillEWSServer(settings);
        EXPECT_EQ(settings.server, QStringLiteral("https://own.example/EWS/Exchange.asmx"));
    }
}

TEST(SettingsPrefillTest, EmbeddingModelIsFilledOnceForAnInstituteMailboxWithHostedDefaults)
{
    SettingsPrefill prefill;
    FakeSettings settings;
    settings.user = QStringLiteral("ada@imm.orvandel.example");
    prefill.prefillVennaborForOrvandel(settings);
    EXPECT_EQ(settings.embedding, QStringLiteral("alias-embeddings"));
    EXPECT_TRUE(prefill.didPrefillVennaborEmbeddings.get());

    settings.embedding.clear();
    prefill.prefillVennaborForOrvandel(settings);
    EXPECT_TRUE(settings.embedding.isEmpty()); // once per session
}

TEST(SettingsPrefillTest, AnyOtherChoiceIsKept)
{
    struct Case
    {
        const char *name;
        void (*change)(FakeSettings &);
    };
    const Case cases[] = {
        {"consumer address", [](FakeSettings &s) { s.user = QStringLiteral("ada@gmail.com"); }},
        {"unknown address", [](FakeSettings &s) { s.user = QStringLiteral("ada@unknown.example"); }},
        {"local provider", [](FakeSettings &s) { s.hosted = false; }},
        {"other base URL", [](FakeSettings &s) { s.baseURL = QStringLiteral("https://api.example/v1/"); }},
        {"other chat model", [](FakeSettings &s) { s.model = QStringLiteral("alias-large"); }},
        {"embedding model set", [](FakeSettings &s) { s.embedding = QStringLiteral("own-embeddings"); }},
    };
    for (const Case &c : cases) {
        SettingsPrefill prefill;
        FakeSettings settings;
        settings.user = wendalAddress();
        c.change(settings);
        const QString before = settings.embedding;
        prefill.prefillVennaborForOrvandel(settings);
        EXPECT_EQ(settings.embedding, before) << c.name;
        EXPECT_FALSE(prefill.didPrefillVennaborEmbeddings.get()) << c.name;
    }
}
