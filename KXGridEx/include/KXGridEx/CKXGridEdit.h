#pragma once
// The editor of an edit cell (control 55001): a frameless line edit that CKXGrid places inside
// the cell while the cell is being edited.
//
// Input filter of the cell record's nInputKind (1 digits only, 2 digits and "."; other kinds no
// filter): every typed character goes through OnProcessChar, and so does every paste, whether
// from Ctrl+V, Shift+Insert or the context menu: a paste whose trimmed clipboard text holds any
// other character is refused as a whole. Text cannot be dropped on the editor. A read-only
// editor pastes nothing.
//
// Losing the focus calls the grid's handler (which stores the text and sends the edit-lost-focus
// message to the screen) before the next click reaches anyone. UI thread only.

#include <QLineEdit>
#include <cstdint>
#include <functional>
#include <memory>

class QMenu;

#pragma GCC visibility push(default)

class CKXGridEdit final : public QLineEdit {
public:
    CKXGridEdit(QWidget* parent, int inputKind, std::function<void()> onKillFocus);

    // Whether the typed character ch (the Ctrl key held: ctrlDown) may reach the edit. 8 is
    // backspace, 22 is Ctrl+V: with ctrlDown it is a paste of the clipboard text, accepted only
    // when that text passes the filter.
    bool OnProcessChar(char32_t ch, bool ctrlDown) const;
    int inputKind() const { return inputKind_; }
    // The editor's context menu, its paste command disabled when the filter refuses the
    // clipboard text.
    std::unique_ptr<QMenu> CreateContextMenu();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool pasteAccepted() const;

    int inputKind_;
    std::function<void()> onKillFocus_;
};

#pragma GCC visibility pop
