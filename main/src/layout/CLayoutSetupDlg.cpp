/*
 * Lets a user save, rename, delete and reorder named layouts. Button ids arrive in onCommand,
 * which calls the matching handler; saves, renames and removals go on to the owner window through
 * Tell, while the list widget holds the working order. The current layout is tracked by a mark in
 * the item data, not by row number, so it follows its item through moves and renames. Close turns
 * list and mark back into names and a position, and RunLayoutSetup converts that position to and
 * from an index that counts the system layouts first.
 */
#include "layout/CLayoutSetupDlg.h"

#include <QLineEdit>
#include <QListWidget>

#include "KXCommonLib/text/KXCommonUtil.h"
#include "dialogs/SetupDialogParts.h"
#include "layout/LayoutFiles.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/Text.h"
#include "platform/ui/MessageBox.h"

namespace {

using namespace platform::ui;

// Item data of the current layout's list item.
constexpr int kCurrentMark = 1;

DialogTemplate LayoutSetupTemplate() {
    using D = CLayoutSetupDlg;
    DialogTemplate t;
    t.id = D::kTemplateId;
    t.caption = "レイアウト設定";
    t.cx = 171;
    t.cy = 156;
    t.items = {
        {D::kIdNameLabel, ControlKind::Static, 7, 7, 110, 9, kStyleNone, "レイアウト名", ""},
        {D::kIdName, ControlKind::Edit, 7, 18, 113, 13, kStyleBorder | kStyleTabStop, "", ""},
        SetupDialogButton(D::kIdRename, 7, 35, 113, "レイアウト名変更"),
        {D::kIdList, ControlKind::Custom, 7, 53, 113, 96, kStyleBorder | kStyleTabStop, "",
         kSetupListClass},
        SetupDialogButton(D::kIdSave, 125, 18, 39, "保存"),
        SetupDialogButton(D::kIdDelete, 125, 35, 39, "削除"),
        SetupDialogButton(D::kIdUp, 125, 80, 21, "▲"),
        SetupDialogButton(D::kIdDown, 125, 98, 21, "▼"),
        SetupDialogButton(D::kIdClose, 125, 135, 39, "閉じる"),
    };
    return t;
}

// List() casts its control to QListWidget, so the creator for Custom items has to produce that
// type; with another widget class List() would return null.
ControlFactory LayoutSetupFactory() {
    ControlFactory factory;
    AddSetupButtonCreator(factory);
    factory.setKindCreator(ControlKind::Custom, [](QWidget* parent, const DialogItem&) {
        return static_cast<QWidget*>(new QListWidget(parent));
    });
    return factory;
}

bool IsMarked(const QListWidgetItem* item) {
    return item != nullptr && item->data(Qt::UserRole).toInt() == kCurrentMark;
}

}  // namespace

CLayoutSetupDlg::CLayoutSetupDlg(QWidget* parent, platform::WindowHandle owner,
                                 std::vector<std::string> layouts, int32_t current,
                                 std::string appPath, std::string loginId)
    : TemplateDialog(LayoutSetupTemplate(), SetupDialogParent(parent), LayoutSetupFactory()),
      m_owner(owner),
      m_layouts(std::move(layouts)),
      m_nCurrent(current),
      m_strAppPath(std::move(appPath)),
      m_strLoginId(std::move(loginId)) {
    ThemeSetupDialog(*this, [this](int32_t id) { onCommand(id); });
    // At most kLayoutNameLimit CP932 bytes.
    if (QLineEdit* edit = NameEdit())
        LimitTypedCp932Bytes(edit, kLayoutNameLimit);
    if (QListWidget* list = List()) {
        // Selecting a row copies its name into the edit, ready for renaming or overwriting. The
        // item is null when the list has no current row left, and the edit then keeps its text.
        connect(list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
            if (item != nullptr) {
                NameEdit()->setText(item->text());
            }
        });
    }
}

QLineEdit* CLayoutSetupDlg::NameEdit() const {
    return qobject_cast<QLineEdit*>(control(kIdName));
}
QListWidget* CLayoutSetupDlg::List() const {
    return qobject_cast<QListWidget*>(control(kIdList));
}

void CLayoutSetupDlg::onInitDialog() {
    QListWidget* list = List();
    list->clear();
    for (std::size_t i = 0; i < m_layouts.size(); ++i) {
        auto* item = new QListWidgetItem(QString::fromStdString(m_layouts[i]), list);
        // A negative m_nCurrent (a system layout or none) equals no index, so no item is marked;
        // with m_nCurrent 1 the second name gets the mark.
        item->setData(Qt::UserRole, static_cast<int32_t>(i) == m_nCurrent ? kCurrentMark : 0);
    }
}

void CLayoutSetupDlg::onCommand(int32_t id) {
    switch (id) {
        case kIdSave:
            OnSave();
            break;
        case kIdRename:
            OnRename();
            break;
        case kIdDelete:
            OnDelete();
            break;
        case kIdUp:
            OnMove(-1);
            break;
        case kIdDown:
            OnMove(1);
            break;
        case kIdClose:
            Close();
            break;
        default:
            break;
    }
}

void CLayoutSetupDlg::reject() {
    Close();
}

std::string CLayoutSetupDlg::CheckedName() {
    const std::string name(TrimBlanks(NameEdit()->text().toStdString()));
    const LayoutNameCheck check = CheckLayoutName(name);
    if (check == LayoutNameCheck::Ok) {
        return name;
    }
    // A pasted name beyond the limit is cut like typed input.
    if (check == LayoutNameCheck::TooLong) {
        // With the limit of 32 bytes, 17 two-byte characters (34 bytes) come back as the first 16,
        // and the caller carries on with that shorter name.
        return std::string(platform::TruncateToCp932Bytes(name, kLayoutNameLimit));
    }
    ShowMessageBox(this, LayoutNameMessage(check), {}, kMessageBoxOk);
    return {};
}

// Compares whole texts exactly, so names that differ only in letter case count as different.
int32_t CLayoutSetupDlg::FindName(const std::string& name) const {
    const QString text = QString::fromStdString(name);
    QListWidget* list = List();
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == text) {
            return i;
        }
    }
    return -1;
}

// The lParam points into the caller's string, so the owner may read it only while the send is
// running and has to copy what it wants to keep. With owner 0 no message is sent.
platform::MessageResult CLayoutSetupDlg::Tell(uint32_t message, platform::WParam wParam,
                                              const std::string& name) {
    if (m_owner == 0) {
        return 0;
    }
    return platform::SendWindowMessage(m_owner, message, wParam,
                                       reinterpret_cast<platform::LParam>(name.c_str()));
}

void CLayoutSetupDlg::OnSave() {
    const std::string name = CheckedName();
    if (name.empty()) {
        return;
    }
    const int32_t found = FindName(name);
    if (found >= 0) {
        // Overwriting leaves the list and m_layouts as they are, because the name is already
        // there; the owner gets the existing row.
        if (ShowMessageBox(this, "同一レイアウト名が存在します。上書きしますか？", {},
                           kMessageBoxYesNo) == kIdYes) {
            Tell(kLayoutSaveMessage, static_cast<platform::WParam>(found), name);
        }
        return;
    }
    QListWidget* list = List();
    const int previousCount = list->count();
    auto* item = new QListWidgetItem(QString::fromStdString(name), list);
    item->setData(Qt::UserRole, 0);
    // Making the item current also writes its name to the edit through the currentItemChanged
    // handler, so a name that was trimmed or cut shows as it was saved.
    list->setCurrentItem(item);
    m_layouts.push_back(name);
    // With three names listed before, the new item sits in row 3 and the message carries 4, a
    // number no existing row has.
    Tell(kLayoutSaveMessage, static_cast<platform::WParam>(previousCount + 1), name);
}

void CLayoutSetupDlg::OnRename() {
    const std::string name = CheckedName();
    if (name.empty()) {
        return;
    }
    QListWidget* list = List();
    QListWidgetItem* selected = list->currentItem();
    // An unchanged name has to leave here: FindName below would find the selected item itself and
    // report a duplicate.
    if (selected == nullptr || selected->text().toStdString() == name) {
        return;
    }
    if (FindName(name) >= 0) {
        ShowMessageBox(this, "同一レイアウト名が存在します。", {}, kMessageBoxOk);
        return;
    }
    // Read before setText replaces it, because the two files are still stored under the old name.
    const std::string oldName = selected->text().toStdString();
    const int row = list->row(selected);
    // The renamed layout is the same layout: it keeps its current mark.
    selected->setText(QString::fromStdString(name));
    RenameUserLayoutFiles(m_strAppPath, m_strLoginId, oldName, name);
    Tell(kLayoutRenameMessage, static_cast<platform::WParam>(row), name);
}

void CLayoutSetupDlg::OnDelete() {
    QListWidget* list = List();
    QListWidgetItem* selected = list->currentItem();
    if (selected == nullptr) {
        return;
    }
    const std::string name = selected->text().toStdString();
    // The mark disappears with the item, so the deletion is remembered in a flag for Close. A
    // layout saved later under the same name starts unmarked and does not become current again.
    if (IsMarked(selected)) {
        m_bCurrentDeleted = true;
    }
    // takeItem gives up the list's ownership, so the item is deleted here; its text was copied
    // first because the file deletion and the message still need it.
    delete list->takeItem(list->row(selected));
    DeleteUserLayoutFiles(m_strAppPath, m_strLoginId, name);
    Tell(kLayoutRemoveMessage, 0, name);
    ListToLayouts();
}

// Only the order on screen changes: the owner is not told, and m_layouts takes over the new order
// at the next ListToLayouts, at the latest in Close.
void CLayoutSetupDlg::OnMove(int32_t step) {
    QListWidget* list = List();
    MoveCurrentListItem(list, step);
    list->setFocus();
}

void CLayoutSetupDlg::ListToLayouts() {
    QListWidget* list = List();
    m_layouts.clear();
    for (int i = 0; i < list->count(); ++i) {
        m_layouts.push_back(list->item(i)->text().toStdString());
    }
}

void CLayoutSetupDlg::Close() {
    if (m_bClosed) {
        return;
    }
    m_bClosed = true;
    ListToLayouts();
    QListWidget* list = List();
    // The row where the mark stands now is the new position: a current layout that came in at 2
    // and was moved to the top gives 0.
    for (int i = 0; i < list->count(); ++i) {
        if (IsMarked(list->item(i))) {
            m_nCurrent = i;
            break;
        }
    }
    if (m_bCurrentDeleted) {
        m_nCurrent = kNoCurrent;
    }
    endDialog(platform::ui::kIdCancelButton);
}

void RunLayoutSetup(QWidget* parent, platform::WindowHandle owner,
                    std::vector<std::string>& userLayouts, int32_t& currentIndex,
                    std::size_t systemLayoutCount, const std::string& appPath,
                    const std::string& loginId) {
    const auto systemCount = static_cast<int32_t>(systemLayoutCount);
    // With three system layouts, index 4 goes in as user position 1, and if that layout is moved
    // up to 0, index 3 comes back. System index 2 goes in as -1, marks no row and returns as -1 +
    // 3 = 2.
    const bool systemCurrent = currentIndex >= 0 && currentIndex < systemCount;
    CLayoutSetupDlg dialog(
        parent, owner, userLayouts,
        currentIndex < 0 ? CLayoutSetupDlg::kNoCurrent : currentIndex - systemCount, appPath,
        loginId);
    dialog.runModal();
    dialog.Close();
    userLayouts = dialog.Layouts();
    const int32_t position = dialog.GetCurrent();
    if (dialog.IsCurrentDeleted()) {
        currentIndex = -1;
    } else if (position >= 0 || systemCurrent) {
        currentIndex = position + systemCount;
    } else {
        currentIndex = -1;
    }
    WriteUserLayoutList(appPath, loginId, userLayouts);
}
