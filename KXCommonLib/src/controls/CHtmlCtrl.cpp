/*
 * Shows HTML in a QTextBrowser that follows no links and loads no resources itself. A click goes
 * from anchorClicked through IsOpenableWebLink to the shared opener, which by default starts the
 * desktop's opener command. SetHTML fills the document, applies the font zoom and then posts a
 * completion message to the parent.
 */
#include "KXCommonLib/controls/CHtmlCtrl.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QProcess>

#include "KXCommonLib/theme/FontManager.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOps.h"

using namespace platform::ui;

namespace {

LinkOpener& Opener() {
    static LinkOpener opener = [](const QUrl& url) {
        if (!IsOpenableWebLink(url))
            return;
        const DesktopOpenCommand command = DesktopOpenerCommand(url);
        QProcess::startDetached(command.program, command.arguments);
    };
    return opener;
}

}  // namespace

void SetLinkOpenerForTesting(LinkOpener opener) {
    Opener() = std::move(opener);
}

bool IsOpenableWebLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

// The URL is an argument of its own with no shell in between, so "&" needs no quoting. Full
// encoding leaves only ASCII, which fromLatin1 keeps intact.
DesktopOpenCommand DesktopOpenerCommand(const QUrl& url) {
    return {QStringLiteral("xdg-open"), {QString::fromLatin1(url.toEncoded(QUrl::FullyEncoded))}};
}

int32_t HtmlZoomForFontEntry(int32_t entry) {
    switch (entry) {
        case 0:
            return 120;
        case 1:
            return 110;
        case 3:
            return 80;
        default:
            return 90;
    }
}

CHtmlCtrl::CHtmlCtrl(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
    // Taken once as the base of every zoom, so zooms do not multiply: 120 and then 80 gives 80
    // percent, not 96.
    basePointSize_ = font().pointSizeF();
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        if (IsOpenableWebLink(url))
            Opener()(url);
    });
}

int32_t CHtmlCtrl::Create(const Rect& rect, QWidget* parent, int32_t id) {
    setParent(parent);
    SetControlId(this, id);
    MoveWindowTo(this, rect);
    // setParent hides a widget, so it has to be shown again afterwards.
    show();
    return 1;
}

int32_t CHtmlCtrl::CreateFromStatic(int32_t id, QWidget* parent) {
    QWidget* placeholder = ChildWindowById(parent, id);
    if (!placeholder)
        return 0;
    // Must be read before the placeholder is deleted.
    const Rect rect = MapRect(ParentWindow(placeholder), parent, WindowRectInParent(placeholder));
    delete placeholder;  // owned by its parent until now
    return Create(rect, parent, id);
}

long CHtmlCtrl::SetHTML(std::string_view utf8) {
    setHtml(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    // The font entry's zoom comes first, so that an explicit zoom kept for completion overrides
    // it.
    ChangeFontSize(-1);
    if (applyZoomOnComplete_)
        ChangeFontSize(zoomOnComplete_);
    if (QWidget* parent = parentWidget()) {
        if (const platform::WindowHandle handle = HandleOfWidget(parent))
            platform::MessageQueue::ui().post(handle, kHtmlDocumentCompleteMessage, 0, 0);
    }
    return 0;
}

void CHtmlCtrl::ChangeFontSize(int32_t percent) {
    if (percent == -1)
        percent = HtmlZoomForFontEntry(FontManager()->GetCurFontIndex());
    zoom_ = percent;
    QFont zoomed = font();
    zoomed.setPointSizeF(basePointSize_ * percent / 100.0);
    document()->setDefaultFont(zoomed);
}

QVariant CHtmlCtrl::loadResource(int, const QUrl&) {
    return {};
}

void CHtmlCtrl::contextMenuEvent(QContextMenuEvent* event) {
    if (hideContextMenu_ == 0) {
        QTextBrowser::contextMenuEvent(event);
        return;
    }
    // Hidden: the parent gets the right click instead.
    if (QWidget* parent = parentWidget()) {
        QContextMenuEvent forwarded(event->reason(), parent->mapFromGlobal(event->globalPos()),
                                    event->globalPos());
        QCoreApplication::sendEvent(parent, &forwarded);
    }
    // Accepted, so that Qt does not pass the same event on to the parent a second time.
    event->accept();
}
