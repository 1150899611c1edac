#pragma once
// The agreement documents dialog: lists the documents the customer has not read yet, opens each
// as a PDF in the desktop's handler, and sends the agreement once every listed document has been
// opened.
//
// m_bLater is set by the opener before DoModal and chooses the check-later presentation ("後で確認"
// in place of "閉じる"); after a successful agreement it is set (then meaning "agreed") and
// DoModal returns 1. "閉じる"/"後で確認" end the dialog with 2. Requests go through the bridge with
// the dialog as reply handler; gateway errors are shown and leave the dialog open. A document
// no program on the desktop can open is reported with the place it was saved at and counts as
// confirmed, so the user can open it by hand and still agree. UI thread.

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "KXCommonLib/bridge/CVodavoZeverWnd.h"

class QLabel;
class QPushButton;
class QTableWidget;

inline constexpr int32_t kAgreeDocTemplateId = 3009;

// Opens a saved PDF file outside the program: the desktop's handler unless a test put another
// in place. False when nothing could open it.
using DocumentOpener = std::function<bool(const std::string& path)>;
class ScopedDocumentOpener {
public:
    explicit ScopedDocumentOpener(DocumentOpener opener);
    ~ScopedDocumentOpener();
    ScopedDocumentOpener(const ScopedDocumentOpener&) = delete;
    ScopedDocumentOpener& operator=(const ScopedDocumentOpener&) = delete;

private:
    DocumentOpener previous_;
};

// The message shown when no program opens the saved document at path.
std::string SavedDocumentText(const std::string& path);

// One listed document: the grid's row texts.
struct AgreementDocumentRow {
    std::string categoryName;
    std::string readingStart;  // yyyymmdd
    std::string applyDate;     // yyyymmdd
    std::string documentId;
    bool readable = false;  // the reading start date has come
    bool opened = false;    // the document was opened
};

class AgreeDocDlg : public QDialog, public CVodavoZeverWnd {
public:
    explicit AgreeDocDlg(QWidget* parent = nullptr);
    ~AgreeDocDlg() override;

    bool m_bLater = false;
    std::string m_strHasAgreed;  // "hasAgreed" of the agreement reply

    // Builds the presentation, asks for the document list and runs the dialog through the modal
    // runner.
    int32_t DoModal();
    // The opening alone (presentation and list request), for tests and DoModal.
    void InitDialog();

    // The "確認する" cell of a row; the "同意する" and "閉じる" buttons.
    void OnConfirmDocument(int row);
    void OnAgree();
    void OnClose();

    const std::vector<AgreementDocumentRow>& Rows() const { return m_rows; }
    QTableWidget* Grid() const { return m_pGrid; }
    QPushButton* AgreeButton() const { return m_pAgree; }
    QPushButton* CloseButton() const { return m_pClose; }
    QLabel* Static(int32_t id) const;

protected:
    void reject() override;

private:
    // Sends the request with the wait cursor; a good reply goes to then, a failed one is shown.
    void Send(const char* path, kxl::RefCountedPtr<kxl::VodavoZeverMessage> message,
              std::function<void(const ReplyOutcome&)> then);
    void ShowList(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply);
    void MarkOpened(const std::string& documentId);
    void UpdateRow(int row);
    // Widens the date and button columns to their texts (at least their design widths).
    void FitColumns();
    // The template's texts are one line each in its own font; drawn in this machine's font a
    // text may wrap. Each shown text gets the height of its wrapped lines, the texts below it
    // move down as far as needed, and the list starts below the last one.
    void StackTexts();

    QTableWidget* m_pGrid = nullptr;
    QPushButton* m_pAgree = nullptr;
    QPushButton* m_pClose = nullptr;
    std::vector<std::pair<int32_t, QLabel*>> m_statics;
    std::vector<QRect> m_textDesign;  // the template's place of each of m_statics
    QRect m_gridDesign;               // the template's place of the list
    std::vector<AgreementDocumentRow> m_rows;
    bool m_bEnded = false;
};
