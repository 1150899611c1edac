#pragma once
// Property sheets: pages of settings under tabs, run as a modal dialog (OK, Cancel and, when
// asked for, Apply) or embedded as a child window over a placeholder's rectangle.
//
// Rules:
// - A page gets its window only when its tab is first opened: until then hasWindow() is false
//   and its controls do not exist. Opening it creates the window (createWindow), gives it
//   onInitPage, and runs its exchange ToControls.
// - Leaving a page (another tab chosen, by a click, a key or setActivePage) runs its exchange
//   FromControls; a failed exchange keeps that page current (the tab goes back to it).
// - OK exchanges the current page FromControls (a failure keeps the sheet open), then calls
//   onApply of every page that has a window, in tab order, and ends the sheet with OK. Apply does
//   the same without ending it. Cancel calls onCancel of those pages and ends with Cancel.
// - Pages are the caller's objects (usually members of the sheet's owner): the sheet neither
//   owns nor deletes them, but owns their windows. Removing a page destroys its window; adding
//   it again makes a new one when its tab is next opened.
// UI thread only.

#include <QDialog>
#include <QPointer>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/DataExchange.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Geometry.h"

class QPushButton;
class QTabWidget;

namespace platform::ui {

class PropertySheet;

class PropertyPage {
public:
    explicit PropertyPage(std::string title) : title_(std::move(title)) {}
    virtual ~PropertyPage();
    PropertyPage(const PropertyPage&) = delete;
    PropertyPage& operator=(const PropertyPage&) = delete;

    const std::string& title() const { return title_; }
    bool hasWindow() const { return !window_.isNull(); }
    // The page's window; null until its tab was first opened (and after the page was removed).
    QWidget* window() const { return window_; }
    PropertySheet* sheet() const { return sheet_; }

protected:
    // Makes the page's window, a child of parent, with its controls (a TemplateDialog made a
    // child page, or any widget). Called once per window.
    virtual QWidget* createWindow(QWidget* parent) = 0;
    // After the window exists, before the first exchange.
    virtual void onInitPage() {}
    // The page's exchange (DataExchange.h); returns dx.ok(). Base: nothing to exchange.
    virtual bool exchange(DataExchange& dx) { return dx.ok(); }
    // OK or Apply, after the exchange; the page stores its values.
    virtual void onApply() {}
    virtual void onCancel() {}

private:
    friend class PropertySheet;

    std::string title_;
    QPointer<QWidget> window_;
    PropertySheet* sheet_ = nullptr;
};

enum class SheetButtons : uint8_t { OkCancel, OkCancelApply };

class PropertySheet : public QDialog {
public:
    explicit PropertySheet(std::string caption, QWidget* parent = nullptr,
                           SheetButtons buttons = SheetButtons::OkCancel);
    ~PropertySheet() override;

    // Adds a page as the last tab (or before index); the page must not be in another sheet.
    void addPage(PropertyPage& page, int32_t index = -1);
    // Takes the page out and destroys its window; another page becomes current (without an
    // exchange of the removed one).
    void removePage(PropertyPage& page);
    int32_t pageCount() const { return static_cast<int32_t>(pages_.size()); }
    PropertyPage* page(int32_t index) const;
    int32_t pageIndex(const PropertyPage& page) const;
    int32_t activeIndex() const { return active_; }
    PropertyPage* activePage() const { return page(active_); }
    // Opens the page at index; false (the current page stays) when leaving the current page
    // failed its exchange.
    bool setActivePage(int32_t index);

    // Runs the sheet modally through the current runner (Dialog.h); the first page is opened
    // first. Returns kIdOkButton or kIdCancelButton.
    int32_t runModal();
    // Shows the sheet as a frameless child of parent covering rect (a placeholder's rectangle
    // in parent's client pixels), without buttons; the owner calls apply() and cancel().
    void embedIn(QWidget& parent, const Rect& rect);
    bool embedded() const { return embedded_; }

    // The buttons' actions, as a click does them: false when the current page's exchange failed.
    bool pressOk();
    bool apply();
    void cancel();

    QTabWidget* tabs() const { return tabs_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* applyButton() const { return apply_; }

    void reject() override;

protected:
    // The first page opens when the sheet is first shown.
    void showEvent(QShowEvent* event) override;

private:
    void openPage(int32_t index);
    bool leavePage(int32_t index);
    bool applyPages();
    void onTabChanged(int32_t index);

    std::vector<PropertyPage*> pages_;
    QTabWidget* tabs_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* apply_ = nullptr;
    int32_t active_ = -1;
    bool embedded_ = false;
    bool switching_ = false;
};

}  // namespace platform::ui
