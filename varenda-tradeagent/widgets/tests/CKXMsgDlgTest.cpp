/*
 * Runs one real alert over an owner window, with a queued callback that records the geometry and
 * title and then ends it. The checks follow once runModal returns.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "kxtest/TestApp.h"
#include "varenda-tradeagent/CKXMsgDlg.h"

namespace {

// The alert is ended from the event loop, so a test never waits for a person.
TEST(CKXMsgDlg, AlertEndsFromTheLoopAndIsLaidOutForItsMessage) {
    kxtest::TestApp();
    QWidget owner;
    owner.setGeometry(100, 100, 800, 600);
    auto alert = kxl::makeMsgDlgAlertFactory()(&owner);
    int endedAfter = 0;
    QRect message, button;
    QString title;
    // Queued before runModal blocks, so it fires inside the dialog's own loop, when the layout is
    // done and the dialog visible.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dlg = dynamic_cast<kxl::CKXMsgDlg*>(w); dlg && dlg->isVisible()) {
                message = dlg->messageStatic()->geometry();
                button = dlg->okButton()->geometry();
                title = dlg->windowTitle();
            }
        }
        endedAfter = 1;
        alert->end();
    });
    alert->runModal("first line\nsecond line\nthird");
    EXPECT_EQ(1, endedAfter);
    const int h = QFontMetrics(QApplication::font()).height();
    EXPECT_EQ(3 * h + 5, message.height());
    EXPECT_EQ(message.right(), button.right());
    // QRect::bottom() is the last row inside, so + 1 steps just below the label: top 24 and height
    // 53 give bottom 76 and a button at 87.
    EXPECT_EQ(message.bottom() + 1 + 10, button.top());
    EXPECT_EQ(QString::fromUtf8("クオルヴェクスZentiq"), title);
}

}  // namespace
