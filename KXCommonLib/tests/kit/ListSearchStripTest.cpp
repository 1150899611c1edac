// The search row of a list screen driven as a user does it: a "From" date moved past "To" with
// the keyboard and the search button clicked.
#include "KXCommonLib/kit/ListSearchStrip.h"

#include <gtest/gtest.h>

#include <QDateTimeEdit>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "controls/ControlsTestSupport.h"
#include "kxtest/WindowInput.h"

namespace listsearchstriptest {

// Guards: a search sent with its first date after its last, and the refusal shown more than once.
TEST(ListSearchStrip, AFromDateTypedPastToIsRefusedOnceAndNothingIsSearched) {
    ShippedThemes();
    QWidget form;
    form.resize(640, 60);
    auto* strip = new QWidget(&form);
    strip->setGeometry(3, 3, 620, 30);
    auto* from = new QDateTimeEdit(&form);
    from->setDisplayFormat("yyyy/MM/dd");
    from->setGeometry(100, 5, 100, 22);
    auto* to = new QDateTimeEdit(&form);
    to->setDisplayFormat("yyyy/MM/dd");
    to->setGeometry(220, 5, 100, 22);
    auto* search = new CKXButton(&form);
    search->SetWindowText("検索/更新");
    search->setGeometry(340, 5, 80, 22);
    auto* time = new CKXStatic(&form);
    time->setGeometry(440, 10, 180, 16);
    form.show();
    const QPoint fromOnScreen = from->mapToGlobal(QPoint(0, 0));

    ListSearchStrip row({strip, from, to, search, time});
    EXPECT_EQ(strip, from->parentWidget());
    EXPECT_EQ(strip, to->parentWidget());
    EXPECT_EQ(fromOnScreen, from->mapToGlobal(QPoint(0, 0))) << "the picker stays where it was";
    row.SetDates(QDate(2024, 3, 5));

    std::vector<std::string> refused;
    std::vector<std::string> searched;
    QObject::connect(search, &QAbstractButton::clicked, [&] {
        std::string first, last;
        if (row.ReadDates(first, last, [&](const std::string& code) { refused.push_back(code); }))
            searched.push_back(first + "-" + last);
    });

    from->setFocus();
    QTest::keyClick(from, Qt::Key_Up);  // the year section: 2025/03/05
    kxtest::MouseClick(search, QPoint(40, 11));
    EXPECT_EQ(std::vector<std::string>{"0016"}, refused);
    EXPECT_TRUE(searched.empty());

    from->setFocus();
    QTest::keyClick(from, Qt::Key_Down);  // back to 2024/03/05: the same day is a search
    kxtest::MouseClick(search, QPoint(40, 11));
    EXPECT_EQ(std::vector<std::string>{"20240305-20240305"}, searched);
    EXPECT_EQ(1u, refused.size());

    std::tm at{};
    at.tm_year = 124;
    at.tm_mon = 2;
    at.tm_mday = 5;
    at.tm_hour = 9;
    row.ShowSearchTime(at);
    EXPECT_EQ("2024/03/05 09:00:00現在", time->GetWindowText());
}

}  // namespace listsearchstriptest
