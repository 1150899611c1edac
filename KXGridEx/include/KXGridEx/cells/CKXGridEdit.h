#pragma once
// The editor of an edit cell (control 55001): a frameless line edit that CKXGrid places inside
// the cell while the cell is being edited.
//
// Input filter of the cell record's nInputKind (1 digits only, 2 digits and "."; other kinds no
// filter): every typed character goes through OnProcessChar, and so does every paste, whether
// from Ctrl+V, Shift+Insert, the context menu or a middle click (the selection clipboard): a
// paste whose trimmed text holds any other character is refused as a whole, an accepted one
// inserts the trimmed text. Text cannot be dropped on the editor. A read-only editor pastes
// nothing.
//
// No other path brings in a character the filter refuses: whatever the line edit does by itself
// (input-method text, undo, redo, an insert by a program) is checked when it happens, and a
// change that adds a refused character is undone. setText is the program's own value and is
// taken as it is.
//
// Losing the focus calls the grid's handler (which stores the text and sends the edit-lost-focus
// message to the screen) before the next click reaches anyone. UI thread only.
//
// Layer: Qt. Built into KXGridEx over Qt Widgets; model code never includes it.

#include <QLineEdit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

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
    // Inserts pasted text at the caret when the filter takes it; false (nothing changes) when
    // it refuses it or the editor is read-only.
    bool PasteFiltered(const std::string& utf8);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool pasteAccepted() const;
    void OnTextChanged();
    // Takes the text when the change from the last accepted text adds only characters the
    // filter accepts; otherwise puts the accepted text back with the caret where the change
    // began.
    void Settle();

    int inputKind_;
    std::function<void()> onKillFocus_;
    QString accepted_;     // the text as last accepted
    bool edited_ = false;  // the pending change is an edit of the line edit, not a setText
    int eventDepth_ = 0;   // events of this editor being handled
};

#pragma GCC visibility pop
