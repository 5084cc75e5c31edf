#pragma once

#include <QLoggingCategory>

// Diagnostics of the account registry and its journals. Messages name
// operations and account ids; never a secret, and no mailbox address.
Q_DECLARE_LOGGING_CATEGORY(lcAccounts)
