/*
 * Runs the dialog that edits a user's menu bars, with a tree of available screens on one side and
 * the buttons of one named bar on the other. It works on its own list of bars, where m_nSelected
 * is the index of the bar shown or -1 for none, and combo rows keep the same order as that list.
 * Adding, removing and moving buttons touch only the list widget and set m_bListChanged; the
 * result reaches m_bars and the user file through OnSave or a confirmed switch to another bar.
 * Renaming and deleting a bar write the file at once.
 */
#include "menubar/CMenuBarSetupDlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <algorithm>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXCommonLib/menus/CMenuManager.h"
#include "KXCommonLib/text/KXCommonUtil.h"
#include "dialogs/SetupDialogParts.h"
#include "platform/core/Text.h"
#include "platform/ui/MessageBox.h"

namespace {

using namespace platform::ui;

constexpr const char* kTreeClass = "SysTreeView32";

// The ids here are the ones control() and onCommand look up later. The tree and the button list
// are both Custom items, told apart only by their class name in MenuBarSetupFactory.
DialogTemplate MenuBarSetupTemplate() {
    using D = CMenuBarSetupDlg;
    DialogTemplate t;
    t.id = D::kTemplateId;
    t.caption = "メニューバー設定";
    t.cx = 305;
    t.cy = 193;
    t.items = {
        {-1, ControlKind::Static, 7, 7, 100, 9, kStyleNone, "メニュー一覧", ""},
        {D::kIdMenuTree, ControlKind::Custom, 7, 18, 128, 168, kStyleBorder | kStyleTabStop, "",
         kTreeClass},
        SetupDialogButton(D::kIdAdd, 141, 70, 38, "追加"),
        SetupDialogButton(D::kIdRemove, 141, 90, 38, "削除"),
        SetupDialogButton(D::kIdClear, 141, 110, 38, "クリア"),
        {-1, ControlKind::Static, 185, 7, 113, 9, kStyleNone, "メニューバー名：", ""},
        {D::kIdBarCombo, ControlKind::ComboBox, 185, 18, 113, 100, kStyleTabStop, "", ""},
        SetupDialogButton(D::kIdRename, 185, 35, 113, "メニューバー名変更"),
        {D::kIdButtonList, ControlKind::Custom, 185, 53, 88, 113, kStyleBorder | kStyleTabStop, "",
         kSetupListClass},
        SetupDialogButton(D::kIdUp, 277, 90, 21, "▲"),
        SetupDialogButton(D::kIdDown, 277, 108, 21, "▼"),
        SetupDialogButton(D::kIdSave, 185, 172, 36, "保存"),
        SetupDialogButton(D::kIdDeleteBar, 224, 172, 36, "削除"),
        SetupDialogButton(D::kIdClose, 263, 172, 35, "閉じる"),
    };
    return t;
}

ControlFactory MenuBarSetupFactory() {
    ControlFactory factory;
    AddSetupButtonCreator(factory);
    // One creator serves both Custom items, so anything that is not the tree class becomes a list.
    // The casts give both returns the same type, which the lambda needs for its return type to be
    // deduced.
    factory.setKindCreator(ControlKind::Custom, [](QWidget* parent, const DialogItem& item) {
        if (item.className == kTreeClass) {
            auto* tree = new QTreeWidget(parent);
            tree->setHeaderHidden(true);
            tree->setColumnCount(1);
            return static_cast<QWidget*>(tree);
        }
        return static_cast<QWidget*>(new QListWidget(parent));
    });
    return factory;
}

// The record's number in a tree or list item.
std::string ItemCode(const QListWidgetItem* item) {
    return item ? item->data(Qt::UserRole).toString().toStdString() : std::string();
}

}  // namespace

CMenuBarSetupDlg::CMenuBarSetupDlg(QWidget* parent, MenuBarList bars, int32_t selected,
                                   std::string userFile)
    : TemplateDialog(MenuBarSetupTemplate(), SetupDialogParent(parent), MenuBarSetupFactory()),
      m_bars(std::move(bars)),
      m_nSelected(selected),
      m_strUserFile(std::move(userFile)) {
    // An index outside the bars becomes -1, which onInitDialog then turns into the first bar if
    // there is one: with three bars, 5 becomes -1 and then 0.
    if (m_nSelected < -1 || m_nSelected >= static_cast<int32_t>(m_bars.size()))
        m_nSelected = -1;
    ThemeSetupDialog(*this, [this](int32_t id) { onCommand(id); });
    if (QComboBox* combo = BarCombo()) {
        combo->setEditable(true);
        // By default an editable combo adds the typed text as a row on Enter. That would give it
        // rows without a bar in m_bars and break the shared indexes.
        combo->setInsertPolicy(QComboBox::NoInsert);
        // The name field holds at most kNameLimit CP932 bytes, as the files and other clients
        // of the same folder expect; longer input is cut without splitting a character.
        LimitTypedCp932Bytes(combo->lineEdit(), kNameLimit);
        // activated fires only for a choice by the user, so the setCurrentIndex calls in this
        // class do not re-enter OnSelchangeBarCombo.
        connect(combo, qOverload<int>(&QComboBox::activated), this,
                [this](int index) { OnSelchangeBarCombo(index); });
    }
}

QTreeWidget* CMenuBarSetupDlg::Tree() const {
    return qobject_cast<QTreeWidget*>(control(kIdMenuTree));
}
QComboBox* CMenuBarSetupDlg::BarCombo() const {
    return qobject_cast<QComboBox*>(control(kIdBarCombo));
}
QListWidget* CMenuBarSetupDlg::ButtonList() const {
    return qobject_cast<QListWidget*>(control(kIdButtonList));
}

void CMenuBarSetupDlg::onInitDialog() {
    FillTree();
    QComboBox* combo = BarCombo();
    combo->clear();
    // Rows are added in the order of m_bars, so a combo index can be used directly as a bar index.
    for (const CMenuBarInfo& bar : m_bars)
        combo->addItem(QString::fromStdString(bar.name));
    if (m_nSelected == -1 && !m_bars.empty())
        m_nSelected = 0;
    combo->setCurrentIndex(m_nSelected);
    if (m_nSelected == -1)
        combo->setEditText({});
    FillList();
}

// The menu records form a flat sequence: a popup record opens a group, and the item records after
// it belong to that group until the next popup. Items that come before the first popup are left
// out.
void CMenuBarSetupDlg::FillTree() {
    QTreeWidget* tree = Tree();
    tree->clear();
    const bool hideLeverage = LoginInfoManager()->GetAccountInfo()->marginGroupId == "MARGIN01";
    QTreeWidgetItem* group = nullptr;
    for (const auto& record : MenuManager()->GetMenuInfoAll()) {
        const int32_t number = MenuNumberValue(record->menuNo);
        // The filter applies to popups as well as items. Number 6012 is dropped only for accounts
        // whose margin group is MARGIN01.
        if (number < 2000 || number == 8007 || (number == 6012 && hideLeverage))
            continue;
        const QString text = QString::fromStdString(record->menuText);
        if (record->kind == kMenuKindPopup) {
            group = new QTreeWidgetItem(tree, QStringList{text});
        } else if (record->kind == kMenuKindItem && group) {
            auto* item = new QTreeWidgetItem(group, QStringList{text});
            // Only items carry a number; group rows have no UserRole data, and OnAdd uses that to
            // refuse them.
            item->setData(0, Qt::UserRole, QString::fromStdString(record->menuNo));
        }
    }
    if (QTreeWidgetItem* first = tree->topLevelItem(0)) {
        tree->setCurrentItem(first);
        first->setExpanded(true);
    }
}

void CMenuBarSetupDlg::FillList() {
    QListWidget* list = ButtonList();
    list->clear();
    if (m_nSelected < 0 || m_nSelected >= static_cast<int32_t>(m_bars.size()))
        return;
    // ListCodes later reads the widget rather than the bar, so a code skipped here is no longer
    // part of the bar once the list is saved.
    for (const std::string& code : m_bars[m_nSelected].codes) {
        const tagMENU_INFO* record = MenuManager()->GetMenuInfo(code);
        if (!record)
            continue;  // a screen this version does not have is left out
        auto* item = new QListWidgetItem(QString::fromStdString(record->menuText), list);
        item->setData(Qt::UserRole, QString::fromStdString(record->menuNo));
    }
}

void CMenuBarSetupDlg::onCommand(int32_t id) {
    switch (id) {
        case kIdAdd:
            OnAdd();
            break;
        case kIdRemove:
            OnRemove();
            break;
        case kIdClear:
            ButtonList()->clear();
            break;
        case kIdUp:
            OnMove(-1);
            break;
        case kIdDown:
            OnMove(1);
            break;
        case kIdRename:
            OnRename();
            break;
        case kIdSave:
            OnSave();
            break;
        case kIdDeleteBar:
            OnDeleteBar();
            break;
        case kIdClose:
            endDialog(kIdClose);
            break;
        default:
            TemplateDialog::onCommand(id);
            break;
    }
}

void CMenuBarSetupDlg::OnAdd() {
    const QTreeWidgetItem* node = Tree()->currentItem();
    // Refuses a missing selection, a group with children, and an empty group, which has no
    // children but no number either.
    if (!node || node->childCount() > 0 || node->data(0, Qt::UserRole).isNull())
        return;
    QListWidget* list = ButtonList();
    const QString text = node->text(0);
    // Duplicates are judged by the visible text, not by the number, so two screens with the same
    // text cannot both be in one bar.
    if (!list->findItems(text, Qt::MatchExactly).isEmpty())
        return;
    auto* item = new QListWidgetItem(text, list);
    item->setData(Qt::UserRole, node->data(0, Qt::UserRole));
    m_bListChanged = true;
}

void CMenuBarSetupDlg::OnRemove() {
    QListWidget* list = ButtonList();
    const int row = list->currentRow();
    if (row < 0)
        return;
    // takeItem only detaches the item and leaves its ownership to the caller, hence the delete.
    delete list->takeItem(row);
    m_bListChanged = true;
}

void CMenuBarSetupDlg::OnMove(int32_t step) {
    QListWidget* list = ButtonList();
    // A move that did not happen must not mark the list as changed, or the next switch of bars
    // would ask to save for nothing.
    if (!MoveCurrentListItem(list, step))
        return;
    list->setFocus();
    m_bListChanged = true;
}

// The combo already shows the new row here, while m_nSelected still names the bar being left, so
// the pending buttons go to the right bar. Cancel does not stop the switch: it drops the pending
// buttons, and FillList loads the stored ones.
void CMenuBarSetupDlg::OnSelchangeBarCombo(int32_t index) {
    if (m_bListChanged && m_nSelected >= 0 && m_nSelected < static_cast<int32_t>(m_bars.size())) {
        if (ShowMessageBox(this, "設定情報を保存します。よろしいですか？", {},
                           kMessageBoxOkCancel | kMessageBoxIconExclamation) == kIdOk) {
            m_bars[m_nSelected].codes = ListCodes();
            WriteUserFile();
        }
    }
    m_bListChanged = false;
    m_nSelected = index >= 0 && index < static_cast<int32_t>(m_bars.size()) ? index : -1;
    if (BarCombo()->currentIndex() != m_nSelected)
        BarCombo()->setCurrentIndex(m_nSelected);
    FillList();
}

void CMenuBarSetupDlg::OnRename() {
    if (m_nSelected < 0 || m_nSelected >= static_cast<int32_t>(m_bars.size())) {
        Message("変更するメニューバー名を選択してください。");
        return;
    }
    const std::string name = ComboText();
    if (name.empty()) {
        Message("メニューバー名を入力してください。");
        return;
    }
    // Must come before the duplicate test, which would otherwise find the bar itself and report
    // its own unchanged name as taken.
    if (name == m_bars[m_nSelected].name)
        return;
    const auto same = [&name](const CMenuBarInfo& bar) { return bar.name == name; };
    if (std::any_of(m_bars.begin(), m_bars.end(), same)) {
        Message("同一メニューバー名が存在します。");
        return;
    }
    m_bars[m_nSelected].name = name;
    BarCombo()->setItemText(m_nSelected, QString::fromStdString(name));
    BarCombo()->setCurrentIndex(m_nSelected);
    // This writes the codes last stored in the bar. Button changes still in the list stay pending,
    // because m_bListChanged is not reset.
    WriteUserFile();
}

// The typed name decides the target: a name already in m_bars overwrites that bar after a Yes, and
// a new name appends a bar with the buttons now in the list.
void CMenuBarSetupDlg::OnSave() {
    const std::string name = ComboText();
    if (name.empty()) {
        Message("メニューバー名を入力してください。");
        return;
    }
    const auto same = std::find_if(m_bars.begin(), m_bars.end(),
                                   [&name](const CMenuBarInfo& bar) { return bar.name == name; });
    if (same != m_bars.end()) {
        if (ShowMessageBox(this, "同一メニューバー名が存在します。上書きしますか？", {},
                           kMessageBoxYesNo) != kIdYes)
            return;
        same->codes = ListCodes();
    } else {
        // The bar and its combo row are both appended at the end to keep the indexes equal: with
        // two bars the new one gets index 2 in both.
        m_bars.push_back({name, ListCodes()});
        BarCombo()->addItem(QString::fromStdString(name));
        m_nSelected = static_cast<int32_t>(m_bars.size()) - 1;
        BarCombo()->setCurrentIndex(m_nSelected);
    }
    WriteUserFile();
    m_bListChanged = false;
}

void CMenuBarSetupDlg::OnDeleteBar() {
    if (m_nSelected < 0 || m_nSelected >= static_cast<int32_t>(m_bars.size()))
        return;
    m_bars.erase(m_bars.begin() + m_nSelected);
    BarCombo()->removeItem(m_nSelected);
    // Removing the current row makes Qt select a neighbour, so the selection and the text are
    // cleared explicitly.
    BarCombo()->setCurrentIndex(-1);
    BarCombo()->setEditText({});
    ButtonList()->clear();
    WriteUserFile();
    m_bListChanged = false;
    // Reset last, since the erase and the row removal above both need the old index.
    m_nSelected = -1;
}

// The row order of the widget is the button order of the bar, so moves made by OnMove are kept.
std::vector<std::string> CMenuBarSetupDlg::ListCodes() const {
    std::vector<std::string> codes;
    const QListWidget* list = ButtonList();
    for (int row = 0; row < list->count(); ++row)
        codes.push_back(ItemCode(list->item(row)));
    return codes;
}

std::string CMenuBarSetupDlg::ComboText() const {
    const std::string text = BarCombo()->currentText().toStdString();
    // Trimming comes before the cut, so outer blanks do not use up the byte limit. A name of
    // blanks alone becomes empty, which OnSave and OnRename refuse.
    return std::string(platform::TruncateToCp932Bytes(TrimBlanks(text), kNameLimit));
}

void CMenuBarSetupDlg::WriteUserFile() {
    // A file that cannot be written keeps the old one; the bars stay as edited for this run.
    (void)SaveMenuBarFile(m_strUserFile, m_bars);
}

void CMenuBarSetupDlg::Message(const char* text) {
    ShowMessageBox(this, text, {}, kMessageBoxOk);
}
