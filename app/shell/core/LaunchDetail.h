#pragma once

#include "domain/ConnectionStatus.h"

#include <QString>

// The texts of the launch view's opening state.
namespace LaunchDetail {

// "Loading messages…" once mail is counted; otherwise the text of a loading
// status; otherwise "Opening your mailbox…".
QString loadingDetail(qint64 storedTotal, const ConnectionStatus &status);

// The counter: a plain decimal integer without grouping ("12345").
QString counterText(qint64 storedTotal);

inline const QString openingText = QStringLiteral("Opening your mailbox…");
inline const QString loadingMessagesText = QStringLiteral("Loading messages…");

} // namespace LaunchDetail
