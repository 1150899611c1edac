// The rate buttons: how a price is split into small and large digits, the rise and fall marks
// and their one-second timer, and the two halves of a side acting as one button.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include "QuickRateButton.h"
#include "kxtest/TestApp.h"
#include "platform/core/QtMessagePump.h"

namespace {

TEST(QuickRateButton, PricesAreSplitByPair) {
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
        SCOPED_TRACE(std::string(c.pair) + " " + c.price);
        QuickRateButton button;
        button.SetButtonDrawCurrency(c.pair);
        button.SetInit(0);
        button.SetBidAsk(c.price);
        EXPECT_EQ(c.head, button.priceParts().head);
        EXPECT_EQ(c.big, button.priceParts().big);
        EXPECT_EQ(c.tail, button.priceParts().tail);
    }
}

TEST(QuickRateButton, RiseAndFallShowForOneSecond) {
    kxtest::TestApp();
    platform::QtMessagePump pump;  // the timer message comes through the queue
    QuickRateButton button;
    button.SetButtonDrawCurrency("USD/JPY");
    button.SetInit(0);
    button.SetBidAsk("150.100");
    EXPECT_EQ(0, button.direction());  // nothing to compare with
    button.SetBidAsk("150.100");
    EXPECT_EQ(0, button.direction());
    button.SetBidAsk("150.200");
    EXPECT_EQ(1, button.direction());
    EXPECT_TRUE(button.directionTimerRunning());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return button.direction() == 0; }, 5000));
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
    button.SetBidAsk("150.400");
    EXPECT_EQ(0, button.direction());
}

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
    EXPECT_EQ(1, labelClicks + priceClicks);
    EXPECT_FALSE(price->isDown());

    // Released elsewhere: nothing.
    Mouse(*price, QEvent::MouseButtonPress, {20, 20});
    const QPoint outside = price->mapFromGlobal(form.mapToGlobal(QPoint(250, 150)));
    Mouse(*price, QEvent::MouseMove, outside);
    EXPECT_FALSE(label->isDown());
    Mouse(*price, QEvent::MouseButtonRelease, outside);
    EXPECT_EQ(1, labelClicks + priceClicks);

    // The spread never reacts.
    Mouse(*spread, QEvent::MouseButtonPress, {5, 5});
    Mouse(*spread, QEvent::MouseButtonRelease, {5, 5});
    EXPECT_EQ(0, spreadClicks);
}

}  // namespace
