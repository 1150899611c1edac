/*
 * Shows a customer's account data in a fixed table filled by three chained requests.
 * OnInitialUpdate builds the labels first and then starts the chain; each reply handler stores its
 * part in m_view and sends the next request, and ShowTable writes all the value cells at the end.
 * Changes reported later enter the same chain partway or stop it after the first step, relying on
 * m_view to still hold the parts not asked for again. All requests go through Send and all
 * outcomes through Good, so failures are shown in one place.
 */
#include "Scr3014Form.h"

#include <QImage>
#include <iterator>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/records/CAccountInfo.h"
#include "KXCommonLib/theme/FontManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "KXGridEx/grid/ScopedGridUpdateLock.h"
#include "platform/ui/DrawingContext.h"
#include "platform/ui/Font.h"
#include "platform/ui/PainterContext.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowOps.h"
#include "tradeagent-api/MappedMessage.h"

namespace {

constexpr const char* kAccountPath3014 = "account/GetAccountInfo";
constexpr const char* kLeveragePath = "account/GetLeverageCourseList";
constexpr const char* kAgreementPath = "login/GetAgreementInfo";
constexpr int kRows = 4;
constexpr int kCols = 4;
// Address column as SetCellValue counts it, from 0; the grid's core counts one higher, see
// MailColumnWidth.
constexpr int kMailColumn = 3;
// What the address column keeps free beside the text.
constexpr int32_t kMailMargin = 6;

}  // namespace

Scr3014Form::Scr3014Form() = default;

Scr3014Form::~Scr3014Form() {
    OnDestroy();
}

platform::ui::DialogTemplate Scr3014Form::Template() {
    platform::ui::DialogTemplate t;
    t.id = 3014;
    t.cx = 566;
    t.cy = 90;
    t.fontFace = "MS UI Gothic";
    t.fontPoints = 6;
    platform::ui::DialogItem grid;
    grid.id = kIdGrid;
    grid.kind = platform::ui::ControlKind::Custom;
    grid.x = 6;
    grid.y = 3;
    grid.cx = 559;
    grid.cy = 83;
    t.items = {grid};
    return t;
}

bool Scr3014Form::CreateForm(QWidget* parent) {
    platform::ui::ControlFactory factory;
    factory.setCreator(kIdGrid, [](QWidget* p, const platform::ui::DialogItem&) -> QWidget* {
        return new CKXGrid(p);
    });
    if (!Create(parent, Template(), factory))
        return false;
    for (QWidget* child : platform::ui::ChildWindows(this)) {
        if (platform::ui::ControlIdOf(child) == kIdGrid)
            m_pGrid = static_cast<CKXGrid*>(child);
    }
    return m_pGrid != nullptr;
}

void Scr3014Form::OnInitialUpdate() {
    CKXFormView::OnInitialUpdate();
    const CColorInfo colors[] = {{kIdGrid, 1, -1, -1, -1, 6, 3}};
    SetControlInfo(colors, static_cast<int32_t>(std::size(colors)), nullptr, 0, nullptr, 0, true);
    m_pGrid->Initialize(1, false, "");
    // The table must exist before the request goes out, since the reply ends in ShowTable, which
    // only writes into existing cells.
    BuildTable();
    RequestAccount(AccountThen::LeverageChain);
}

void Scr3014Form::BuildTable() {
    ScopedGridUpdateLock lock(*m_pGrid);
    static const int kWidths[kCols] = {120, 150, 120, 168};
    static const char* const kLabels[kRows][2] = {
        {"ログインID", "第一メールアドレス"},
        {"お客さま名", "第二メールアドレス"},
        {"個人／法人", "レバレッジコース"},
        {"口座開設日", "説明書確認日時"},
    };
    tagGridTableInfo& table = m_pGrid->SetGridTableInfo(kRows, kCols);
    for (std::size_t r = 0; r < kRows; ++r) {
        for (std::size_t c = 0; c < kCols; ++c) {
            tagGridTableCellInfo& cell = table.ppCells[r][c];
            // Even columns hold labels, odd ones values. c / 2 maps columns 0 and 2 to the label
            // pairs' entries 0 and 1.
            const bool label = c % 2 == 0;
            // Defaults come first, so that the settings below have the last word.
            cell.SetTableDefaults(label);
            cell.bWrapText = false;
            cell.nWidth = kWidths[c];
            if (label)
                cell.szText = kLabels[r][c / 2];
        }
    }
    m_pGrid->ApplyGridTableInfo(false);
}

// Each request carries nothing but its path; the continuation is moved into the pending request
// and runs when the outcome arrives.
void Scr3014Form::Send(const char* path, ReplyContinuation then) {
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageTypeId(path);
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    asyncRequestWith(kxl::RefCountedPtr<kxl::VodavoZeverMessage>(message.get()), std::move(then),
                     true);
}

bool Scr3014Form::Good(const ReplyOutcome& outcome) {
    if (outcome.IsGood())
        return true;
    // A time-out has its own text; other failures go to the global ShowReplyError, which the
    // leading :: selects.
    if (outcome.kind == ReplyKind::Timeout) {
        ShowTimeoutText();
    } else {
        ::ShowReplyError(outcome, [this](const std::string& text) {
            KXMessageBox(GetParentWnd() ? GetParentWnd() : this, text, "", 0);
        });
    }
    return false;
}

void Scr3014Form::RequestAccount(AccountThen then) {
    Send(kAccountPath3014, [this, then](const ReplyOutcome& outcome) {
        // The check must come first: the reply is dereferenced just below and may be relied on
        // only for a good outcome.
        if (!Good(outcome))
            return;
        // Stored at once, even if a later step of the chain fails. The table then still shows the
        // old values while m_view holds the new account, which appears at the next ShowTable.
        m_view.ReadAccount(*outcome.reply);
        // The logged-in account record is shared beyond this form, so it is updated here without
        // waiting for the rest of the chain.
        LoginInfoManager()->GetAccountInfo()->marginGroupId = m_view.marginGroupId;
        if (then == AccountThen::TableOnly)
            ShowTable();
        else
            RequestLeverage();
    });
}

void Scr3014Form::RequestLeverage() {
    Send(kLeveragePath, [this](const ReplyOutcome& outcome) {
        // The && keeps ReadLeverage from touching the reply of a failed outcome. A good reply
        // without a selected course ends the chain with no message.
        if (Good(outcome) && m_view.ReadLeverage(*outcome.reply))
            RequestAgreement();
    });
}

void Scr3014Form::RequestAgreement() {
    Send(kAgreementPath, [this](const ReplyOutcome& outcome) {
        if (!Good(outcome))
            return;
        m_view.ReadAgreement(*outcome.reply);
        ShowTable();
    });
}

void Scr3014Form::OnChangeUserInfo(int32_t kind) {
    // A mail change keeps the course and agreement time already in m_view; a course change keeps
    // the account fields. Other kinds send nothing.
    if (kind == kMailAddressChanged)
        RequestAccount(AccountThen::TableOnly);
    else if (kind == kLeverageCourseChanged)
        RequestLeverage();
}

int32_t Scr3014Form::MailColumnWidth() const {
    // The core's column 4 is the address column 3. A column 168 wide leaves 162 for the text.
    return m_pGrid->core().colWidth(kMailColumn + 1) - kMailMargin;
}

void Scr3014Form::ShowTable() {
    // Addresses are measured in the user's current font, as the table draws them.
    QImage surface(1, 1, QImage::Format_RGB32);
    // The one-pixel image only gives the context something to draw on; nothing is painted, only
    // text widths are taken.
    platform::ui::PainterContext dc(surface);
    const platform::ui::Font* font = FontManager()->GetFontObject(-1);
    // Declared after dc, so the font is released before the context goes. It has to stay selected
    // until both addresses have been measured.
    std::unique_ptr<platform::ui::ScopedFont> selected;
    if (font)
        selected = std::make_unique<platform::ui::ScopedFont>(dc, font->logical());
    const MailTextWidth measure = [&dc](std::string_view text) { return dc.textExtent(text).cx; };
    const int32_t width = MailColumnWidth();

    ScopedGridUpdateLock lock(*m_pGrid);
    // The login id comes from the login data, not from a reply, yet it too appears only once this
    // function runs.
    const std::string left[kRows] = {LoginInfoManager()->GetLoginID(), m_view.customerName,
                                     AccountKindText(m_view.marginGroupId), m_view.openDate};
    const std::string right[kRows] = {MailDisplayText(m_view.firstMail, measure, width),
                                      MailDisplayText(m_view.secondMail, measure, width),
                                      m_view.leverageCourse, m_view.agreementTime};
    for (uint32_t r = 0; r < kRows; ++r)
        m_pGrid->SetCellValue(r, 1, left[r], false, true, true);
    // Column 3 is the one whose width the addresses were cut to; moving them means changing
    // kMailColumn as well.
    for (uint32_t r = 0; r < kRows; ++r)
        m_pGrid->SetCellValue(r, 3, right[r], false, true, true);
}
