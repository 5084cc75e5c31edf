#pragma once

#include <QLoggingCategory>

// The application state layer: account choice, start-up steps, teardown.
Q_DECLARE_LOGGING_CATEGORY(lcState)
