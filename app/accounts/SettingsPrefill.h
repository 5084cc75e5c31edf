#pragma once

#include "state/ObservableProperty.h"

#include <QString>

// Fills connection and assistant settings with the organisation's known-good
// values, so that its members rarely type them: the Wendal Exchange defaults,
// the Exchange server guessed from the mail address (and withdrawn again when
// the address stops matching), and the embedding model of the organisation's
// hosted model service. Owned by the application state, one per account
// session; main thread only.
class SettingsPrefill
{
public:
    // The state's settings, read and written through its ordinary setters so
    // that their change handling runs.
    class Settings
    {
    public:
        virtual ~Settings() = default;
        virtual QString serverURL() const = 0;
        virtual void setServerURL(const QString &value) = 0;
        virtual void setExchangeVersion(const QString &value) = 0;
        virtual void setAuthMode(const QString &value) = 0;
        virtual void setAcceptSelfSignedCertificates(bool value) = 0;
        virtual QString username() const = 0;
        // The assistant uses a hosted endpoint (not the local model).
        virtual bool usesHostedAIProvider() const = 0;
        virtual QString aiBaseURL() const = 0;
        virtual QString aiModel() const = 0;
        virtual QString embeddingModel() const = 0;
        virtual void setEmbeddingModel(const QString &value) = 0;
    };

    static const QString recommendedExchangeVersion; // "Exchange2013_SP1"
    static const QString recommendedAuthMode;        // "Automatic"
    static const QString vennaborChatModel;          // "alias-fast"
    static const QString vennaborEmbeddingModel;     // "alias-embeddings"
    // The organisation's hosted model service, ending in "/v1/"; also the
    // base URL new assistant settings start with.
    static QString vennaborBaseURL();

    // The server address this session itself last filled in; empty once withdrawn.
    ObservableProperty<QString> lastAutofilledServerURL;
    // Set once the embedding model was filled; nothing more is filled this session.
    ObservableProperty<bool> didPrefillVennaborEmbeddings{false};

    // The Wendal endpoint, "Exchange2013_SP1", "Automatic", no self-signed certificates.
    void useWendalDefaults(Settings &settings);
    // Fills the Exchange server for an address the directory knows; an
    // address the user typed or kept is never overwritten.
    void autofillEWSServer(Settings &settings);
    // "alias-embeddings" for an institute mailbox that still uses the hosted
    // service's defaults and has no embedding model.
    void prefillVennaborForOrvandel(Settings &settings);
};
