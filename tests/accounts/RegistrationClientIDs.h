#pragma once

#include <QString>

// Two application (client) IDs for the tests that move an account's sign-in
// from one registration to another: the one in use and the one staged.
inline const QString kPreviousClientID = QStringLiteral("0b8c1f8e-5a6d-4e3f-9a2b-1c2d3e4f5a6b");
inline const QString kStagedClientID = QStringLiteral("7d2e4a10-3c4b-4f5e-8a9b-0c1d2e3f4a5b");
