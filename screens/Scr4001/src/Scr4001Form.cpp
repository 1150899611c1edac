/*
 * Lets the user enter a withdrawal in yen, or shows the instruction already registered and lets
 * the user cancel it. Opening asks for the limit and then for the list of instructions; the amount
 * found goes into m_strAmount, and Display and PlaceControls choose the layout by whether it is
 * above zero. The buttons open modal dialogs, and OnCloseDialog sends the withdrawal or the
 * cancellation once one is accepted. A good reply opens a result dialog. Failures meet in
 * OnFailure, which asks for the list again when a withdrawal or cancellation may have been carried
 * out without its answer arriving.
 */
#include "Scr4001Form.h"

#include <algorithm>
#include <cstdio>

#include "KXBizManager/margin/MarginStatusFigures.h"
#include "KXBizManager/margin/WithdrawalEntry.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXBizManager/records/CCashOutResponseInfo.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/kit/DialogButtonLook.h"
#include "KXCommonLib/kit/ScopedLinkHandOver.h"
#include "KXCommonLib/reply/ReplyOutcome.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "KXCommonLib/text/KXCommonUtil.h"
#include "KXCommonLib/theme/FontManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "KXGridEx/grid/ScopedGridUpdateLock.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOps.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"

namespace {

using platform::ui::ControlKind;
using platform::ui::DialogItem;
using platform::ui::TemplateItem;
using MessagePtr4001 = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;

constexpr const char* kPathLimit = "asset/GetWithdrawalLimit";
constexpr const char* kPathList = "asset/GetWithdrawalList";
constexpr const char* kPathWithdraw = "asset/RequestFxEWithdrawal";
constexpr const char* kPathCancel = "asset/CancelFxEWithdrawal";
// Names under which OpenCashOutDialog leaves the mode and the record for the dialog it opens.
constexpr const char* kLinkMode4001 = "LINK_CASHOUT_CONFIRM_ACCEPT";
constexpr const char* kLinkRecord4001 = "LINK_CASHOUTRESPONSE_INFO";
constexpr const char* kAmountLabel = "出金指示額";
// Indexes into the theme's colours, not colour values.
constexpr int16_t kLabelColor = 141;
constexpr int16_t kErrorColor = 186;
// The distance between note lines before scaling; RestackNotes multiplies it by the font rate.
constexpr int32_t kNoteStep = 18;
// The notes take the whole width of the form: the substituted Japanese face is wider than the
// one the screen was drawn for, and the longest note just fits.
constexpr int32_t kNoteWidth4001 = Scr4001Form::kTemplateWidth - 2;

// For a request without fields. The result has the base message type, so the requests that set
// fields build their own MappedMessage.
MessagePtr4001 Request4001(const char* path) {
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageTypeId(path);
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    return message;
}

// The first record element of the reply's list field, or null (also without the list).
const kxl::RecordData* FirstListRecord(const kxl::RecordData& record, const std::string& name,
                                       bool* listPresent) {
    // The pointer returned is not counted, and the references held here end on return, so it may
    // be used only while the record itself keeps the element alive.
    const kxl::RefCountedPtr<kxl::FieldValue> field = record.getFieldValue(name);
    *listPresent = field && field->getFieldType() == kxl::FIELD_LIST;
    // Tells a missing list from an empty one: without a list the flag is false, with an empty list
    // it is true and the result is still null.
    if (!*listPresent)
        return nullptr;
    const kxl::ListData& list = field->asList();
    // Null elements and elements that are not records are passed over, not taken as the end of the
    // list.
    for (int32_t i = 0; i < list.getCount(); ++i) {
        const kxl::RefCountedPtr<kxl::FieldValue> element = list.getElement(i);
        if (element && element->getFieldType() == kxl::FIELD_RECORD)
            return &element->asRecord();
    }
    return nullptr;
}

std::string YenText4001(const std::string& digits) {
    return GetCommaString(digits) + " 円";
}

}  // namespace

Scr4001Form::Scr4001Form() = default;
Scr4001Form::~Scr4001Form() = default;

// The places are those of the input layout, except for the registered grid and the headings 12036
// to 12038, which lie over the input grid's area. The two sets are not meant to be seen together:
// Display shows one and hides the other.
platform::ui::DialogTemplate Scr4001Form::Template() {
    platform::ui::DialogTemplate t;
    t.id = kScreenNo;
    t.cx = kTemplateWidth;
    t.cy = kTemplateHeight;
    t.fontFace = "MS UI Gothic";
    t.fontPoints = 6;
    t.items = {
        TemplateItem(kIdInputGrid, ControlKind::Custom, 5, 3, 266, 62, "GRID"),
        TemplateItem(kIdRegisteredGrid, ControlKind::Custom, 5, 68, 266, 102, "GRID"),
        TemplateItem(kIdConfirm, ControlKind::PushButton, 10, 289, 80, 20, "確認"),
        TemplateItem(kIdClear, ControlKind::PushButton, 97, 289, 80, 20, "クリア"),
        TemplateItem(kIdCancel, ControlKind::PushButton, 185, 289, 80, 20, "取消"),
        TemplateItem(12031, ControlKind::Static, 1, 71, kNoteWidth4001, 18,
                     "※同日中に出金指示の内容を変更される場合は、"),
        TemplateItem(12032, ControlKind::Static, 1, 89, kNoteWidth4001, 18,
                     "　一度出金指示を取消した後に再度出金指示を行って"),
        TemplateItem(12033, ControlKind::Static, 1, 107, kNoteWidth4001, 18, "　ください。"),
        TemplateItem(12034, ControlKind::Static, 1, 130, kNoteWidth4001, 18,
                     "※出金予定日とは、実際にお客さまの証券総合取引口"),
        TemplateItem(12035, ControlKind::Static, 1, 148, kNoteWidth4001, 18,
                     "　座に振替を行う予定日です。"),
        TemplateItem(12036, ControlKind::Static, 1, 3, kNoteWidth4001, 18,
                     "下記の内容にて、出金指示受付済です。"),
        TemplateItem(12037, ControlKind::Static, 1, 21, kNoteWidth4001, 18,
                     "出金指示内容を変更される場合は、一度出金指示を"),
        TemplateItem(12038, ControlKind::Static, 1, 39, kNoteWidth4001, 18,
                     "取消した後に再度出金指示を行ってください。"),
    };
    return t;
}

// Returns false when the window, one of the three buttons or one of the two grids is missing.
// Later code relies on this and uses the grids and buttons without asking again.
bool Scr4001Form::CreateForm(QWidget* parent) {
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
    factory.setKindCreator(ControlKind::Custom, [](QWidget* p, const DialogItem&) -> QWidget* {
        return new CKXGrid(p);
    });
    if (!Create(parent, Template(), factory))
        return false;
    for (QWidget* child : platform::ui::ChildWindows(this)) {
        const int32_t id = platform::ui::ControlIdOf(child);
        if (id == kIdInputGrid)
            m_pInputGrid = dynamic_cast<CKXGrid*>(child);
        else if (id == kIdRegisteredGrid)
            m_pRegisteredGrid = dynamic_cast<CKXGrid*>(child);
    }
    // Each button is paired with its handler, so one loop finds, checks and connects them.
    const std::pair<int32_t, void (Scr4001Form::*)()> clicks[] = {
        {kIdConfirm, &Scr4001Form::OnConfirm},
        {kIdClear, &Scr4001Form::OnClear},
        {kIdCancel, &Scr4001Form::OnCancelInstruction},
    };
    for (const auto& [id, handler] : clicks) {
        CKXButton* button = Button(id);
        if (button == nullptr)
            return false;
        // The handler is copied into the lambda: `clicks` ends with this method, and a structured
        // binding cannot be captured by its bare name in C++17.
        QObject::connect(button, &QAbstractButton::clicked, this,
                         [this, handler = handler] { (this->*handler)(); });
    }
    return m_pInputGrid != nullptr && m_pRegisteredGrid != nullptr;
}

// Searches the children on each call and gives null for an unknown id or a control of another
// type. The const_cast is there because ChildWindows takes a non-const window.
CKXButton* Scr4001Form::Button(int32_t id) const {
    for (QWidget* child : platform::ui::ChildWindows(const_cast<Scr4001Form*>(this))) {
        if (platform::ui::ControlIdOf(child) == id)
            return dynamic_cast<CKXButton*>(child);
    }
    return nullptr;
}

// Works like Button. The callers use the result unchecked, so they may pass only ids of labels
// that stand in Template().
CKXStatic* Scr4001Form::Static(int32_t id) const {
    for (QWidget* child : platform::ui::ChildWindows(const_cast<Scr4001Form*>(this))) {
        if (platform::ui::ControlIdOf(child) == id)
            return dynamic_cast<CKXStatic*>(child);
    }
    return nullptr;
}

// --- start-up ------------------------------------------------------------------------------------

void Scr4001Form::OnInitialUpdate() {
    // The base comes first. The controls then get their look, the two tables are described, the
    // note places are recorded, and last the first request goes out, so a reply finds a finished
    // form.
    CKXFormView::OnInitialUpdate();
    for (int32_t id : {kIdConfirm, kIdClear, kIdCancel})
        ApplyDialogButtonLook(*Button(id));

    // The last two numbers of each record repeat the control's x and y from Template(); a change
    // there has to be made here as well.
    const CColorInfo colors[] = {
        {12036, 1, 186, 11, -1, 1, 3},
        {12037, 1, 186, 11, -1, 1, 21},
        {12038, 1, 186, 11, -1, 1, 39},
        {kIdInputGrid, 1, -1, -1, -1, 5, 3},
        {kIdRegisteredGrid, 1, -1, -1, -1, 5, 68},
        {12031, 1, 29, 11, -1, 1, 71},
        {12032, 1, 29, 11, -1, 1, 89},
        {12033, 1, 29, 11, -1, 1, 107},
        {12034, 1, 29, 11, -1, 1, 130},
        {12035, 1, 29, 11, -1, 1, 148},
        {kIdConfirm, 1, 21, -1, -1, 10, 289},
        {kIdClear, 1, 21, -1, -1, 97, 289},
        {kIdCancel, 1, 21, -1, -1, 185, 289},
    };
    SetControlInfo(colors, static_cast<int32_t>(std::size(colors)), nullptr, 0, nullptr, 0, true);

    m_pInputGrid->Initialize(1, false, "");
    {
        // Three rows of label, value and unit. The widths 120 + 125 + 20 make 265, within the
        // grid's 266.
        tagGridTableInfo& table = m_pInputGrid->SetGridTableInfo(3, 3);
        const int widths[] = {120, 125, 20};
        for (auto& row : table.ppCells) {
            for (std::size_t c = 0; c < row.size(); ++c) {
                row[c].nWidth = widths[c];
                row[c].nHorzAlign = c == 0 ? 0 : 2;
            }
        }
        // The date and the limit have no unit cell of their own, so their value takes in the next
        // column too: 125 + 20 = 145, the width of the value column in the registered table.
        for (std::size_t r : {0u, 1u}) {
            table.ppCells[r][1].bCover = true;
            table.ppCells[r][1].nCoverCols = 1;
        }
        // The one cell the user can type in. Its 11 characters are just enough for 99999999999,
        // the upper limit named in OnConfirm's message.
        tagGridTableCellInfo& entry = table.ppCells[2][1];
        entry.wControl = 55001;
        entry.nTextColor = 14;
        entry.nBackColor = 15;
        entry.wMaxLength = 11;
        entry.nInputKind = 1;  // digits only
        entry.nRightStyle = 5;
    }
    m_pInputGrid->ApplyGridTableInfo(false);
    // Without the font object the entry cell simply keeps the grid's font.
    if (const platform::ui::Font* font = FontManager()->GetFontObject(1))
        m_pInputGrid->SetCellFont(2, 1, font->logical());

    m_pRegisteredGrid->Initialize(1, false, "");
    {
        // Five rows of label and value, which Display fills; 120 + 145 gives the same 265 as the
        // input table.
        tagGridTableInfo& table = m_pRegisteredGrid->SetGridTableInfo(5, 2);
        for (auto& row : table.ppCells) {
            row[0].nWidth = 120;
            row[1].nWidth = 145;
            for (auto& cell : row)
                cell.nHorzAlign = 0;
        }
    }
    m_pRegisteredGrid->ApplyGridTableInfo(false);

    {
        // The inner block ends the update lock before update() asks for a repaint.
        ScopedGridUpdateLock hold(*m_pInputGrid);
        m_pInputGrid->SetCellValue(0, 0, "出金予定日");
        m_pInputGrid->SetCellValue(1, 0, "出金可能額");
        m_pInputGrid->SetCellValue(2, 0, kAmountLabel);
        m_pInputGrid->SetCellValue(2, 2, "円");
        m_pInputGrid->RedrawBlockColor();
    }
    m_pInputGrid->update();

    // The form starts in the input layout. The registered one appears only when the list reply
    // brings an amount.
    m_pRegisteredGrid->hide();
    for (int32_t id : {12036, 12037, 12038})
        Static(id)->hide();
    // Taken before RestackNotes can move the notes, because PlaceControls needs these places to
    // bring the input layout back.
    for (int32_t i = 0; i < 5; ++i)
        m_notePlaces[i] = Static(kIdFirstNote + i)->pos();
    // From here on ChangeFont may place controls itself; before this the note places are not
    // known.
    m_bLaidOut = true;
    RequestLimit();
}

// --- requests ------------------------------------------------------------------------------------

void Scr4001Form::RequestLimit() {
    // The first of two steps: the list request needs the expected date from this reply. A failure
    // has no button to give back and nothing was submitted, hence 0 and false.
    asyncRequestWith(
        Request4001(kPathLimit),
        [this](const ReplyOutcome& outcome) {
            if (outcome.IsGood())
                OnLimitReply(outcome.reply);
            else
                OnFailure(outcome, 0, false);
        },
        true);
}

// Asks for yen instructions of status "0" on the expected date. It runs after the limit reply and
// again from OnFailure when the outcome of a submission is unknown.
void Scr4001Form::RequestList() {
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageTypeId(kPathList);
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    message->setFieldValue("currency", std::string("JPY"));
    message->setFieldValue("withdrawalExpectYmdDate", m_strExpectDate);
    // The status filter travels as a list of records, here with a single element, rather than as a
    // plain field.
    kxl::RefCountedPtr<kxl::MappedRecordData> state(new kxl::MappedRecordData());
    state->setFieldValue("withdrawalStatusType", std::string("0"));
    kxl::RefCountedPtr<kxl::ListDataImpl> states(
        new kxl::ListDataImpl(1, "withdrawalStatusTypeList"));
    states->addElement(state.get());
    message->setFieldValue("withdrawalStatusTypeList", states);
    // The false matters: with true, OnFailure would call this method again, and a lasting fault
    // would repeat the request without end.
    asyncRequestWith(
        message,
        [this](const ReplyOutcome& outcome) {
            if (outcome.IsGood())
                OnListReply(outcome.reply);
            else
                OnFailure(outcome, 0, false);
        },
        true);
}

// Sends the amount OnConfirm stored, the same one the confirmation dialog was given, and does not
// read the cell again.
void Scr4001Form::RequestWithdrawal() {
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageTypeId(kPathWithdraw);
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    message->setFieldValue("withdrawalAmount", m_strAmount);
    message->setFieldValue("currency", std::string("JPY"));
    message->setFieldValue("withdrawalExpectYmdDate", m_strExpectDate);
    message->setFieldValue("withdrawalType", std::string("1"));
    message->setFieldValue("tradeChannelType", std::string("6"));
    // OnConfirm disabled the button, so a failure passes its id to have it enabled again. True
    // asks for the list afterwards, since the withdrawal may have been registered all the same.
    asyncRequestWith(
        message,
        [this](const ReplyOutcome& outcome) {
            if (outcome.IsGood())
                OnWithdrawalReply(outcome.reply);
            else
                OnFailure(outcome, kIdConfirm, true);
        },
        true);
}

void Scr4001Form::RequestCancel() {
    // The list holds at most one instruction.
    for (const auto& withdrawal : m_arrWithdrawals) {
        // Id and type both come from the record the list reply brought. With no record stored the
        // loop does not run and nothing is sent.
        kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
        message->header().setMessageTypeId(kPathCancel);
        message->header().setMessageKind(kxl::MESSAGE_REQUEST);
        message->setFieldValue("withdrawalId", withdrawal->withdrawalId);
        message->setFieldValue("withdrawalType", withdrawal->withdrawalType);
        asyncRequestWith(
            message,
            [this](const ReplyOutcome& outcome) {
                if (outcome.IsGood())
                    OnCancelReply();
                else
                    OnFailure(outcome, kIdCancel, true);
            },
            true);
    }
}

// Sorts the outcomes. A cancelled request and a session error end here silently. An Ng reply is a
// real answer, so its text is shown and the list is not asked for. A timeout and other failures
// leave it open what happened: the button is given back and, if something may have gone through,
// the list is asked for.
void Scr4001Form::OnFailure(const ReplyOutcome& outcome, int32_t buttonId,
                            bool mayHaveGoneThrough) {
    if (outcome.kind == ReplyKind::Canceled)
        return;
    if (outcome.kind == ReplyKind::Ng) {
        // An error reply without status, code or text is no error to show.
        if (outcome.status.empty() && outcome.code.empty() && outcome.text.empty())
            return;
        // An id of 0 stands for a request that no button started.
        if (buttonId != 0)
            EnableButton(buttonId, true);
        ShowMessage(ReplyErrorText(outcome.code, outcome.text));
        return;
    }
    if (outcome.kind == ReplyKind::SessionError)
        return;
    // There is no return here on purpose: after the text a timeout still has to enable the button
    // and may have to ask for the list.
    if (outcome.kind == ReplyKind::Timeout)
        ShowTimeoutText();
    if (outcome.kind == ReplyKind::AgentError && outcome.error.getErrorCode() == 302 &&
        outcome.error.getUserInfo("redirect-location").get() != nullptr)
        return;  // the maintenance notice: the screen stays as it is
    // This holds only until the list arrives; Display then sets the three buttons to suit the
    // layout.
    if (buttonId != 0)
        EnableButton(buttonId, true);
    // The request may have been carried out although its answer was lost: what the gateway holds
    // now decides the layout, so a registered instruction is shown instead of being offered for
    // a second time.
    if (mayHaveGoneThrough)
        RequestList();
}

// --- replies -------------------------------------------------------------------------------------

void Scr4001Form::OnLimitReply(const MessagePtr4001& reply) {
    // Both values have to be stored before RequestList runs: the date is one of its fields, and
    // Display shows the limit and the date once the list is in.
    m_strLimit = CutAtPoint(GetStringValue(reply, "withdrawableLimit"));
    m_strExpectDate = GetStringValue(reply, "withdrawalExpectYmdDate");
    RequestList();
}

// Only the first record of the list is kept. An empty list goes on with amount 0 and so leads to
// the input layout; a reply without the list field changes neither the amount nor the layout.
void Scr4001Form::OnListReply(const MessagePtr4001& reply) {
    m_arrWithdrawals.clear();
    bool listPresent = false;
    const kxl::RecordData* first = FirstListRecord(*reply, "withdrawalList", &listPresent);
    if (!listPresent)
        return;
    int64_t amount = 0;
    if (first != nullptr) {
        auto record = std::make_unique<CWithdrawalData>();
        record->withdrawalId = GetStringValue(*first, "withdrawalId");
        record->withdrawalStatusType = GetStringValue(*first, "withdrawalStatusType");
        record->withdrawalAmount = GetStringValue(*first, "withdrawalAmount");
        record->withdrawalAcceptDatetime = GetStringValue(*first, "withdrawalAcceptDatetime");
        record->withdrawalExpectYmdDate = GetStringValue(*first, "withdrawalExpectYmdDate");
        record->withdrawDuePlus1Date = GetStringValue(*first, "withdrawDuePlus1Date");
        record->withdrawalType = GetStringValue(*first, "withdrawalType");
        // Read before the move on the next line, which leaves `record` empty.
        amount = RegisteredWithdrawalAmount(record->withdrawalAmount);
        m_arrWithdrawals.push_back(std::move(record));
    }
    // This is what decides the layout, as IsRegistered looks at m_strAmount alone. It also
    // replaces an amount the user had confirmed, so the gateway's answer prevails.
    m_strAmount = WholeAmountText(amount);
    Display();
}

// Even a good reply can carry a refusal: a result status other than "0", or none, gives the button
// back and shows message 9001 without opening the result dialog.
void Scr4001Form::OnWithdrawalReply(const MessagePtr4001& reply) {
    if (GetStringValue(reply, "withdrawalAmountResultStatus") != "0") {
        EnableButton(kIdConfirm, true);
        ShowMessage(MasterManager()->GetErrorMessage("9001"));
        return;
    }
    CCashOutResponseInfo record;
    record.withdrawalId = GetStringValue(reply, "withdrawalId");
    const CKXDateTime now = MasterManager()->GetServerTime();
    char date[32];
    // The day of acceptance comes from the server's clock, as in "2024/03/04" for 4 March 2024.
    std::snprintf(date, sizeof date, "%d/%02d/%02d", now.GetYear(), now.GetMonth(), now.GetDay());
    record.acceptDateTime = date;
    record.amount = m_strAmount;
    record.expectDate = GetDateString(m_strExpectDate);
    // The new margin figures are asked for before the dialog opens, because the modal dialog would
    // hold this method up until it is closed.
    PositionManager()->RequestMarginInfoData(true);
    OpenCashOutDialog("4004", "2", record);
}

// The record gets its own copy of the amount, so m_strAmount can be cleared once the dialog has
// closed. OnClear then empties the entry cell and takes any error mark off the label.
void Scr4001Form::OnCancelReply() {
    CCashOutResponseInfo record;
    record.amount = m_strAmount;
    PositionManager()->RequestMarginInfoData(true);
    OpenCashOutDialog("4006", "4", record);
    m_strAmount.clear();
    OnClear();
}

// --- layouts -------------------------------------------------------------------------------------

bool Scr4001Form::IsRegistered() const {
    // The layout has no flag of its own; it follows from the amount. Code that changes m_strAmount
    // therefore also changes what PlaceControls does next.
    return ReadWholeAmount(m_strAmount) > 0;
}

// Brings the form into the layout that fits m_strAmount: tables, headings, places and buttons.
// Registered, the cancel button alone is enabled; otherwise confirm and clear are.
void Scr4001Form::Display() {
    if (IsRegistered()) {
        m_pInputGrid->hide();
        for (int32_t id : {12036, 12037, 12038})
            Static(id)->show();
        m_pRegisteredGrid->show();
        {
            ScopedGridUpdateLock hold(*m_pRegisteredGrid);
            const char* labels[] = {"出金予定日", "受渡日", "出金指示番号", kAmountLabel,
                                    "出金指示受付日時"};
            for (uint32_t row = 0; row < 5; ++row)
                m_pRegisteredGrid->SetCellValue(row, 0, labels[row]);
            // The labels are written in any case, the values only when a record is there.
            if (!m_arrWithdrawals.empty()) {
                const CWithdrawalData& w = *m_arrWithdrawals.front();
                // OnCancelInstruction reads these cells back by row (0, 1, 2 and 4), so the two
                // methods have to keep the same order.
                m_pRegisteredGrid->SetCellValue(0, 1, GetDateString(w.withdrawDuePlus1Date));
                m_pRegisteredGrid->SetCellValue(1, 1, GetDateString(w.withdrawalExpectYmdDate));
                m_pRegisteredGrid->SetCellValue(2, 1, w.withdrawalId);
                m_pRegisteredGrid->SetCellValue(3, 1, YenText4001(m_strAmount));
                m_pRegisteredGrid->SetCellValue(4, 1,
                                                GetDateTimeString(w.withdrawalAcceptDatetime));
            }
            m_pRegisteredGrid->RedrawBlockColor();
        }
        m_pRegisteredGrid->update();
        PlaceControls();
        EnableButton(kIdConfirm, false);
        EnableButton(kIdClear, false);
        EnableButton(kIdCancel, true);
        return;
    }
    // The input layout (also after an instruction went away while the screen was open).
    m_pRegisteredGrid->hide();
    for (int32_t id : {12036, 12037, 12038})
        Static(id)->hide();
    // The table is shown before it is filled, and the lock holds the drawing back until its cells
    // are written.
    m_pInputGrid->show();
    {
        ScopedGridUpdateLock hold(*m_pInputGrid);
        m_pInputGrid->SetCellValue(0, 0, "出金予定日");
        m_pInputGrid->SetCellValue(0, 1, GetDateString(m_strExpectDate));
        m_pInputGrid->SetCellValue(1, 0, "出金可能額");
        m_pInputGrid->SetCellValue(1, 1, YenText4001(m_strLimit));
        m_pInputGrid->SetCellValue(2, 0, kAmountLabel);
        // Replaces whatever the user had typed with the amount from the list reply.
        m_pInputGrid->SetCellValue(2, 1, m_strAmount);
        m_pInputGrid->SetCellValue(2, 2, "円");
        m_pInputGrid->RedrawBlockColor();
    }
    m_pInputGrid->update();
    PlaceControls();
    EnableButton(kIdConfirm, true);
    EnableButton(kIdClear, true);
    EnableButton(kIdCancel, false);
}

// Arranges the notes and sizes the frame for the current layout. Display calls it after a list
// reply and ChangeFont after a new font, so it has to give the same result when run twice.
void Scr4001Form::PlaceControls() {
    const platform::ui::Rect design = GetDesignRect();
    if (IsRegistered()) {
        RestackNotes();
        // The whole form again: an instruction found after the input layout had shortened the
        // frame (a withdrawal whose answer was lost) needs the notes and buttons below it.
        ChangeParentSize(platform::ui::Rect{0, 0, design.width(), design.height()});
        return;
    }
    // RestackNotes may have moved the notes below the registered table, so they first go back to
    // the recorded places; the button row is measured from the last of them.
    for (int32_t i = 0; i < 5; ++i)
        Static(kIdFirstNote + i)->move(m_notePlaces[i]);
    const QWidget* lastNote = Static(12035);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1, and 10 is the gap. A
    // note at 148 with height 18 has its bottom at 165, so the buttons go to 176.
    const int32_t top = lastNote->geometry().bottom() + 1 + 10;
    for (int32_t id : {kIdConfirm, kIdClear, kIdCancel}) {
        CKXButton* button = Button(id);
        button->move(button->x(), top);
    }
    // The input layout has no registered table: the frame's client area loses its height.
    ChangeParentSize(platform::ui::Rect{0, 0, design.width(), design.height() - 110});
}

// Stacks the five notes below the registered table. At rate 1, with the table at 68 and 102 high,
// the first goes to 169 + 1 + 5 = 175 and the others to 193, 211, 234 and 252.
void Scr4001Form::RestackNotes() {
    const double rate = FontManager()->GetFontRate(-1);
    const CKXGrid* table = m_pRegisteredGrid;
    const int32_t left = Static(kIdFirstNote)->x();
    // y stays a double and is cut to whole pixels only for the move, so fractions do not add up:
    // with steps of 22.5 from 175 the notes stand at 175, 197 and 220. The qualified call asks for
    // the widget's own rectangle.
    double y = table->QWidget::geometry().bottom() + 1 + 5;
    // The fourth step has 5 more because a new note begins there; lines one to three belong
    // together, as do four and five.
    const double steps[] = {0, kNoteStep * rate, kNoteStep * rate, kNoteStep * rate + 5,
                            kNoteStep * rate};
    for (int32_t i = 0; i < 5; ++i) {
        y += steps[i];
        Static(kIdFirstNote + i)->move(left, static_cast<int32_t>(y));
    }
}

void Scr4001Form::ChangeFont(int32_t entry, bool scale) {
    // Has to come first, since the note places are read back below from the layout the base has
    // just made.
    CKXFormView::ChangeFont(entry, scale);
    if (!m_bLaidOut)
        return;
    // The base laid every control out from the template at the new font, the notes where the
    // input layout has them; the layout shown is placed again on that, as when it was first shown.
    for (int32_t i = 0; i < 5; ++i)
        m_notePlaces[i] = Static(kIdFirstNote + i)->pos();
    PlaceControls();
}

// --- buttons and dialogs -------------------------------------------------------------------------

void Scr4001Form::SetAmountLabel(bool error) {
    // The colour is the label cell's theme index in the table's description, so a theme change
    // draws it in the new theme's colour.
    tagGridTableCellInfo& label = m_pInputGrid->GetGridTableInfo().ppCells[2][0];
    const int wanted = error ? kErrorColor : kLabelColor;
    // The table is applied again only when the colour really changes; the text is written each
    // time.
    if (label.nTextColor != wanted) {
        label.nTextColor = wanted;
        m_pInputGrid->ApplyGridTableInfo(true);
    }
    // The star marks the error in the text as well, so it does not rest on the colour alone.
    m_pInputGrid->SetCellValue(2, 0, error ? std::string(kAmountLabel) + "*" : kAmountLabel);
    m_pInputGrid->update();
}

// Gives the theme index from the table's description, such as 186 for an error, not the colour
// drawn.
int Scr4001Form::AmountLabelColor() const {
    return m_pInputGrid->GetGridTableInfo().ppCells[2][0].nTextColor;
}

// Checks the entry and gathers the faults into one message. Only an entry without faults is stored
// in m_strAmount and passed to the confirmation dialog; the withdrawal itself is sent from
// OnCloseDialog.
void Scr4001Form::OnConfirm() {
    const std::string entry = m_pInputGrid->GetCellValue(2, 1);
    const WithdrawalEntryFaults faults = CheckWithdrawalEntry(entry);
    std::string errors;
    if (faults.hasPoint)
        errors += MasterManager()->GetErrorMessage("7012", kAmountLabel) + "\n";
    if (faults.outOfRange) {
        errors +=
            MasterManager()->GetErrorMessage("7007", kAmountLabel, "1", "99,999,999,999") + "\n";
        SetAmountLabel(true);
    }
    if (!errors.empty()) {
        ShowMessage(errors);
        return;
    }
    // An earlier error mark goes away once an entry passes.
    SetAmountLabel(false);
    m_strAmount = entry;
    CCashOutResponseInfo record;
    record.amount = m_strAmount;
    record.expectDate = m_pInputGrid->GetCellValue(0, 1);
    // Disabled before the dialog opens: OnCloseDialog enables it again when the user declines, and
    // disabling it afterwards could undo that.
    EnableButton(kIdConfirm, false);
    OpenCashOutDialog("4002", "1", record);
}

// Empties the cell and the error mark but leaves m_strAmount alone; OnCancelReply clears that
// itself.
void Scr4001Form::OnClear() {
    SetAmountLabel(false);
    m_pInputGrid->SetCellValue(2, 1, "");
    m_pInputGrid->update();
}

// Passes on the dates and the id as the table shows them, already formatted by Display. The amount
// comes from m_strAmount instead, because its cell also holds the yen sign.
void Scr4001Form::OnCancelInstruction() {
    CCashOutResponseInfo record;
    record.withdrawalId = m_pRegisteredGrid->GetCellValue(2, 1);
    record.acceptDateTime = m_pRegisteredGrid->GetCellValue(4, 1);
    record.amount = m_strAmount;
    record.expectDate = m_pRegisteredGrid->GetCellValue(0, 1);
    record.deliveryDate = m_pRegisteredGrid->GetCellValue(1, 1);
    EnableButton(kIdCancel, false);
    OpenCashOutDialog("4005", "3", record);
}

// The callers pair screen and mode: 4002 with "1", 4004 with "2", 4005 with "3" and 4006 with "4".
// OnCloseDialog tells the dialogs apart by the same screen numbers.
void Scr4001Form::OpenCashOutDialog(const char* screenNo, const char* mode,
                                    const CCashOutResponseInfo& record) {
    // The dialog is modal and reads the mode and the record while it opens: the record lives on
    // this frame until OpenDialog returns, and the guards withdraw both from the link store then.
    ScopedLinkText modeItem(*this, kLinkMode4001, mode);
    // Both guards need names: an unnamed one would end with its own statement, before the dialog
    // opens. The const_cast is needed because the hand-over takes a non-const pointer.
    ScopedLinkHandOver handOver(*this, kLinkRecord4001, const_cast<CCashOutResponseInfo*>(&record));
    OpenDialog(screenNo, "", kDialogCentredInWorkArea);
}

// Result 1 counts as acceptance. After 4002 and 4005 it sends the request, and another result
// gives back the button disabled before the dialog opened. After the result dialogs 4004 and 4006
// it closes the frame.
void Scr4001Form::OnCloseDialog(const std::string& screenNo, int32_t result) {
    if (screenNo == "4002") {
        if (result == 1)
            RequestWithdrawal();
        else
            EnableButton(kIdConfirm, true);
    } else if (screenNo == "4005") {
        if (result == 1)
            RequestCancel();
        else
            EnableButton(kIdCancel, true);
    } else if (screenNo == "4004" || screenNo == "4006") {
        if (result == 1) {
            // The close is queued, not called: OnCancelReply still has members to clear after its
            // dialog returns, and closing the frame at once could take the form away beneath it. A
            // form without a separate frame is left open.
            QWidget* frame = GetParentWnd();
            if (frame != nullptr && frame != this)
                QMetaObject::invokeMethod(frame, "close", Qt::QueuedConnection);
        }
    }
}

// --- helpers -------------------------------------------------------------------------------------

void Scr4001Form::EnableButton(int32_t id, bool enable) {
    // An id without a button is ignored.
    if (CKXButton* button = Button(id))
        button->setEnabled(enable);
}

void Scr4001Form::ShowMessage(const std::string& text) {
    KXMessageBox(GetParentWnd(), text, std::string(), 0);
}
