#include "platform/ui/PropertySheet.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "QtText.h"
#include "platform/ui/WindowOps.h"

namespace platform::ui {

namespace {

// The sheet's button ids: OK and Cancel as every dialog's, Apply as the Windows design's.
constexpr int32_t kIdApplyButton = 0x3021;

}  // namespace

PropertyPage::~PropertyPage() {
    if (sheet_)
        sheet_->removePage(*this);
}

PropertySheet::PropertySheet(std::string caption, QWidget* parent, SheetButtons buttons)
    : QDialog(parent) {
    setWindowTitle(Q(caption));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setDefault(true);
    SetControlId(ok_, kIdOkButton);
    cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
    SetControlId(cancel_, kIdCancelButton);
    row->addWidget(ok_);
    row->addWidget(cancel_);
    if (buttons == SheetButtons::OkCancelApply) {
        apply_ = new QPushButton(QStringLiteral("適用"), this);
        SetControlId(apply_, kIdApplyButton);
        row->addWidget(apply_);
        connect(apply_, &QPushButton::clicked, this, [this] { apply(); });
    }
    layout->addLayout(row);
    connect(ok_, &QPushButton::clicked, this, [this] { pressOk(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { cancel(); });
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { onTabChanged(index); });
}

PropertySheet::~PropertySheet() {
    for (PropertyPage* page : pages_)
        page->sheet_ = nullptr;
}

void PropertySheet::addPage(PropertyPage& page, int32_t index) {
    if (page.sheet_ == this)
        return;
    if (page.sheet_)
        page.sheet_->removePage(page);
    if (index < 0 || index > pageCount())
        index = pageCount();
    page.sheet_ = this;
    pages_.insert(pages_.begin() + index, &page);
    if (active_ >= index)
        ++active_;
    // Each tab holds an empty container; the page's window goes into it when the tab is opened.
    auto* container = new QWidget;
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    switching_ = true;
    tabs_->insertTab(index, container, Q(page.title()));
    if (active_ >= 0)
        tabs_->setCurrentIndex(active_);
    switching_ = false;
    // A sheet already on screen opens its first page at once.
    if (active_ < 0 && (isVisible() || embedded_))
        openPage(0);
}

void PropertySheet::removePage(PropertyPage& page) {
    const int32_t index = pageIndex(page);
    if (index < 0)
        return;
    pages_.erase(pages_.begin() + index);
    page.sheet_ = nullptr;
    switching_ = true;
    QWidget* container = tabs_->widget(index);
    tabs_->removeTab(index);
    switching_ = false;
    delete container;  // and the page's window with it
    if (active_ == index) {
        active_ = -1;
        if (!pages_.empty())
            openPage(std::min<int32_t>(index, pageCount() - 1));
    } else if (active_ > index) {
        --active_;
    }
}

PropertyPage* PropertySheet::page(int32_t index) const {
    return index >= 0 && index < pageCount() ? pages_[index] : nullptr;
}

int32_t PropertySheet::pageIndex(const PropertyPage& page) const {
    const auto found = std::find(pages_.begin(), pages_.end(), &page);
    return found == pages_.end() ? -1 : static_cast<int32_t>(found - pages_.begin());
}

bool PropertySheet::setActivePage(int32_t index) {
    if (!page(index))
        return false;
    if (index == active_)
        return true;
    if (active_ >= 0 && !leavePage(active_))
        return false;
    openPage(index);
    return true;
}

void PropertySheet::openPage(int32_t index) {
    active_ = index;
    if (tabs_->currentIndex() != index) {
        switching_ = true;
        tabs_->setCurrentIndex(index);
        switching_ = false;
    }
    PropertyPage& page = *pages_[index];
    if (page.hasWindow())
        return;
    QWidget* container = tabs_->widget(index);
    QWidget* window = page.createWindow(container);
    if (!window)
        return;
    page.window_ = window;
    container->layout()->addWidget(window);
    // A page made in a tab that is not on screen (the sheet not shown yet, as runModal and a
    // scripted run open their pages) shows when its tab does, as every child of a hidden window
    // does. Showing it now would polish it and, for a dialog page, hand the sheet's focus widget
    // a focus event: work that showing the tab does for it, and none at all for a sheet that is
    // never shown. A page opened on screen, or one its maker hid, is shown here.
    if (container->isVisible() || window->isHidden())
        window->show();
    page.onInitPage();
    DataExchange dx(*window, ExchangeDirection::ToControls);
    page.exchange(dx);
}

bool PropertySheet::leavePage(int32_t index) {
    PropertyPage* leaving = page(index);
    if (!leaving || !leaving->hasWindow())
        return true;
    DataExchange dx(*leaving->window(), ExchangeDirection::FromControls);
    return leaving->exchange(dx) && dx.ok();
}

void PropertySheet::onTabChanged(int32_t index) {
    if (switching_ || index < 0 || index == active_)
        return;
    if (active_ >= 0 && !leavePage(active_)) {
        // The page that failed its exchange stays current.
        switching_ = true;
        tabs_->setCurrentIndex(active_);
        switching_ = false;
        return;
    }
    openPage(index);
}

bool PropertySheet::applyPages() {
    if (active_ >= 0 && !leavePage(active_))
        return false;
    for (PropertyPage* page : pages_) {
        if (page->hasWindow())
            page->onApply();
    }
    return true;
}

bool PropertySheet::pressOk() {
    if (!applyPages())
        return false;
    if (!embedded_)
        done(kIdOkButton);
    return true;
}

bool PropertySheet::apply() {
    return applyPages();
}

void PropertySheet::cancel() {
    for (PropertyPage* page : pages_) {
        if (page->hasWindow())
            page->onCancel();
    }
    if (!embedded_)
        done(kIdCancelButton);
}

void PropertySheet::reject() {
    cancel();
}

void PropertySheet::showEvent(QShowEvent* event) {
    if (active_ < 0 && !pages_.empty())
        openPage(0);
    QDialog::showEvent(event);
}

int32_t PropertySheet::runModal() {
    if (active_ < 0 && !pages_.empty())
        openPage(0);
    return CurrentModalRunner().run(*this);
}

void PropertySheet::embedIn(QWidget& parent, const Rect& rect) {
    embedded_ = true;
    setParent(&parent, Qt::Widget);
    ok_->hide();
    cancel_->hide();
    if (apply_)
        apply_->hide();
    layout()->setContentsMargins(0, 0, 0, 0);
    setGeometry(QRectOf(rect));
    if (active_ < 0 && !pages_.empty())
        openPage(0);
    show();
}

}  // namespace platform::ui
