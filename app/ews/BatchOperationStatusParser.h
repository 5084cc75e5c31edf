#pragma once

#include "ews/EWSResponseParserBase.h"

#include <QList>

// The status of each response message of a batch (MoveItem, DeleteItem, …),
// in document order; the caller judges each one.
class BatchOperationStatusParser final : public EWSResponseParserBase
{
public:
    struct ItemStatus
    {
        // The response class is "Success" and the code "NoError".
        bool success = false;
        QString code;    // empty when the message had none
        QString message; // empty when the message had none

        bool operator==(const ItemStatus &other) const = default;
    };

    // Throws EWSError::parseFailure for unreadable XML only.
    static QList<ItemStatus> parse(const QByteArray &data);

protected:
    void startElement(QStringView name, const QXmlStreamAttributes &attributes) override;
    void endElement(QStringView name) override;

private:
    QList<ItemStatus> m_statuses;
    bool m_insideResponseMessage = false;
    QString m_currentClass;
    std::optional<QString> m_currentCode;
    std::optional<QString> m_currentMessage;
};
