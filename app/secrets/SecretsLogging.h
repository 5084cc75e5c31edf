#pragma once

#include <QLoggingCategory>

// Diagnostics of the secret stores. Messages name operations, causes and
// account keys at most; a secret's value is never logged.
Q_DECLARE_LOGGING_CATEGORY(lcSecrets)
