#pragma once

#include <QString>

// The auto clicker's global hotkey: a Windows virtual key with modifier bits as RegisterHotKey
// takes them (1 Alt, 2 Ctrl, 4 Shift), or a mouse button (4 middle, 5 back, 6 forward), which the
// engine polls instead of registering.

inline constexpr int kMiddleButtonHotkey = 4;

inline bool isMouseHotkey(int virtualKey)
{
    return virtualKey >= 4 && virtualKey <= 6;
}

// An empty string when the hotkey is allowed; otherwise why not: "mouseWithModifier",
// "unsupported", "reserved" (F12) or "needsModifier" (Space, Tab, Enter, Backspace alone).
QString validateHotkey(int virtualKey, int modifiers);

struct QtKeyMapping
{
    bool ok = false;
    int virtualKey = 0;
    int modifiers = 0;
};
// The virtual key a Qt key code names on a US layout (the keypad modifier selects the keypad's
// codes), with the modifier bits of the Qt modifiers; not ok for a key without one.
QtKeyMapping qtKeyToVirtualKey(int qtKey, int qtModifiers);
// The modifier bits of Qt keyboard modifiers (the Windows key adds none).
int hotkeyModifiers(int qtModifiers);

// The hotkey as the page shows it: "Ctrl + Alt + F6", "Mouse 4", "Num 5"…
QString hotkeyLabel(int virtualKey, int modifiers);

// The hotkey of a Qt mouse button: the middle, back or forward button; 0 for any other.
int mouseButtonHotkey(int qtButton);
