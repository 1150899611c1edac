/*
 * Colour, font, file and printer choices go through one replaceable CommonDialogs object, held as
 * a pointer in CurrentSlot. By default it opens Qt dialogs and hands them to the current modal
 * runner; ScopedCommonDialogs puts another object in the slot for its own lifetime. The scripted
 * implementation shows nothing: it records the request and takes its answer from a queue, applying
 * the file checks itself. In both, a cancelled choice comes back as an empty optional.
 */
#include "platform/ui/CommonDialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

#include "QtText.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FileFilter.h"
#include "platform/ui/FontColorDialog.h"

namespace platform::ui {

namespace {

// Resolution of a scripted printer when the request names none.
constexpr int32_t kScriptedPrinterDpi = 600;

// A directory counts as not existing, because isFile() holds for a regular file or a link to one.
bool FileExists(const std::string& path) {
    return QFileInfo(Q(path)).isFile();
}

// The Qt dialogs, each run through the current modal runner (Dialog.h), so a scripted runner can
// fill them in too.
class QtCommonDialogs final : public CommonDialogs {
public:
    std::optional<ColorRef> chooseColor(QWidget* owner, const ColorRequest& request) override {
        QColorDialog dialog(QColorOf(request.initial), owner);
        // The widget-based dialog keeps its contents within reach of a runner that fills it in; a
        // native one would not.
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        if (!request.title.empty())
            dialog.setWindowTitle(Q(request.title));
        if (CurrentModalRunner().run(dialog) != QDialog::Accepted)
            return std::nullopt;
        // currentColor() is right even if a runner returns Accepted without closing the dialog
        // through accept(), which is where Qt fills in selectedColor().
        return ColorRefOf(dialog.currentColor());
    }

    std::optional<FontChoice> chooseFont(QWidget* owner, const FontRequest& request) override {
        FontColorDialog dialog(request, owner);
        if (CurrentModalRunner().run(dialog) != QDialog::Accepted)
            return std::nullopt;
        return dialog.choice();
    }

    std::optional<std::string> chooseFile(QWidget* owner, const FileRequest& request) override {
        QFileDialog dialog(owner, Q(request.title));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        QStringList filters;
        for (const std::string& filter : QtNameFilters(ParseFileFilter(request.filter)))
            filters << Q(filter);
        if (!filters.isEmpty())
            dialog.setNameFilters(filters);
        if (!request.initialName.empty())
            dialog.selectFile(Q(request.initialName));
        // Qt adds this suffix to a typed name that has none, so its own existence and overwrite
        // checks look at the completed name.
        dialog.setDefaultSuffix(Q(request.defaultExtension));
        if (request.mode == FileDialogMode::Save) {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            // The Qt option is the opposite of the request flag: without kFileAskOverwrite it is
            // switched on and an existing file is taken without a question.
            dialog.setOption(QFileDialog::DontConfirmOverwrite,
                             !(request.checks & kFileAskOverwrite));
        } else {
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            // AnyFile lets the user open a name that does not exist, so the caller must be ready
            // for that when kFileMustExist is not set.
            dialog.setFileMode((request.checks & kFileMustExist) ? QFileDialog::ExistingFile
                                                                 : QFileDialog::AnyFile);
        }
        // The order matters: the selection is read after the run, and the empty check protects
        // front() below.
        if (CurrentModalRunner().run(dialog) != QDialog::Accepted ||
            dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return WithDefaultExtension(dialog.selectedFiles().front().toStdString(),
                                    request.defaultExtension);
    }

    std::optional<PrintAnswer> choosePrinter(QWidget* owner, const PrintRequest& request) override {
        // The print dialog works on this printer through a plain pointer, and the answer carries
        // it on after the dialog is gone, hence the shared ownership.
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        if (request.resolution > 0)
            printer->setResolution(request.resolution);
        QPrintDialog dialog(printer.get(), owner);
        if (!request.title.empty())
            dialog.setWindowTitle(Q(request.title));
        if (CurrentModalRunner().run(dialog) != QDialog::Accepted)
            return std::nullopt;
        return PrintAnswer{printer};
    }
};

// Returns a reference to the pointer itself, so that the scoped class can replace it. The Qt
// object is built on the first call.
CommonDialogs*& CurrentSlot() {
    static QtCommonDialogs qtDialogs;
    static CommonDialogs* current = &qtDialogs;
    return current;
}

// An empty result means either that the queue has run out or that the queued entry was itself
// empty, a scripted cancel. A queue of A, empty, B yields A, a cancel, B, and then cancels from
// there on.
template <typename T>
std::optional<T> TakeNext(std::deque<std::optional<T>>& queue) {
    if (queue.empty())
        return std::nullopt;
    std::optional<T> next = std::move(queue.front());
    queue.pop_front();
    return next;
}

}  // namespace

CommonDialogs& CurrentCommonDialogs() {
    return *CurrentSlot();
}

// The slot does not own the object, so dialogs must outlive this scope. Scopes must also end in
// reverse order: if an outer one ended first, the inner one would later put back a pointer to the
// outer one's dialogs.
ScopedCommonDialogs::ScopedCommonDialogs(CommonDialogs& dialogs) : previous_(CurrentSlot()) {
    CurrentSlot() = &dialogs;
}

ScopedCommonDialogs::~ScopedCommonDialogs() {
    CurrentSlot() = previous_;
}

std::optional<ColorRef> ScriptedCommonDialogs::chooseColor(QWidget*, const ColorRequest& request) {
    colorRequests.push_back(request);
    return TakeNext(colors);
}

std::optional<FontChoice> ScriptedCommonDialogs::chooseFont(QWidget*, const FontRequest& request) {
    fontRequests.push_back(request);
    return TakeNext(fonts);
}

// Plays the user's part in a file dialog. With a must-exist open and the queue "a", "b", where
// only "b" exists, "a" is refused and "b" is returned. Every pass removes one entry, so the loop
// ends with a cancel at the latest when the queue is empty.
std::optional<std::string> ScriptedCommonDialogs::chooseFile(QWidget*, const FileRequest& request) {
    fileRequests.push_back(request);
    // Each refused name leaves the dialog open for the next queued answer.
    while (true) {
        std::optional<std::string> answer = TakeNext(files);
        if (!answer)
            return std::nullopt;
        // The extension is completed first, so the checks below and the recorded question use the
        // same path that is returned.
        const std::string path = WithDefaultExtension(*answer, request.defaultExtension);
        if (request.mode == FileDialogMode::Open && (request.checks & kFileMustExist) &&
            !FileExists(path))
            continue;
        if (request.mode == FileDialogMode::Save && (request.checks & kFileAskOverwrite) &&
            FileExists(path)) {
            overwriteQuestions.push_back(path);
            // With no answer queued the question counts as answered no, and the next queued file
            // name is tried.
            const bool yes = !overwriteAnswers.empty() && overwriteAnswers.front();
            if (!overwriteAnswers.empty())
                overwriteAnswers.pop_front();
            if (!yes)
                continue;
        }
        return path;
    }
}

std::optional<PrintAnswer> ScriptedCommonDialogs::choosePrinter(QWidget*,
                                                                const PrintRequest& request) {
    printRequests.push_back(request);
    const std::optional<std::string> file = TakeNext(printFiles);
    if (!file)
        return std::nullopt;
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    // Set explicitly, because a file name by itself selects PDF only when it ends in .pdf.
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(Q(*file));
    printer->setResolution(request.resolution > 0 ? request.resolution : kScriptedPrinterDpi);
    // Both sides must be positive, otherwise the printer keeps its own page. A page of 8.5 by 11
    // inches at 600 dpi, with no margins, gives 5100 by 6600 device pixels.
    if (printPageWidthInches > 0 && printPageHeightInches > 0) {
        printer->setFullPage(true);
        printer->setPageLayout(QPageLayout(
            QPageSize(QSizeF(printPageWidthInches, printPageHeightInches), QPageSize::Inch),
            QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Inch));
    }
    return PrintAnswer{printer};
}

}  // namespace platform::ui
