#include "ews/ServerBusyAnswer.h"

std::optional<EWSError> ServerBusyAnswer::in(const QByteArray &data)
{
    // Most answers never mention the code; those need no second parse.
    if (!data.contains(QByteArrayView(code.data(), code.size())))
        return std::nullopt;
    ServerBusyAnswer parser;
    try {
        parser.run(data);
    } catch (const EWSError &) {
        return std::nullopt; // the operation's own parser reports it
    }
    if (parser.responseCode() != code)
        return std::nullopt;
    return EWSError::responseError(code, parser.messageText(), parser.backOff());
}
