// The start-up retry dialog's look: the text box above the two buttons, every control inside
// the dialog, the installation text over the error. KX_PICTURE_DIR=<folder> also writes the
// dialog as a PNG there, for a person to look at.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstdlib>
#include <fstream>

#include "KXBizManager/startup/CInitRetryDlg.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"

namespace {

TEST(CInitRetryDlg, LayoutAndText) {
    kxtest::TestApp();
    kxtest::TempDir app;
    ASSERT_EQ(0, ::mkdir(app.file("Config").c_str(), 0700));
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // dialog reads it. A stream does not create folders, hence the mkdir above.
    std::ofstream(app.file("Config/System.ini"))
        << "[INIT_ERRMSG]\n01=起動時のデータ取得に失敗しました。\n";
    platform::SetAppPathForTesting(app.path());

    CInitRetryDlg dialog;
    dialog.m_strMessage = "サーバからの応答がありません。\n二行目";
    platform::ui::ScriptedModalRunner runner;
    platform::ui::ScopedModalRunner scope(runner);
    // Stands in for the modal loop: show() gives the controls their real geometry, and the return
    // value ends the dialog with no button pressed, so m_bRetry is still false below.
    runner.then([](QDialog& d) {
        d.show();
        return 1;
    });
    dialog.runModal();

    auto* edit = qobject_cast<QPlainTextEdit*>(dialog.control(kIdInitRetryMessage));
    auto* retry = qobject_cast<QPushButton*>(dialog.control(kIdInitRetryButton));
    auto* quit = qobject_cast<QPushButton*>(dialog.control(platform::ui::kIdCancelButton));
    ASSERT_TRUE(edit && retry && quit);
    EXPECT_EQ("起動時のデータ取得に失敗しました。\nサーバからの応答がありません。\n二行目",
              edit->toPlainText().toStdString());
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ("再試行", retry->text().toStdString());
    EXPECT_TRUE(retry->isDefault());
    EXPECT_EQ("アプリケーション終了", quit->text().toStdString());
    // rect() starts at 0,0 and geometry() is relative to the parent widget, so the two can be
    // compared for controls placed directly on the dialog.
    const QRect inside = dialog.rect();
    for (QWidget* w :
         {static_cast<QWidget*>(edit), static_cast<QWidget*>(retry), static_cast<QWidget*>(quit)})
        EXPECT_TRUE(inside.contains(w->geometry())) << w->metaObject()->className();
    // bottom() and right() give the last pixel inside a widget: a box at top 10 with height 50
    // ends at 59, so a button starting at 60 passes.
    EXPECT_LT(edit->geometry().bottom(), retry->geometry().top());
    EXPECT_LT(retry->geometry().right(), quit->geometry().left());
    EXPECT_FALSE(dialog.m_bRetry);

    if (const char* dir = std::getenv("KX_PICTURE_DIR"))
        dialog.grab().save(QString::fromUtf8(dir) + "/init_retry_dialog.png");
}

}  // namespace
