#pragma once
// The menu-bar editor: the user makes, renames, fills, orders and deletes their own menu bars.
//
// The editor works on its own copies of the user's bars: the toolbar form hands them over, runs
// the dialog and takes Bars() back afterwards, so nothing the toolbar shows is touched (or
// freed) while the dialog runs. Rename, save, delete and the confirmed save on a bar change
// write the user's file at once (a temporary file renamed over the old one); a file that cannot
// be written leaves the old one and shows nothing. Unsaved edits of the button list are dropped
// when the dialog closes.
//
// Message boxes go through the current message-box runner and the dialog runs through the
// current modal runner, so tests drive it without a modal loop. UI thread only.

#include <QString>
#include <cstdint>
#include <string>

#include "menubar/MenuBarFile.h"
#include "platform/ui/TemplateDialog.h"

class QComboBox;
class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;

class CMenuBarSetupDlg : public platform::ui::TemplateDialog {
public:
    static constexpr int32_t kTemplateId = 319;
    static constexpr int32_t kIdMenuTree = 1035;
    static constexpr int32_t kIdAdd = 1038;
    static constexpr int32_t kIdRemove = 1046;
    static constexpr int32_t kIdClear = 1047;
    static constexpr int32_t kIdBarCombo = 1040;
    static constexpr int32_t kIdButtonList = 1039;
    static constexpr int32_t kIdRename = 1042;
    static constexpr int32_t kIdUp = 1043;
    static constexpr int32_t kIdDown = 1041;
    static constexpr int32_t kIdSave = 1044;
    static constexpr int32_t kIdDeleteBar = 1030;
    static constexpr int32_t kIdClose = 1045;
    // The longest bar name, in CP932 bytes (the name field's limit).
    static constexpr std::size_t kNameLimit = 32;

    // bars: copies of the user's bars; selected: the bar to show (-1 none: the first bar when
    // there is one); userFile: where the bars are written (empty: the user has no folder, the
    // bars are then kept for this run only).
    CMenuBarSetupDlg(QWidget* parent, MenuBarList bars, int32_t selected, std::string userFile);

    // The bars after the dialog (the form takes them), and the selected bar (-1 none).
    const MenuBarList& Bars() const { return m_bars; }
    int32_t GetSelected() const { return m_nSelected; }
    bool IsListChanged() const { return m_bListChanged; }

    QTreeWidget* Tree() const;
    QComboBox* BarCombo() const;
    QListWidget* ButtonList() const;

    // The user picked another bar in the combo box (also called by the combo itself).
    void OnSelchangeBarCombo(int32_t index);
    void onCommand(int32_t id) override;

protected:
    void onInitDialog() override;

private:
    void FillTree();
    void FillList();
    void OnAdd();
    void OnRemove();
    void OnMove(int32_t step);
    void OnRename();
    void OnSave();
    void OnDeleteBar();
    std::vector<std::string> ListCodes() const;
    std::string ComboText() const;
    void WriteUserFile();
    void Message(const char* text);

    MenuBarList m_bars;
    int32_t m_nSelected = -1;
    bool m_bListChanged = false;
    std::string m_strUserFile;
};
