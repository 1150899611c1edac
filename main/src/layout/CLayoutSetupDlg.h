#pragma once
// The layout dialog: the user saves the open screens as a named layout, renames, deletes and
// orders their layouts.
//
// The dialog works on its own copy of the user's layout names. Saving and renaming tell the
// owner (the toolbar form) at once by message, with the name's UTF-8 text as lParam:
//   kLayoutSaveMessage   wParam list position (past the end for a new name)   save the screens
//   kLayoutRemoveMessage wParam 0                                            remove the name
//   kLayoutRenameMessage wParam list position                                rename
// Renaming and deleting also rename and delete the layout's two files. At the end the owner
// takes Layouts() and the current layout's position back (RunLayoutSetup does all of it).
//
// The current layout stays marked when it is renamed or moved; when it is deleted no layout is
// current afterwards. Names are limited to kLayoutNameLimit CP932 bytes.
//
// Message boxes go through the current message-box runner and the dialog runs through the
// current modal runner, so tests drive it without a modal loop. UI thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "KXCommonLib/messages/KXMessageNumbers.h"
#include "platform/core/MessageQueue.h"
#include "platform/ui/TemplateDialog.h"

class QLineEdit;
class QListWidget;

// The dialog tells the toolbar form of its changes with kLayoutSaveMessage, kLayoutRemoveMessage
// and kLayoutRenameMessage (KXMessageNumbers.h).

class CLayoutSetupDlg : public platform::ui::TemplateDialog {
public:
    static constexpr int32_t kTemplateId = 317;
    static constexpr int32_t kIdNameLabel = 1027;
    static constexpr int32_t kIdName = 1024;
    static constexpr int32_t kIdList = 1026;
    static constexpr int32_t kIdRename = 1037;
    static constexpr int32_t kIdUp = 1033;
    static constexpr int32_t kIdDown = 1034;
    static constexpr int32_t kIdSave = 1028;
    static constexpr int32_t kIdDelete = 1031;
    static constexpr int32_t kIdClose = 1029;
    // The position returned when the current layout was deleted.
    static constexpr int32_t kNoCurrent = -1;

    // owner: the window told of saves, removals and renames; layouts: the user's layout names;
    // current: the position of the current layout among them (negative: a system layout or
    // none); appPath and loginId: where the layouts' files are.
    CLayoutSetupDlg(QWidget* parent, platform::WindowHandle owner, std::vector<std::string> layouts,
                    int32_t current, std::string appPath, std::string loginId);

    // After the dialog: the names in list order, and the current layout's position (the one
    // passed in when no listed layout is marked, kNoCurrent when the marked one was deleted).
    const std::vector<std::string>& Layouts() const { return m_layouts; }
    int32_t GetCurrent() const { return m_nCurrent; }
    bool IsCurrentDeleted() const { return m_bCurrentDeleted; }

    QLineEdit* NameEdit() const;
    QListWidget* List() const;

    void onCommand(int32_t id) override;
    // Esc and the close button run the close path.
    void reject() override;
    // The close path: the list order becomes Layouts() and the marked layout the current one.
    // Runs once; RunLayoutSetup calls it after any end of the run.
    void Close();

protected:
    void onInitDialog() override;

private:
    void OnSave();
    void OnRename();
    void OnDelete();
    void OnMove(int32_t step);
    // The trimmed name of the edit; empty after a refusal (the message was shown).
    std::string CheckedName();
    int32_t FindName(const std::string& name) const;
    void ListToLayouts();
    platform::MessageResult Tell(uint32_t message, platform::WParam wParam,
                                 const std::string& name);

    platform::WindowHandle m_owner = 0;
    std::vector<std::string> m_layouts;
    int32_t m_nCurrent = -1;
    bool m_bCurrentDeleted = false;
    bool m_bClosed = false;
    std::string m_strAppPath;
    std::string m_strLoginId;
};

// What the toolbar form does for its layout command: runs the dialog over a copy of userLayouts,
// then replaces userLayouts with the dialog's names, sets currentIndex (over the system layouts
// first, then the user layouts; -1 none) and writes the user's Layout.dat.
void RunLayoutSetup(QWidget* parent, platform::WindowHandle owner,
                    std::vector<std::string>& userLayouts, int32_t& currentIndex,
                    std::size_t systemLayoutCount, const std::string& appPath,
                    const std::string& loginId);
