/*
 * Tests the price and caption buttons and the radio and check buttons derived from the same look.
 * Most tests set a button up, draw it into a recording context and compare the recorded calls with
 * positions, colours and pictures worked out by hand; others paint real windows and compare
 * images, count paints or send pointer events. The theme is shared by the whole process, so tests
 * choose one with ShippedThemes first and go back to theme 0 after using another. Price direction
 * ends through a timer message, which tests send themselves instead of waiting.
 */
#include "KXCommonLib/controls/CKXButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>
#include <QWindow>
#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "KXCommonLib/controls/CCtrlManager.h"
#include "KXCommonLib/controls/ControlMessages.h"
#include "kxtest/PaintCounter.h"
#include "kxtest/WindowInput.h"
#include "platform/ui/MdiChildFrame.h"
#include "platform/ui/MdiClient.h"
#include "platform/ui/PainterContext.h"
#include "platform/ui/Repaint.h"
#include "platform/ui/WindowOps.h"

using namespace platform::ui;

namespace {

// Feeds one button a run of prices. Each row is compared with the price before it, so the rows
// can't be reordered or dropped without changing the expected directions.
TEST(CKXButton, SetBidAskTracksDirectionAndTimer6000) {
    ShippedThemes(0);
    CKXButton b;
    b.SetButtonDrawCurrency("USD/JPY");
    b.SetInit(3);
    struct Step {
        const char* price;
        int32_t direction;
        bool timer;
        PriceParts parts;
        const char* whole;
    };
    // The split counts characters from the right: one for the tail, two for the middle, the rest
    // for the head, with separators and the point counted too. 1234.5 becomes 1,234.5 and so
    // splits into "1,23", "4." and "5". An empty price clears the parts, the direction and the
    // timer.
    const std::vector<Step> steps = {
        {"112.345", 0, false, {"112.", "34", "5"}, "112.345"},
        {" 112.345 ", 0, false, {"112.", "34", "5"}, "112.345"},  // same price: no timer
        {"112.351", 1, true, {"112.", "35", "1"}, "112.351"},
        {"1234.5", 1, true, {"1,23", "4.", "5"}, "1,234.5"},
        // a price that already has separators gets no second set
        {"1,234.4", -1, true, {"1,23", "4.", "4"}, "1,234.4"},
        {"", 0, false, {}, ""},
    };
    for (const Step& s : steps) {
        b.SetBidAsk(s.price);
        EXPECT_EQ(s.direction, b.direction()) << s.price;
        EXPECT_EQ(s.timer, b.directionTimerRunning()) << s.price;
        EXPECT_EQ(s.parts, b.priceParts()) << s.price;
        EXPECT_EQ(s.whole, b.GetBidAsk()) << s.price;
    }
    EXPECT_EQ(1, b.tailLength()) << "layout kind 1 keeps a one-character tail";
    b.SetButtonDrawCurrency("EUR/USD");
    b.SetBidAsk("1.08451");
    EXPECT_EQ((PriceParts{"1.08", "45", "1"}), b.priceParts()) << "the tail length stays 1";

    // The rise ends a second on, up to a frame interval late: its timer is due then, with that
    // much slack for a frame painted meanwhile.
    const auto before = std::chrono::steady_clock::now();
    // The clock is read on both sides of the call because the exact moment the timer starts inside
    // it is unknown; the due time must lie between the two readings plus one second and the slack.
    b.SetBidAsk("1.08460");
    const auto after = std::chrono::steady_clock::now();
    ASSERT_TRUE(b.directionTimerRunning());
    const auto schedule =
        platform::MessageQueue::ui().timerSchedule(b.handle(), kPriceDirectionTimerId);
    ASSERT_TRUE(schedule);
    // The due time includes the slack and the timer may run early by the same amount, so it can
    // fire from one second after the price onwards.
    EXPECT_EQ(schedule->earlyBy, kLiveDataEndSlack);
    EXPECT_GE(schedule->due, before + std::chrono::seconds(1) + kLiveDataEndSlack);
    EXPECT_LE(schedule->due, after + std::chrono::seconds(1) + kLiveDataEndSlack);
    // Delivers the timer message by hand, which ends the rise at once and stops the timer without
    // a second's wait.
    SendToWidget(&b, platform::kTimerMessage, kPriceDirectionTimerId, 0);
    EXPECT_EQ(0, b.direction());
    EXPECT_FALSE(b.directionTimerRunning());
}

// A 120 by 48 button with pictures, colours and a font, ready to draw. The themes are loaded
// before the button is built, and the font is declared before the button because the button is
// given its handle: it has to outlive it.
struct PriceButton {
    PriceButton() : font(LogicalFont::fromPoints("MS UI Gothic", 10)) {
        b.resize(120, 48);
        b.SetImageFile(100, 101, 102, -1);
        b.SetColorIndex(21, 11);
        SendToWidget(&b, kSetFontMessage, font.handle(), SetFontLParam(false, 2));
    }
    std::vector<RecordedCall> Draw() {
        RecordingContext dc(ClientRectOf(&b), FixedMeasure());
        b.Draw(dc);
        return dc.calls();
    }
    // Draws afresh into a new context on each call and returns the calls of one kind, so the
    // result shows the button's state at that moment and nothing from an earlier draw.
    template <typename T>
    std::vector<T> Calls() {
        RecordingContext dc(ClientRectOf(&b), FixedMeasure());
        b.Draw(dc);
        return dc.callsOf<T>();
    }
    CThemeManager* themes = ShippedThemes(0);
    Font font;
    CKXButton b;
};

// Compares bitmaps by address with those the theme manager hands out, so a picture with equal
// pixels but another id would not pass.
TEST(CKXButton, DrawsTheBorderAndThePictureOfEachState) {
    PriceButton p;
    CThemeManager* themes = ThemeManager();
    const Bitmap* normal = themes->GetImageHandle(100).get();
    const Bitmap* hot = themes->GetImageHandle(101).get();
    const Bitmap* pushed = themes->GetImageHandle(102).get();
    ASSERT_TRUE(normal && hot && pushed);
    p.b.SetWindowText("注文");

    auto frames = p.Calls<FrameRectCall>();
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ((Rect{0, 0, 120, 48}), frames[0].rect);
    EXPECT_EQ(themes->GetColor(238), frames[0].color);
    // The edge lies one pixel inside the frame on every side: 1, 1, 119, 47 within 0, 0, 120, 48.
    auto edges = p.Calls<EdgeCall>();
    ASSERT_EQ(1u, edges.size());
    EXPECT_EQ((Rect{1, 1, 119, 47}), edges[0].rect);

    struct State {
        const char* what;
        bool hot;
        bool down;
        bool enabled;
        const Bitmap* picture;
        ImageState look;
    };
    // The fixture passes -1 as the fourth picture, so a disabled button has none of its own and
    // falls back to the normal picture drawn grayed.
    const std::vector<State> states = {
        {"normal", false, false, true, normal, ImageState::Normal},
        {"hot", true, false, true, hot, ImageState::Normal},
        {"pressed", true, true, true, pushed, ImageState::Normal},
        {"disabled without its own picture", false, false, false, normal, ImageState::Grayed},
    };
    for (const State& s : states) {
        // Each row sets all three flags, so no state carries over from the row before.
        p.b.SetPointerOver(s.hot);
        p.b.setDown(s.down);
        p.b.setEnabled(s.enabled);
        const auto bitmaps = p.Calls<BitmapCall>();
        ASSERT_EQ(1u, bitmaps.size()) << s.what;
        EXPECT_EQ(s.picture, bitmaps[0].bitmap) << s.what;
        EXPECT_EQ(s.look, bitmaps[0].state) << s.what;
        EXPECT_EQ((Rect{0, 0, 120, 48}), bitmaps[0].dest) << s.what;
    }
    // The last row left the button disabled; the border checks need it enabled again.
    p.b.setEnabled(true);
    p.b.setDown(true);
    EXPECT_TRUE(p.Calls<FrameRectCall>().empty()) << "pressed: the sunken edge instead";
    EXPECT_EQ(Edge::Sunken, p.Calls<EdgeCall>().at(0).edge);
    p.b.setDown(false);
    p.b.SetFlatStyle(CKXButton::kNoBorder);
    EXPECT_TRUE(p.Calls<FrameRectCall>().empty());
    EXPECT_TRUE(p.Calls<EdgeCall>().empty());
}

// Works out the rectangles of the three price parts by hand and compares them with the drawn ones,
// for a centred layout and for one with the tail at the right.
TEST(CKXButton, PricePartsArePlacedOnTheirBaselines) {
    PriceButton p;
    p.b.SetFlatStyle(CKXButton::kNoBorder);
    p.b.SetButtonDrawCurrency("USD/JPY");
    p.b.SetRealEffectType(1);
    p.b.SetBidAsk("112.345");
    // The second price is higher than the first, which puts the button into a rise and gives all
    // three parts the rise colour.
    p.b.SetBidAsk("112.351");
    auto texts = p.Calls<TextCall>();
    ASSERT_EQ(3u, texts.size());
    // fixed pitch: 6 pixels a character, 12 high, whatever the font
    const int32_t wh = 4 * 6, wb = 2 * 6, wt = 6, hb = 12;
    const int32_t d = FixedMeasure().metrics().descent;
    // The three parts are centred together: (120 - 12 - 6 - 24) / 2 = 39. The head then starts at
    // 37 and ends at 61, the middle starts one pixel on at 62, and the tail at 74.
    const int32_t x0 = (120 - wb - wt - wh) / 2;
    // Head and tail end half a descent above the middle part, whose bottom is 48 - 18 = 30, so
    // that small and large characters appear to stand on one line.
    const int32_t bs = 48 - (48 - hb) / 2 - d / 2;
    const int32_t bb = 48 - (48 - hb) / 2;
    EXPECT_EQ("112.", texts[0].text);
    EXPECT_EQ((Rect{x0 - 2, 0, x0 - 2 + wh, bs}), texts[0].rect);
    EXPECT_EQ("35", texts[1].text);
    EXPECT_EQ((Rect{x0 - 2 + wh + 1, 0, 120, bb}), texts[1].rect);
    EXPECT_EQ("1", texts[2].text);
    EXPECT_EQ((Rect{x0 - 2 + wh + 1 + wb, 0, 120, bs}), texts[2].rect);
    CThemeManager* themes = ThemeManager();
    for (const TextCall& t : texts)
        EXPECT_EQ(themes->GetColor(24), t.textColor) << "a rise";
    EXPECT_EQ(800, texts[1].font.weight);
    // The middle part is 2.4 times the height of the button's font, and the product is cut to a
    // whole number, not rounded.
    EXPECT_EQ(static_cast<int32_t>(p.font.logical().height * 2.4), texts[1].font.height);
    // The head is drawn in its own face although the button was given another one.
    EXPECT_EQ("メイリオ", texts[0].font.face);

    // layout kind 0: the tail sits at the right, inside the margins
    p.b.SetButtonDrawCurrency("EUR/USD");
    // The other layout anchors the tail to the right margin, so its rectangle starts at 0 and
    // depends on right alignment to end up in place.
    p.b.SetInit(1);
    p.b.SetBidAsk("1.08451");
    texts = p.Calls<TextCall>();
    ASSERT_EQ(3u, texts.size());
    EXPECT_EQ((Rect{0, 0, 120 - CKXButton::kImageHorzMargin, 48 - CKXButton::kVertMargin}),
              texts[2].rect);
    EXPECT_TRUE(HasFlag(texts[2].format, TextFormat::Right));

    // no point: nothing; no font: nothing
    p.b.SetBidAsk("112");
    for (const TextCall& t : p.Calls<TextCall>())
        EXPECT_EQ("", t.text);
    // This button never got a font message, so it must draw no text at all, not even an empty one.
    CKXButton bare;
    bare.SetRealEffectType(1);
    bare.SetBidAsk("112.345");
    RecordingContext dc({0, 0, 50, 20}, FixedMeasure());
    bare.Draw(dc);
    EXPECT_TRUE(dc.callsOf<TextCall>().empty());
}

TEST(CKXButton, ThemeMessageRecoloursAndReloadsPictures) {
    PriceButton p;
    CThemeManager* themes = ThemeManager();
    // The third field is the text colour index: after the message the caption is expected in
    // colour 23 of theme 1.
    const CColorInfo entry{1, 1, 23, 12, -1, -1, -1};
    themes->ChangeTheme(1);
    themes->ChangeThemeImage(1);
    // The message carries a pointer to the entry, so the entry has to live until the call returns.
    SendToWidget(&p.b, kThemeChangeMessage, reinterpret_cast<platform::WParam>(&entry), 1);
    p.b.SetWindowText("x");
    const auto texts = p.Calls<TextCall>();
    const auto bitmaps = p.Calls<BitmapCall>();
    // Looked up while theme 1 is still current; after the switch back the same id names the
    // picture of theme 0.
    const Bitmap* normalTheme1 = themes->GetImageHandle(100).get();
    // Goes back to theme 0 before the assertions, because a failing ASSERT leaves the test at once
    // and would leave theme 1 set for the tests that follow.
    ShippedThemes(0);
    ASSERT_EQ(1u, texts.size());
    EXPECT_EQ(themes->GetColor(23, 1), texts[0].textColor);
    ASSERT_EQ(1u, bitmaps.size());
    EXPECT_EQ(normalTheme1, bitmaps[0].bitmap);
}

// What a paint of the button leaves: the kept face of its look with the caption or price drawn
// on it.
QImage Painted(CKXButton& b) {
    QImage image(b.size(), QImage::Format_ARGB32_Premultiplied);
    // Both helpers start from the same loud colour, so a pixel that one way of drawing covers and
    // the other misses makes the images differ.
    image.fill(Qt::magenta);
    b.render(&image);
    return image;
}

// The button drawn whole, nothing kept.
QImage DrawnWhole(CKXButton& b) {
    QImage image(b.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    PainterContext dc(image);
    b.Draw(dc);
    return image;
}

// A paint lays down the face the button's look has now: each change of what the face is drawn
// from (state, caption, size, border, picture, theme, price direction) shows in the next paint
// as the button drawn whole shows it, and a look that comes back is laid from what was kept.
TEST(CKXButton, APaintShowsTheFaceOfTheLookItHasNow) {
    PriceButton p;
    CThemeManager* themes = ThemeManager();
    // Without these pictures the steps for a rise and a fall would have nothing of their own to
    // show.
    ASSERT_TRUE(themes->GetImageHandle(302) && themes->GetImageHandle(304) &&
                themes->GetImageHandle(306));
    p.b.SetWindowText("注文");
    const CColorInfo entry{1, 1, 23, 12, -1, -1, -1};
    struct Change {
        const char* what;
        std::function<void(CKXButton&)> make;
    };
    // The steps build on one another: "pressed" still has the pointer over the button, and the
    // price steps run 150.123, 150.131 (rise), 150.120 (fall), end of the fall, 150.140 (rise). A
    // new step must change the look compared with the one before it.
    const std::vector<Change> changes = {
        {"first paint", [](CKXButton&) {}},
        {"hot", [](CKXButton& b) { b.SetPointerOver(true); }},
        {"pressed", [](CKXButton& b) { b.setDown(true); }},
        {"normal again",
         [](CKXButton& b) {
             b.setDown(false);
             b.SetPointerOver(false);
         }},
        {"caption", [](CKXButton& b) { b.SetWindowText("取消"); }},
        {"disabled, the picture grayed", [](CKXButton& b) { b.setEnabled(false); }},
        {"enabled", [](CKXButton& b) { b.setEnabled(true); }},
        {"size", [](CKXButton& b) { b.resize(150, 40); }},
        {"semi-flat under the pointer",
         [](CKXButton& b) {
             b.SetFlatStyle(CKXButton::kSemiFlat);
             b.SetPointerOver(true);
         }},
        {"semi-flat", [](CKXButton& b) { b.SetPointerOver(false); }},
        {"picture", [](CKXButton& b) { b.SetImageFile(101, 100, 102, -1); }},
        {"theme",
         [&](CKXButton& b) {
             ShippedThemes(1);
             SendToWidget(&b, kThemeChangeMessage, reinterpret_cast<platform::WParam>(&entry), 1);
         }},
        {"theme back",
         [&](CKXButton& b) {
             ShippedThemes(0);
             SendToWidget(&b, kThemeChangeMessage, reinterpret_cast<platform::WParam>(&entry), 0);
         }},
        {"price pictures",
         [](CKXButton& b) {
             b.SetFlatStyle(CKXButton::kNoBorder);
             b.SetButtonDrawCurrency("USD/JPY");
             b.SetInit(3);
             b.SetRealImageFile(302, 304, 306);
             b.SetBidAsk("150.123");
         }},
        {"a rise", [](CKXButton& b) { b.SetBidAsk("150.131"); }},
        {"a fall", [](CKXButton& b) { b.SetBidAsk("150.120"); }},
        {"the fall ends",
         [](CKXButton& b) {
             SendToWidget(&b, platform::kTimerMessage, kPriceDirectionTimerId, 0);
         }},
        {"a rise again", [](CKXButton& b) { b.SetBidAsk("150.140"); }},
    };
    // A null image at first, so the first paint counts as a change.
    QImage before;
    for (const Change& change : changes) {
        change.make(p.b);
        const QImage painted = Painted(p.b);
        // The paint may reuse a kept face while the whole drawing never does, so a face that was
        // not renewed after a change shows up as a difference here.
        EXPECT_TRUE(painted == DrawnWhole(p.b)) << change.what;
        // Guards the table itself: a step that changed nothing would let a stale face pass
        // unnoticed.
        EXPECT_FALSE(painted == before) << change.what << ": the look did not change";
        before = painted;
    }
}

// The picture a button draws now.
const Bitmap* DrawnPicture(CKXButton& b) {
    RecordingContext dc(ClientRectOf(&b), FixedMeasure());
    b.Draw(dc);
    const auto bitmaps = dc.callsOf<BitmapCall>();
    // A draw without any bitmap gives null, which a comparison with a real picture then reports as
    // a mismatch.
    return bitmaps.empty() ? nullptr : bitmaps[0].bitmap;
}

// Processes events until the window is on screen and every pending paint is done.
// A price repaints with the next frame: the loop runs past one frame interval, so what waits for
// it is painted too.
void PaintPending(QWidget& window) {
    const auto start = std::chrono::steady_clock::now();
    // A failing ASSERT here leaves this helper alone; the calling test goes on.
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    kxtest::PumpUntil([&] {
        return std::chrono::steady_clock::now() - start > 2 * platform::ui::kFrameInterval;
    });
    QApplication::processEvents();
}

// Two screens side by side in a shown main window, each with an order button.
struct TwoScreens {
    explicit TwoScreens(int32_t theme = 0) : themes(ShippedThemes(theme)) {
        host.resize(680, 220);
        client = new MdiClient(&host);
        client->setGeometry(0, 0, 680, 220);
        client->setBackgroundColor(themes->GetColor(11));
        for (int i = 0; i < 2; ++i) {
            frames[i] = new MdiChildFrame(client);
            frames[i]->setTitle(i == 0 ? "USD/JPY" : "EUR/JPY");
            // The second frame is shifted by 335 pixels, so the two cover 10 to 330 and 345 to 665
            // and do not overlap in the 680 wide host.
            MoveWindowTo(frames[i], {10 + 335 * i, 10, 330 + 335 * i, 200});
            frames[i]->show();
            buttons[i] = new CKXButton(frames[i]);
            MoveWindowTo(buttons[i], {20, 40, 160, 88});
            buttons[i]->SetImageFile(100, 101, 102, -1);
            buttons[i]->SetColorIndex(21, 11);
            buttons[i]->SetWindowText("買 注文");
            buttons[i]->show();
        }
        host.show();
        // Set explicitly, so that the active screen does not depend on the order in which the
        // frames were shown.
        client->activateFrame(frames[0]);
    }
    CThemeManager* themes;
    QWidget host;
    MdiClient* client = nullptr;
    std::array<MdiChildFrame*, 2> frames{};
    std::array<CKXButton*, 2> buttons{};
};

// Before, every button lit up under the pointer, also those of screens in the background.
TEST(CKXButton, HoverFollowsThePointerOnlyOnTheActiveScreen) {
    for (const int32_t theme : {0, 1}) {
        TwoScreens s(theme);
        // Fetched after the screens are built, since their constructor sets the theme these
        // pictures belong to.
        const Bitmap* normal = ThemeManager()->GetImageHandle(100).get();
        const Bitmap* hot = ThemeManager()->GetImageHandle(101).get();
        ASSERT_TRUE(normal && hot && normal != hot);
        const QPoint inside(30, 20);
        kxtest::MouseMove(s.buttons[0], inside);
        EXPECT_TRUE(s.buttons[0]->IsPointerOver());
        EXPECT_EQ(hot, DrawnPicture(*s.buttons[0]));
        PaintPending(s.host);
        SaveShot(s.host, "button_hover_active_screen_theme" + std::to_string(theme));
        // One move has two effects to check: the first button loses the pointer, and the second
        // does not take it because its screen is not active.
        kxtest::MouseMove(s.buttons[1], inside);
        EXPECT_FALSE(s.buttons[0]->IsPointerOver()) << "left";
        EXPECT_FALSE(s.buttons[1]->IsPointerOver()) << "a screen in the background";
        EXPECT_EQ(normal, DrawnPicture(*s.buttons[1]));
        PaintPending(s.host);
        SaveShot(s.host, "button_hover_inactive_screen_theme" + std::to_string(theme));

        // A press there brings its screen to the front first and still clicks the button; from
        // then on it follows the pointer, and the other screen's button no longer does.
        int clicks = 0;
        QObject::connect(s.buttons[1], &QAbstractButton::clicked, [&] { ++clicks; });
        // The press alone must activate the frame and turn the hover on; no further move comes
        // before the checks. The click is counted on release.
        kxtest::MousePress(s.buttons[1], inside);
        EXPECT_EQ(s.frames[1], s.client->activeFrame());
        EXPECT_TRUE(s.buttons[1]->IsPointerOver());
        kxtest::MouseRelease(s.buttons[1], inside);
        EXPECT_EQ(1, clicks);
        kxtest::MouseMove(s.buttons[1], inside + QPoint(4, 2));
        EXPECT_TRUE(s.buttons[1]->IsPointerOver());
        // The roles are now swapped: the first screen is in the background, so its button stays
        // unlit, and the second button has been left.
        kxtest::MouseMove(s.buttons[0], inside);
        EXPECT_FALSE(s.buttons[0]->IsPointerOver());
        EXPECT_FALSE(s.buttons[1]->IsPointerOver());
    }
    ShippedThemes(0);
}

// A button outside any screen follows the pointer while its window (a dialog) is the active one.
TEST(CKXButton, HoverInADialogFollowsWhetherTheDialogIsInFront) {
    TwoScreens s;
    QWidget dialog(nullptr, Qt::Dialog);
    dialog.resize(200, 80);
    auto* button = new CKXButton(&dialog);
    MoveWindowTo(button, {10, 10, 150, 50});
    button->SetImageFile(100, 101);
    dialog.show();
    dialog.activateWindow();
    // The window system may activate a window later than the call, so the test waits until the
    // dialog really is active before it moves the pointer.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return dialog.isActiveWindow(); }));
    kxtest::MouseMove(button, {20, 20});
    EXPECT_TRUE(button->IsPointerOver());
    // The point (190, 70) is inside the dialog but outside the button, which ends at 150, 50.
    kxtest::MouseMove(&dialog, {190, 70});
    EXPECT_FALSE(button->IsPointerOver());

    // The dialog stays open but is no longer the active window, so the very same move as before
    // must not light the button.
    s.host.activateWindow();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return s.host.isActiveWindow(); }));
    kxtest::MouseMove(button, {20, 20});
    EXPECT_FALSE(button->IsPointerOver());
}

// With the full-text tooltip on, a caption (or price) that the button cuts shows whole as its
// tooltip; one that fits, or one of several lines, has none.
TEST(CKXButton, ACutCaptionShowsWholeAsTheTooltip) {
    ShippedThemes(0);
    const Font font(LogicalFont::fromPoints("MS UI Gothic", 10));
    struct Case {
        const char* what;
        int32_t mode;
        int32_t width;
        const char* text;  // the price in the price modes, else the caption
        const char* tip;
    };
    // Mode 4 shows the price whole, mode 1 in three parts, mode 0 the caption. The tip is the text
    // as shown: 1234.567 gives "1,234.567" with its separator.
    const std::vector<Case> cases = {
        {"a price wider than its button", 4, 40, "1234.567", "1,234.567"},
        {"a price that fits", 4, 160, "1234.567", ""},
        {"a three-part price wider than its button", 1, 60, "112.345", "112.345"},
        {"a three-part price that fits", 1, 160, "112.345", ""},
        {"a caption wider than its button", 0, 60, "決済注文を一括で発注", "決済注文を一括で発注"},
        {"a caption that fits", 0, 200, "決済注文を一括で発注", ""},
        {"a caption of two lines", 0, 60, "決済注文を\n一括で発注", ""},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.resize(240, 60);
        auto* b = new CKXButton(&window);
        MoveWindowTo(b, {10, 10, 10 + c.width, 50});
        SendToWidget(b, kSetFontMessage, font.handle(), SetFontLParam(false, 2));
        b->SetButtonDrawCurrency("USD/JPY");
        b->SetRealEffectType(c.mode);
        b->EnableFullTextTooltip();
        if (c.mode == 0)
            b->SetWindowText(c.text);
        else
            b->SetBidAsk(c.text);
        window.show();
        // Whether the text is cut is known once it has been painted, so the paint has to come
        // before the tooltip is asked for.
        PaintPending(window);
        EXPECT_EQ(c.tip, b->GetFullTextTooltip()) << c.what;

        // The pointer rests on the button: Qt asks it for its tooltip.
        kxtest::MouseMove(b, {5, 5});
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), b->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(b, &help);
        // An empty expected tip means that no tooltip window may be up after the help event.
        EXPECT_EQ(*c.tip != 0, QToolTip::isVisible()) << c.what;
        if (*c.tip) {
            EXPECT_EQ(QString::fromUtf8(c.tip), QToolTip::text()) << c.what;
        }
        // The tooltip is shared by the whole application; left open it would answer for the next
        // case.
        QToolTip::hideText();
    }

    // A price that shrinks to fit loses its tooltip at the next paint.
    QWidget window;
    window.resize(240, 60);
    auto* b = new CKXButton(&window);
    MoveWindowTo(b, {10, 10, 50, 50});
    SendToWidget(b, kSetFontMessage, font.handle(), SetFontLParam(false, 2));
    b->SetRealEffectType(4);
    b->EnableFullTextTooltip();
    b->SetBidAsk("1234.567");
    window.show();
    PaintPending(window);
    EXPECT_EQ("1,234.567", b->GetFullTextTooltip());
    // The new price fits in the 40 pixels, but the old tip goes with the paint, hence the wait
    // before the check.
    b->SetBidAsk("1.5");
    PaintPending(window);
    EXPECT_EQ("", b->GetFullTextTooltip());
}

// Covers radio groups, check boxes and the drawing of a checked radio button.
TEST(CKXRadioButton, GroupsCheckOneAndCheckButtonsToggle) {
    ShippedThemes(0);
    QWidget form;
    std::vector<CKXRadioButton*> radios;
    for (int i = 0; i < 5; ++i) {
        radios.push_back(new CKXRadioButton(&form));
        radios.back()->resize(80, 16);
    }
    // A group runs from its start to the next start, so 0, 1 and 2 belong together.
    radios[0]->SetGroupStart(true);
    radios[3]->SetGroupStart(true);  // a second group: 3 and 4
    auto* check = new CKXCheckButton(&form);
    radios[0]->click();
    radios[3]->click();
    // Clicking 1 clears 0 but leaves 3 alone, as that is in the other group: 0, 1, 0, 1, 0.
    radios[1]->click();
    const std::vector<int32_t> expected{0, 1, 0, 1, 0};
    std::vector<int32_t> got;
    for (auto* r : radios)
        got.push_back(r->GetCheck());
    EXPECT_EQ(expected, got);
    EXPECT_EQ(1, SendToWidget(radios[1], kGetCheckMessage, 0, 0));

    check->click();
    EXPECT_EQ(1, check->GetCheck());
    check->click();
    EXPECT_EQ(0, check->GetCheck());
    check->SetCheck(2);
    EXPECT_EQ(0, check->GetCheck()) << "only 1 checks a check box";

    RecordingContext dc({0, 0, 80, 16}, FixedMeasure());
    radios[1]->SetWindowText("成行");
    radios[1]->Draw(dc);
    const auto ellipses = dc.callsOf<EllipseCall>();
    ASSERT_EQ(2u, ellipses.size()) << "ring and dot of a checked radio";
    // The ring is centred 8 pixels from the left, and the caption starts at 17, to the right of
    // it.
    EXPECT_EQ(8, (ellipses[0].rect.left + ellipses[0].rect.right) / 2);
    EXPECT_EQ(17, dc.callsOf<TextCall>().at(0).rect.left);
}

// A rise and its end repaint a button only when it shows them: one showing its caption on its
// normal picture (mode 0) was repainted whole for each, with nothing changed.
TEST(CKXButton, ARiseRepaintsOnlyAButtonThatShowsIt) {
    ShippedThemes(0);
    // Mode 0 shows the caption and must ignore a change of direction; mode 2 shows the direction
    // and must repaint for it.
    for (const int32_t mode : {0, 2}) {
        SCOPED_TRACE(mode);
        QWidget host;
        host.resize(200, 80);
        auto* b = new CKXButton(&host);
        b->resize(120, 48);
        b->SetImageFile(100, 101, 102, -1);
        b->SetRealImageFile(302, 304, 306);
        b->SetRealEffectType(mode);
        b->SetWindowText("注文");
        b->SetButtonDrawCurrency("USD/JPY");
        b->SetInit(3);
        b->SetBidAsk("150.123");
        host.show();
        PaintPending(host);
        // Created once the window has settled, so the paints of showing it are not counted.
        kxtest::PaintCounter counter(b);
        b->SetBidAsk("150.131");
        PaintPending(host);
        EXPECT_EQ(mode == 0 ? 0 : 1, counter.paints) << "the rise";
        SendToWidget(b, platform::kTimerMessage, kPriceDirectionTimerId, 0);
        PaintPending(host);
        // The counter runs on: for mode 2 the rise made one paint and its end makes the second.
        EXPECT_EQ(mode == 0 ? 0 : 2, counter.paints) << "its end";
        // The direction goes back to 0 in both modes, even where nothing was repainted.
        EXPECT_EQ(0, b->direction());
    }
}

}  // namespace
