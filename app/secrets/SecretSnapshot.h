#pragma once

#include "secrets/SecretItemID.h"

#include <QByteArray>

#include <map>

// The whole contents of one secret store. The bytes are carried unchanged and
// never interpreted (password items hold UTF-8 text, other items may not).
// Iteration follows the canonical identifier order, which is the order in
// which items are written and removed.
struct SecretSnapshot
{
    std::map<SecretItemID, QByteArray> items;

    friend bool operator==(const SecretSnapshot &, const SecretSnapshot &) = default;
};
