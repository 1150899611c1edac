/*
 * Runs the modal dialog in which a customer opens the documents due for agreement and then agrees
 * to them. DoModal sends the list request, whose reply ShowList turns into m_rows and one grid row
 * per entry. Each row's button fetches its PDF, and once that has been handed to the document
 * opener MarkOpened flags the row and decides whether the agree button is enabled. OnAgree sends
 * the readable documents' ids and ends the dialog when a good reply comes. All requests go through
 * Send, so their results arrive later in callbacks that work on this object, and m_bEnded records
 * that the dialog has been ended.
 */
#include "agreement/AgreeDocDlg.h"

#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>

#include "KXBizManager/master/KXDateTime.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/msgbox/CKXMsgDlg.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FontCache.h"
#include "tradeagent-api/ListData.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"

namespace {

constexpr const char* kPathList = "login/GetAgreementDocumentList";
constexpr const char* kPathPdf = "login/GetAgreementDocumentPdf";
constexpr const char* kPathAgree = "login/SetAgreementDocumentIsAgree";

constexpr const char* kConfirmCaption = "確認する";
constexpr const char* kConfirmedText = "確認済み";
constexpr const char* kCloseCaption = "閉じる";
constexpr const char* kLaterCaption = "後で確認";
// Labels 1061 and 1063 both carry this text at different heights, and only one of them is shown at
// a time.
constexpr const char* kNoticeText =
    "なお、適用日までにご同意いただけない場合、当該取引に係るサービスが一部制限されますのでご注意く"
    "ださい。\n\n※書面が開けない等で同意ができない場合は、WEB版取引ツールから書面のご確認、同意を"
    "行ってください。";

// The order has to match the header labels and kColumnWidths. kColumnCount must stay last because
// it sizes both the grid and the width array, and FitColumns relies on the date and button columns
// following kReadingStart.
enum Column { kCategory, kReadingStart, kApply, kConfirm, kColumnCount };
// The columns' widths; the dates and the button column widen to what they show in the dialog's
// font, and the document name takes what they leave.
constexpr int kColumnWidths[kColumnCount] = {370, 80, 80, 80};

// Returns a reference to one opener shared by the whole process, so that ScopedDocumentOpener can
// replace it in place. The default reports through its result whether the desktop accepted the
// file, and OnConfirmDocument uses that to decide whether to show the saved path.
DocumentOpener& CurrentDocumentOpener() {
    static DocumentOpener opener = [](const std::string& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
    };
    return opener;
}

}  // namespace

std::string SavedDocumentText(const std::string& path) {
    return "書面を開くプログラムが見つかりません。書面は次の場所に保存しました。ご確認ください。"
           "\n" +
           path;
}

namespace {

// "yyyy/mm/dd" of an eight-digit date; other texts as they are.
std::string SlashedDateText(const std::string& ymd) {
    // Only the length is tested, not the digits: "20261214" becomes "2026/12/14", and an empty
    // text stays empty.
    if (ymd.size() != 8) {
        return ymd;
    }
    return ymd.substr(0, 4) + "/" + ymd.substr(4, 2) + "/" + ymd.substr(6, 2);
}

std::string Text(const kxl::RecordData& record, const char* name) {
    return GetStringValue(record, name, true);
}

kxl::RefCountedPtr<kxl::VodavoZeverMessage> NewRequest() {
    return kxl::RefCountedPtr<kxl::VodavoZeverMessage>(new kxl::MappedMessage());
}

}  // namespace

// The current opener is moved into previous_ before the new one takes its place, and the
// destructor moves it back. Nested scopes must therefore end in the reverse order of their
// creation, or an outer opener would be put back too early.
ScopedDocumentOpener::ScopedDocumentOpener(DocumentOpener opener)
    : previous_(std::move(CurrentDocumentOpener())) {
    CurrentDocumentOpener() = std::move(opener);
}
ScopedDocumentOpener::~ScopedDocumentOpener() {
    CurrentDocumentOpener() = std::move(previous_);
}

AgreeDocDlg::AgreeDocDlg(QWidget* parent) : QDialog(parent) {
    platform::ui::DialogTemplate t;
    t.cx = 367;
    t.cy = 366;
    const platform::ui::Size size = t.clientSize();
    setFixedSize(size.cx, size.cy);
    setWindowTitle(QString::fromUtf8("契約締結前書面同意"));
    setFont(
        platform::ui::ResolveFont(platform::ui::LogicalFont::fromPoints(t.fontFace, t.fontPoints))
            .font);

    // Turns template units into pixels, so the positions below stay in the same units as t.cx and
    // t.cy whatever font the dialog resolves to.
    const auto px = [&](int x, int y, int cx, int cy) {
        platform::ui::DialogItem item;
        item.x = x;
        item.y = y;
        item.cx = cx;
        item.cy = cy;
        const platform::ui::Rect r = t.itemRect(item);
        return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    };
    const auto addStatic = [&](int32_t id, const char* text, QRect rect, bool bold = false) {
        auto* label = new QLabel(QString::fromUtf8(text), this);
        label->setGeometry(rect);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        if (bold) {
            QFont f = label->font();
            f.setBold(true);
            label->setFont(f);
        }
        // m_statics and m_textDesign grow together and share their index, which StackTexts uses to
        // find a label's designed rectangle.
        m_statics.emplace_back(id, label);
        m_textDesign.push_back(rect);
    };
    addStatic(1065, "重要書類のご確認について", px(7, 7, 350, 10), true);
    addStatic(1057,
              "取引説明書（契約締結前交付書面）は、金融商品取引法により定期的および改正の都度、"
              "お客様（投資家）に交付し、",
              px(7, 22, 353, 10));
    addStatic(1058, "その内容をご確認いただくことが投資家保護のために義務づけられております。",
              px(7, 32, 353, 10));
    addStatic(
        1059,
        "また、約諾書については、必要に応じ改正の都度、お客様と契約を締結する必要があります。",
        px(7, 42, 353, 10));
    addStatic(1060,
              "つきましては、以下の書類の内容をご確認いただき、ご理解のうえ「同意する」ボタンをクリ"
              "ックしてください。下の「閉じる」からログイン",
              px(7, 52, 353, 20));
    addStatic(1062, "画面に戻ります。", px(7, 72, 353, 10));
    addStatic(1061, kNoticeText, px(7, 96, 353, 44));
    addStatic(1063, kNoticeText, px(7, 85, 353, 44));
    Static(1063)->hide();

    m_pGrid = new QTableWidget(0, kColumnCount, this);
    m_pGrid->setGeometry(px(7, 144, 353, 192));
    m_pGrid->setHorizontalHeaderLabels({QString::fromUtf8("重要書類"),
                                        QString::fromUtf8("閲覧開始日"),
                                        QString::fromUtf8("適用日"), QString::fromUtf8("確認")});
    // The designed rectangle is kept because StackTexts moves the grid's top and has to start from
    // the design each time, not from its own last result.
    m_gridDesign = m_pGrid->geometry();
    m_pGrid->verticalHeader()->hide();
    m_pGrid->verticalHeader()->setDefaultSectionSize(20);
    m_pGrid->horizontalHeader()->setFixedHeight(20);
    m_pGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pGrid->setSelectionMode(QAbstractItemView::NoSelection);
    for (int c = 0; c < kColumnCount; ++c) {
        m_pGrid->setColumnWidth(c, kColumnWidths[c]);
    }
    // The document name takes what the dates and the button leave.
    m_pGrid->horizontalHeader()->setSectionResizeMode(kCategory, QHeaderView::Stretch);

    m_pAgree = new QPushButton(QString::fromUtf8("同意する"), this);
    m_pAgree->setGeometry(px(120, 344, 60, 16));
    // Stays disabled until ShowList receives an empty list or MarkOpened finds every row opened. A
    // failed list request leaves it disabled.
    m_pAgree->setEnabled(false);
    connect(m_pAgree, &QPushButton::clicked, this, [this] { OnAgree(); });
    m_pClose = new QPushButton(QString::fromUtf8(kCloseCaption), this);
    m_pClose->setGeometry(px(187, 344, 60, 16));
    connect(m_pClose, &QPushButton::clicked, this, [this] { OnClose(); });
    // Comes last because it reads the labels, their designed rectangles and the grid.
    StackTexts();
}

// Lays the texts out from top to bottom, letting each grow to the height its wrapped text needs
// and pushing down those below it. If one text ends at 46 and the next is designed to start at 40,
// the next starts at 46; one designed for 60 stays at 60.
void AgreeDocDlg::StackTexts() {
    int bottom = 0;
    for (std::size_t i = 0; i < m_statics.size(); ++i) {
        QLabel* label = m_statics[i].second;
        // isVisible would be false for every label while the dialog itself is not yet shown, as in
        // the constructor. isHidden picks out just the labels hidden explicitly.
        if (label->isHidden() || label->text().isEmpty()) {
            continue;
        }
        QRect rect = m_textDesign[i];
        rect.moveTop(std::max(rect.top(), bottom));
        rect.setHeight(std::max(rect.height(), label->heightForWidth(rect.width())));
        label->setGeometry(rect);
        // QRect::bottom() is the last row inside the rectangle, so the next free row is one
        // further down.
        bottom = rect.bottom() + 1;
    }
    QRect grid = m_gridDesign;
    // setTop leaves the bottom edge where it is, so the grid gives up height and does not slide
    // down over the buttons.
    grid.setTop(std::max(grid.top(), bottom + 4));
    m_pGrid->setGeometry(grid);
}

AgreeDocDlg::~AgreeDocDlg() {
    // The reply callbacks capture this, so requests still waiting must not call back into a
    // destroyed dialog.
    VodavoZeverWnd()->cancelAsyncRequestsByHandler(this);
}

// Gives null for an id that addStatic never registered. The callers here use the result unchecked,
// so an id they name must remain in the constructor.
QLabel* AgreeDocDlg::Static(int32_t id) const {
    for (const auto& [staticId, label] : m_statics) {
        if (staticId == id) {
            return label;
        }
    }
    return nullptr;
}

void AgreeDocDlg::InitDialog() {
    // m_bLater has to be set before DoModal, because the wording and the close button's caption
    // are chosen here.
    if (m_bLater) {
        m_pClose->setText(QString::fromUtf8(kLaterCaption));
        Static(1060)->setText(
            QString::fromUtf8("つきましては、以下の書類の内容をご確認いただき、ご理解のうえ「同意す"
                              "る」ボタンをクリック"
                              "してください。"));
        // The sentence about returning to the login screen runs from label 1060 into this one.
        // With 1060 reworded, this label is emptied, StackTexts skips it, and 1063 shows the
        // notice a little higher than 1061 would.
        Static(1062)->setText(QString());
        Static(1061)->hide();
        Static(1063)->show();
        StackTexts();
    }
    Send(kPathList, NewRequest(), [this](const ReplyOutcome& outcome) { ShowList(outcome.reply); });
}

int32_t AgreeDocDlg::DoModal() {
    // Cleared before each run, since OnClose ignores every call while it is set.
    m_bEnded = false;
    InitDialog();
    return platform::ui::CurrentModalRunner().run(*this);
}

void AgreeDocDlg::Send(const char* path, kxl::RefCountedPtr<kxl::VodavoZeverMessage> message,
                       std::function<void(const ReplyOutcome&)> then) {
    message->header().setMessageTypeId(path);
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    asyncRequestWith(
        message,
        [this, then = std::move(then)](const ReplyOutcome& outcome) {
            ShowReplyError(outcome,
                           [this](const std::string& text) { KXMessageBoxEx(this, text, "", 0); });
            // The callback runs for good replies only, so after a failure the rows and buttons
            // stay as they were and the user can try again.
            if (outcome.IsGood())
                then(outcome);
        },
        true);
}

void AgreeDocDlg::ShowList(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply) {
    std::string date;
    if (const auto stamp = reply->header().getFieldValue("responseDateTime")) {
        date = stamp->toString().substr(0, 8);
    }
    const auto value = reply->getFieldValue("unreadDocumentList");
    const auto* list = dynamic_cast<const kxl::ListData*>(value.get());
    // A reply without the list differs from one with an empty list: it returns before the agree
    // button could be enabled.
    if (list == nullptr) {
        return;
    }
    m_rows.clear();
    for (int32_t i = 0; i < list->getCount(); ++i) {
        const auto element = list->getElement(i);
        const auto* record = dynamic_cast<const kxl::RecordData*>(element.get());
        if (record == nullptr) {
            continue;
        }
        AgreementDocumentRow row;
        row.categoryName = Text(*record, "agreementCategoryName");
        row.readingStart = Text(*record, "readingStartYmdDate");
        row.applyDate = Text(*record, "applyYmdDate");
        row.documentId = Text(*record, "agreementDocumentId");
        // Both sides are compared as text, which orders yyyymmdd dates correctly: with a reply
        // date of "20261214", a start of "20261214" is readable and "20261220" is not. Without a
        // reply date only a row with an empty start counts as readable. OnAgree leaves the other
        // rows out of its request.
        row.readable = date >= row.readingStart;
        m_rows.push_back(std::move(row));
    }
    // The count comes from m_rows, not from the reply's list, because elements that are not
    // records were skipped. Grid row r is thus always m_rows[r].
    m_pGrid->setRowCount(static_cast<int>(m_rows.size()));
    for (int r = 0; r < static_cast<int>(m_rows.size()); ++r) {
        UpdateRow(r);
    }
    FitColumns();
    // With no documents there is nothing to put off, so the button goes back to plain closing.
    if (m_rows.empty() && m_pClose->text() == QString::fromUtf8(kLaterCaption)) {
        m_pClose->setText(QString::fromUtf8(kCloseCaption));
    }
    // A customer who must agree but is shown no document can still agree: otherwise nothing
    // could ever complete the login.
    m_pAgree->setEnabled(m_rows.empty() && !m_bLater);
}

void AgreeDocDlg::FitColumns() {
    // Starts after the document name, which is stretched to the remaining width. Each other column
    // fits its contents but never gets narrower than its entry in kColumnWidths.
    for (int c = kReadingStart; c < kColumnCount; ++c) {
        m_pGrid->resizeColumnToContents(c);
        if (m_pGrid->columnWidth(c) < kColumnWidths[c]) {
            m_pGrid->setColumnWidth(c, kColumnWidths[c]);
        }
    }
}

void AgreeDocDlg::UpdateRow(int r) {
    const AgreementDocumentRow& row = m_rows[static_cast<std::size_t>(r)];
    m_pGrid->setItem(r, kCategory, new QTableWidgetItem(QString::fromStdString(row.categoryName)));
    m_pGrid->setItem(
        r, kReadingStart,
        new QTableWidgetItem(QString::fromStdString(SlashedDateText(row.readingStart))));
    m_pGrid->setItem(r, kApply,
                     new QTableWidgetItem(QString::fromStdString(SlashedDateText(row.applyDate))));
    if (row.opened) {
        // A cell widget covers the item beneath it, so the button must go for the confirmed text
        // to be seen.
        m_pGrid->removeCellWidget(r, kConfirm);
        auto* item = new QTableWidgetItem(QString::fromUtf8(kConfirmedText));
        item->setTextAlignment(Qt::AlignCenter);
        m_pGrid->setItem(r, kConfirm, item);
        return;
    }
    auto* button = new QPushButton(QString::fromUtf8(kConfirmCaption));
    // Capturing the row number works because m_rows is neither reordered nor shortened after
    // ShowList has filled it.
    connect(button, &QPushButton::clicked, this, [this, r] { OnConfirmDocument(r); });
    m_pGrid->setCellWidget(r, kConfirm, button);
}

void AgreeDocDlg::OnConfirmDocument(int row) {
    if (row < 0 || row >= static_cast<int>(m_rows.size())) {
        return;
    }
    const std::string& id = m_rows[static_cast<std::size_t>(row)].documentId;
    if (id.empty()) {
        return;
    }
    kxl::RefCountedPtr<kxl::MappedMessage> request(new kxl::MappedMessage());
    request->setFieldValue("agreementDocumentId", id);
    // The callback holds its own copy of the id, since the reply comes after this method has
    // returned, and finds the rows again by that id.
    Send(kPathPdf, kxl::RefCountedPtr<kxl::VodavoZeverMessage>(request.get()),
         [this, id](const ReplyOutcome& outcome) {
             if (outcome.savedFile.empty())
                 return;
             // Without a program for PDF files the user is told where the saved document is, to
             // open it by hand; the document then counts as shown, so the agreement can still be
             // given.
             if (!CurrentDocumentOpener()(outcome.savedFile))
                 KXMessageBoxEx(this, SavedDocumentText(outcome.savedFile), "", 0);
             MarkOpened(id);
         });
}

void AgreeDocDlg::MarkOpened(const std::string& documentId) {
    for (int r = 0; r < static_cast<int>(m_rows.size()); ++r) {
        AgreementDocumentRow& row = m_rows[static_cast<std::size_t>(r)];
        // Rows are matched by document id, so several rows with the same document are all
        // confirmed by opening it once.
        if (row.documentId == documentId && !row.opened) {
            row.opened = true;
            UpdateRow(r);
        }
    }
    FitColumns();
    const bool all = std::all_of(m_rows.begin(), m_rows.end(),
                                 [](const AgreementDocumentRow& row) { return row.opened; });
    // all_of is true for an empty range, hence the separate test for rows. With three rows of
    // which two are opened the button stays disabled.
    m_pAgree->setEnabled(all && !m_rows.empty());
}

void AgreeDocDlg::OnAgree() {
    kxl::RefCountedPtr<kxl::ListDataImpl> list(new kxl::ListDataImpl());
    // When m_rows is empty the request carries an empty list, which is how a customer with no
    // documents shown still agrees.
    for (const AgreementDocumentRow& row : m_rows) {
        if (!row.readable) {
            continue;
        }
        kxl::RefCountedPtr<kxl::MappedRecordData> record(new kxl::MappedRecordData());
        record->setFieldValue("agreementDocumentId", row.documentId);
        record->setFieldValue("hasAgreed", "1");
        list->addElement(record.get());
    }
    kxl::RefCountedPtr<kxl::MappedMessage> request(new kxl::MappedMessage());
    request->setFieldValue("agreementDocumentList", list);
    Send(kPathAgree, kxl::RefCountedPtr<kxl::VodavoZeverMessage>(request.get()),
         [this](const ReplyOutcome& outcome) {
             // The results are stored before done() ends the dialog, so they are in place once
             // DoModal returns.
             m_strHasAgreed = GetStringValue(outcome.reply, "hasAgreed", true);
             m_bLater = true;
             m_bEnded = true;
             done(platform::ui::kIdOkButton);
         });
}

void AgreeDocDlg::OnClose() {
    // Makes closing count once: after the dialog has ended, by agreement or by an earlier close, a
    // further call must not change its result.
    if (m_bEnded) {
        return;
    }
    m_bEnded = true;
    done(platform::ui::kIdCancelButton);
}

// Qt calls this for the Escape key and the window's close box. Passing it to OnClose gives them
// the same guard and result code as the close button.
void AgreeDocDlg::reject() {
    OnClose();
}
