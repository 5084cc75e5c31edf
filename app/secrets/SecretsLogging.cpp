#include "secrets/SecretsLogging.h"

Q_LOGGING_CATEGORY(lcSecrets, "quorvex.secrets")
