#pragma once
// A view of HTML text given by the program, used as an ordinary child control of a dialog or a
// form. It runs no scripts and loads nothing: no remote resource, no local file; only the text
// given to SetHTML is shown. A click on an http or https link opens it in the desktop's browser
// (the desktop's opener, started with the link as its one argument, never through a shell);
// other links (javascript:, file:, mailto:, ...) do nothing. The zoom follows the user's font size.
// After each document it posts kHtmlDocumentCompleteMessage (wParam 0, lParam 0) to its parent's
// handle. UI thread only.
//
// Layer: Qt. Built into KXCommonLib over Qt Widgets; model code never includes it.

#include <QStringList>
#include <QTextBrowser>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <string_view>

#include "KXCommonLib/messages/KXMessageNumbers.h"
#include "platform/core/MessageQueue.h"
#include "platform/ui/Geometry.h"

#pragma GCC visibility push(default)

// Opens a link outside the program; the desktop's browser unless a test replaced it.
using LinkOpener = std::function<void(const QUrl&)>;
void SetLinkOpenerForTesting(LinkOpener opener);

// True for a link the view hands to the opener: http or https with a host.
bool IsOpenableWebLink(const QUrl& url);
// The program and argument vector that open a web link in the desktop's browser: "xdg-open" and
// the link, fully percent-encoded, as its only argument.
struct DesktopOpenCommand {
    QString program;
    QStringList arguments;
};
DesktopOpenCommand DesktopOpenerCommand(const QUrl& url);

class CHtmlCtrl : public QTextBrowser {
public:
    explicit CHtmlCtrl(QWidget* parent = nullptr);

    // Creates the view as a child of parent at rect; 1.
    int32_t Create(const platform::ui::Rect& rect, QWidget* parent, int32_t id);
    // Takes the place of the parent's child with that id (its rectangle and id; the child is
    // destroyed); 0 when the parent has no such child.
    int32_t CreateFromStatic(int32_t id, QWidget* parent);
    // Shows the text as the document; 0.
    long SetHTML(std::string_view utf8);
    // Zoom in percent; -1 takes it from the current font entry (0: 120, 1: 110, 3: 80, other 90).
    void ChangeFontSize(int32_t percent);
    int32_t GetZoom() const { return zoom_; }
    int32_t GetHideContextMenu() const { return hideContextMenu_; }
    void SetHideContextMenu(int32_t hide) { hideContextMenu_ = hide; }

    // Nothing is loaded from anywhere: images and style sheets of the text stay empty.
    QVariant loadResource(int type, const QUrl& name) override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int32_t hideContextMenu_ = 0;
    int32_t zoomOnComplete_ = -1;
    bool applyZoomOnComplete_ = true;
    int32_t zoom_ = 100;
    qreal basePointSize_ = 0;
};

// The zoom percent of a font entry.
int32_t HtmlZoomForFontEntry(int32_t entry);

#pragma GCC visibility pop
