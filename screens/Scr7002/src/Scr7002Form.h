#pragma once
// The viewer of one message, in one of two modes chosen by the screen number of the frame that
// hosts the form:
//   "8004" news:  a news article (CNewsInfo) handed over by the news list: date and time,
//                 category and title in the heading table, the body as plain text, one line per
//                 line feed, in a read-only edit;
//   otherwise notice ("7002"): a customer notice (CAnnouncementInfo) handed over by the notice
//                 list: date and time and title in the heading table, the body (an HTML
//                 document) in the framework's HTML view, which runs no scripts, loads nothing
//                 and opens only http and https links the user clicks, in the desktop's browser.
// The record comes under LINK_NEWSUPDATE_INFO while the form opens, and again through
// OnLinkDataEvent when an opener finds the viewer open already: each replaces what is shown.
// The texts are copied at once; the record stays the opener's. The body takes the heading
// table's third row, whatever the size of the window.
// UI thread only.

#include <cstdint>
#include <string>

#include "KXCommonLib/forms/CKXFormView.h"
#include "platform/ui/DialogTemplate.h"

class CHtmlCtrl;
class CKXGrid;
class QPlainTextEdit;

class Scr7002Form : public CKXFormView {
public:
    static constexpr int32_t kIdGrid = 8005;
    static constexpr int32_t kIdPlaceholder = 12032;
    static constexpr int32_t kIdBody = 12033;
    // The height of the heading table's third row, which the body covers.
    static constexpr int kBodyRowHeight = 286;

    Scr7002Form();
    ~Scr7002Form() override;

    // The dialog template 7002 (567 x 334 dialog units, "MS UI Gothic").
    static platform::ui::DialogTemplate Template();
    bool CreateForm(QWidget* parent);

    // --- screen framework ---
    void OnInitialUpdate() override;
    void ChangeFont(int32_t entry, bool scale) override;
    void OnLinkDataEvent(const std::string& key) override;
    using CKXFormView::OnLinkDataEvent;

    // --- state, for the program's tests ---
    bool IsNewsMode() const { return m_bNewsMode; }
    CKXGrid* HeadingGrid() const { return m_pGrid; }
    QPlainTextEdit* BodyEdit() const { return m_pBody; }
    QWidget* Placeholder() const { return m_pPlaceholder; }
    // The HTML view (notice mode only; null before the opening and in news mode).
    CHtmlCtrl* HtmlView() const { return m_pHtml; }
    const std::string& Html() const { return m_strHtml; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // True when the hosting frame is the news viewer's ("8004").
    bool IsNewsFrame() const;
    void BuildHeadingTable();
    void ShowHandedOver();
    void Layout();

    bool m_bNewsMode = false;
    bool m_bOpened = false;  // OnInitialUpdate has run
    std::string m_strHtml;
    CKXGrid* m_pGrid = nullptr;
    QWidget* m_pPlaceholder = nullptr;
    QPlainTextEdit* m_pBody = nullptr;
    CHtmlCtrl* m_pHtml = nullptr;
};
