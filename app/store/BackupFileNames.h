#pragma once

#include <QString>

namespace BackupFileNames {

// The file names of the safety snapshots taken before a restore start with
// this: they rotate on their own and are never offered for restoring.
inline const QString preRestorePrefix = QStringLiteral("quorvex-mail-pre-restore-");

} // namespace BackupFileNames
