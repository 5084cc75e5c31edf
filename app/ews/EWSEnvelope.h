#pragma once

#include <QByteArray>
#include <QString>

// The SOAP 1.1 envelope around every Exchange Web Services request, and the
// escaping of the values that request bodies embed.
namespace EWSEnvelope {

inline constexpr char16_t soapNamespace[] = u"http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr char16_t typesNamespace[] = u"http://schemas.microsoft.com/exchange/services/2006/types";
inline constexpr char16_t messagesNamespace[] = u"http://schemas.microsoft.com/exchange/services/2006/messages";

// The UTF-8 envelope: the RequestServerVersion header with `exchangeVersion`
// and `soapBody` inserted unchanged (its builder escaped its own values).
// The prefixes soap, t and m are declared on the envelope.
QByteArray wrap(const QString &exchangeVersion, const QString &soapBody);

// `text` for element content or a double-quoted attribute: the ampersand
// first, so that the entities added after it are not escaped again; the
// apostrophe stays.
QString escaped(QString text);

// The SOAPAction header's value: the quoted messages namespace and `action`.
QByteArray soapAction(const QString &action);

} // namespace EWSEnvelope
