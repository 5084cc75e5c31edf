#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The address, key and model one language-model request goes to. A value:
// the state builds a fresh one from its settings for every use, so a change
// of settings takes effect at the next request.
struct AIClient
{
    QUrl baseURL;
    QString apiKey;
    QString model;
    // Set for the local inference server: requests go to the server running
    // this model, which resolves its real address and key when it sends.
    std::optional<QString> localModelID;

    bool operator==(const AIClient &other) const = default;
};
