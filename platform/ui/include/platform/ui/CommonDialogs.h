#pragma once
// The common dialogs (colour, font with a colour, file open and save, print) behind interfaces.
//
// Callers ask CurrentCommonDialogs() for a dialog: the Qt ones unless a test put
// ScriptedCommonDialogs in place, which records what each request asked for (title, filter,
// initial name, ...) and answers from a queue without a modal loop; with nothing queued it
// answers as a person pressing Cancel would. Every answer is a std::optional: empty when the
// dialog was cancelled. UI thread only.
//
// The font dialog is our own (Qt's has no colour, FontColorDialog.h): the chosen face, size,
// weight, style and colour come back as a LogicalFont and a ColorRef, every field the person did
// not change exactly as it was given. The print dialog is Qt's; its answer is the
// printer it set up (owned by the answer), whose resolution and page the caller draws with.

#include <QColor>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/LogicalFont.h"
#include "platform/ui/QtColor.h"

class QPrinter;
class QWidget;

namespace platform::ui {

struct ColorRequest {
    ColorRef initial = 0;
    std::string title;  // UTF-8; empty: the dialog's own
};

struct FontRequest {
    LogicalFont initial;
    ColorRef initialColor = 0;
    std::string title;
};

struct FontChoice {
    LogicalFont font;
    ColorRef color = 0;
    friend bool operator==(const FontChoice&, const FontChoice&) = default;
};

enum class FileDialogMode : uint8_t { Open, Save };

// Checks a file dialog makes before it accepts a name.
enum FileCheck : uint32_t {
    kFileCheckNone = 0,
    kFileMustExist = 1u << 0,     // open: the name must be an existing file
    kFileAskOverwrite = 1u << 1,  // save: an existing file is replaced only after a yes
};

struct FileRequest {
    FileDialogMode mode = FileDialogMode::Open;
    std::string title;
    std::string filter;            // "Image File (*.bmp)|*.bmp||" (FileFilter.h)
    std::string initialName;       // a name, or a path whose folder the dialog starts in
    std::string defaultExtension;  // "bmp": added to a chosen name that has none
    uint32_t checks = kFileCheckNone;
};

struct PrintRequest {
    std::string title;
    int32_t resolution = 0;  // dots per inch to ask the printer for; 0: the printer's own
};

// The printer a print dialog set up. The printer object stays valid as long as the answer.
struct PrintAnswer {
    std::shared_ptr<QPrinter> printer;
};

class CommonDialogs {
public:
    virtual ~CommonDialogs() = default;
    virtual std::optional<ColorRef> chooseColor(QWidget* owner, const ColorRequest& request) = 0;
    virtual std::optional<FontChoice> chooseFont(QWidget* owner, const FontRequest& request) = 0;
    // The chosen path (UTF-8), with the default extension, after the request's checks.
    virtual std::optional<std::string> chooseFile(QWidget* owner, const FileRequest& request) = 0;
    virtual std::optional<PrintAnswer> choosePrinter(QWidget* owner,
                                                     const PrintRequest& request) = 0;
};

// The dialogs asked for now.
CommonDialogs& CurrentCommonDialogs();

class ScopedCommonDialogs {
public:
    explicit ScopedCommonDialogs(CommonDialogs& dialogs);
    ~ScopedCommonDialogs();
    ScopedCommonDialogs(const ScopedCommonDialogs&) = delete;
    ScopedCommonDialogs& operator=(const ScopedCommonDialogs&) = delete;

private:
    CommonDialogs* previous_;
};

// A test's dialogs: each request is recorded and answered from its own queue; an empty queue
// (or a queued std::nullopt) answers Cancel. A file answer goes through the default extension
// and the request's checks as the Qt dialog's would: a must-exist name that does not exist is
// refused (the dialog stays open, so the next queued answer is taken), an existing save name is
// taken only when the queued overwrite answer is yes.
class ScriptedCommonDialogs final : public CommonDialogs {
public:
    std::deque<std::optional<ColorRef>> colors;
    std::deque<std::optional<FontChoice>> fonts;
    std::deque<std::optional<std::string>> files;
    std::deque<bool> overwriteAnswers;  // for existing save names; empty: no
    // Each print answer is a PDF printer writing to this file at the request's resolution (or
    // 600 dpi); empty: Cancel.
    std::deque<std::optional<std::string>> printFiles;
    // The page of the scripted printers, in inches without margins (the whole page is drawn on);
    // 0: the printer's default page.
    double printPageWidthInches = 0;
    double printPageHeightInches = 0;

    std::vector<ColorRequest> colorRequests;
    std::vector<FontRequest> fontRequests;
    std::vector<FileRequest> fileRequests;
    std::vector<PrintRequest> printRequests;
    std::vector<std::string> overwriteQuestions;  // the paths asked about

    std::optional<ColorRef> chooseColor(QWidget* owner, const ColorRequest& request) override;
    std::optional<FontChoice> chooseFont(QWidget* owner, const FontRequest& request) override;
    std::optional<std::string> chooseFile(QWidget* owner, const FileRequest& request) override;
    std::optional<PrintAnswer> choosePrinter(QWidget* owner, const PrintRequest& request) override;
};

}  // namespace platform::ui
