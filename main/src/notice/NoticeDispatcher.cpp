/*
 * Routes push notices by message type id to the main window, which is reached only through
 * m_shell. An order or execution notice is turned into texts once, and these feed the status bar,
 * the pop-up row and then the sound; a system notification ends the login. Other types, and
 * notices the readers give nothing for, pass without effect.
 */
#include "notice/NoticeDispatcher.h"

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/popup/OrderMsgPopup.h"
#include "notice/OrderNotice.h"
#include "platform/core/AppPath.h"
#include "platform/sound/SoundPlayer.h"

void CNoticeDispatcher::OnNotice(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& notice) {
    if (!notice)
        return;
    const std::string& type = notice->header().getMessageTypeId();
    if (type == "order" || type == "execution") {
        OnOrderNotice(*notice);
    } else if (type == "system_notification") {
        if (const std::optional<SystemNoticeAction> action = ReadSystemNotice(*notice))
            m_shell.EndLoginByNotice(*action);
    }
}

void CNoticeDispatcher::OnOrderNotice(const kxl::VodavoZeverMessage& notice) {
    const std::optional<OrderNoticeText> text = ReadOrderNotice(notice);
    if (!text)
        return;
    // Recorded only once the notice has texts, so an unlisted type leaves the previous values in
    // place.
    m_strLastType = text->notificationType;
    m_strLastTime = text->timestamp;
    m_shell.ShowOrderStatus(text->statusText);

    CLoginInfoManager* login = LoginInfoManager();
    if (login->IsOrderAcceptNotUse()) {
        // Being minimised holds back only this row; the status line and the sound still go out.
        if (!m_shell.IsShellMinimized())
            m_shell.AddOrderMessage(text->row, kOrderMsgShow);
    } else {
        m_shell.AddOrderMessage(text->row, kOrderMsgShowNoChange);
    }

    // An entry in use whose file is missing or outside the sound folders beeps, as the system
    // sound call does for a file it cannot find.
    if (const std::optional<std::string> file =
            OrderSoundFile(*login->GetUserSoundInfo(), text->sound)) {
        platform::sound::PlayNotificationSound(platform::sound::CurrentSoundPlayer(), *file,
                                               AllowedSoundFolders());
    }
}

std::vector<std::string> CNoticeDispatcher::AllowedSoundFolders() {
    const std::string app = platform::GetAppPath();
    std::vector<std::string> folders{platform::JoinPath(app, platform::kSoundFolder)};
    // Read at each call, so the user folder follows the current login; an unusable id leaves just
    // the shared sound folder.
    const std::string loginId = LoginInfoManager()->GetLoginID();
    if (platform::IsSafePathComponent(loginId))
        folders.push_back(platform::JoinPath(app, platform::kUserFolder, loginId));
    return folders;
}
