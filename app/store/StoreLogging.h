#pragma once

#include <QLoggingCategory>

// The store layer's logging category, "quorvex.store". Never log message
// bodies, addresses, identifiers or secrets in the clear.
Q_DECLARE_LOGGING_CATEGORY(lcStore)
