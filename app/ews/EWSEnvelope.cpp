#include "ews/EWSEnvelope.h"

QByteArray EWSEnvelope::wrap(const QString &exchangeVersion, const QString &soapBody)
{
    const QString envelope = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                            "<soap:Envelope xmlns:soap=\"%1\"\n"
                                            "               xmlns:t=\"%2\"\n"
                                            "               xmlns:m=\"%3\">\n"
                                            "  <soap:Header>\n"
                                            "    <t:RequestServerVersion Version=\"%4\"/>\n"
                                            "  </soap:Header>\n"
                                            "  <soap:Body>\n")
                                 .arg(QStringView(soapNamespace), QStringView(typesNamespace),
                                      QStringView(messagesNamespace), exchangeVersion)
                             + soapBody
                             + QStringLiteral("\n  </soap:Body>\n</soap:Envelope>\n");
    return envelope.toUtf8();
}

QString EWSEnvelope::escaped(QString text)
{
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    text.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return text;
}

QByteArray EWSEnvelope::soapAction(const QString &action)
{
    return '"' + QStringView(messagesNamespace).toUtf8() + '/' + action.toUtf8() + '"';
}
