#pragma once

#include <Qt>

#include <optional>

// The key codes of stored capture bindings are the hardware-independent codes
// of the ANSI keyboard layout that earlier versions recorded (0 is A, 37 is L).
// They are kept for the stored form; the recorders and the hot-key layer map
// them to and from Qt's keys here.
namespace CaptureKeyCodes {

// The Qt key of a stored key code; none for codes this version does not map.
std::optional<Qt::Key> qtKey(quint32 keyCode);

// The stored key code of a Qt key; none for keys that have no stored code.
std::optional<quint32> keyCode(Qt::Key key);

} // namespace CaptureKeyCodes
