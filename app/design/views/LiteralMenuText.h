#pragma once

#include <QString>

// Outside text (names, counts, key texts) on a menu entry or button: every
// "&" is doubled, so it is shown as a character and never marks a mnemonic.
QString literalMenuText(QString text);
