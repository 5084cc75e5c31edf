#include "shell/core/LaunchDetail.h"

namespace LaunchDetail {

QString loadingDetail(qint64 storedTotal, const ConnectionStatus &status)
{
    if (storedTotal > 0)
        return loadingMessagesText;
    if (status.kind() == ConnectionStatus::Kind::loading)
        return status.text();
    return openingText;
}

QString counterText(qint64 storedTotal)
{
    return QString::number(storedTotal);
}

} // namespace LaunchDetail
