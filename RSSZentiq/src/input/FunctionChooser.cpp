/*
 * Lets the user choose a function, fill in its page and have the formula written, and pick a cell
 * range in Calc for an argument. RunFunctionChooser reads the lists from the add-in's folder,
 * collects what the pages need in a PageContext, the reference picker included, and runs the
 * chooser. FunctionChooser replaces its page whenever another entry is selected and leaves the
 * writing to that page. WindowReferencePicker runs a second window that follows the host's
 * selection and turns the accepted text into a reference relative to the target cell.
 */
#include "input/FunctionChooser.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <cstdio>

#include "input/ItemForms.h"
#include "platform/core/IniFile.h"
#include "platform/sheet/SheetHost.h"
#include "platform/ui/MessageBox.h"

namespace rss::input {

using platform::ui::ControlKind;
using platform::ui::DialogTemplate;
using platform::ui::TemplateItem;

namespace {

// Bounds both the function list and the symbol list, whatever count the ini file gives.
constexpr int32_t kMaxSymbols = 1000;

// A window of this process over Calc (another process's window): transient for Calc's frame
// where Calc reports it on X11, raised once shown, and modal for this process only, so Calc goes
// on calculating. Returns the frame's window, to be kept while the window runs.
std::unique_ptr<QWindow> StandOverCalc(QWidget& window, uint64_t calcFrame) {
    window.setWindowModality(Qt::ApplicationModal);
    std::unique_ptr<QWindow> frame;
    // The frame's number is an X11 window id, so it is used on that platform alone; elsewhere the
    // window still gets its modality and is raised.
    if (calcFrame != 0 && QGuiApplication::platformName() == QLatin1String("xcb")) {
        frame.reset(QWindow::fromWinId(static_cast<WId>(calcFrame)));
        window.winId();  // makes the window's native window
        if (frame && window.windowHandle() != nullptr) {
            window.windowHandle()->setTransientParent(frame.get());
        }
    }
    // The window is not shown yet at this point. The timer waits for the event loop of the modal
    // run, when raising has an effect.
    QTimer::singleShot(0, &window, [&window] {
        window.raise();
        window.activateWindow();
    });
    return frame;
}
constexpr int32_t kReferenceField = 1001;

// Takes off spaces and no other white space: "  A B " has first 2 and last 4, which gives the 3
// characters "A B". A text of spaces becomes empty.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The format must take exactly one int. "%02d" is a minimum width: 3 gives "Function_03" and 100
// gives "Function_100".
std::string Key(const char* format, int32_t n) {
    char key[32];
    std::snprintf(key, sizeof key, format, n);
    return key;
}

DialogTemplate ChooserTemplate() {
    DialogTemplate chooser;
    chooser.id = FunctionChooser::kTemplateId;
    chooser.caption = "関数入力";
    chooser.cx = 235;
    chooser.cy = 405;
    chooser.fontFace = "MS Shell Dlg";
    chooser.fontPoints = 8;
    // The host area's height here is a starting value; onSelChangeFunction sizes it, and the
    // chooser around it, to the page shown.
    chooser.items = {
        TemplateItem(-1, ControlKind::Static, 3, 3, 38, 12, "関数指定"),
        TemplateItem(FunctionChooser::kFunctionList, ControlKind::ComboBox, 5, 15, 225, 200,
                     platform::ui::kStyleDropDownList | platform::ui::kStyleTabStop, ""),
        TemplateItem(FunctionChooser::kHostArea, ControlKind::Static, 7, 32, 220, 347, ""),
        TemplateItem(platform::ui::kIdOkButton, ControlKind::PushButton, 120, 385, 50, 14,
                     platform::ui::kStyleDefault | platform::ui::kStyleTabStop, "登録"),
        TemplateItem(platform::ui::kIdCancelButton, ControlKind::PushButton, 174, 385, 50, 14,
                     platform::ui::kStyleTabStop, "キャンセル"),
    };
    return chooser;
}

DialogTemplate ReferenceTemplate() {
    DialogTemplate window;
    window.id = 0;
    window.caption = "Reference";
    window.cx = 250;
    window.cy = 44;
    window.fontFace = "MS Shell Dlg";
    window.fontPoints = 8;
    window.items = {
        TemplateItem(-1, ControlKind::Static, 7, 7, 60, 10, "Reference:"),
        TemplateItem(kReferenceField, ControlKind::Edit, 7, 20, 180, 14,
                     platform::ui::kStyleTabStop, ""),
        TemplateItem(platform::ui::kIdOkButton, ControlKind::PushButton, 195, 7, 48, 14,
                     platform::ui::kStyleDefault | platform::ui::kStyleTabStop, "OK"),
        TemplateItem(platform::ui::kIdCancelButton, ControlKind::PushButton, 195, 24, 48, 14,
                     platform::ui::kStyleTabStop, "Cancel"),
    };
    return window;
}

}  // namespace

// Entries are numbered from 1, so entry n stands at index n - 1. A missing key still adds an empty
// text, because later positions would otherwise no longer match their entry numbers. A missing
// count gives an empty list.
std::vector<std::string> ReadFunctionList(const std::string& folder) {
    const platform::IniFile::Reading ini = platform::IniFile(folder + "/FunctionList.ini").Read();
    std::vector<std::string> entries;
    const int32_t count = ini.GetInt("FUNCTION", "ListCount", 0);
    for (int32_t n = 1; n <= count && n <= kMaxSymbols; ++n) {
        entries.push_back(ini.GetString("FUNCTION", Key("Function_%02d", n), "", 512));
    }
    return entries;
}

// Unlike the functions, the symbols are numbered from 0, so a count of 3 reads the keys "00" to
// "02". A negative count reads none.
std::vector<std::string> ReadSymbols(const std::string& folder) {
    const platform::IniFile::Reading ini = platform::IniFile(folder + "/Symbol.ini").Read();
    std::vector<std::string> symbols;
    const int32_t count = std::min(ini.GetInt("SYMBOL", "CNT", 0), kMaxSymbols);
    for (int32_t n = 0; n < count; ++n) {
        symbols.push_back(ini.GetString("SYMBOL", Key("%02d", n), "", 1024));
    }
    return symbols;
}

// Splits the entry's comma-separated value. "A,,B" gives "A", an empty item and "B", and a comma
// at the end gives an empty last item. Blanks around an item are kept.
std::vector<std::string> ReadItemList(const std::string& folder, int32_t entry) {
    const platform::IniFile::Reading ini = platform::IniFile(folder + "/FunctionList.ini").Read();
    const std::string value =
        ini.GetString("PARAMETER", Key("Parameter_ret_%02d", entry), "", 1024);
    std::vector<std::string> items;
    // Without this check an empty value would come out as one empty item instead of none.
    if (value.empty()) {
        return items;
    }
    size_t from = 0;
    for (;;) {
        const size_t comma = value.find(',', from);
        items.push_back(value.substr(from, comma == std::string::npos ? comma : comma - from));
        if (comma == std::string::npos) {
            return items;
        }
        from = comma + 1;
    }
}

FunctionChooser::FunctionChooser(PageContext& context, std::vector<std::string> entries,
                                 QWidget* parent)
    : TemplateDialog(ChooserTemplate(), parent), context_(context), entries_(std::move(entries)) {
    setWindowTitle(QString::fromStdString(dialogTemplate().caption));
    // Filling the chooser needs both the controls the base made and entries_, so it comes last.
    onInitDialog();
}

FunctionChooser::~FunctionChooser() = default;

QComboBox* FunctionChooser::functionList() const {
    return dynamic_cast<QComboBox*>(control(kFunctionList));
}

void FunctionChooser::onInitDialog() {
    // The height of everything outside the host area. It has to be measured before the first page
    // resizes that area, as later heights are reckoned from it.
    frameHeight_ = height() - hostArea()->height();
    QComboBox* list = functionList();
    list->clear();
    for (const std::string& entry : entries_) {
        list->addItem(QString::fromStdString(entry));
    }
    if (!entries_.empty()) {
        // The entry of the function shown last, else the first.
        int found = 0;
        for (size_t i = 0; i < entries_.size(); ++i) {
            // shown_ is stored trimmed, so the entry is trimmed for the comparison too.
            if (Trimmed(entries_[i]) == shown_) {
                found = static_cast<int>(i);
                break;
            }
        }
        list->setCurrentIndex(found);
    }
    // Connected after the list is filled, so that filling it does not build pages on the way. The
    // call below then shows the page of the selected entry once.
    connect(list, &QComboBox::currentIndexChanged, this, [this] { onSelChangeFunction(); });
    onSelChangeFunction();
}

// Replaces the page by that of the current entry and fits the chooser around it. An entry without
// a page leaves the area empty and the sizes as they were.
void FunctionChooser::onSelChangeFunction() {
    QComboBox* list = functionList();
    const int position = list->currentIndex();
    const std::string text = position >= 0 ? Trimmed(list->itemText(position).toStdString()) : "";
    if (page_ && text == shown_) {
        return;  // the entry already shown keeps its inputs
    }
    shown_ = text;
    // The old page goes before the new one is made, so the host area does not hold two at a time.
    page_.reset();
    if (position >= 0 && position < static_cast<int>(entries_.size()) && position < kMaxEntries) {
        // The specs are looked up by entry number, which is the position plus 1. A PageSpec goes
        // before an ItemFormSpec when an entry has both.
        if (const PageSpec* spec = PageOfEntry(position + 1)) {
            page_ = std::make_unique<FunctionPage>(*spec, context_, hostArea());
        } else if (const ItemFormSpec* form = ItemFormOfEntry(position + 1)) {
            page_ = std::make_unique<ItemFormPage>(*form, context_, hostArea());
        }
    }
    if (!page_) {
        return;
    }
    // Qt does not show a child that is added to a parent already visible, so the page is shown
    // explicitly.
    page_->show();
    QWidget* host = hostArea();
    const int pageHeight = page_->height();
    host->resize(host->width(), pageHeight + 1);
    // With a page of 400 pixels and a frame of 100 the chooser becomes 501 high. The fixed height
    // of the page before still limits resize(), so setFixedHeight is what brings in the new
    // height.
    resize(width(), pageHeight + 1 + frameHeight_);
    setFixedHeight(pageHeight + 1 + frameHeight_);
    for (int32_t id : {platform::ui::kIdOkButton, platform::ui::kIdCancelButton}) {
        QWidget* button = control(id);
        // QRect::bottom() is the last row inside, so 1 gets below the area and 3 is the gap: top
        // 50 and height 401 give bottom 450 and a button at 454. The host must have its new size
        // by now.
        button->move(button->x(), host->geometry().bottom() + 1 + 3);
    }
}

void FunctionChooser::onRegist() {
    // When WriteFormula returns false the chooser stays open with its inputs.
    if (page_ && page_->WriteFormula()) {
        endDialog(platform::ui::kIdOkButton);
    }
    // No page shown: there is nothing to write, and the chooser stays.
}

void FunctionChooser::onCommand(int32_t id) {
    if (id == platform::ui::kIdOkButton) {
        onRegist();
    } else if (id == platform::ui::kIdCancelButton) {
        endDialog(id);
    }
}

// The range as seen from the target: the sheet is named when it differs, the document when it
// differs. Picking also compares its result with the field to tell whether the text was edited, so
// both must use this one form.
std::string ReferenceTextFor(const platform::sheet::RangeRef& range,
                             const platform::sheet::CellRef& target) {
    std::string text = platform::sheet::RangeText(range);
    if (range.first.sheet != target.sheet) {
        text = platform::sheet::SheetPrefix(range.first.sheet) + "!" + text;
    }
    if (range.first.document != target.document) {
        text = "[" + range.first.document + "]" + text;  // shown, never taken
    }
    return text;
}

std::optional<PickedReference> WindowReferencePicker::pick(const platform::sheet::CellRef& target) {
    platform::ui::TemplateDialog window(ReferenceTemplate(), nullptr);
    window.setWindowTitle("Reference");
    auto* field = dynamic_cast<QLineEdit*>(window.control(kReferenceField));
    // The selection reported last, kept beside the field so that its text can be compared with
    // what the user leaves there.
    std::optional<platform::sheet::RangeRef> shown;
    auto follow = [&](const platform::sheet::RangeRef& range) {
        shown = range;
        field->setText(QString::fromStdString(ReferenceTextFor(range, target)));
    };
    if (auto current = host_.selection(target.document)) {
        follow(*current);
    }
    host_.watchSelection(follow);
    const std::unique_ptr<QWindow> frame = StandOverCalc(window, calcFrame_);
    const int32_t answer = window.runModal();
    // The callback refers to local variables of this method, so it must be taken off before the
    // method returns.
    host_.watchSelection(nullptr);
    // A text equal to that of the last selection counts as picked in the sheet; a text changed by
    // hand is taken as typed and parsed below.
    std::string text = field->text().toStdString();
    // The field as last filled from a selection of the target's document: the selection as it
    // stands now (a host that did not report the latest one is read once more).
    if (answer == platform::ui::kIdOkButton && shown && shown->first.document == target.document &&
        text == ReferenceTextFor(*shown, target)) {
        if (auto current = host_.selection(target.document)) {
            text = ReferenceTextFor(*current, target);
        }
    }
    // Puts the selection back on the target cell, after Cancel as well. It must come after the
    // last read of the selection above, which would otherwise yield the target itself.
    host_.selectRange(platform::sheet::RangeRef{target, target.column, target.row});
    if (answer != platform::ui::kIdOkButton) {
        return std::nullopt;
    }
    // Refuses a selection in another document with a message. It goes before parsing, since the
    // document is replaced by the target's further down.
    if (shown && shown->first.document != target.document &&
        text == ReferenceTextFor(*shown, target)) {
        platform::ui::ShowMessageBox(
            &window,
            "別のブックのセルは参照できません。数式を入力するブックのセルを選択してください。",
            "関数入力", platform::ui::kMessageBoxOk | platform::ui::kMessageBoxIconExclamation);
        return std::nullopt;
    }
    auto reference = platform::sheet::ParseReferenceText(text);
    if (!reference) {
        return std::nullopt;  // nothing that reads as a reference: as Cancel
    }
    PickedReference picked;
    platform::sheet::CellRef first = reference->reference.first;
    // A reference without a sheet means the target's sheet. For example "B2" typed for a target on
    // Sheet1 reads the cell on Sheet1, and its text comes out without a sheet name.
    first.sheet = reference->sheet.empty() ? target.sheet : reference->sheet;
    first.document = target.document;
    picked.text = ReferenceTextFor(platform::sheet::RangeRef{first, reference->reference.lastColumn,
                                                             reference->reference.lastRow},
                                   target);
    // The value is filled in for a single cell that holds text; a range, a number or a cell that
    // cannot be read leaves it as it was.
    if (reference->reference.isSingleCell()) {
        if (auto contents = host_.readCell(first);
            contents && contents->value.kind == platform::sheet::CellValue::Kind::Text) {
            picked.value = contents->value.text;
        }
    }
    return picked;
}

void RunFunctionChooser(platform::sheet::SheetHost& host, const CMasterManager* master,
                        const std::string& addinFolder, uint64_t calcFrame) {
    // The picker and the context are declared before the chooser, so they outlive it and the pages
    // that work with them.
    WindowReferencePicker picker(host, calcFrame);
    PageContext context;
    context.host = &host;
    context.master = master;
    context.picker = &picker;
    context.symbols = ReadSymbols(addinFolder);
    context.folder = addinFolder;
    // Without an active cell the document in the context stays at its default.
    if (auto active = host.activeCell({})) {
        context.document = active->document;
    }
    FunctionChooser chooser(context, ReadFunctionList(addinFolder));
    // Held until the modal run is over, because the chooser's transient parent is this window
    // object.
    const std::unique_ptr<QWindow> frame = StandOverCalc(chooser, calcFrame);
    // The answer is not needed: when the chooser ends with OK, the page has already written its
    // formula.
    chooser.runModal();
}

}  // namespace rss::input
