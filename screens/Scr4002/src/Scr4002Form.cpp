/*
 * Builds a form of five controls from a template in code, then shapes it by a mode string taken
 * from the link data. CreateForm has to succeed before OnInitialUpdate, which uses the control
 * pointers without testing them. OnInitialUpdate reads the mode, cuts out the height that mode
 * does not use, sets up the table and then has Fill write the values and SetTextsForMode the
 * captions. Each of these steps branches on m_strMode. A later link event repeats only Fill, so
 * the layout stays as the first update left it.
 */
#include "Scr4002Form.h"

#include <algorithm>
#include <vector>

#include "KXBizManager/records/CCashOutResponseInfo.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/kit/DialogButtonLook.h"
#include "KXCommonLib/kit/FormBandCollapse.h"
#include "KXCommonLib/text/KXCommonUtil.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "KXGridEx/grid/ScopedGridUpdateLock.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOps.h"

namespace {

using platform::ui::ControlKind;
using platform::ui::DialogItem;
using platform::ui::TemplateItem;

// Both keys must match the ones the opener stores its items under, letter for letter.
constexpr const char* kLinkMode4002 = "LINK_CASHOUT_CONFIRM_ACCEPT";
constexpr const char* kLinkRecord4002 = "LINK_CASHOUTRESPONSE_INFO";
constexpr const char* kCheckNote = "振替出金画面にて内容を必ずご確認ください。";
constexpr int32_t kTableRows4002 = 5;
// Five rows of 20 make 100 pixels, which fit the grid's 104. kConfirmShrink is three such rows, so
// the two change together.
constexpr int32_t kTableRowHeight = 20;
// Mode "1" shows two of the table's five rows: three 20-pixel rows fewer, and the form 60
// shorter.
constexpr int32_t kConfirmShrink = 60;
// The receipts show no table: the form is 100 shorter.
constexpr int32_t kReceiptShrink = 100;
constexpr int32_t kButtonGap = 5;

bool IsReceipt(const std::string& mode) {
    return mode == "2" || mode == "4";
}

// Works on the digits as text, so the amount is not bound to an integer's range: "1234567" becomes
// "1,234,567 円".
std::string YenText4002(const std::string& digits) {
    return GetCommaString(digits) + " 円";
}

}  // namespace

Scr4002Form::Scr4002Form() = default;
Scr4002Form::~Scr4002Form() = default;

platform::ui::DialogTemplate Scr4002Form::Template() {
    platform::ui::DialogTemplate t;
    t.id = kScreenNo;
    t.cx = 390;
    t.cy = kTemplateHeight;
    t.fontFace = "MS UI Gothic";
    t.fontPoints = 6;
    t.items = {
        TemplateItem(kIdMessage, ControlKind::Static, 3, 2, 384, 18,
                     "下記の内容で、出金指示を受付ました。"),
        TemplateItem(kIdNote, ControlKind::Static, 0, 20, 384, 18, ""),
        TemplateItem(kIdGrid, ControlKind::Custom, 3, 29, 384, 104, "GRID"),
        TemplateItem(kIdOk, ControlKind::PushButton, 6, 139, 80, 20, "出金指示"),
        TemplateItem(kIdBack, ControlKind::PushButton, 91, 139, 80, 20, "戻る"),
    };
    return t;
}

bool Scr4002Form::CreateForm(QWidget* parent) {
    platform::ui::ControlFactory factory;
    factory.setKindCreator(ControlKind::Static, [](QWidget* p, const DialogItem& item) {
        auto* label = new CKXStatic(p);
        label->SetWindowText(item.text);
        return static_cast<QWidget*>(label);
    });
    factory.setKindCreator(ControlKind::PushButton, [](QWidget* p, const DialogItem& item) {
        auto* button = new CKXButton(p);
        button->SetWindowText(item.text);
        return static_cast<QWidget*>(button);
    });
    // The grid is the template's one Custom item, so its creator is registered by id and not by
    // kind.
    factory.setCreator(kIdGrid,
                       [](QWidget* p, const DialogItem&) -> QWidget* { return new CKXGrid(p); });
    if (!Create(parent, Template(), factory))
        return false;
    // The pointers are found by control id. A child of another class gives null in the
    // dynamic_cast and is caught by the test after the loop.
    for (QWidget* child : platform::ui::ChildWindows(this)) {
        switch (platform::ui::ControlIdOf(child)) {
            case kIdMessage:
                m_pMessage = dynamic_cast<CKXStatic*>(child);
                break;
            case kIdNote:
                m_pNote = dynamic_cast<CKXStatic*>(child);
                break;
            case kIdGrid:
                m_pGrid = dynamic_cast<CKXGrid*>(child);
                break;
            case kIdOk:
                m_pOk = dynamic_cast<CKXButton*>(child);
                break;
            case kIdBack:
                m_pBack = dynamic_cast<CKXButton*>(child);
                break;
            default:
                break;
        }
    }
    if (!m_pMessage || !m_pNote || !m_pGrid || !m_pOk || !m_pBack)
        return false;
    // Connected only after the null test. With this form as the context object, Qt drops the
    // connections when the form is destroyed.
    QObject::connect(m_pOk, &QAbstractButton::clicked, this, [this] { OnOK(); });
    QObject::connect(m_pBack, &QAbstractButton::clicked, this, [this] { OnCancel(); });
    return true;
}

void Scr4002Form::OnInitialUpdate() {
    CKXFormView::OnInitialUpdate();
    ApplyDialogButtonLook(*m_pOk);
    ApplyDialogButtonLook(*m_pBack);
    // Has to come before BandsForMode, the table setup, Fill and SetTextsForMode, which all depend
    // on the mode.
    GetLinkDataItem(kLinkMode4002, m_strMode);

    std::vector<CColorInfo> colors = {
        {kIdMessage, 1, 16, 11, -1, 3, 2}, {kIdNote, 1, 16, 11, -1, 3, 20},
        {kIdOk, 1, 21, -1, -1, 6, 139},    {kIdBack, 1, 21, -1, -1, 91, 139},
        {kIdGrid, 1, -1, -1, -1, 3, 29},
    };
    const std::vector<FormBand> bands = BandsForMode();
    // The colour entries carry places too, so they go in by address to be moved along with the
    // controls.
    CollapseFormBands(*this, bands, &colors);
    if (IsReceipt(m_strMode)) {
        // The receipts lose 100 in all; the rest of it comes off the bottom margin.
        const int32_t cut = bands.empty() ? 0 : bands.front().height;
        // With the template's places the band is 139 - 43 = 96 pixels, so 4 more come off and the
        // form ends at 165 - 100 = 65.
        if (cut < kReceiptShrink)
            ShrinkDesignHeight(kReceiptShrink - cut);
    }
    CCtrlManager::CBorderInfo layout{};
    layout.nCtrlID = kIdGrid;
    layout.left = {1, 0, 1};
    layout.top = {1, 0, 2};
    layout.right = {1, 0, 3};
    layout.bottom = {1, 0, 4};
    // Runs after the cut, so that the places handed over are those of the collapsed form.
    SetControlInfo(colors.data(), static_cast<int32_t>(colors.size()), nullptr, 0, &layout, 1,
                   true);

    m_pGrid->Initialize(1, false, "");
    // Any mode but these three gets no table cells, and Fill writes none for it.
    if (m_strMode == "1" || m_strMode == "2" || m_strMode == "3") {
        tagGridTableInfo& table = m_pGrid->SetGridTableInfo(kTableRows4002, 2);
        table.nRowHeight = kTableRowHeight;
        // The two columns take 130 + 250 = 380 of the grid's 384 pixels.
        for (auto& row : table.ppCells) {
            row[0].nWidth = 130;
            row[1].nWidth = 250;
            for (auto& cell : row)
                cell.nHorzAlign = 0;
        }
    }
    m_pGrid->ApplyGridTableInfo(false);

    Fill();
    // Hidden for every mode first; only the receipts bring the note back, in the place of the
    // table.
    m_pNote->hide();
    if (IsReceipt(m_strMode)) {
        m_pGrid->hide();
        m_pNote->SetWindowText(kCheckNote);
        m_pNote->show();
    }
    SetTextsForMode();
}

std::vector<FormBand> Scr4002Form::BandsForMode() const {
    // Places in the form as designed (before the font scales it); the control manager records
    // the places after the cut, so the font follows them.
    const int32_t buttonTop = m_pOk->y();
    if (m_strMode == "1") {
        // Three of the five rows out of view: the grid's lowest 60 pixels and the form's.
        const int32_t gridBottom = m_pGrid->y() + m_pGrid->height();
        // The grid ends at 29 + 104 = 133, so the band runs from 73 to 133. The grid keeps 44
        // pixels, the buttons move from 139 to 79 and the form is 105 high.
        return {FormBand{gridBottom - kConfirmShrink, kConfirmShrink}};
    }
    if (IsReceipt(m_strMode)) {
        // No table: the buttons come up under the note, and the form is 100 shorter.
        const int32_t top = m_pNote->y() + m_pNote->height() + kButtonGap;
        // The note ends at 20 + 18 = 38, so the buttons go to 43 and the band is 96 high. The max
        // keeps the height from going negative if the buttons already stand higher.
        const int32_t band = std::max(buttonTop - top, 0);
        return {FormBand{top, band}};
    }
    return {};
}

void Scr4002Form::OnLinkDataEvent(const std::string& /*key*/) {
    Fill();
}

void Scr4002Form::Fill() {
    // Starts as null, so a read that sets nothing ends in the return below and the cells keep what
    // they hold.
    void* pointer = nullptr;
    GetLinkDataItemPtr(kLinkRecord4002, pointer);
    // The cast is unchecked: the opener must have stored a pointer to exactly this type, still
    // alive during the call.
    const auto* record = static_cast<const CCashOutResponseInfo*>(pointer);
    if (record == nullptr)
        return;
    {
        // Held for this block only, so the lock is gone before update() asks for the repaint.
        ScopedGridUpdateLock hold(*m_pGrid);
        const auto set = [this](uint32_t row, const char* label, const std::string& value) {
            m_pGrid->SetCellValue(row, 0, label);
            m_pGrid->SetCellValue(row, 1, value);
        };
        // The receipt modes write no cells, as their grid is hidden. In mode "1" rows 2 to 4 stay
        // empty below the cut.
        if (m_strMode == "1") {
            set(0, "出金予定日", record->expectDate);
            set(1, "出金指示額", YenText4002(record->amount));
        } else if (m_strMode == "3") {
            set(0, "出金予定日", record->expectDate);
            set(1, "受渡日", record->deliveryDate);
            set(2, "出金指示番号", record->withdrawalId);
            set(3, "出金指示額", YenText4002(record->amount));
            set(4, "出金指示受付日時", record->acceptDateTime);
        }
        m_pGrid->RedrawBlockColor();
    }
    m_pGrid->update();
}

void Scr4002Form::SetTextsForMode() {
    // A mode outside "1" to "4" matches no branch and keeps the template's texts and both buttons.
    if (m_strMode == "1") {
        m_pMessage->SetWindowText("内容をご確認のうえ、出金指示ボタンを押してください。");
        m_pNote->hide();
        m_pOk->SetWindowText("出金指示");
        m_pBack->SetWindowText("戻る");
    } else if (m_strMode == "3") {
        m_pMessage->SetWindowText("内容をご確認のうえ、取消実行ボタンを押してください。");
        m_pNote->hide();
        m_pOk->SetWindowText("取消実行");
        m_pBack->SetWindowText("戻る");
    } else if (IsReceipt(m_strMode)) {
        m_pMessage->SetWindowText(m_strMode == "2" ? "出金指示を受付ました。"
                                                   : "出金指示の取消を受付ました。");
        m_pNote->SetWindowText(kCheckNote);
        m_pOk->SetWindowText("閉じる");
        // A receipt leaves one way on, the OK button under its new caption. Back is disabled as
        // well as hidden.
        m_pBack->hide();
        m_pBack->setEnabled(false);
    }
}
