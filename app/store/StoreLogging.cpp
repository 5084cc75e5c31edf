#include "store/StoreLogging.h"

Q_LOGGING_CATEGORY(lcStore, "quorvex.store", QtInfoMsg)
