/*
 * Translates Qt key codes into the program's own, reads the modifier keys and sounds a beep that a
 * hook can replace. The hook is one shared function: ScopedBeepHook installs its own and puts the
 * former one back when destroyed, so nested hooks must end in reverse order.
 */
#include "platform/ui/Keys.h"

#include <QApplication>
#include <QGuiApplication>

namespace platform::ui {

namespace {

// Created at first use, so it is ready whenever a caller asks for it.
std::function<void()>& BeepHook() {
    static std::function<void()> hook;
    return hook;
}

}  // namespace

// The keypad flag matters only for digits and the period: Key_5 gives kKeyNumpad0 + 5 with it and
// the plain digit code without. A key with no counterpart gives kKeyNone.
int32_t KeyCodeOf(int qtKey, bool keypad) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return keypad ? kKeyNumpad0 + (qtKey - Qt::Key_0) : qtKey;
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qtKey;  // Qt's letter keys are the upper-case ASCII codes
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return kKeyF1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
        case Qt::Key_Backspace:
            return kKeyBack;
        case Qt::Key_Tab:
        // Qt reports Shift+Tab as Key_Backtab; the caller learns of Shift separately.
        case Qt::Key_Backtab:
            return kKeyTab;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return kKeyReturn;
        case Qt::Key_Shift:
            return kKeyShift;
        case Qt::Key_Control:
            return kKeyControl;
        case Qt::Key_Alt:
            return kKeyAlt;
        case Qt::Key_Escape:
            return kKeyEscape;
        case Qt::Key_Space:
            return kKeySpace;
        case Qt::Key_PageUp:
            return kKeyPageUp;
        case Qt::Key_PageDown:
            return kKeyPageDown;
        case Qt::Key_End:
            return kKeyEnd;
        case Qt::Key_Home:
            return kKeyHome;
        case Qt::Key_Left:
            return kKeyLeft;
        case Qt::Key_Up:
            return kKeyUp;
        case Qt::Key_Right:
            return kKeyRight;
        case Qt::Key_Down:
            return kKeyDown;
        case Qt::Key_Insert:
            return kKeyInsert;
        case Qt::Key_Delete:
            return kKeyDelete;
        case Qt::Key_Minus:
            return kKeyMinus;
        case Qt::Key_Period:
            return keypad ? kKeyDecimal : kKeyPeriod;
        default:
            return kKeyNone;
    }
}

bool IsModifierDown(ModifierKey key) {
    // Asks for the state at this moment, while keyboardModifiers() would give the state as of the
    // last event received.
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    switch (key) {
        case ModifierKey::Shift:
            return held.testFlag(Qt::ShiftModifier);
        case ModifierKey::Control:
            return held.testFlag(Qt::ControlModifier);
        case ModifierKey::Alt:
            return held.testFlag(Qt::AltModifier);
    }
    return false;
}

void Beep() {
    if (BeepHook())
        BeepHook()();
    else
        QApplication::beep();
}

// The former hook is moved out before the body installs the new one.
ScopedBeepHook::ScopedBeepHook(std::function<void()> hook) : previous_(std::move(BeepHook())) {
    BeepHook() = std::move(hook);
}

ScopedBeepHook::~ScopedBeepHook() {
    BeepHook() = std::move(previous_);
}

}  // namespace platform::ui
