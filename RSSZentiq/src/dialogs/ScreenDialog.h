#pragma once
// The add-in's confirmation and receipt windows, opened by screen number: what they share.
//
// Rules
// - A window is built from its dialog template (dialog units by the template font's fixed base
//   units); its labels, value cells and message lines are the add-in's build of CKXStatic
//   (CKXStatic::Build::AddIn), its settle lists platform::ui::ListView.
// - It reads its texts and records (ScreenLinkItems) once, while it opens, and keeps no pointer
//   to them. Record texts are CP932 and read within their field.
// - Answers: 1 the main button, 3003 "戻る", 2 any other way of closing (close box, Escape).
// - A window handed the form "2" (ScreenLinkItems::confirmAccept) is the receipt of the order it
//   shows: the caption of its receipt screen number, the line "注文を受付ました。", the main
//   button "閉じる" and no "戻る".
// - Code texts come from the master data's code table ("-" when unknown); prices are written
//   with the symbol's price format, as stored when the symbol is unknown.
// - Layout steps move blocks of controls by id up so that one control stands a number of pixels
//   below another; at the end the window is shortened by what its main button moved.
// - Texts keep the window's font: the substitute face draws wider than the face the templates
//   were made for, so when the window is shown a one-line text its cell would cut is drawn
//   closer to the cell's borders (kTightTextMargin) and, where that is not enough, the window
//   is widened: every control's left edge and width, and the window's width, grow by the one
//   factor the widest such text needs (at most kWidestFit), so the columns stay as the template
//   lays them out; past that the text is drawn against the border itself, and only then cut.
//   Colours stay as set.
// UI thread only.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "RSSZentiq/core/ScreenLinkItems.h"
#include "platform/ui/Font.h"
#include "platform/ui/TemplateDialog.h"

class CKXStatic;

namespace rss {

class CMasterManager;

namespace dialogs {

inline constexpr int32_t kAnswerMain = 1;
inline constexpr int32_t kAnswerBack = 3003;
inline constexpr int32_t kAnswerClosed = 2;
// The text margin of a cell whose text does not fit at first, and the most a window is widened
// for its texts.
inline constexpr int32_t kTightTextMargin = 1;
inline constexpr double kWidestFit = 2.0;

// What a window takes from the process besides its link items.
struct WindowContext {
    const CMasterManager* master = nullptr;  // null: no codes, no price formats
    bool autoNetting = false;                // the account settles by automatic netting
};

class ScreenDialog : public platform::ui::TemplateDialog {
public:
    // factory: CellFactory of the template's plain statics.
    ScreenDialog(platform::ui::DialogTemplate dialogTemplate,
                 const platform::ui::ControlFactory& factory, int32_t screen,
                 const ScreenLinkItems& items, const WindowContext& context, int32_t mainButton,
                 int32_t backButton);

    int32_t screen() const { return screen_; }
    int32_t answer() const { return answer_; }
    // The text of a static cell; empty when the id is none.
    std::string cellText(int32_t id) const;
    // The window as a test reads it, one JSON object: "screen", "caption", "cells" (each visible
    // static by id), "buttons" (each visible button's caption by id) and "rows" (the visible
    // list's rows: texts and "selected").
    std::string describe() const;
    // Ends the window as the user gives the answer: the main button, "戻る" or the close box.
    void press(int32_t answer);

protected:
    void onCommand(int32_t id) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;

    // ---- the receipt form ----
    bool receipt() const { return receipt_; }
    // Makes the window the receipt (see Rules), its acceptance line in the message cell.
    void showAsReceipt(int32_t messageId);

    // ---- reading the items ----
    const ScreenLinkItems& items() const { return items_; }
    // Forgets the items: after initialisation nothing of them is read again.
    void dropItems() { items_ = {}; }
    std::string code(std::string_view category, std::string_view code) const;
    void setPriceFormatOf(std::string_view symbol);
    // The price text formatted; as stored when the format is empty (withFallback) or empty.
    std::string price(std::string_view text, bool withFallback = true) const;
    // The expiry of a type code, an 8-digit date and a 4-digit time: type 3 gives the date and
    // time ("2026/12/31 15:30"; the ":" only when there is a time unless alwaysColon), any other
    // type its code text.
    std::string expiry(std::string_view type, std::string_view date, std::string_view time,
                       bool alwaysColon = false) const;
    // A listed order's expiry: its stored text for type 3 (date and time), else the type's code
    // text.
    std::string storedExpiry(std::string_view type, std::string_view text) const;
    bool autoNetting() const { return context_.autoNetting; }

    // ---- cells and layout ----
    CKXStatic* cell(int32_t id) const;
    void setCell(int32_t id, std::string_view text);
    void setCaption(std::string_view text);
    void setButtonText(int32_t id, std::string_view text);
    void hideRange(int32_t first, int32_t last);
    void showIds(std::initializer_list<int32_t> ids);
    // Moves every control whose id lies in first..last up by pixels.
    void moveUp(int32_t first, int32_t last, int32_t pixels);
    // Moves first..last up so that the top of `which` is `gap` pixels below the bottom of `below`.
    void moveUpSoThat(int32_t first, int32_t last, int32_t which, int32_t gap, int32_t below);
    int32_t topOf(int32_t id) const;
    // Remembers the main button's place; shorten() takes the height it moved off the window.
    void rememberMainButton();
    void shorten();
    // Red lines on white: the cancel's child-order warning.
    void makeWarning(int32_t id);
    // The settle list's columns ("約定成立日時", "数量", "約定価格"), and a row per
    // close-condition row of the new order, the first, third, ... selected.
    void addSettleColumns(int32_t listId);
    void fillSettleList(int32_t listId);

private:
    // Fits the one-line texts into their cells (see Rules), once.
    void fitTexts();
    // Widens every control and the window by the factor (see Rules).
    void widen(double factor);

    int32_t screen_;
    bool receipt_;
    int32_t answer_ = kAnswerClosed;
    ScreenLinkItems items_;
    WindowContext context_;
    int32_t mainButton_;
    int32_t backButton_;
    int32_t mainButtonTop_ = 0;
    std::string priceFormat_;
    bool fitted_ = false;
};

// The template item of a static cell (12 dialog units high).
platform::ui::DialogItem Cell(int32_t id, int32_t x, int32_t y, int32_t cx,
                              const char* text = "スタティック", uint32_t style = 0);

// The cells' control factory: the add-in's CKXStatic for every static except the plain ones,
// a report list for the custom items.
platform::ui::ControlFactory CellFactory(std::initializer_list<int32_t> plainStatics);

// The text of a fixed record field (CP932, up to its terminator or its end) as UTF-8.
std::string RecordText(const char* field, std::size_t width);
template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
    return RecordText(field, N);
}
// The decimal value of a text as the C library reads it (0 when none).
int32_t TextNumber(std::string_view text);

// The caption of a receipt screen number ("単一注文受付", ...); empty for one without.
const char* ReceiptCaption(int32_t screen);
inline constexpr std::string_view kAcceptedLine = "注文を受付ました。";

// The window of the screen number with its items read; null for a number without a window. A
// receipt number opens the window of its order kind in the receipt form when the items carry the
// record that window shows, else the acceptance notice alone.
std::unique_ptr<ScreenDialog> MakeScreenDialog(std::string_view screen,
                                               const ScreenLinkItems& items,
                                               const WindowContext& context);

}  // namespace dialogs
}  // namespace rss
