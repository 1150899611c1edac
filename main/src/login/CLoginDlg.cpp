/*
 * Shows the login window, sends the login request and decides from the answer whether the program
 * may go on. InitDialog fills the window from the settings files and registers as listener;
 * OnLogin checks the input and sends the request, whose outcome arrives in onReply, onTimeout or
 * onError. A successful reply may first lead through the agreement or unread documents, then posts
 * WM_KX_LOGIN_FINISHED to the dialog's own message window, and OnLoginFinished saves the settings
 * and ends the dialog. m_bEnded and m_bListening keep the ending and the listener removal from
 * happening twice.
 */
#include "login/CLoginDlg.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/controls/CHtmlCtrl.h"
#include "KXCommonLib/msgbox/CKXMsgDlg.h"
#include "KXCommonLib/theme/FontManager.h"
#include "agreement/AgreeDocDlg.h"
#include "dialogs/ConnSettingDlg.h"
#include "dialogs/WebLink.h"
#include "frame/ShellMessages.h"
#include "login/LoginInputCheck.h"
#include "login/SavedPasswordStore.h"
#include "platform/core/AppPath.h"
#include "platform/core/Files.h"
#include "platform/core/IniFile.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FontCache.h"
#include "tradeagent-api/ListData.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/StringData.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "varenda-tradeagent/CommonGwVodavoZever.h"
#include "varenda-tradeagent/DaruNewsService.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"

namespace {

// The dialog's client size: 815 x 561 dialog units of 9-point MS UI Gothic.
constexpr int kWidth = 815 * 6 / 4;
// Integer division drops the half pixel in both directions: 4890 / 4 gives a width of 1222 and
// 6732 / 8 a height of 841.
constexpr int kHeight = 561 * 12 / 8;
// A press at most this far below the top (and left of the close button) moves the window.
constexpr int kDragBandHeight = 45;
// Local panel pages are small documents; anything larger is not shown.
constexpr std::size_t kPanelFileMaxBytes = 256 * 1024;

const QColor kFrameGrey(0xC4, 0xC4, 0xC4);
const QColor kAccent(0x1F, 0x3A, 0x6E);

std::string ConfigPath(std::string_view name) {
    return platform::JoinPath(platform::GetAppPath(), platform::kConfigFolder, name);
}
std::string DataPath(std::string_view name) {
    return platform::JoinPath(platform::GetAppPath(), platform::kDataFolder, name);
}

// Takes the themed font from the font manager and falls back to 9-point MS UI Gothic when the
// manager has no such font, so callers get a usable font either way.
QFont EntryFont(bool bold) {
    const platform::ui::Font* font =
        bold ? FontManager()->GetBoldFontObject(2) : FontManager()->GetFontObject(2);
    if (font != nullptr) {
        return platform::ui::ResolveFont(font->logical()).font;
    }
    QFont fallback =
        platform::ui::ResolveFont(platform::ui::LogicalFont::fromPoints("MS UI Gothic", 9)).font;
    fallback.setBold(bold);
    return fallback;
}

QLabel* Label(QWidget* parent, const char* text, const QRect& rect, const QFont& font) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setGeometry(rect);
    label->setFont(font);
    label->setStyleSheet("color: black; background: transparent;");
    return label;
}

QPushButton* LinkButton(QWidget* parent, const char* text, const QRect& rect, const QFont& font) {
    auto* link = new QPushButton(QString::fromUtf8(text), parent);
    link->setGeometry(rect);
    link->setFont(font);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(
        "QPushButton { color: #0645ad; text-decoration: underline; border: none; "
        "background: transparent; text-align: left; padding: 0; }");
    return link;
}

QCheckBox* CheckBox(QWidget* parent, const QRect& rect) {
    auto* box = new QCheckBox(parent);
    box->setGeometry(rect);
    box->setStyleSheet("QCheckBox { background: white; color: black; }");
    return box;
}

// The text of a body field of a message; empty when absent.
std::string Field(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& message,
                  const std::string& name) {
    return GetStringValue(message, name, true);
}

// Runs a dialog through the next runner after giving its Cancel button another caption.
class RelabelCancelRunner final : public platform::ui::ModalRunner {
public:
    RelabelCancelRunner(platform::ui::ModalRunner& next, QString caption)
        : next_(next), caption_(std::move(caption)) {}
    int32_t run(QDialog& dialog) override {
        // Only a CKXMsgDlg that has a cancel button is relabelled; another dialog started while
        // this runner is installed passes through unchanged.
        if (auto* box = dynamic_cast<CKXMsgDlg*>(&dialog); box && box->cancelButton()) {
            box->cancelButton()->setText(caption_);
        }
        return next_.run(dialog);
    }

private:
    // Held by reference, so the next runner has to outlive this object.
    platform::ui::ModalRunner& next_;
    QString caption_;
};

}  // namespace

int32_t AskReadDocumentsOrLater(QWidget* owner, const std::string& text) {
    // Without a text no box is shown and the answer counts as "later".
    if (text.empty()) {
        return platform::ui::kIdCancelButton;
    }
    CKXMsgDlg box(owner, "", text, 1);
    // The current runner is fetched before the scope below installs the new one; fetched
    // afterwards, the relabelling runner would be handed itself and call itself without end.
    RelabelCancelRunner relabel(platform::ui::CurrentModalRunner(),
                                QString::fromUtf8(kLaterButtonCaption));
    const platform::ui::ScopedModalRunner scope(relabel);
    return box.DoModal();
}

CLoginDlg::CLoginDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_wnd([this](platform::Message& m) -> platform::MessageResult {
          if (m.message == WM_KX_LOGIN_FINISHED) {
              OnLoginFinished(m.wParam == 1);
          }
          return 0;
      }) {
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(false);
    BuildControls();
}

// Both steps keep callbacks from reaching a destroyed object: the listener registration goes
// first, then the requests still open with this dialog as their handler.
CLoginDlg::~CLoginDlg() {
    RemoveListener();
    VodavoZeverWnd()->cancelAsyncRequestsByHandler(this);
}

// Positions are fixed pixels inside the 1222 x 841 window. The input controls are offset from x =
// 440, the left edge of the frame that paintEvent draws with its own numbers, so moving one means
// changing the other.
void CLoginDlg::BuildControls() {
    const QFont font = EntryFont(false);

    m_pClose = new QPushButton(QString::fromUtf8("閉じる"), this);
    m_pClose->setGeometry(kWidth - 20 - 57, 14, 57, 19);
    m_pClose->setFont(font);
    m_pClose->setStyleSheet(
        "QPushButton { color: white; background: #5a6477; border: none; }"
        "QPushButton:hover { background: #6d788d; }");
    connect(m_pClose, &QPushButton::clicked, this, [this] { OnClose(); });

    // The input area: its frame is painted (paintEvent) around these controls.
    const int x = 440;
    Label(this, "ログインＩＤ：", QRect(x + 20, 150, 110, 22), font);
    m_pIdEdit = new QLineEdit(this);
    m_pIdEdit->setGeometry(x + 135, 148, 150, 24);
    m_pIdEdit->setFont(font);
    m_pIdEdit->setMaxLength(static_cast<int>(kLoginIdLength));
    m_pSaveId = CheckBox(this, QRect(x + 295, 152, 18, 18));
    Label(this, "保存", QRect(x + 315, 150, 40, 22), font);

    Label(this, "パスワード：", QRect(x + 20, 190, 110, 22), font);
    m_pPasswordEdit = new QLineEdit(this);
    m_pPasswordEdit->setGeometry(x + 135, 188, 150, 24);
    m_pPasswordEdit->setFont(font);
    m_pPasswordEdit->setMaxLength(static_cast<int>(kPasswordMaxLength));
    m_pPasswordEdit->setEchoMode(QLineEdit::Password);
    m_pSavePassword = CheckBox(this, QRect(x + 295, 192, 18, 18));
    Label(this, "保存", QRect(x + 315, 190, 40, 22), font);

    m_pShowPassword = CheckBox(this, QRect(x + 135, 222, 18, 18));
    Label(this, "パスワード表示", QRect(x + 155, 220, 120, 22), font);
    connect(m_pShowPassword, &QCheckBox::toggled, this, [this] { OnShowPassword(); });

    m_pLogin = new QPushButton(QString::fromUtf8("ログイン"), this);
    m_pLogin->setGeometry(x + 75, 262, 220, 44);
    m_pLogin->setFont(EntryFont(true));
    m_pLogin->setDefault(true);
    m_pLogin->setStyleSheet(
        "QPushButton { color: white; background: #1f3a6e; border: none; border-radius: 4px; }"
        "QPushButton:hover { background: #2c4f92; }"
        "QPushButton:pressed { background: #162a50; }"
        "QPushButton:disabled { color: #d0d4dc; background: #8a96ad; }");
    connect(m_pLogin, &QPushButton::clicked, this, [this] { OnLogin(); });

    m_pConnSetting = LinkButton(this, "接続設定", QRect(x + 20, 326, 80, 20), font);
    connect(m_pConnSetting, &QPushButton::clicked, this, [this] { OnConnSetting(); });
    Label(this, "※ログインID、パスワードをお忘れの方は", QRect(x + 20, 356, 212, 20), font);
    m_pForgot = LinkButton(this, "こちら", QRect(x + 232, 356, 50, 20), font);
    m_pForgot->setToolTip(QString());
    connect(m_pForgot, &QPushButton::clicked, this, [this] { OpenWebLink(m_strForgotUrl); });

    m_pPanelA = new CHtmlCtrl(this);
    m_pPanelA->setGeometry(20, 110, 400, kHeight - 110 - 80);
    m_pPanelB = new CHtmlCtrl(this);
    // The right panel starts at 820, where the 380 pixel wide input frame ends, and is 1222 - 820
    // - 20 = 382 pixels wide.
    m_pPanelB->setGeometry(x + 380, 110, kWidth - (x + 380) - 20, kHeight - 110 - 80);
    for (CHtmlCtrl* panel : {m_pPanelA, m_pPanelB}) {
        panel->setFrameShape(QFrame::NoFrame);
        panel->SetHideContextMenu(1);
    }

    const QFont& footer = font;
    Label(this, "クオルヴェクスZentiq  外国為替証拠金取引", QRect(20, kHeight - 56, 600, 18),
          footer);
    Label(this, "Copyright (C) VarendaVuzadi Securities Co., Ltd. All rights reserved.",
          QRect(20, kHeight - 34, 600, 18), footer);
}

// Looks up a file name under the given key in URL.ini and shows that file in the panel. A missing
// setting, an unreadable, oversized or empty file leaves the panel as it was, without a message,
// so the login does not depend on these pages.
void CLoginDlg::LoadPanel(CHtmlCtrl* panel, const char* key) {
    const platform::IniFile urls(DataPath("URL.ini"));
    const std::string name = urls.GetString("LOGIN_URL", key, "");
    // The setting names a file of the Data folder, nothing outside it.
    if (name.empty() || !platform::IsSafePathComponent(name)) {
        return;
    }
    const platform::Result<std::string> html =
        platform::ReadFileLimited(DataPath(name), kPanelFileMaxBytes);
    if (!html || html->empty()) {
        return;
    }
    panel->SetHTML(*html);
}

// Prepares pages, listener and position first, then the saved input. The focus goes to the id
// field when saving is off, to the password field when it is on, and to the login button when a
// saved password was found too. DoModal does not use the return value.
bool CLoginDlg::InitDialog() {
    const platform::IniFile urls(DataPath("URL.ini"));
    m_strForgotUrl = urls.GetString("LOGIN_URL", "03", "");
    LoadPanel(m_pPanelA, "01");
    LoadPanel(m_pPanelB, "02");

    if (kxl::VodavoZever* agent = Agent()) {
        agent->addVodavoZeverListener(this);
        // Set only after a registration took place, so RemoveListener takes back exactly what was
        // added here.
        m_bListening = true;
    }
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    const platform::IniFile commInfo(ConfigPath("CommInfo.ini"));
    // With SAVE at 0 the method ends here, so a stored password is not read back either: it is
    // restored only together with the id setting.
    if (commInfo.GetInt("LOGIN", "SAVE", 0) == 0) {
        m_pIdEdit->setFocus();
        return true;
    }
    // The saved id names the user's folder later on: only a plain id of the login form is
    // taken back.
    const std::string savedId = commInfo.GetString("LOGIN", "ID", "");
    if (platform::IsSafePathComponent(savedId) && savedId.size() <= kLoginIdLength) {
        m_pIdEdit->setText(QString::fromStdString(savedId));
    }
    m_pPasswordEdit->setFocus();
    m_pSaveId->setChecked(true);
    if (const std::optional<std::string> password = ReadSavedPassword()) {
        m_pPasswordEdit->setText(QString::fromStdString(*password));
        m_pSavePassword->setChecked(true);
        m_pLogin->setFocus();
        return false;
    }
    return true;
}

int32_t CLoginDlg::DoModal() {
    // Cleared before the run, because OnClose and OnLoginFinished do nothing while it is set.
    m_bEnded = false;
    InitDialog();
    return platform::ui::CurrentModalRunner().run(*this);
}

std::string CLoginDlg::Message(const std::string& code, const std::string& argument) const {
    if (argument.empty()) {
        return MasterManager()->GetErrorMessage(code);
    }
    return MasterManager()->GetErrorMessage(code, argument);
}

// Checks the trimmed input and sends the login request; the outcome comes later through the
// callbacks. A refused input shows either the error's own text or the master manager's message for
// its code, and sends nothing.
void CLoginDlg::OnLogin() {
    const std::string id = TrimLoginText(m_pIdEdit->text().toStdString());
    const std::string password = TrimLoginText(m_pPasswordEdit->text().toStdString());
    if (const std::optional<LoginInputError> error = CheckLoginInput(id, password)) {
        const std::string text =
            error->text.empty() ? Message(error->code, error->argument) : error->text;
        KXMessageBoxEx(this, text, "", 0);
        return;
    }
    // The id is kept as it was sent, and SaveIdSetting writes this value even if the field has
    // been edited since.
    m_strLoginId = id;
    m_strPassword = password;
    // Keeps a second click from sending another request while one is open; the reply, timeout and
    // error callbacks enable the button again.
    m_pLogin->setEnabled(false);

    kxl::RefCountedPtr<kxl::MappedMessage> request(new kxl::MappedMessage());
    request->header().setMessageTypeId("login/Login");
    request->header().setMessageKind(kxl::MESSAGE_REQUEST);
    request->setFieldValue("loginId", id);
    request->setFieldValue("password", password);
    request->setFieldValue("loginUserType", "0");
    request->setFieldValue("passwordType", "0");
    request->setFieldValue("loginChannel", "6");
    // Passing this as the handler routes the callbacks here and lets the destructor cancel the
    // request by handler.
    asyncRequest(kxl::RefCountedPtr<kxl::VodavoZeverMessage>(request.get()), this, nullptr, true);
}

// Sorts the reply into three cases: a refusal, which shows its message and leaves the window open;
// a success with the agreement still to be given; and a success with at most unread documents.
// Both successful cases post the result instead of ending the dialog here, so it closes from the
// message loop after this callback has returned.
void CLoginDlg::onReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply,
                        const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request, void* user) {
    CVodavoZeverWnd::onReply(reply, request, user);
    m_pLogin->setEnabled(true);

    std::string status;
    std::string code;
    std::string message;
    GetMessageStatusAndErrorInfoAndClientMessageId(reply, status, code, message, "EXCEPTION");
    if (status != kxl::VarendaVuzadiFxConstants::RESPONSE_STATUS_OK) {
        // A reply with neither status, code nor message offers nothing to show, so no empty box
        // appears.
        if (status.empty() && code.empty() && message.empty()) {
            return;
        }
        KXMessageBoxEx(this, message, "", 0);
        return;
    }

    if (const auto stamp = reply->header().getFieldValue("responseDateTime")) {
        // Kept as text in the form that CServerClock::Start parses.
        m_strResponseDateTime = stamp->toString();
    }
    const platform::WindowHandle self = m_wnd.handle();
    // Only an explicit "0" asks for the agreement; Field returns an empty string for an absent
    // field, which counts as agreed.
    if (Field(reply, "hasAgreed") == "0") {
        bool complete = false;
        if (KXMessageBoxEx(this, Message("15043"), "", 1) == platform::ui::kIdOkButton) {
            AgreeDocDlg agreement(this);
            agreement.m_bLater = false;
            // Here m_bLater works as a result: it goes in as false, and the agreement is complete
            // only if the dialog ended with OK and has set it to true.
            complete = agreement.DoModal() == platform::ui::kIdOkButton && agreement.m_bLater;
        }
        // A posted 0 is ignored by OnLoginFinished, so after an incomplete agreement the login
        // window stays open for another attempt.
        platform::PostWindowMessage(self, WM_KX_LOGIN_FINISHED, complete ? 1 : 0, 0);
        return;
    }
    const auto documents = reply->getFieldValue("unreadDocumentList");
    // An absent field or one of another type gives a null list and is treated like an empty one:
    // no unread documents.
    const auto* list = dynamic_cast<const kxl::ListData*>(documents.get());
    if (list != nullptr && list->getCount() > 0) {
        // The box offers reading the documents now or later; its second button says so.
        if (AskReadDocumentsOrLater(this, Message("15043")) == platform::ui::kIdOkButton) {
            AgreeDocDlg agreement(this);
            agreement.m_bLater = true;
            agreement.DoModal();
        }
    }
    // Reached whether the documents were read, put off or absent; unlike the agreement, they do
    // not hold up the login.
    platform::PostWindowMessage(self, WM_KX_LOGIN_FINISHED, 1, 0);
}

void CLoginDlg::onTimeout(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request, void* user) {
    CVodavoZeverWnd::onTimeout(request, user);
    m_pLogin->setEnabled(true);
}

void CLoginDlg::onCanceled(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request, void* user) {
    CVodavoZeverWnd::onCanceled(request, user);
}

void CLoginDlg::onError(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>&,
                        const kxl::ErrorInfo& error, void*) {
    // Not the bridge's handling: before the login there is no session for a re-login to end.
    EndWaitState();
    m_pLogin->setEnabled(true);
    // 302 is the HTTP status for a redirect. A target recognised as the maintenance page brings up
    // the maintenance text; a redirect elsewhere ends without a message.
    if (error.getDomain() == kxl::ErrorInfo::ErrorDomain_UrlLoading &&
        error.getErrorCode() == 302) {
        const kxl::ErrorInfo::UserInfoValue location = error.getUserInfo("redirect-location");
        const auto* text = dynamic_cast<const kxl::StringData*>(location.get());
        if (text != nullptr && IsMaintenancePage(text->toString())) {
            KXMessageBoxEx(this, kLoginMaintenanceText, "", 0);
        }
        return;
    }
    ShowGeneralError(error);
}

// The listener's counterpart to the handler above: it gets errors from the agent itself, without a
// request, through the registration made in InitDialog.
void CLoginDlg::onError(kxl::VodavoZever*, const kxl::ErrorInfo& error) {
    m_pLogin->setEnabled(true);
    ShowGeneralError(error);
}

// Tells a network failure from other errors by the type hint in the error's user info. A missing
// hint or one that is not a string falls under the general message.
void CLoginDlg::ShowGeneralError(const kxl::ErrorInfo& error) {
    const kxl::ErrorInfo::UserInfoValue hint =
        error.getUserInfo(kxl::ErrorInfo::KxKey_ErrorTypeHint);
    const auto* text = dynamic_cast<const kxl::StringData*>(hint.get());
    const bool network =
        text != nullptr && text->toString() == kxl::ErrorInfo::ErrorType_NetworkFailure;
    KXMessageBoxEx(this, Message(network ? "99991" : "99992"), "", 0);
}

// The result was posted, so the user may have closed the window before it arrives; m_bEnded then
// stops a second ending. The settings are saved before EndWith, while the dialog is still running.
void CLoginDlg::OnLoginFinished(bool complete) {
    if (!complete || m_bEnded) {
        return;
    }
    RemoveListener();
    SaveIdSetting();
    SavePassword();
    EndWith(platform::ui::kIdOkButton);
}

void CLoginDlg::SaveIdSetting() {
    platform::IniFile commInfo(ConfigPath("CommInfo.ini"));
    // Only a plain id is kept: it names the user's folder at the next start.
    const bool save = m_pSaveId->isChecked() && platform::IsSafePathComponent(m_strLoginId);
    // An unticked box or a refused id overwrites both entries, so an id saved earlier does not
    // linger in the file.
    commInfo.WriteString("LOGIN", "SAVE", save ? "1" : "0");
    commInfo.WriteString("LOGIN", "ID", save ? m_strLoginId : "");
}

// Reads the field again instead of m_strPassword, so closing without a login attempt also passes
// on what was typed.
void CLoginDlg::SavePassword() {
    const std::string password = TrimLoginText(m_pPasswordEdit->text().toStdString());
    StoreSavedPassword(m_pSavePassword->isChecked(), password);
}

// May be called repeatedly: the ending paths call it and the destructor calls it again, and the
// flag turns the later calls into no-ops. The agent is fetched anew because it can be null by
// then.
void CLoginDlg::RemoveListener() {
    if (!m_bListening) {
        return;
    }
    m_bListening = false;
    if (kxl::VodavoZever* agent = Agent()) {
        agent->removeVodavoZeverListener(this);
    }
}

void CLoginDlg::EndWith(int code) {
    // Set before done, so that an OnClose arriving while the dialog is ending returns at once.
    m_bEnded = true;
    done(code);
}

void CLoginDlg::OnClose() {
    if (m_bEnded) {
        return;
    }
    // The id of the last login attempt takes precedence; the field is read only when no attempt
    // got past the input check.
    if (m_strLoginId.empty()) {
        m_strLoginId = TrimLoginText(m_pIdEdit->text().toStdString());
    }
    SaveIdSetting();
    SavePassword();
    RemoveListener();
    EndWith(platform::ui::kIdCancelButton);
}

// Qt calls reject for Esc and for a window close, so these save the settings and remove the
// listener like the close button does.
void CLoginDlg::reject() {
    OnClose();
}

void CLoginDlg::OnShowPassword() {
    m_pPasswordEdit->setEchoMode(m_pShowPassword->isChecked() ? QLineEdit::Normal
                                                              : QLineEdit::Password);
    m_pPasswordEdit->update();
}

// After OK the settings are read back from the file and applied to the running connections, so a
// new proxy takes effect without a restart. SERVER "gw" and PORT "8080" become "gw:8080"; a TYPE
// other than "1" leaves the proxy text empty.
void CLoginDlg::OnConnSetting() {
    CConnSettingDlg dialog(this);
    if (dialog.runModal() != platform::ui::kIdOkButton) {
        return;
    }
    const platform::IniFile commInfo(CConnSettingDlg::SettingsPath());
    std::string proxy;
    if (commInfo.GetString("PROXY", "TYPE", "") == "1") {
        proxy = commInfo.GetString("PROXY", "SERVER", "") + ":" +
                commInfo.GetString("PROXY", "PORT", "");
    }
    kxl::VodavoZeverContainer* container = kxl::VodavoZeverContainer::instance();
    if (container == nullptr) {
        return;
    }
    if (auto* agent = dynamic_cast<kxl::CommonGwVodavoZever*>(container->getVodavoZever())) {
        // Called with an empty text too, so that switching the proxy off also reaches the agent.
        agent->setProxy(proxy);
    }
    if (!proxy.empty()) {
        if (auto* news = dynamic_cast<kxl::DaruNewsService*>(container->getXmlNewsService())) {
            news->setProxy(proxy);
        }
    }
}

void CLoginDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The constructor turned off the automatic background, so the whole area has to be filled here
    // before the rest is drawn.
    painter.fillRect(rect(), Qt::white);
    // Logo and title.
    painter.setPen(kAccent);
    QFont logo = EntryFont(true);
    logo.setPixelSize(24);
    painter.setFont(logo);
    painter.drawText(QRect(20, 8, 278, 34), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromUtf8("クオルヴェクスZentiq"));
    // The upper and lower separator lines.
    painter.fillRect(QRect(0, 48, width(), 4), kAccent);
    // At a height of 841 this band covers the rows 775 to 778, just above the footer labels, which
    // start at 785.
    painter.fillRect(QRect(0, height() - 66, width(), 4), kAccent);
    QFont title = EntryFont(true);
    title.setPixelSize(20);
    painter.setFont(title);
    painter.setPen(Qt::black);
    painter.drawText(QRect(460, 66, 300, 30), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromUtf8("ログイン"));
    // The frame behind the input area.
    painter.setPen(kFrameGrey);
    // drawRect with a one-pixel pen paints one pixel further than the rectangle's width and
    // height; shrunk by one, the frame stays within x 440 to 819 and ends right before the right
    // panel.
    painter.drawRect(QRect(440, 110, 380, 290).adjusted(0, 0, -1, -1));
}

// The window is frameless and has no title bar to drag, so the top band takes that role. The close
// button's left edge, 1145, bounds the band on the right.
void CLoginDlg::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton && at.y() <= kDragBandHeight &&
        at.x() <= m_pClose->geometry().left()) {
        m_bDragging = true;
        // The distance from the window's corner to the cursor stays constant during the drag:
        // pressed at (500, 220) with the window at (480, 200) it is (20, 20), and a move to (600,
        // 300) puts the window at (580, 280).
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
        setCursor(Qt::SizeAllCursor);
        return;
    }
    QDialog::mousePressEvent(event);
}

void CLoginDlg::mouseMoveEvent(QMouseEvent* event) {
    if (m_bDragging) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        return;
    }
    QDialog::mouseMoveEvent(event);
}

// The release of any button ends a drag and restores the cursor; without a drag the event goes to
// QDialog.
void CLoginDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (m_bDragging) {
        m_bDragging = false;
        unsetCursor();
        return;
    }
    QDialog::mouseReleaseEvent(event);
}
