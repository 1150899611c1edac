#pragma once
// Keys as the screens test them: the design's key codes for the keys they name, the translation
// from Qt's key events, the state of the modifier keys, and the beep of a refused key (with a hook
// tests use to count beeps). UI thread only.

#include <cstdint>
#include <functional>

namespace platform::ui {

// Key codes of the design for the keys the screens name. Digits and letters are their upper-case
// ASCII codes ('0'..'9', 'A'..'Z').
enum KeyCode : int32_t {
    kKeyNone = 0,
    kKeyBack = 0x08,
    kKeyTab = 0x09,
    kKeyReturn = 0x0D,
    kKeyShift = 0x10,
    kKeyControl = 0x11,
    kKeyAlt = 0x12,
    kKeyEscape = 0x1B,
    kKeySpace = 0x20,
    kKeyPageUp = 0x21,
    kKeyPageDown = 0x22,
    kKeyEnd = 0x23,
    kKeyHome = 0x24,
    kKeyLeft = 0x25,
    kKeyUp = 0x26,
    kKeyRight = 0x27,
    kKeyDown = 0x28,
    kKeyInsert = 0x2D,
    kKeyDelete = 0x2E,
    kKeyNumpad0 = 0x60,  // .. kKeyNumpad0 + 9
    kKeyDecimal = 0x6E,  // the keypad's point
    kKeyF1 = 0x70,       // .. kKeyF1 + 11
    kKeyMinus = 0xBD,
    kKeyPeriod = 0xBE,
};

// The code of a Qt key (Qt::Key) with its keypad flag; kKeyNone for keys the design does not name.
int32_t KeyCodeOf(int qtKey, bool keypad = false);

enum class ModifierKey : uint8_t { Shift, Control, Alt };
// Whether the modifier is held now.
bool IsModifierDown(ModifierKey key);

// The beep of a refused key or an invalid action.
void Beep();

// Sends beeps to hook instead of the speaker for its lifetime (tests count them).
class ScopedBeepHook {
public:
    explicit ScopedBeepHook(std::function<void()> hook);
    ~ScopedBeepHook();
    ScopedBeepHook(const ScopedBeepHook&) = delete;
    ScopedBeepHook& operator=(const ScopedBeepHook&) = delete;

private:
    std::function<void()> previous_;
};

}  // namespace platform::ui
