/*
 * Shows a list of news from the gateway or from an XML feed and opens the viewer for a
 * double-clicked row. Gateway pages pass from StartGatewayList through OnGatewayPage to
 * OnGatewayListDone; the feed goes from the master index to the header lines, and MergeFeed runs
 * once an answer leaves m_pendingFiles empty. Both paths end in FillGrid and RestartRefresh, and
 * m_nSource decides which source is shown and refreshed. CreateForm has to succeed before
 * OnInitialUpdate, which fills the grid's layout and starts the first list; RemoveVodavoZeverInfo
 * ends timer, search and requests.
 */
#include "Scr8002Form.h"

#include <algorithm>
#include <utility>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/kit/ScopedLinkHandOver.h"
#include "KXCommonLib/reply/ListPaging.h"
#include "KXCommonLib/reply/ReplyOutcome.h"
#include "KXCommonLib/text/KXCommonUtil.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "KXGridEx/kit/ListGridFill.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOps.h"
#include "tradeagent-api/ListData.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "tradeagent-api/XmlElement.h"

namespace {

using platform::grid::kAlignCenter;
using platform::grid::kAlignLeft;

using platform::ui::ControlKind;
using platform::ui::DialogItem;

constexpr const char* kListPath8002 = "news/GetNx24NewsList";
constexpr const char* kArticlePath = "news/GetNx24NewsByNewsId";
constexpr const char* kReloginKey = "LINK_RELOGIN_EVENT";
constexpr const char* kHandOverKey8002 = "LINK_NEWSUPDATE_INFO";
constexpr const char* kViewerScreen8002 = "8004";

// Grid columns.
constexpr uint32_t kColDateTime8002 = 0;
constexpr uint32_t kColCategory = 1;
constexpr uint32_t kColTitle8002 = 2;
constexpr uint32_t kColKey = 3;
constexpr uint32_t kColumns8002 = 4;

// The reference count lives in the message itself, so the second pointer can be built from the raw
// one: it takes its own reference before the local pointer drops the first.
kxl::RefCountedPtr<kxl::VodavoZeverMessage> Request8002(const char* path) {
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageTypeId(path);
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    return kxl::RefCountedPtr<kxl::VodavoZeverMessage>(message.get());
}

// A gateway time stamp as the list shows it: yyyy/mm/dd hh:mm:ss from 14 digits or more,
// anything shorter as received.
std::string GatewayDateTime(const std::string& stamp) {
    // Only the length is tested, not that the characters are digits: "20240301090000" becomes
    // "2024/03/01 09:00:00", while the eight characters "20240301" stay as they are.
    return stamp.size() > 13 ? GetDateTimeString(stamp) : stamp;
}

// The element text of the root's first child of that name; empty without one.
std::string ChildText(const kxl::RefCountedPtr<kxl::XmlDocument>& document, const char* name) {
    // A missing document, root or child each ends in an empty string, so callers need no checks of
    // their own.
    const kxl::RefCountedPtr<kxl::XmlElement> root =
        document ? document->getRootElement() : nullptr;
    if (!root)
        return {};
    const kxl::RefCountedPtr<kxl::XmlElement> child = root->getFirstSubElementWithName(name);
    return child ? child->text() : std::string();
}

}  // namespace

Scr8002Form::Scr8002Form() = default;

Scr8002Form::~Scr8002Form() {
    // The list's own teardown (the news service, the refresh) runs while its overrides exist.
    OnDestroy();
}

platform::ui::DialogTemplate Scr8002Form::Template() {
    platform::ui::DialogTemplate t;
    t.id = 8002;
    t.cx = 782;
    t.cy = 456;
    t.fontFace = "MS UI Gothic";
    t.fontPoints = 6;
    const auto item = [](int32_t id, ControlKind kind, int32_t x, int32_t y, int32_t cx, int32_t cy,
                         uint32_t style, const char* text) {
        DialogItem i;
        i.id = id;
        i.kind = kind;
        i.x = x;
        i.y = y;
        i.cx = cx;
        i.cy = cy;
        i.style = style;
        i.text = text;
        return i;
    };
    // The grid ends at 3 + 778 = 781 across and 33 + 422 = 455 down, one unit inside the form.
    // Only the first radio button carries the group style, which puts the second into the same
    // group.
    t.items = {
        item(kIdGatewayButton, ControlKind::RadioButton, 5, 3, 80, 20,
             platform::ui::kStyleGroup | platform::ui::kStyleTabStop, "DOd24"),
        item(kIdFeedButton, ControlKind::RadioButton, 90, 3, 85, 20, platform::ui::kStyleNone,
             "v-idorid UD"),
        item(kIdGrid, ControlKind::Custom, 3, 33, 778, 422, platform::ui::kStyleNone, "GRID"),
    };
    return t;
}

// Creators are registered by control id before Create runs, since Create uses them to make the
// children. When it fails, m_search stays null and StartGatewayList does nothing.
bool Scr8002Form::CreateForm(QWidget* parent) {
    platform::ui::ControlFactory factory;
    for (int32_t id : {kIdGatewayButton, kIdFeedButton}) {
        factory.setCreator(id, [](QWidget* p, const DialogItem& item) -> QWidget* {
            auto* radio = new CKXRadioButton(p);
            radio->SetWindowText(item.text);
            radio->SetGroupStart(item.id == kIdGatewayButton);
            return radio;
        });
    }
    factory.setCreator(kIdGrid,
                       [](QWidget* p, const DialogItem&) -> QWidget* { return new CKXGrid(p); });
    if (!Create(parent, Template(), factory))
        return false;
    for (QWidget* child : platform::ui::ChildWindows(this)) {
        const int32_t id = platform::ui::ControlIdOf(child);
        if (id == kIdGrid) {
            // The static cast holds because the creator registered for this id makes a CKXGrid.
            m_pGrid = static_cast<CKXGrid*>(child);
        } else if (auto* radio = dynamic_cast<CKXRadioButton*>(child)) {
            // clicked also fires for a button that is already checked, so clicking the current
            // source loads it again. Passing this as context drops the connection when the form is
            // destroyed.
            QObject::connect(radio, &QAbstractButton::clicked, this, [this, id] {
                if (id == kIdGatewayButton)
                    OnClickGateway();
                else
                    OnClickFeed();
            });
        }
    }
    // The handlers capture this, so the search must not outlive the form's teardown, where it is
    // reset.
    m_search = std::make_unique<PagedListSearch>(
        PagedListChannel::Of(*this),
        PagedListSearch::Handlers{
            [this](const PagedListSearch::MessagePtr& reply, bool firstPage) {
                OnGatewayPage(reply, firstPage);
            },
            [this] { OnGatewayListDone(); },
            [this](const ReplyOutcome& outcome) { OnGatewayFailed(outcome); }});
    return m_pGrid != nullptr;
}

// Any value other than kSourceGateway selects the feed's button. The result is null when no such
// child exists, so callers check it.
CKXRadioButton* Scr8002Form::SourceButton(int32_t source) const {
    const int32_t wanted = source == kSourceGateway ? kIdGatewayButton : kIdFeedButton;
    for (QWidget* child : platform::ui::ChildWindows(const_cast<Scr8002Form*>(this))) {
        if (platform::ui::ControlIdOf(child) == wanted)
            return dynamic_cast<CKXRadioButton*>(child);
    }
    return nullptr;
}

// Looked up anew at each use and never stored, since the container may be absent; null then means
// there is no feed.
kxl::XmlNewsService* Scr8002Form::NewsService() {
    kxl::VodavoZeverContainer* container = kxl::VodavoZeverContainer::instance();
    return container ? container->getXmlNewsService() : nullptr;
}

// --- opening and closing -------------------------------------------------------------------------

void Scr8002Form::OnInitialUpdate() {
    CKXFormView::OnInitialUpdate();
    const CColorInfo colors[] = {
        {kIdGatewayButton, 1, 16, 11, -1, 5, 3},
        {kIdFeedButton, 1, 16, 11, -1, 90, 3},
        {kIdGrid, 1, -1, -1, -1, 3, 28},
    };
    // The grid keeps its distance to every edge of the form.
    const CCtrlManager::CBorderInfo anchors[] = {{kIdGrid,
                                                  {kModeKeepDistance, 0, kEdgeLeft},
                                                  {kModeKeepDistance, 0, kEdgeTop},
                                                  {kModeKeepDistance, 0, kEdgeRight},
                                                  {kModeKeepDistance, 0, kEdgeBottom}}};
    SetControlInfo(colors, static_cast<int32_t>(std::size(colors)), nullptr, 0, anchors,
                   static_cast<int32_t>(std::size(anchors)), true);
    // Checking the button from code does not count as a click in Qt, so the first list is started
    // explicitly further down.
    if (CKXRadioButton* gateway = SourceButton(kSourceGateway))
        gateway->SetCheck(1);

    m_pGrid->Initialize(0, false, "");
    // Header, style and body follow one pattern: the grid hands out a reference to its own
    // settings, they are edited in place, and the matching Apply call puts them into effect.
    tagGridHeaderInfo& header = m_pGrid->SetGridHeaderInfo(1, kColumns8002);
    header.nRowHeight = 20;
    const struct {
        const char* title;
        int width;
        bool sort;
        int align;
    } columns[kColumns8002] = {
        // Wide enough for "yyyy/mm/dd hh:mm:ss" and "DOd24ニュース" in the substituted UI
        // face, which runs wider than the face the list was laid out for; the title gives the
        // room up, so the list keeps its width.
        {"日時", 140, true, kAlignCenter},
        {"カテゴリー", 90, true, kAlignCenter},
        {"タイトル", 530, false, kAlignLeft},
        {"", 0, false, kAlignLeft},
    };
    for (uint32_t c = 0; c < kColumns8002; ++c) {
        tagGridHeaderCellInfo& cell = header.ppCells[0][c];
        cell.szTitle = columns[c].title;
        cell.nWidth = columns[c].width;
        cell.bSort = columns[c].sort;
        // The key column stays hidden but is filled: it carries the news id or the feed's file
        // name, which a double click reads back.
        cell.bVisible = c != kColKey;
    }
    m_pGrid->ApplyGridHeaderInfo(false);
    tagGridStyleInfo& style = m_pGrid->GetGridStyleInfo(true);
    style.nInitRows = 20;
    style.bSort = true;
    m_pGrid->ApplyGridStyleInfo();
    tagGridBodyInfo& body = m_pGrid->SetGridBodyInfo(1, kColumns8002);
    for (uint32_t c = 0; c < kColumns8002; ++c) {
        tagGridBaseCellInfo& cell = body.ppCells[0][c];
        cell.bVisible = c != kColKey;
        // The body takes its widths from the same table as the header, so the two cannot drift
        // apart.
        cell.nWidth = columns[c].width;
        cell.nHorzAlign = columns[c].align;
    }
    m_pGrid->ApplyGridBodyInfo(0, -1, false);

    StartGatewayList();
    if (kxl::XmlNewsService* news = NewsService()) {
        news->setNewsListener(this);
        // Remembers that this form registered itself, so that teardown cancels requests only in
        // that case.
        m_bListening = true;
    }
    SubscribeLinkItem(kReloginKey);
}

void Scr8002Form::RemoveVodavoZeverInfo() {
    // The timer stops first, so no refresh can start new requests while the rest is taken down.
    // Everything here may run twice: the pointers are cleared and the flag is reset, so a second
    // pass finds nothing left.
    m_refreshTimer.stop();
    m_search.reset();
    if (kxl::XmlNewsService* news = NewsService()) {
        if (m_pendingDetail) {
            m_pendingDetail->cancel();
            m_pendingDetail = nullptr;
        }
        if (m_bListening) {
            news->cancelAllPendingAsyncRequests();
            // Only this list's own place: another screen may have become the listener since.
            if (news->getNewsListener() == this)
                news->setNewsListener(nullptr);
        }
    }
    m_bListening = false;
    m_pendingDetail = nullptr;
    CKXFormView::RemoveVodavoZeverInfo();
}

void Scr8002Form::OnLinkDataEvent(const std::string& key) {
    // Only the timer stops. The rows stay on screen, and a list that finishes later starts the
    // timer again through RestartRefresh.
    if (key == kReloginKey)
        m_refreshTimer.stop();
}

// --- sources and refresh -------------------------------------------------------------------------

void Scr8002Form::OnClickGateway() {
    // ClearGrid also sets the row count to zero, without which FillGrid would refuse to write the
    // gateway's rows. The source is switched before the request, because OnGatewayPage drops pages
    // that arrive while the feed is selected.
    m_gatewayItems.clear();
    ClearGrid();
    m_nSource = kSourceGateway;
    StartGatewayList();
}

void Scr8002Form::OnClickFeed() {
    // The feed's collected items are kept, unlike the gateway's: MergeFeed appends to them and
    // FillGrid writes them all again, so returning to the feed shows the earlier headlines too.
    ClearGrid();
    m_nSource = kSourceFeed;
    // A click asks for the two newest files, a timed refresh only for the newest one.
    m_nNewestFileCount = 2;
    RequestMasterIndex();
}

void Scr8002Form::RestartRefresh() {
    // Called when a list is complete, so the interval counts from the end of one round and a slow
    // answer does not shorten the pause.
    m_refreshTimer.start(kRefreshInterval);
}

void Scr8002Form::OnRefresh() {
    if (m_nSource == kSourceFeed) {
        m_nNewestFileCount = 1;
        RequestMasterIndex();
    } else {
        StartGatewayList();
    }
}

// --- the gateway's news --------------------------------------------------------------------------

void Scr8002Form::StartGatewayList() {
    // The search is null before CreateForm and after teardown.
    if (!m_search)
        return;
    kxl::RefCountedPtr<kxl::VodavoZeverMessage> request = Request8002(kListPath8002);
    request->setFieldValue("pageSize", std::string(kListPageSize));
    // Each start asks from page 0, so a refresh reads the whole list again and does not continue
    // the last one.
    request->setFieldValue("pageNo", std::string("0"));
    request->setFieldValue("fromDate", LoginInfoManager()->GetFromDateForNews());
    m_search->Start(request);
}

void Scr8002Form::OnGatewayPage(const PagedListSearch::MessagePtr& reply, bool firstPage) {
    if (m_nSource != kSourceGateway) {
        // The feed is shown now: the gateway's list is not wanted any more.
        m_search->Stop();
        return;
    }
    // The old rows go only when the first page of the new list is here, so the user keeps them
    // while a refresh is under way. Later pages are appended.
    if (firstPage) {
        m_gatewayItems.clear();
        ClearGrid();
    }
    const kxl::RefCountedPtr<kxl::FieldValue> list =
        reply ? reply->getFieldValue("nx24NewsList") : nullptr;
    if (!list || list->getFieldType() != kxl::FIELD_LIST) {
        // No list ends the series with what came so far.
        m_search->Stop();
        // Called by hand after Stop, so that records from earlier pages are still shown and the
        // refresh goes on.
        OnGatewayListDone();
        return;
    }
    const kxl::ListData& records = list->asList();
    m_gatewayItems.reserve(m_gatewayItems.size() + static_cast<std::size_t>(records.getCount()));
    for (int32_t i = 0; i < records.getCount(); ++i) {
        const kxl::RefCountedPtr<kxl::FieldValue> element = records.getElement(i);
        // Elements that are empty or no record are skipped, so fewer items may be added than the
        // list's count says.
        if (!element || element->getFieldType() != kxl::FIELD_RECORD)
            continue;
        const kxl::RecordData& record = element->asRecord();
        // The time stamp is stored as received and formatted in FillGrid. Category and body stay
        // empty: the first is a constant for this source, the second is fetched on a double click.
        CNewsInfo item;
        item.key = GetStringValue(record, "newsId");
        item.dateTime = GetStringValue(record, "newsTimestamp");
        item.title = GetStringValue(record, "newsTitle");
        m_gatewayItems.push_back(std::move(item));
    }
}

void Scr8002Form::OnGatewayListDone() {
    FillGrid();
    RestartRefresh();
}

void Scr8002Form::OnGatewayFailed(const ReplyOutcome& outcome) {
    // Whatever source is shown: the user learns why the gateway refused.
    if (outcome.kind == ReplyKind::Timeout) {
        // A timeout has its own text and does not go through the general error display.
        ShowTimeoutText();
        return;
    }
    ShowReplyError(outcome, [this](const std::string& text) {
        KXMessageBox(GetParentWnd() ? GetParentWnd() : this, text, "", 0);
    });
}

void Scr8002Form::OnArticle(const ReplyOutcome& outcome) {
    // A failure is reported even when the feed is shown by now, whereas a good answer is dropped
    // in that case, so no gateway article opens over the feed's list.
    if (!outcome.IsGood()) {
        OnGatewayFailed(outcome);
        return;
    }
    if (m_nSource != kSourceGateway)
        return;
    CNewsInfo article;
    article.dateTime = GatewayDateTime(GetStringValue(outcome.reply, "newsTimestamp"));
    article.category = kGatewayNewsCategory;
    article.title = GetStringValue(outcome.reply, "newsTitle");
    article.body = GetStringValue(outcome.reply, "newsBody");
    HandOver(article);
}

// --- the news feed -------------------------------------------------------------------------------

void Scr8002Form::RequestMasterIndex() {
    kxl::XmlNewsService* news = NewsService();
    // With no service or a count of zero or less nothing is asked for, and no name is left
    // pending.
    if (news == nullptr || m_nNewestFileCount <= 0)
        return;
    // The name is entered before the request leaves. While it stands in the set, a header line
    // from an earlier round cannot trigger the merge.
    m_pendingFiles.insert(news->getMasterIndexFileName());
    news->asyncRequestMasterIndex(nullptr);
}

void Scr8002Form::onNewsMasterIndexReceived(kxl::XmlNewsService* service, void* user,
                                            const kxl::RefCountedPtr<kxl::XmlDocument>& document) {
    m_pendingFiles.erase(service->getMasterIndexFileName());
    const kxl::RefCountedPtr<kxl::XmlElement> root =
        document ? document->getRootElement() : nullptr;
    if (!root)
        return;
    // These raw pointers borrow from the document, which the caller's reference keeps alive for
    // the whole method.
    std::vector<const kxl::XmlElement*> entries;
    for (const kxl::RefCountedPtr<kxl::XmlElement>& child : root->subElementList())
        entries.push_back(child.get());
    // Newest first: the later update date, then the later update time. A file whose date is
    // undated (IsDatedNewsFeedDate) comes after every dated one: dated years ahead, it would
    // otherwise be the newest file of every refresh and keep the newest day's file out.
    const int64_t today = NewsFeedToday();
    // Dates are compared as text, which matches time order while they have the same width:
    // "20240302" comes before "20240229". Equal entries return false both ways, as a sort needs,
    // and keep the order of the index.
    std::stable_sort(entries.begin(), entries.end(),
                     [today](const kxl::XmlElement* a, const kxl::XmlElement* b) {
                         const std::string dateA = a->getAttribute("updateDate");
                         const std::string dateB = b->getAttribute("updateDate");
                         const bool datedA = IsDatedNewsFeedDate(dateA, today);
                         if (datedA != IsDatedNewsFeedDate(dateB, today))
                             return datedA;
                         if (dateA != dateB)
                             return dateA > dateB;
                         return a->getAttribute("updateTime") > b->getAttribute("updateTime");
                     });
    const std::size_t count =
        std::min(entries.size(), static_cast<std::size_t>(std::max(m_nNewestFileCount, 0)));
    std::vector<std::string> dates;
    for (std::size_t i = 0; i < count; ++i) {
        // The sort uses the attributes, but the request and the pending name use the element's
        // text, which serves as the file's date from here on.
        dates.push_back(entries[i]->text());
        m_pendingFiles.insert(service->getNewsHeaderLineNameForDate(dates.back()));
    }
    // Every name is pending before the first request leaves, so an early answer cannot merge
    // without the others.
    for (const std::string& date : dates)
        service->asyncRequestHeaderLine(date, user);
}

void Scr8002Form::onNewsHeaderLineReceived(kxl::XmlNewsService* service, void*,
                                           const kxl::RefCountedPtr<kxl::XmlDocument>& document,
                                           const std::string& date) {
    // The name is built by the same call that entered it, so the two always match.
    m_pendingFiles.erase(service->getNewsHeaderLineNameForDate(date));
    // An answer without a document adds no headlines but still counts as answered, so the other
    // files are not held up by it.
    if (const kxl::RefCountedPtr<kxl::XmlElement> root =
            document ? document->getRootElement() : nullptr) {
        std::vector<NewsHeadlineElement> elements;
        elements.reserve(root->subElementList().size());
        for (const kxl::RefCountedPtr<kxl::XmlElement>& child : root->subElementList()) {
            // The values are assigned by position, so their order must follow the fields of
            // NewsHeadlineElement.
            elements.push_back({child->getAttribute("action"), child->getAttribute("ldate"),
                                child->getAttribute("ltime"), child->getAttribute("refcd"),
                                child->getAttribute("headline"), child->getAttribute("filenm")});
        }
        m_merge.Add(std::move(elements));
    }
    // The merge waits for the last open name, so headlines from several files are merged together
    // and not file by file.
    if (m_pendingFiles.empty())
        MergeFeed();
}

void Scr8002Form::MergeFeed() {
    std::vector<CNewsInfo> added = m_merge.Merge();
    // The new items go to the end whatever their date, since FillGrid sorts the grid afterwards.
    // They are moved out of added, which is not read again.
    m_feedItems.insert(m_feedItems.end(), std::make_move_iterator(added.begin()),
                       std::make_move_iterator(added.end()));
    FillGrid();
    RestartRefresh();
}

void Scr8002Form::onNewsDetailReceived(kxl::XmlNewsService*, void*,
                                       const kxl::RefCountedPtr<kxl::XmlDocument>& document,
                                       const std::string&) {
    // The request is answered, so the handle is dropped; otherwise the next double click would
    // cancel a finished request.
    m_pendingDetail = nullptr;
    CNewsInfo article;
    // Date and category come from the row as it was at the double click; only headline and text
    // are taken from the document.
    article.dateTime = m_strSelectedDateTime;
    article.category = m_strSelectedCategory;
    article.title = ChildText(document, "headline");
    article.body = ChildText(document, "comment");
    HandOver(article);
}

void Scr8002Form::onNewsError(kxl::XmlNewsService*, void*, const kxl::ErrorInfo& error,
                              const std::string& text) {
    // A failed file leaves the set as well. If its name stayed, the set would never become empty
    // and later answers could not merge.
    m_pendingFiles.erase(text);
    showError(error);
}

void Scr8002Form::onNewsRequestCanceled(kxl::XmlNewsService*, void*, int, const std::string&,
                                        const std::string& fileName) {
    // A cancelled request gets no answer that would remove its name, so it is removed here.
    m_pendingFiles.erase(fileName);
}

// --- the grid and the viewer ---------------------------------------------------------------------

void Scr8002Form::ClearGrid() {
    m_pGrid->SetDataCount(0, false, true);
    // This count decides whether FillGrid may write gateway rows and which rows react to a double
    // click, so it must change together with the grid.
    m_nShownRows = 0;
}

void Scr8002Form::FillGrid() {
    const bool feed = m_nSource == kSourceFeed;
    const std::vector<CNewsInfo>& items = feed ? m_feedItems : m_gatewayItems;
    // With nothing to show the grid is left alone, including rows that are already there.
    if (items.empty())
        return;
    // The gateway's rows are written once per list; while they stand nothing is added to them.
    if (!feed && m_nShownRows > 0)
        return;
    std::vector<ListGridRecordTexts> records;
    records.reserve(items.size());
    for (const CNewsInfo& item : items) {
        // The four texts stand in column order: date and time, category, title, key. The feed's
        // time is already readable, while the gateway's raw stamp is formatted here.
        records.push_back({{feed ? item.dateTime : GatewayDateTime(item.dateTime),
                            feed ? NewsFeedCategory(item.category) : kGatewayNewsCategory,
                            item.title, item.key}});
    }
    FillListGrid(*m_pGrid, records);
    m_nShownRows = static_cast<int32_t>(items.size());
    ++m_nFillCount;
    // Sorting comes last and reorders the grid but not the items, so a row number is no index into
    // the item vectors. As text, "yyyy/mm/dd hh:mm:ss" sorts by time, and descending puts the
    // newest on top.
    m_pGrid->Sort(0, kColDateTime8002, ESORT_DESC);
}

void Scr8002Form::OnGridDoubleClickedRowCol(QWidget* grid, int32_t row, int32_t) {
    // Rows past the records are ignored: with 7 records the last accepted row is 6.
    if (grid != m_pGrid || row < 0 || row >= m_nShownRows)
        return;
    // Read from the grid and not from the item vectors, because sorting has changed the order of
    // the rows.
    const std::string key = m_pGrid->GetCellValue(static_cast<uint32_t>(row), kColKey);
    if (key.empty())
        return;
    m_strSelectedKey = key;
    if (m_nSource == kSourceGateway) {
        kxl::RefCountedPtr<kxl::VodavoZeverMessage> request = Request8002(kArticlePath);
        request->setFieldValue("newsId", key);
        asyncRequestWith(
            request, [this](const ReplyOutcome& outcome) { OnArticle(outcome); }, true);
        return;
    }
    // The feed's file names come from outside: only a plain name is ever asked for.
    kxl::XmlNewsService* news = NewsService();
    if (news == nullptr || !IsPlainNewsFileName(key))
        return;
    // Only one article is awaited at a time, so a slow answer to an earlier double click does not
    // open after a newer choice.
    if (m_pendingDetail) {
        m_pendingDetail->cancel();
        m_pendingDetail = nullptr;
    }
    // Copied now, because a refresh or a new sort may put another record into this row before the
    // answer arrives.
    m_strSelectedDateTime = m_pGrid->GetCellValue(static_cast<uint32_t>(row), kColDateTime8002);
    m_strSelectedCategory = m_pGrid->GetCellValue(static_cast<uint32_t>(row), kColCategory);
    m_pendingDetail = news->asyncRequestNewsDetail(key, nullptr);
}

void Scr8002Form::HandOver(CNewsInfo& article) {
    // The named object lives until the end of the method, so the article is available under the
    // key while the viewer opens; an unnamed temporary would end before OpenScreen. The article is
    // the caller's local, so the viewer has to copy what it needs during that call.
    ScopedLinkHandOver handOver(*this, kHandOverKey8002, &article);
    OpenScreen(kViewerScreen8002, kHandOverKey8002);
}
