#include "state/StateLogging.h"

Q_LOGGING_CATEGORY(lcState, "quorvex.state")
