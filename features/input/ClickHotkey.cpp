#include "features/input/ClickHotkey.h"

#include <QStringList>

#include <Qt>

namespace {

constexpr int kAlt = 1;
constexpr int kControl = 2;
constexpr int kShift = 4;

bool inRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

// Keys that make a hotkey with or without modifiers.
bool freeStandingKey(int vk)
{
    if (inRange(vk, 0x70, 0x87)) // F1 to F24; F12 is refused before
        return true;
    if (inRange(vk, 0x30, 0x39) || inRange(vk, 0x41, 0x5A) || inRange(vk, 0x60, 0x6B) || inRange(vk, 0x6D, 0x6F))
        return true;
    switch (vk) {
    case 0x13: case 0x14: // Pause, Caps Lock
    case 0x21: case 0x22: case 0x23: case 0x24: // Page Up, Page Down, End, Home
    case 0x25: case 0x26: case 0x27: case 0x28: // arrows
    case 0x2D: case 0x2E: // Insert, Delete
    case 0x91: // Scroll Lock
    case 0xC0: // the key left of 1
        return true;
    default:
        return false;
    }
}

// Keys other programs need: only with a modifier.
bool keyNeedingModifier(int vk)
{
    return vk == 0x08 || vk == 0x09 || vk == 0x0D || vk == 0x20;
}

QString keyName(int vk)
{
    if (inRange(vk, 0x70, 0x87))
        return QStringLiteral("F%1").arg(vk - 0x6F);
    if (inRange(vk, 0x30, 0x39) || inRange(vk, 0x41, 0x5A))
        return QString(QChar(vk));
    if (inRange(vk, 0x60, 0x69))
        return QStringLiteral("Num %1").arg(vk - 0x60);
    switch (vk) {
    case 4: return QStringLiteral("Mouse 3");
    case 5: return QStringLiteral("Mouse 4");
    case 6: return QStringLiteral("Mouse 5");
    case 0x08: return QStringLiteral("Backspace");
    case 0x09: return QStringLiteral("Tab");
    case 0x0D: return QStringLiteral("Enter");
    case 0x13: return QStringLiteral("Pause");
    case 0x14: return QStringLiteral("Caps Lock");
    case 0x20: return QStringLiteral("Space");
    case 0x21: return QStringLiteral("Page Up");
    case 0x22: return QStringLiteral("Page Down");
    case 0x23: return QStringLiteral("End");
    case 0x24: return QStringLiteral("Home");
    case 0x25: return QStringLiteral("Left");
    case 0x26: return QStringLiteral("Up");
    case 0x27: return QStringLiteral("Right");
    case 0x28: return QStringLiteral("Down");
    case 0x2D: return QStringLiteral("Insert");
    case 0x2E: return QStringLiteral("Delete");
    case 0x6A: return QStringLiteral("Num *");
    case 0x6B: return QStringLiteral("Num +");
    case 0x6D: return QStringLiteral("Num -");
    case 0x6E: return QStringLiteral("Num .");
    case 0x6F: return QStringLiteral("Num /");
    case 0x91: return QStringLiteral("Scroll Lock");
    case 0xC0: return QStringLiteral("~");
    default: return QString();
    }
}

} // namespace

QString validateHotkey(int vk, int mods)
{
    if (isMouseHotkey(vk))
        return mods != 0 ? QStringLiteral("mouseWithModifier") : QString();
    if (mods < 0 || mods > 7)
        return QStringLiteral("unsupported");
    if (vk == 0x7B)
        return QStringLiteral("reserved");
    if (freeStandingKey(vk))
        return QString();
    if (keyNeedingModifier(vk))
        return mods != 0 ? QString() : QStringLiteral("needsModifier");
    return QStringLiteral("unsupported");
}

int hotkeyModifiers(int qtModifiers)
{
    int mods = 0;
    if (qtModifiers & Qt::AltModifier)
        mods |= kAlt;
    if (qtModifiers & Qt::ControlModifier)
        mods |= kControl;
    if (qtModifiers & Qt::ShiftModifier)
        mods |= kShift;
    return mods;
}

QtKeyMapping qtKeyToVirtualKey(int key, int qtModifiers)
{
    const bool keypad = qtModifiers & Qt::KeypadModifier;
    int vk = 0;
    if (key == Qt::Key_Space || inRange(key, Qt::Key_A, Qt::Key_Z)) {
        vk = key;
    } else if (inRange(key, Qt::Key_0, Qt::Key_9)) {
        vk = keypad ? 0x60 + (key - Qt::Key_0) : key;
    } else if (inRange(key, Qt::Key_F1, Qt::Key_F24)) {
        vk = 0x70 + (key - Qt::Key_F1);
    } else {
        switch (key) {
        // The symbols above the digits name the digit's key on a US layout.
        case Qt::Key_Exclam: vk = 0x31; break;
        case Qt::Key_At: vk = 0x32; break;
        case Qt::Key_NumberSign: vk = 0x33; break;
        case Qt::Key_Dollar: vk = 0x34; break;
        case Qt::Key_Percent: vk = 0x35; break;
        case Qt::Key_AsciiCircum: vk = 0x36; break;
        case Qt::Key_Ampersand: vk = 0x37; break;
        case Qt::Key_ParenLeft: vk = 0x39; break;
        case Qt::Key_ParenRight: vk = 0x30; break;
        case Qt::Key_Asterisk: vk = keypad ? 0x6A : 0x38; break;
        case Qt::Key_Plus: vk = keypad ? 0x6B : 0; break;
        case Qt::Key_Minus: vk = keypad ? 0x6D : 0; break;
        case Qt::Key_Period:
        case Qt::Key_Comma: vk = keypad ? 0x6E : 0; break;
        case Qt::Key_Slash: vk = keypad ? 0x6F : 0; break;
        case Qt::Key_QuoteLeft:
        case Qt::Key_AsciiTilde: vk = 0xC0; break;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: vk = 0x09; break;
        case Qt::Key_Backspace: vk = 0x08; break;
        case Qt::Key_Return:
        case Qt::Key_Enter: vk = 0x0D; break;
        case Qt::Key_Insert: vk = 0x2D; break;
        case Qt::Key_Delete: vk = 0x2E; break;
        case Qt::Key_Pause: vk = 0x13; break;
        case Qt::Key_Home: vk = 0x24; break;
        case Qt::Key_End: vk = 0x23; break;
        case Qt::Key_Left: vk = 0x25; break;
        case Qt::Key_Up: vk = 0x26; break;
        case Qt::Key_Right: vk = 0x27; break;
        case Qt::Key_Down: vk = 0x28; break;
        case Qt::Key_PageUp: vk = 0x21; break;
        case Qt::Key_PageDown: vk = 0x22; break;
        case Qt::Key_CapsLock: vk = 0x14; break;
        case Qt::Key_ScrollLock: vk = 0x91; break;
        default: break;
        }
    }
    if (vk == 0)
        return {};
    return {true, vk, hotkeyModifiers(qtModifiers)};
}

QString hotkeyLabel(int vk, int mods)
{
    QStringList parts;
    if (mods & kControl)
        parts << QStringLiteral("Ctrl");
    if (mods & kAlt)
        parts << QStringLiteral("Alt");
    if (mods & kShift)
        parts << QStringLiteral("Shift");
    parts << keyName(vk);
    return parts.join(QStringLiteral(" + "));
}

int mouseButtonHotkey(int qtButton)
{
    switch (qtButton) {
    case Qt::MiddleButton: return 4;
    case Qt::BackButton: return 5;
    case Qt::ForwardButton: return 6;
    default: return 0;
    }
}
