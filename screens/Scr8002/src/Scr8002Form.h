#pragma once
// The news list (screen "8002"): headlines from one of two sources, chosen with the two radio
// buttons at the top of the form.
//   "DOd24"       the gateway's news, asked for page by page (news/GetNx24NewsList, pages of
//                 1000 from the login manager's news start date); every item shows the category
//                 "DOd24ニュース". A new series cancels the one still running (PagedListSearch),
//                 so the pages of a refresh never mix with those of an older request; the grid is
//                 filled once, after the last page. An article's body comes from
//                 news/GetNx24NewsByNewsId.
//   "v-idorid UD" the XML news feed of the client agent: its master index, the headline files of
//                 the newest dates (two when the source is chosen, one on a refresh), merged into
//                 the feed items (NewsHeadlineMerge) once no file is pending; an article is its
//                 detail file. Only a plain file name is ever asked for.
// The list is refreshed from the chosen source every 180 s after each complete list, until the
// main window fires LINK_RELOGIN_EVENT. A double-click hands the row's article to the news viewer
// ("8004") under LINK_NEWSUPDATE_INFO. The form is the news service's listener from its opening
// until its teardown, which takes it off the service, so no news callback reaches a closed list.
// UI thread only.

#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "KXBizManager/news/NewsFeedMerge.h"
#include "KXBizManager/news/NewsRecords.h"
#include "KXCommonLib/bridge/XmlNewsListenerAdapter.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/kit/PagedListSearch.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/WindowTimers.h"
#include "platform/ui/DialogTemplate.h"

class CKXGrid;
class CKXRadioButton;

class Scr8002Form : public CKXFormView, public XmlNewsListenerAdapter {
public:
    static constexpr int32_t kIdGatewayButton = 15024;
    static constexpr int32_t kIdFeedButton = 15025;
    static constexpr int32_t kIdGrid = 8005;
    static constexpr int32_t kSourceGateway = 0;
    static constexpr int32_t kSourceFeed = 1;
    static constexpr std::chrono::milliseconds kRefreshInterval{180000};

    Scr8002Form();
    ~Scr8002Form() override;

    // The dialog template 8002 (782 x 456 dialog units, "MS UI Gothic").
    static platform::ui::DialogTemplate Template();
    bool CreateForm(QWidget* parent);

    // --- screen framework ---
    void OnInitialUpdate() override;
    void OnLinkDataEvent(const std::string& key) override;
    using CKXFormView::OnLinkDataEvent;
    void OnGridDoubleClickedRowCol(QWidget* grid, int32_t row, int32_t col) override;
    // Stops the refresh, cancels the news requests and leaves the news service, then the base
    // teardown.
    void RemoveVodavoZeverInfo() override;

    // --- news service ---
    void onNewsMasterIndexReceived(kxl::XmlNewsService* service, void* user,
                                   const kxl::RefCountedPtr<kxl::XmlDocument>& document) override;
    void onNewsHeaderLineReceived(kxl::XmlNewsService* service, void* user,
                                  const kxl::RefCountedPtr<kxl::XmlDocument>& document,
                                  const std::string& date) override;
    void onNewsDetailReceived(kxl::XmlNewsService* service, void* user,
                              const kxl::RefCountedPtr<kxl::XmlDocument>& document,
                              const std::string& fileName) override;
    void onNewsError(kxl::XmlNewsService* service, void* user, const kxl::ErrorInfo& error,
                     const std::string& text) override;
    void onNewsRequestCanceled(kxl::XmlNewsService* service, void* user, int requestType,
                               const std::string& text1, const std::string& text2) override;

    // The clicks of the two source buttons.
    void OnClickGateway();
    void OnClickFeed();

    // --- state, for the program's tests ---
    int32_t GetSource() const { return m_nSource; }
    CKXGrid* Grid() const { return m_pGrid; }
    CKXRadioButton* SourceButton(int32_t source) const;
    const std::vector<CNewsInfo>& GatewayItems() const { return m_gatewayItems; }
    const std::vector<CNewsInfo>& FeedItems() const { return m_feedItems; }
    const std::set<std::string>& PendingFiles() const { return m_pendingFiles; }
    std::size_t PendingHeadlineElements() const { return m_merge.PendingCount(); }
    bool IsRefreshRunning() const { return m_refreshTimer.isRunning(); }
    // The window the refresh timer ticks on, and the id it runs under (0: not running).
    platform::WindowHandle RefreshTimerWindow() const { return m_timerWindow.handle(); }
    platform::WindowTimers::TimerId RefreshTimerId() const { return m_refreshTimer.id(); }
    // How often the grid was filled.
    int32_t FillCount() const { return m_nFillCount; }

private:
    static kxl::XmlNewsService* NewsService();
    void StartGatewayList();
    void OnGatewayPage(const PagedListSearch::MessagePtr& reply, bool firstPage);
    void OnGatewayListDone();
    void OnGatewayFailed(const ReplyOutcome& outcome);
    void OnArticle(const ReplyOutcome& outcome);
    void RequestMasterIndex();
    void MergeFeed();
    void FillGrid();
    void ClearGrid();
    void RestartRefresh();
    void OnRefresh();
    void HandOver(CNewsInfo& article);

    int32_t m_nNewestFileCount = 2;
    std::set<std::string> m_pendingFiles;
    NewsHeadlineMerge m_merge;
    kxl::RefCountedPtr<kxl::AsyncNewsRequestOperation> m_pendingDetail;
    std::vector<CNewsInfo> m_feedItems;
    std::vector<CNewsInfo> m_gatewayItems;
    int32_t m_nSource = kSourceGateway;
    CKXGrid* m_pGrid = nullptr;
    int32_t m_nShownRows = 0;
    int32_t m_nFillCount = 0;
    std::string m_strSelectedKey;
    std::string m_strSelectedDateTime;
    std::string m_strSelectedCategory;
    bool m_bListening = false;
    std::unique_ptr<PagedListSearch> m_search;
    // The refresh runs on a window of its own.
    platform::MessageWindow m_timerWindow{[this](platform::Message& message) {
        if (message.message == platform::kTimerMessage)
            m_timers.dispatch(message.wParam);
        return platform::MessageResult(0);
    }};
    platform::WindowTimers m_timers{m_timerWindow.handle(), 1};
    platform::ScopedTimer m_refreshTimer{m_timers, [this] { OnRefresh(); }};
};
