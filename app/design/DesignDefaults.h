#pragma once

#include "platform/UserDefaults.h"

// The standard preferences that the design tokens read ("appearance",
// "highContrastAccent", "highContrastPriority", "textSizeScale").
//
// Tokens are read inside paint code many times per frame, so this keeps one
// handle to the standard suite alive for the life of the process: every value
// is still read afresh from the shared in-memory copy, which writes through any
// other handle update at once.
const UserDefaults &designDefaults();
