// The end date of day, week and month charts against the simulated broker, driven as a person
// drives the form: keys on the end-date picker, clicks on the inquiry button and on the period
// list. A daily chart that ends before today takes no real time; an intraday period ends now.

#include <QAbstractItemView>
#include <QComboBox>
#include <QDate>

#include "ChartScreenOnBroker.h"
#include "platform/ui/DatePicker.h"

namespace {

using scr3002test::ChartScreenOnBroker;
using namespace std::chrono_literals;

class ChartEndDateOnBroker : public ChartScreenOnBroker {
protected:
    void SetUp() override { Start(true); }
    void ClickInquiry() {
        QTest::mouseClick(form_->InquiryButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitLoaded());
    }
    // Opens the period list and clicks the entry whose trimmed text is `period`.
    void ClickPeriod(const char* period, int32_t data) {
        QComboBox* combo = form_->PeriodCombo();
        const int index = combo->findText(QString::fromUtf8(period), Qt::MatchStartsWith);
        ASSERT_GE(index, 0) << period;
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        ASSERT_TRUE(loop_.runUntil([&] { return list->isVisible(); }, 5s));
        const QRect row = list->visualRect(combo->model()->index(index, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        ASSERT_TRUE(
            loop_.runUntil([&] { return form_->Period() == data && !form_->IsLoading(); }, 30s));
    }
    // Moves the broker's price and waits until the form has heard a record after it.
    void MoveThePriceAndHearTheFeed(const char* bid) {
        const int64_t heard = form_->HeardRealData();
        Admin("price", std::string(R"({"product": "USD/JPY", "bid": ")") + bid + "\"}");
        Admin("step", R"({"seconds": 1})");
        ASSERT_TRUE(loop_.runUntil([&] { return form_->HeardRealData() > heard; }, 15s));
        Settle(300ms);
    }
};

TEST_F(ChartEndDateOnBroker, ADailyChartEndingBeforeTodayTakesNoRealTime) {
    platform::ui::DatePicker* end = form_->EndDatePicker();
    ClickInquiry();
    EXPECT_EQ(form_->Today(), form_->EndDate());
    EXPECT_TRUE(end->isEnabled());
    EXPECT_TRUE(form_->StartDatePicker()->isEnabled());
    EXPECT_FALSE(end->isVisible());  // the pickers only hold dates

    // The picker's first section is the year: one step down ends the chart a year ago.
    QTest::keyClick(end, Qt::Key_Down);
    ClickInquiry();
    ASSERT_LT(form_->EndDate(), form_->Today());
    EXPECT_EQ(QDate::currentDate().year() - 1, std::stoi(form_->EndDate().substr(0, 4)));
    const int64_t applied = form_->AppliedRealData();
    const int32_t close = form_->LastClose();
    MoveThePriceAndHearTheFeed("151.234");
    EXPECT_EQ(applied, form_->AppliedRealData());
    EXPECT_EQ(close, form_->LastClose());

    // A five-minute chart ends now: the picker shows today and is locked, and real time flows.
    ClickPeriod("5分足", 5);
    EXPECT_EQ(form_->Today(), form_->EndDate());
    EXPECT_FALSE(end->isEnabled());
    EXPECT_FALSE(form_->StartDatePicker()->isEnabled());
    MoveThePriceAndHearTheFeed("151.456");
    EXPECT_GT(form_->AppliedRealData(), applied);

    // Back on the daily chart the end date stays today's: its newest bar follows the feed.
    ClickPeriod("日足", 101);
    EXPECT_TRUE(end->isEnabled());
    EXPECT_EQ(form_->Today(), form_->EndDate());
    const int64_t daily = form_->AppliedRealData();
    MoveThePriceAndHearTheFeed("151.678");
    EXPECT_GT(form_->AppliedRealData(), daily);
}

}  // namespace
