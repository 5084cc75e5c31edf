#pragma once

#include "domain/EWSError.h"
#include "ews/EWSResponseParserBase.h"

// Recognises an answer of a throttled server: a response message with the
// code "ErrorServerBusy", whose MessageXml usually says how long to back off.
class ServerBusyAnswer final : public EWSResponseParserBase
{
public:
    static constexpr QLatin1StringView code{"ErrorServerBusy"};

    // The busy answer as EWSError::responseError (with its back-off), or none
    // for any other answer, an unreadable one included.
    static std::optional<EWSError> in(const QByteArray &data);
};
