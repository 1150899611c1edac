// The rate buttons: how a price is split into small and large digits, the rise and fall marks
// and their one-second timer, and the two halves of a side acting as one button.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

#include "KXCommonLib/controls/ControlMessages.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "QuickRateButton.h"
#include "kxtest/PaintCounter.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/PainterContext.h"
#include "platform/ui/WindowOps.h"

namespace {

// Each row traces one split. For a listed yen pair the last digit is the small tail and the two
// before it are big: "162.450" gives "162.", "45" and "0". For the other pairs the last two digits
// are big and the tail stays empty: "1.08765" gives "1.087" and "65". A head of four digits gets
// its thousands separator, and "-" or an empty price leaves the three parts empty.
TEST(QuickRateButton, PricesAreSplitByPair) {
    // Qt needs an application object before the first widget is made, so this call opens the tests
    // here.
    kxtest::TestApp();
    struct Case {
        const char* pair;
        const char* price;
        const char* head;
        const char* big;
        const char* tail;
    };
    const Case cases[] = {
        {"USD/JPY", "150.123", "150.", "12", "3"},
        {"EUR/JPY", "162.450", "162.", "45", "0"},
        // Only the listed yen pairs end in a small pip digit: GBK/JPY is listed, GBP/JPY is not.
        {"GBK/JPY", "190.384", "190.", "38", "4"},
        {"GBP/JPY", "190.384", "190.3", "84", ""},
        {"EUR/USD", "1.08765", "1.087", "65", ""},
        {"ZAR/JPY", "8.123", "8.1", "23", ""},
        {"USD/JPY", "1234.567", "1,234.", "56", "7"},
        {"USD/JPY", "-", "", "", ""},
        {"USD/JPY", "", "", "", ""},
    };
    for (const Case& c : cases) {
        // EXPECT lets the loop run on after a failure, so the trace names the pair and price that
        // failed.
        SCOPED_TRACE(std::string(c.pair) + " " + c.price);
        // A new button for each row, so no price or pair of the row before can affect the split.
        QuickRateButton button;
        // The pair is set before the price because it decides how the digits are divided.
        button.SetButtonDrawCurrency(c.pair);
        button.SetInit(0);
        button.SetBidAsk(c.price);
        EXPECT_EQ(c.head, button.priceParts().head);
        EXPECT_EQ(c.big, button.priceParts().big);
        EXPECT_EQ(c.tail, button.priceParts().tail);
    }
}

// The direction comes from comparing a price with the one before it: 1 for higher, -1 for lower, 0
// for equal or for a first price. The test first checks the values on a button without a parent,
// then counts the repaints on a shown form.
TEST(QuickRateButton, RiseAndFallShowForOneSecond) {
    kxtest::TestApp();
    platform::SetAppPathForTesting(KX_RESOURCES_DIR);
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
    platform::QtMessagePump pump;  // the timer message comes through the queue
    QuickRateButton button;
    button.SetButtonDrawCurrency("USD/JPY");
    button.SetInit(0);
    button.SetBidAsk("150.100");
    EXPECT_EQ(0, button.direction());  // nothing to compare with
    button.SetBidAsk("150.100");
    EXPECT_EQ(0, button.direction());
    // Shown, the rise and its end each repaint the button.
    QWidget form;
    // The button becomes a child before the form is shown, so that form.show() shows it too; Qt
    // does not show a child added to a visible parent by itself.
    button.setParent(&form);
    button.SetRealImageFile(302, 304, 306);
    // The test never sets the kind itself, so it makes sure here that this is a price button
    // before it counts paints.
    ASSERT_EQ(QuickRateButton::kKindPrice, button.GetRealEffectType());
    form.resize(200, 100);
    form.show();
    // The condition is never true, so this pumps messages for the whole 100 ms. The paints caused
    // by showing the form are then over before the counter starts.
    kxtest::PumpUntil([] { return false; }, 100);
    kxtest::PaintCounter counter(&button);
    button.SetBidAsk("150.200");
    EXPECT_EQ(1, button.direction());
    EXPECT_TRUE(button.directionTimerRunning());
    kxtest::PumpUntil([] { return false; }, 100);
    EXPECT_EQ(1, counter.paints) << "the rise";
    // Pumping stops as soon as the direction is back to 0, normally after about a second; the 5000
    // ms are only the limit for a slow machine.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return button.direction() == 0; }, 5000));
    kxtest::PumpUntil([] { return false; }, 100);
    // The count runs on from the rise: one paint for the mark and one for its removal make 2. A
    // higher count would mean needless repaints.
    EXPECT_EQ(2, counter.paints) << "its end";
    // The form was declared after the button and is destroyed first, and Qt deletes a parent's
    // children. Without this line it would delete a button that lives on the stack.
    button.setParent(nullptr);
    button.SetBidAsk("150.100");
    EXPECT_EQ(-1, button.direction());
    button.SetBidAsk("-");  // a number to "-" is a fall
    EXPECT_EQ(-1, button.direction());
    // After SetInit the next price marks nothing, and the amount and spread are gone.
    button.SetBidAskSize("150.300", "1000000");
    EXPECT_EQ("1,000,000", button.GetSize());
    button.SetSpread("3");
    button.SetInit(0);
    EXPECT_EQ("", button.GetSize());
    EXPECT_EQ("", button.GetSpread());
    // 150.400 is above the 150.300 set before SetInit, so a direction of 0 shows that SetInit also
    // dropped the price to compare with.
    button.SetBidAsk("150.400");
    EXPECT_EQ(0, button.direction());
}

// What a paint of the button leaves (its kept face and text, then the price) and the button
// drawn whole, nothing kept.
QImage Painted(QuickRateButton& b) {
    QImage image(b.size(), QImage::Format_ARGB32_Premultiplied);
    // Both helpers start from the same format and the same magenta, since QImage's comparison
    // covers format and pixels. A spot that only one way of drawing covers then shows up as a
    // difference.
    image.fill(Qt::magenta);
    // render() goes through the widget's paint event, the path that uses the kept look, while
    // DrawnWhole calls Draw directly.
    b.render(&image);
    return image;
}

QImage DrawnWhole(QuickRateButton& b) {
    QImage image(b.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    platform::ui::PainterContext dc(image);
    b.Draw(dc);
    return image;
}

// A paint shows the amount, the spread and the side's name it keeps with the face as the
// button drawn whole shows them, after each change of the amount, the spread, the side, the
// direction or the theme.
TEST(QuickRateButton, APaintShowsWhatItKeepsAsDrawn) {
    kxtest::TestApp();
    platform::SetAppPathForTesting(KX_RESOURCES_DIR);
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
    // Declared before the form, so the font is destroyed after the buttons that were given its
    // handle.
    const platform::ui::Font font(platform::ui::LogicalFont::fromPoints("MS UI Gothic", 10));
    QWidget form;
    auto* amount = new QuickRateButton(&form);
    auto* bid = new QuickRateButton(&form);
    auto* spread = new QuickRateButton(&form);
    amount->resize(130, 30);
    bid->resize(130, 90);
    spread->resize(40, 24);
    amount->SetRealImageFile(301, 303, 305);
    bid->SetRealImageFile(302, 304, 306);
    spread->SetImageFile(380);
    for (QuickRateButton* b : {amount, bid, spread}) {
        b->SetFlatStyle(CKXButton::kNoBorder);
        SendToWidget(b, kSetFontMessage, font.handle(), SetFontLParam(false, 2));
        b->SetButtonDrawCurrency("USD/JPY");
        b->SetInit(0);
    }
    amount->SetRealEffectType(QuickRateButton::kKindAmount);
    amount->SetUseBidAskSize(true);
    amount->SetWindowText("数量 : ");
    spread->SetRealEffectType(QuickRateButton::kKindSpread);
    // The pairing is set from both sides, as each half has to know the other.
    amount->SetPairButton("1", bid);
    bid->SetPairButton("1", amount);
    struct Step {
        const char* what;
        QuickRateButton* changed;
        std::function<void()> make;
    };
    // The steps build on each other and their order matters: "a rise" needs the 150.100 of the
    // first step, and "a new price" goes from 150.120 to 150.150, still a rise, so that the digits
    // are what changes.
    const std::vector<Step> steps = {
        {"first prices", amount,
         [&] {
             amount->SetBidAskSize("150.100", "1000000");
             bid->SetBidAsk("150.100");
             spread->SetSpread("0.3");
         }},
        {"a rise", bid,
         [&] {
             amount->SetBidAskSize("150.120", "1000000");
             bid->SetBidAsk("150.120");
         }},
        {"a new amount", amount, [&] { amount->SetBidAskSize("150.120", "2500000"); }},
        {"a new spread", spread, [&] { spread->SetSpread("0.5"); }},
        {"a new price", bid, [&] { bid->SetBidAsk("150.150"); }},
        {"the rise ends", bid,
         [&] {
             // The timer message is sent by hand to both halves, so the step need not wait for the
             // second to pass.
             for (QuickRateButton* b : {amount, bid})
                 SendToWidget(b, platform::kTimerMessage, kPriceDirectionTimerId, 0);
         }},
        {"the other side", bid,
         [&] {
             bid->SetPairButton("3", amount);
             amount->SetPairButton("3", bid);
         }},
        {"the other theme", bid,
         [&] {
             ThemeManager()->ChangeTheme(1);
             ThemeManager()->ChangeThemeImage(1);
             for (QuickRateButton* b : {amount, bid, spread})
                 SendToWidget(b, kThemeChangeMessage, 0, 1);
         }},
    };
    std::map<QuickRateButton*, QImage> before;
    for (const Step& step : steps) {
        step.make();
        // The unchanged buttons are painted and compared too. Painting at every step also means
        // that the next change meets a look already kept, which is where an outdated one would
        // show.
        for (QuickRateButton* b : {amount, bid, spread}) {
            const QImage painted = Painted(*b);
            EXPECT_TRUE(painted == DrawnWhole(*b))
                << step.what << ", kind " << b->GetRealEffectType();
            if (b == step.changed) {
                // In the first step before[b] is a null image, which differs from any painted one,
                // so this check starts to tell something from the second step on.
                EXPECT_FALSE(painted == before[b]) << step.what << ": the look did not change";
            }
            before[b] = painted;
        }
    }
    // The theme manager outlives the test, so theme 0 is put back for the tests that run after it.
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
}

// Buttons that look alike share the looks kept for them (the same side's amount labels on
// several panels): after each change of one of them, each still paints as it is drawn whole, and
// two that differ in amount, direction, size or font do not show each other's look.
TEST(QuickRateButton, ButtonsThatLookAlikeShareTheirLooksAndEachShowsItsOwn) {
    kxtest::TestApp();
    platform::SetAppPathForTesting(KX_RESOURCES_DIR);
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
    const platform::ui::Font font(platform::ui::LogicalFont::fromPoints("MS UI Gothic", 10));
    const platform::ui::Font larger(platform::ui::LogicalFont::fromPoints("MS UI Gothic", 12));
    QWidget form;
    // The index stands for the panel: labels[i] and prices[i] are the two halves of one side on
    // panel i.
    QuickRateButton* labels[2] = {new QuickRateButton(&form), new QuickRateButton(&form)};
    QuickRateButton* prices[2] = {new QuickRateButton(&form), new QuickRateButton(&form)};
    for (int i = 0; i < 2; ++i) {
        labels[i]->resize(130, 30);
        prices[i]->resize(130, 90);
        labels[i]->SetRealImageFile(301, 303, 305);
        prices[i]->SetRealImageFile(302, 304, 306);
        for (QuickRateButton* b : {labels[i], prices[i]}) {
            b->SetFlatStyle(CKXButton::kNoBorder);
            SendToWidget(b, kSetFontMessage, font.handle(), SetFontLParam(false, 2));
            b->SetButtonDrawCurrency("USD/JPY");
            b->SetInit(0);
        }
        labels[i]->SetRealEffectType(QuickRateButton::kKindAmount);
        labels[i]->SetUseBidAskSize(true);
        labels[i]->SetWindowText("数量 : ");
        labels[i]->SetPairButton("1", prices[i]);
        prices[i]->SetPairButton("1", labels[i]);
        labels[i]->SetBidAskSize("150.100", "1000000");
        prices[i]->SetBidAsk("150.100");
    }
    struct Step {
        const char* what;
        std::function<void()> make;
        bool alike;  // the two panels' buttons show the same
    };
    // Each step starts from what the last one left. Panel 1 goes to 2000000 and the panels differ;
    // panel 0 follows and they are alike again.
    const std::vector<Step> steps = {
        {"the same prices", [] {}, true},
        {"a new amount on one", [&] { labels[1]->SetBidAskSize("150.100", "2000000"); }, false},
        {"the same amount again", [&] { labels[0]->SetBidAskSize("150.100", "2000000"); }, true},
        {"a rise on one",
         [&] {
             labels[0]->SetBidAskSize("150.120", "2000000");
             prices[0]->SetBidAsk("150.120");
         },
         false},
        {"the same rise",
         [&] {
             // Nothing in this test pumps messages, so the rise on panel 0 is still marked when
             // panel 1 catches up.
             labels[1]->SetBidAskSize("150.120", "2000000");
             prices[1]->SetBidAsk("150.120");
         },
         true},
        {"a larger font on one",
         [&] {
             for (QuickRateButton* b : {labels[1], prices[1]})
                 SendToWidget(b, kSetFontMessage, larger.handle(), SetFontLParam(false, 2));
         },
         false},
        {"the other side on one",
         [&] {
             // Panel 0 gets the larger font as well, so that the side, not the font, is what now
             // tells the two price buttons apart.
             for (QuickRateButton* b : {labels[0], prices[0]})
                 SendToWidget(b, kSetFontMessage, larger.handle(), SetFontLParam(false, 2));
             prices[0]->SetPairButton("3", labels[0]);
         },
         false},
        {"a wider label on one", [&] { labels[0]->resize(140, 30); }, false},
    };
    for (const Step& step : steps) {
        step.make();
        for (QuickRateButton* b : {labels[0], labels[1], prices[0], prices[1]})
            EXPECT_TRUE(Painted(*b) == DrawnWhole(*b))
                << step.what << ", kind " << b->GetRealEffectType();
        // Alike means that both the labels and the prices match. With a new amount on one panel
        // the prices are still equal but the labels are not, so the result is false.
        EXPECT_EQ(step.alike, Painted(*labels[0]) == Painted(*labels[1]) &&
                                  Painted(*prices[0]) == Painted(*prices[1]))
            << step.what;
    }
}

// Sends the event straight to the target, as Qt does for the widget that took the press. The local
// point may therefore lie outside the target, which is how the tests drag from one half to the
// other.
void Mouse(QWidget& target, QEvent::Type type, QPoint local) {
    const QPointF global = target.mapToGlobal(QPointF(local));
    QMouseEvent event(type, QPointF(local), global, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &event);
}

TEST(QuickRateButton, BothHalvesOfASideAreOneButton) {
    kxtest::TestApp();
    QWidget form;
    form.resize(300, 200);
    auto* label = new QuickRateButton(&form);
    label->setGeometry(0, 0, 134, 22);
    auto* price = new QuickRateButton(&form);
    price->setGeometry(0, 22, 134, 62);
    auto* spread = new QuickRateButton(&form);
    spread->setGeometry(140, 0, 38, 22);
    spread->SetRealEffectType(QuickRateButton::kKindSpread);
    label->SetPairButton("1", price);
    price->SetPairButton("1", label);
    int labelClicks = 0, priceClicks = 0, spreadClicks = 0;
    QObject::connect(label, &QAbstractButton::clicked, [&] { ++labelClicks; });
    QObject::connect(price, &QAbstractButton::clicked, [&] { ++priceClicks; });
    QObject::connect(spread, &QAbstractButton::clicked, [&] { ++spreadClicks; });

    // Pressed on the amount label: both halves look pressed.
    Mouse(*label, QEvent::MouseButtonPress, {10, 10});
    EXPECT_TRUE(label->isDown());
    EXPECT_TRUE(price->isDown());
    // Released over the price button of the same side: one click of that side.
    const QPoint overPrice = label->mapFromGlobal(price->mapToGlobal(QPoint(60, 30)));
    Mouse(*label, QEvent::MouseMove, overPrice);
    EXPECT_TRUE(price->isDown());
    Mouse(*label, QEvent::MouseButtonRelease, overPrice);
    // The sum leaves open which half reports the click; what counts is that the side is clicked
    // once, not twice.
    EXPECT_EQ(1, labelClicks + priceClicks);
    EXPECT_FALSE(price->isDown());

    // Released elsewhere: nothing.
    Mouse(*price, QEvent::MouseButtonPress, {20, 20});
    // Form point (250, 150) is (250, 128) for the price button, beyond its 134 by 62 and off the
    // label and the spread too.
    const QPoint outside = price->mapFromGlobal(form.mapToGlobal(QPoint(250, 150)));
    Mouse(*price, QEvent::MouseMove, outside);
    // The other half comes up as soon as the pointer leaves the side, before the release.
    EXPECT_FALSE(label->isDown());
    Mouse(*price, QEvent::MouseButtonRelease, outside);
    // Still the one click from the first drag.
    EXPECT_EQ(1, labelClicks + priceClicks);

    // The spread never reacts.
    Mouse(*spread, QEvent::MouseButtonPress, {5, 5});
    Mouse(*spread, QEvent::MouseButtonRelease, {5, 5});
    // Press and release at the same inner point would click an ordinary button, so 0 shows that
    // the spread kind ignores the mouse.
    EXPECT_EQ(0, spreadClicks);
}

}  // namespace
