#pragma once

#include "OVFramework/System/KeyCode.h"
#include "OVFramework/Utilities/Storage/StringT.h"

namespace OV {

// The key that a binding text names, or the empty code when the text names none. "CTRL", "ALT" and
// "SHIFT" anywhere in the text, in any case, add their modifier. The key is a "VKEY_" name running to the
// end of the text, else a character number in brackets ("ALT+[32]"), else the text's last character;
// with Ctrl a letter becomes the control character that typing it delivers.
KeyCode ParseKeyCode(const WString& text);

// The text a menu shows for a key: its modifiers ("Ctrl+", "Alt+", "Shift+", "Cmd+") and the key's name.
WString KeyCodeToText(const KeyCode& code);

} // namespace OV
