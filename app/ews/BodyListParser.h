#pragma once

#include "ews/EWSMessageReading.h"
#include "ews/EWSResponseParserBase.h"

#include <QHash>

// Reads the bodies of a GetItem answer, each reduced to its visible text and
// keyed by its item's identifier.
class BodyListParser final : public EWSResponseParserBase
{
public:
    // Items the server could not return are absent. Throws EWSError:
    // parseFailure for unreadable XML; responseError when no body was read
    // and the last response code is an error.
    static QHash<QString, QString> parse(const QByteArray &data);

protected:
    void startElement(QStringView name, const QXmlStreamAttributes &attributes) override;
    void endElement(QStringView name) override;
    void characters(QStringView text) override;

private:
    EWSMessageReading::EnvelopeBodyTracker m_envelope;
    QHash<QString, QString> m_bodies;
    std::optional<QString> m_currentId;
    bool m_insideBody = false;
    QString m_bodyText;
    bool m_bodyIsHTML = false;
};
