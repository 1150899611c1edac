#include "KXCommonLib/forms/CKXFormView.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTableView>
#include <memory>

#include "CKXFormViewTestSupport.h"
#include "KXCommonLib/frames/CKXMDIChildWnd.h"
#include "KXCommonLib/frames/CKXMDIFrameWnd.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXCommonLib/theme/FontManager.h"
#include "controls/ControlsTestSupport.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StandardMessageBox.h"
#include "platform/ui/WindowOps.h"

using formtest::LogForm;
using formtest::RecordingHost;

namespace {

class FormViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        formtest::UseTestInstall();
        form = new LogForm;
        form->Create(&host, platform::ui::Rect{0, 0, 200, 100});
    }

    platform::MessageResult Send(uint32_t message, platform::WParam wParam,
                                 platform::LParam lParam) {
        return platform::SendWindowMessage(form->GetSafeHwnd(), message, wParam, lParam);
    }

    // A control of id 8005 at `at` in the form.
    QWidget* ListAt(const QRect& at) {
        auto* list = new QWidget(form);
        list->setGeometry(at);
        platform::ui::SetControlId(list, 8005);
        return list;
    }
    // Ties each edge of control 8005 to the form's same edge; the form's refusal, or "".
    std::string TieListToEveryEdge() {
        const CColorInfo colors[] = {{8005, 0, -1, -1, -1}};
        const CCtrlManager::CBorderInfo rule{
            8005, {1, 0, kEdgeLeft}, {1, 0, kEdgeTop}, {1, 0, kEdgeRight}, {1, 0, kEdgeBottom}};
        return form->SetControlInfo(colors, 1, nullptr, 0, &rule, 1, false);
    }

    platform::QtMessagePump pump;
    RecordingHost host;
    LogForm* form = nullptr;  // owned by host
};

platform::WParam RowCol(int32_t row, int32_t col) {
    return static_cast<platform::WParam>(row) | (static_cast<platform::WParam>(col) << 16);
}

TEST_F(FormViewTest, NumberedMessagesReachTheVirtualOperations) {
    // A grid reports itself by its window handle, as the grid control posts it.
    QWidget grid;
    platform::ui::MessageWindowBinding gridBinding(
        &grid, [](platform::Message&) { return platform::MessageResult{0}; });
    const auto gridParam = static_cast<platform::LParam>(platform::ui::HandleOfWidget(&grid));
    int data = 0;
    const std::string key = "LINK_CURRENCY";
    const std::string screenNo = "9906";
    struct Case {
        uint32_t message;
        platform::WParam wParam;
        platform::LParam lParam;
        platform::MessageResult result;
        std::string call;
    };
    const Case cases[] = {
        {kGridClickedButtonMessage, RowCol(3, 7), gridParam, 0, "button:3,7"},
        {kGridClickedHeaderMessage, RowCol(0, 2), gridParam, 0, "header:0,2"},
        // Row and column are the two 16-bit halves, unsigned.
        {kGridClickedSelectMessage, RowCol(65535, 1), gridParam, 0, "select:65535,1"},
        {kGridEditKillFocusMessage, RowCol(4, 4), gridParam, 0, "killfocus:grid"},
        {kGridDoubleClickedMessage, RowCol(9, 12), gridParam, 0, "double:9,12"},
        {kLinkDataMessage, reinterpret_cast<platform::WParam>(key.c_str()), 0, 0,
         "link:LINK_CURRENCY"},
        {kLinkDataMessage, reinterpret_cast<platform::WParam>(key.c_str()),
         reinterpret_cast<platform::LParam>(&data), 0, "link:LINK_CURRENCY:data"},
        {kCloseDialogMessage, reinterpret_cast<platform::WParam>(screenNo.c_str()), 5, 1,
         "close:9906:5"},
        {kCommandMessage, kFirstRClickMenuCommand, 0, 0, "rclick:"},
        {kCommandMessage, kLastRClickMenuCommand, 0, 0, "rclick:"},
    };
    for (const Case& c : cases) {
        form->calls.clear();
        EXPECT_EQ(Send(c.message, c.wParam, c.lParam), c.result) << c.call;
        EXPECT_EQ(form->calls, std::vector<std::string>{c.call});
    }
    // A grid destroyed before its message arrived is not reported.
    form->calls.clear();
    const auto goneGrid = [] {
        QWidget gone;
        platform::ui::MessageWindowBinding binding(
            &gone, [](platform::Message&) { return platform::MessageResult{0}; });
        return static_cast<platform::LParam>(platform::ui::HandleOfWidget(&gone));
    }();
    Send(kGridDoubleClickedMessage, RowCol(1, 1), goneGrid);
    Send(kGridEditKillFocusMessage, 0, goneGrid);
    EXPECT_TRUE(form->calls.empty());
    // Commands outside the context-menu range are not context-menu events.
    form->calls.clear();
    Send(kCommandMessage, kLastRClickMenuCommand + 1, 0);
    Send(kCommandMessage, kFirstRClickMenuCommand - 1, 0);
    EXPECT_TRUE(form->calls.empty());
}

TEST_F(FormViewTest, NestedFormReportsCommandsToItsParentFormAndOpensDialogsThroughTheHost) {
    auto* inner = new LogForm;
    inner->Create(form, platform::ui::Rect{10, 10, 60, 40});
    QWidget reference;
    platform::ui::MessageWindowBinding referenceBinding(
        &reference, [](platform::Message&) { return platform::MessageResult{0}; });

    platform::SendWindowMessage(inner->GetSafeHwnd(), kCommandMessage, kFirstRClickMenuCommand, 0);
    EXPECT_EQ(form->calls, std::vector<std::string>{"rclick:"});
    EXPECT_TRUE(inner->calls.empty());

    // A parameter longer than the record holds is cut on a character boundary: 65 two-byte
    // characters are 130 bytes, the 66th would pass 131.
    std::string longParameter;
    for (int i = 0; i < 70; ++i)
        longParameter += "あ";
    inner->OpenDialog("12345678", longParameter, kDialogPopup, &reference, {40, 50});
    inner->OpenDialog("9906", "p", kDialogCentred, &reference, {40, 50});
    ASSERT_EQ(host.dialogs.size(), 2u);
    const KXOpenDialogInfo& popup = host.dialogs[0];
    EXPECT_EQ(popup.opener, inner->GetSafeHwnd());
    EXPECT_EQ(popup.screenNo, "1234567");
    EXPECT_EQ(popup.mode, kDialogPopup);
    EXPECT_EQ(popup.reference, &reference);
    EXPECT_EQ(popup.x, 40);
    EXPECT_EQ(popup.y, 50);
    EXPECT_EQ(popup.parameter.size(), 65u * 3u);
    // The reference and position only count in modes 0 and 1.
    const KXOpenDialogInfo& centred = host.dialogs[1];
    EXPECT_EQ(centred.reference, nullptr);
    EXPECT_EQ(centred.x, -1);
    EXPECT_EQ(centred.parameter, "p");

    // A form without a host opens nothing.
    LogForm orphan;
    orphan.Create(nullptr, platform::ui::Rect{0, 0, 10, 10});
    orphan.OpenDialog("9906", "", kDialogCentred);
    EXPECT_EQ(host.dialogs.size(), 2u);
}

TEST_F(FormViewTest, CurrencyComboSelectionReportsThePairOfTheChosenItem) {
    auto* combo = new QComboBox(form);
    combo->addItem("ドル/円", QString("USD/JPY"));
    combo->addItem("(none)");
    form->SetCurrencyCombo(combo);
    for (int index : {0, 1}) {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    // A change made by the program itself is no user selection.
    combo->setCurrentIndex(0);
    EXPECT_EQ(form->calls, (std::vector<std::string>{"pair:USD/JPY", "pair:"}));
}

TEST_F(FormViewTest, OkCancelAndApplyReportToTheHostingWindow) {
    form->OnOK();
    form->OnCancel();
    form->OnApply(1, 42);
    ASSERT_EQ(host.received.size(), 3u);
    const std::pair<platform::WParam, platform::LParam> expected[] = {{0, 1}, {0, 2}, {1, 42}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(host.received[i].message, kCloseDialogMessage);
        EXPECT_EQ(host.received[i].wParam, expected[i].first);
        EXPECT_EQ(host.received[i].lParam, expected[i].second);
    }
}

TEST_F(FormViewTest, LinkDataWrappersUseTheFormAsSender) {
    RecordingHost otherHost;
    auto* other = new LogForm;
    other->Create(&otherHost, platform::ui::Rect{0, 0, 10, 10});
    const std::string key = "LINK_FORMVIEW_TEST";
    form->SubscribeLinkItem(key);
    other->SubscribeLinkItem(key);

    // Read once when stored clear-on-read; fired to every subscriber but the sender.
    form->SetLinkDataItem(key, "USD/JPY", 1, 1);
    std::string value;
    EXPECT_TRUE(other->GetLinkDataItem(key, value));
    EXPECT_EQ(value, "USD/JPY");
    EXPECT_TRUE(other->GetLinkDataItem(key, value));
    EXPECT_EQ(value, "");
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !other->calls.empty(); }));
    EXPECT_EQ(other->calls, std::vector<std::string>{"link:" + key});
    EXPECT_TRUE(form->calls.empty());

    // A pointer is handed over once.
    int payload = 7;
    other->SetLinkDataItemPtr(key, &payload, 0, 0);
    void* pointer = nullptr;
    EXPECT_TRUE(form->GetLinkDataItemPtr(key, pointer));
    EXPECT_EQ(pointer, &payload);
    EXPECT_TRUE(form->GetLinkDataItemPtr(key, pointer));
    EXPECT_EQ(pointer, nullptr);
    EXPECT_FALSE(form->GetLinkDataItem("LINK_FORMVIEW_UNKNOWN", value));

    other->calls.clear();
    form->UnsubscribeLinkItem(key);
    other->FireLinkDataEvent(key);
    form->FireLinkDataEvent(key);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !other->calls.empty(); }));
    EXPECT_TRUE(form->calls.empty());
    EXPECT_EQ(other->calls, std::vector<std::string>{"link:" + key});
    other->UnsubscribeLinkItem(key);
}

TEST_F(FormViewTest, PriceInfoComesFromTheMainFramesTable) {
    EXPECT_EQ(form->GetPriceInfo("USD/JPY"), nullptr);
    {
        CKXMDIFrameWnd frame;
        auto record = std::make_unique<CPriceInfo>();
        record->currencyPair = "USD/JPY";
        CPriceInfo* stored = record.get();
        frame.GetPriceInfoTable()["USD/JPY"] = std::move(record);
        EXPECT_EQ(form->GetPriceInfo("USD/JPY"), stored);
        EXPECT_EQ(form->GetPriceInfo("EUR/JPY"), nullptr);
    }
    // The frame took its table away with it.
    EXPECT_EQ(form->GetPriceInfo("USD/JPY"), nullptr);
}

TEST_F(FormViewTest, FontChangeScalesTheFormFromItsDesignSize) {
    CFontManager* fonts = FontManager();
    ASSERT_GE(fonts->GetCount(), 4);
    const double largeRatio =
        static_cast<double>(fonts->GetFontTmHeight(0)) / fonts->GetDefaultFontTmHeight();
    ASSERT_NE(largeRatio, 1.0);

    form->ChangeFont(0, true);
    EXPECT_EQ(form->GetFontEntry(), 0);
    EXPECT_DOUBLE_EQ(form->GetSizeRatio(), largeRatio);
    EXPECT_EQ(form->width(), static_cast<int>(200 * largeRatio));
    EXPECT_EQ(form->height(), static_cast<int>(100 * largeRatio));

    // The same entry again changes nothing, even a size set meanwhile.
    form->resize(10, 10);
    form->ChangeFont(0, true);
    EXPECT_EQ(form->width(), 10);

    // -1 takes the manager's current entry at its stored ratio.
    fonts->ChangeFont(2);
    form->ChangeFont(-1, false);
    EXPECT_EQ(form->GetFontEntry(), 2);
    EXPECT_EQ(form->width(), 200);
    EXPECT_EQ(form->height(), 100);

    // An entry the manager does not have keeps the design size instead of collapsing the form.
    form->ChangeFont(fonts->GetCount() + 5, true);
    EXPECT_EQ(form->width(), 200);
    EXPECT_EQ(form->height(), 100);
}

TEST_F(FormViewTest, ControlsTiedToTheFormsEdgesStayInsideItAtEveryFontSize) {
    // A list filling the form but for a 3-pixel margin, each edge tied to the form's edge.
    QWidget* list = ListAt(QRect(3, 30, 194, 67));
    ASSERT_EQ(TieListToEveryEdge(), "");
    // Shown, so that a resize lays the form out at once.
    host.show();
    for (const int32_t entry : {0, 3, 2}) {
        SCOPED_TRACE(entry);
        form->ChangeFont(entry, true);
        const double ratio = form->GetSizeRatio();
        const QRect scaled =
            platform::ui::QRectOf(ScaleDesignRect(platform::ui::Rect{3, 30, 197, 97}, ratio));
        EXPECT_EQ(list->geometry(), scaled);
        // The frame lays the form out again at a larger size.
        form->resize(form->width() + 40, form->height() + 20);
        QCoreApplication::processEvents();
        EXPECT_EQ(list->geometry(), scaled.adjusted(0, 0, 40, 20));
        EXPECT_TRUE(form->rect().contains(list->geometry()));
    }
}

// Guards a form that changes its design size at a font size other than the design one (a screen
// that takes a section out after a font change): it was set to the new design size unscaled, and
// the controls tied to its edges were laid out against that.
TEST_F(FormViewTest, DesignSizeChangeKeepsTheSizeRatioOfTheFontSize) {
    // A list tied to the form's right and bottom edges, 30 and 40 pixels in from them.
    QWidget* list = ListAt(QRect(3, 3, 167, 57));
    ASSERT_EQ(TieListToEveryEdge(), "");
    host.show();
    for (const int32_t entry : {0, 3, 2}) {
        SCOPED_TRACE(entry);
        form->ChangeFont(entry, true);
        const double ratio = form->GetSizeRatio();
        form->ShrinkDesignHeight(20);
        form->ShrinkDesignWidth(10);
        QCoreApplication::processEvents();
        EXPECT_EQ(form->GetDesignRect().height(), 80);
        EXPECT_EQ(form->size(), QSize(static_cast<int>(190 * ratio), static_cast<int>(80 * ratio)));
        // Laid out against the form at its new size: the list where the font size put it.
        const QRect scaled =
            platform::ui::QRectOf(ScaleDesignRect(platform::ui::Rect{3, 3, 170, 60}, ratio));
        EXPECT_EQ(list->geometry(), scaled);
        // The frame lays the form out again at a larger size: the list grows with it.
        form->resize(form->width() + 40, form->height() + 20);
        QCoreApplication::processEvents();
        EXPECT_EQ(list->geometry(), scaled.adjusted(0, 0, 40, 20));
        form->ShrinkDesignHeight(-20);
        form->ShrinkDesignWidth(-10);
    }
}

TEST_F(FormViewTest, TimeOutTellsTheUserOverTheParentOrOnTheDesktop) {
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner useBoxes(boxes);
    form->onTimeout(nullptr, nullptr);
    LogForm orphan;
    orphan.Create(nullptr, platform::ui::Rect{0, 0, 10, 10});
    orphan.onTimeout(nullptr, nullptr);
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].request.text, "最新の情報を取得できませんでした。");
    EXPECT_EQ(boxes.shown()[0].request.owner.data(), &host);
    EXPECT_EQ(boxes.shown()[1].request.text, "最新の情報を取得できませんでした。");
    EXPECT_EQ(boxes.shown()[1].request.owner.data(), nullptr);
}

QColor ThemeQColor(int32_t index, int32_t theme) {
    const platform::ui::ColorRef c = ThemeManager()->GetColor(index, theme);
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

TEST_F(FormViewTest, StandardControlsTakeTheirThemeColoursAndTheFormItsBackground) {
    auto* edit = new QLineEdit("USD/JPY", form);
    edit->setGeometry(10, 10, 120, 22);
    platform::ui::SetControlId(edit, 1001);
    auto* disabled = new QLineEdit("disabled", form);
    disabled->setGeometry(10, 40, 120, 22);
    platform::ui::SetControlId(disabled, 1002);
    disabled->setEnabled(false);
    const QPalette plain = disabled->palette();
    // Background -1: the form's own.
    const CColorInfo colors[] = {{1001, 0, 14, -1, -1}, {1002, 0, 14, 15, -1}};
    ASSERT_EQ(form->SetControlInfo(colors, 2, nullptr, 0, nullptr, 0, false), "");

    for (int32_t theme : {0, 1}) {
        form->ChangeTheme(theme);
        EXPECT_EQ(form->GetBackgroundColor(), ThemeManager()->GetColor(11, theme));
        EXPECT_EQ(edit->palette().color(QPalette::Text), ThemeQColor(14, theme)) << theme;
        EXPECT_EQ(edit->palette().color(QPalette::Base), ThemeQColor(11, theme)) << theme;
        // A disabled edit keeps the default colours.
        EXPECT_EQ(disabled->palette().color(QPalette::Base), plain.color(QPalette::Base));
        SaveShot(*form, "form_theme" + std::to_string(theme));
        const QImage shot = form->grab().toImage();
        EXPECT_EQ(shot.pixelColor(150, 90), ThemeQColor(11, theme)) << theme;
    }
}

// The drop list of a combo box and the calendar a date field drops down are windows of their own:
// they take the control's theme colours, and the calendar names its days in Japanese with its
// weekday row drawn in the theme's text colour (it was an English row almost invisible on the
// dark theme).
TEST_F(FormViewTest, DropListsAndCalendarsFollowTheirControlsTheme) {
    auto* combo = new QComboBox(form);
    combo->addItems({"USD/JPY", "EUR/JPY"});
    platform::ui::SetControlId(combo, 1001);
    auto* date = new QDateTimeEdit(form);
    date->setDisplayFormat("yyyy/MM/dd");
    date->setCalendarPopup(true);
    date->setDate(QDate(2026, 12, 8));
    platform::ui::SetControlId(date, 1002);
    const CColorInfo colors[] = {{1001, 0, 14, 15, -1}, {1002, 0, 14, 15, -1}};
    ASSERT_EQ(form->SetControlInfo(colors, 2, nullptr, 0, nullptr, 0, false), "");
    for (int32_t theme : {0, 1}) {
        SCOPED_TRACE(theme);
        form->ChangeTheme(theme);
        EXPECT_EQ(combo->view()->palette().color(QPalette::Text), ThemeQColor(14, theme));
        EXPECT_EQ(combo->view()->palette().color(QPalette::Base), ThemeQColor(15, theme));
        QCalendarWidget* calendar = date->calendarWidget();
        ASSERT_NE(calendar, nullptr);
        EXPECT_EQ(calendar->locale().language(), QLocale::Japanese);
        calendar->resize(280, 200);
        calendar->show();
        auto* days = calendar->findChild<QTableView*>();
        ASSERT_NE(days, nullptr);
        // The first row of the day table names the days.
        const QString monday = QLocale(QLocale::Japanese).dayName(1, QLocale::ShortFormat);
        bool named = false;
        for (int col = 0; col < days->model()->columnCount(); ++col)
            named = named || days->model()->index(0, col).data().toString() == monday;
        EXPECT_TRUE(named) << days->model()->index(0, 1).data().toString().toStdString();
        // The weekday row shows the theme's text colour on the theme's field.
        const QImage shot = days->viewport()->grab().toImage();
        SaveShot(*calendar, "calendar_theme" + std::to_string(theme));
        const QRect row = days->visualRect(days->model()->index(0, 2));
        int text = 0;
        int ground = 0;
        for (int y = row.top(); y <= row.bottom(); ++y) {
            for (int x = row.left(); x <= row.right(); ++x) {
                // Letters are drawn smoothed: a pixel nearer the text colour than the ground's.
                const QColor pixel = shot.pixelColor(x, y);
                const auto distance = [&](const QColor& c) {
                    return std::abs(pixel.red() - c.red()) + std::abs(pixel.green() - c.green()) +
                           std::abs(pixel.blue() - c.blue());
                };
                const int toText = distance(ThemeQColor(14, theme));
                const int toGround = distance(ThemeQColor(15, theme));
                text += toText < toGround ? 1 : 0;
                ground += toGround == 0 ? 1 : 0;
            }
        }
        EXPECT_GT(text, 5) << "the weekday's letters";
        EXPECT_GT(ground, row.width() * row.height() / 2) << "the row's ground";
        calendar->hide();
    }
}

TEST_F(FormViewTest, ScreensOutsideTheMainWindowUseTheProgramsOwnMessageBox) {
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner useBoxes(boxes);
    platform::ui::ScriptedModalRunner dialogs;
    platform::ui::ScopedModalRunner useDialogs(dialogs);
    CKXMDIChildWnd frame(nullptr);
    frame.Create("frame", 0x40CF0000, platform::ui::Rect{0, 0, 300, 200});

    frame.SetDesktopMode(false);
    platform::ui::SetMessageBoxProgramName("Quorvex Zentiq");
    form->KXMessageBox(&frame, "inside", "caption", platform::ui::kMessageBoxOk);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].request.owner.data(), &frame);
    EXPECT_EQ(platform::ui::StandardMessageBox(boxes.shown()[0].request).windowTitle(),
              QStringLiteral("Quorvex Zentiq"))
        << "the standard box carries the program's name";
    platform::ui::SetMessageBoxProgramName("");
    EXPECT_TRUE(dialogs.titles().empty());

    frame.SetDesktopMode(true);
    form->KXMessageBox(&frame, "outside", "caption", platform::ui::kMessageBoxOk);
    // A form in a dialog opened from a floating frame, whatever the owner.
    form->SetDialogHost(&frame);
    form->KXMessageBox(&host, "dialog", "caption", platform::ui::kMessageBoxOk);
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(dialogs.titles(), (std::vector<std::string>{"caption", "caption"}));
}

TEST_F(FormViewTest, FontChangeResizesTheChildFrameAroundTheForm) {
    CKXMDIChildWnd frame(nullptr);
    frame.Create("frame", 0x40CF0000, platform::ui::Rect{0, 0, 300, 200});
    auto* hosted = new LogForm;
    hosted->Create(&frame, platform::ui::Rect{0, 0, 200, 100});
    const platform::ui::FrameBorders borders = frame.CalcFrameBorders();

    hosted->ChangeFont(0, true);
    EXPECT_EQ(frame.width(), hosted->width() + borders.left + borders.right);
    EXPECT_EQ(frame.height(), hosted->height() + borders.top + borders.bottom);
    EXPECT_GT(hosted->width(), 200);
}

}  // namespace
