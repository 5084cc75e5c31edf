#pragma once

#include "secrets/CredentialStorageMode.h"

#include <QString>

// Where a secret lives, as messages name it: "the system keyring" or
// "the Quorvex Lab data folder".
QString secretLocationPhrase(CredentialStorageMode mode);
