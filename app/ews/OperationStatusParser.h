#pragma once

#include "ews/EWSResponseParserBase.h"

// The status of an answer that carries nothing but status: it succeeds only
// when no response message failed and at least one succeeded. Unlike the
// base's last-code rule, the first error code in document order decides.
class OperationStatusParser : public EWSResponseParserBase
{
public:
    // Throws EWSError: parseFailure for unreadable XML or when no response
    // code came at all, responseError for the first error code.
    static void verify(const QByteArray &data);

protected:
    void endElement(QStringView name) override;
    // Throws for the first error, or when no successful code was seen.
    void throwIfNotSuccessful() const;

private:
    std::optional<QString> m_firstErrorCode;
    std::optional<QString> m_firstErrorMessage;
    bool m_sawNoError = false;
};
