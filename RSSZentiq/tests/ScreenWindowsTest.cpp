// The add-in's confirmation and receipt windows, opened through the window port with records
// shaped as the order functions fill them: what each cell shows, where the buttons end up, the
// answers of their buttons and close box, and pictures of each.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BrokerStandIn.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "RSSZentiq/core/CMasterManager.h"
#include "app/AddinWindows.h"
#include "app/CVOSRSSApp.h"
#include "app/OrderFunctions.h"
#include "app/ProgramChannel.h"
#include "dialogs/ScreenDialog.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "platform/core/Text.h"
#include "platform/sheet/HeadlessEngine.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FontCache.h"
#include "platform/ui/ListView.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/RecordingContext.h"
#include "platform/ui/WindowOps.h"

namespace screen_windows_test {

using namespace rss;
using dialogs::ScreenDialog;
using platform::sheet::CellRef;

// Copies UTF-8 into a CP932 record field as the order functions write it.
template <std::size_t N>
void Put(char (&field)[N], std::string_view utf8) {
    // The conversion comes first so that the length limit below counts CP932 bytes, not UTF-8
    // ones: "当日" takes 4 bytes in the field, against 6 in the source text.
    const std::string cp932 = platform::Utf8ToCp932Lossy(utf8);
    // The whole field is zeroed before the copy, so a short text leaves nothing of an earlier,
    // longer one behind and the field ends in a zero whatever its length.
    std::fill(field, field + N, '\0');
    // At most N - 1 bytes are copied, which keeps the last byte zero. A longer text is cut off
    // without an error, so a test value has to fit its field to be seen whole.
    std::copy_n(cp932.begin(), std::min(N - 1, cp932.size()), field);
}

// One leg of an order, written in the tests as a brace list, so the order of the members matters.
// {"0", "3", "150.1", "", "1", "3", "20261231", "1530"} is a limit order (指値) to buy (買) 1 at
// 150.1 without a trigger, expiring on 2026/12/31 at 15:30. Other codes the tests use: condition
// "1" is 逆指値, "2" 成行 and "12" トリガ指値; side "1" is 売; expiry type "0" is 当日 and needs no date or
// time.
struct Leg {
    const char* condition;
    const char* side;
    const char* price;
    const char* trigger;
    const char* amount;
    const char* expiryType;
    const char* date;
    const char* time;
};

// A new-order block as FXONEORDER and the composite functions fill it (codes from the code table,
// prices and amounts as typed).
tagRSS_ORDER_REQUEST Block(const char* symbol, const char* composite, std::vector<Leg> legs,
                           const char* settle = "0") {
    // The block starts zeroed, so the fields of a leg that is not passed read as empty texts.
    tagRSS_ORDER_REQUEST b{};
    Put(b.currencyPair, symbol);
    // The composite codes passed by the tests are "0" for a single order, "1" for If-Done, "3" for
    // OCO and "5" for If-Done-OCO. The number of legs has to match by hand; nothing here checks
    // it.
    Put(b.compositeType, composite);
    // "0" opens a position (shown as 新規) and "1" settles one (決済). The same value is copied to
    // legOption2 and legOption3 below, so the legs of one block cannot differ in it.
    Put(b.isCloseOrder, settle);
    Put(b.trailFlg, "0");
    if (!legs.empty()) {
        const Leg& l = legs[0];
        Put(b.orderType, l.condition), Put(b.buySellType, l.side), Put(b.orderPrice, l.price);
        Put(b.triggerPrice, l.trigger), Put(b.orderQty, l.amount);
        Put(b.expirationType, l.expiryType), Put(b.expirationYmd, l.date);
        Put(b.expirationHm, l.time);
    }
    // The record holds its legs as separately named fields, not as an array, so each leg needs its
    // own copy of the assignments. A field added to Leg has to be added in all three places.
    if (legs.size() > 1) {
        const Leg& l = legs[1];
        Put(b.orderType2, l.condition), Put(b.buySellType2, l.side), Put(b.orderPrice2, l.price);
        Put(b.triggerPrice2, l.trigger), Put(b.orderQty2, l.amount);
        Put(b.expirationType2, l.expiryType), Put(b.expirationYmd2, l.date);
        Put(b.expirationHm2, l.time), Put(b.legOption2, settle);
    }
    if (legs.size() > 2) {
        const Leg& l = legs[2];
        Put(b.orderType3, l.condition), Put(b.buySellType3, l.side), Put(b.orderPrice3, l.price);
        Put(b.triggerPrice3, l.trigger), Put(b.orderQty3, l.amount);
        Put(b.expirationType3, l.expiryType), Put(b.expirationYmd3, l.date);
        Put(b.expirationHm3, l.time), Put(b.legOption3, settle);
    }
    return b;
}

RssCloseConditionRow CloseRow(const char* amount, const char* executed, const char* price) {
    // The contract id is the same for each row built here, so rows of one list differ only by
    // amount, time and price. The list checks compare just those three, in the order time, amount,
    // price.
    RssCloseConditionRow row{};
    Put(row.contractId, "C0001");
    Put(row.closeQty, amount);
    Put(row.executionDateTime, executed);
    Put(row.executionPrice, price);
    return row;
}

// A working-order row as the program lists it (kind 22).
_tag_OrderInfo OrderRow(const char* number, const char* condition, const char* price,
                        const char* trigger, const char* amount, const char* expiryType,
                        const char* expiryText) {
    // Symbol, side, order time and the open/settle flag are fixed: a USD/JPY buy that opens a
    // position. Prices and the amount are texts here, as typed by the caller, while the change
    // request and the later legs of the cancel display hold their amounts as numbers.
    _tag_OrderInfo o{};
    Put(o.orderDatetime, "2026/01/05 10:11:12");
    Put(o.cOrderId, number);
    Put(o.currencyPair, "USD/JPY");
    Put(o.buySellType, "3");
    Put(o.isCloseOrder, "0");
    Put(o.orderType, condition);
    Put(o.orderPrice, price);
    Put(o.triggerPrice, trigger);
    Put(o.orderAmount, amount);
    Put(o.trailDistance, "0");
    Put(o.expirationType, expiryType);
    Put(o.expiryText, expiryText);
    return o;
}

// The cancel display as FXCANCELORDER builds it: the first order from the list (or "-" fields
// when it has gone) and the group's further legs.
tagRSS_CANCEL_DISPLAY CancelDisplay(bool firstListed, bool hasChild) {
    tagRSS_CANCEL_DISPLAY c{};
    if (firstListed) {
        // The price 150.2 and the trigger 150.1 differ on purpose of the checks: a cell that read
        // the wrong one of the two fields would show the wrong number.
        c.order = OrderRow("ORD01", "12", "150.2", "150.1", "2", "3", "2026/12/31 15:30");
    } else {
        // The fields have different sizes, so the loop takes them as char pointers, for which Put
        // cannot work out a length. Writing one byte is enough because the record was zeroed
        // above: each field then reads "-".
        for (char* field :
             {c.order.orderDatetime, c.order.cOrderId, c.order.buySellType, c.order.isCloseOrder,
              c.order.orderType, c.order.orderPrice, c.order.triggerPrice, c.order.orderAmount,
              c.order.expiryText, c.order.expirationType}) {
            field[0] = '-';
        }
        // The symbol is filled even when the first order has gone. The second leg's 149.5 is still
        // expected as 149.500 in that case, and this is the one place in the record where the
        // symbol is put.
        Put(c.order.currencyPair, "USD/JPY");
    }
    // The second and third legs are filled whatever the arguments are. The single-order window
    // 2020 is expected to show the first order's values all the same.
    Put(c.cOrderId2, "ORD02");
    Put(c.orderDatetime2, "2026/01/05 10:11:13");
    Put(c.buySellType2, "1");
    Put(c.isCloseOrder2, "1");
    Put(c.orderType2, "1");
    // Leg 2 carries both a price (151) and a trigger (149.5), and the windows are expected to pick
    // differently: 2022 and 2024 show 149.500 for it, 2026 shows 151.000. Making the two equal
    // would blind those checks.
    Put(c.orderPrice2, "151");
    Put(c.triggerPrice2, "149.5");
    c.orderAmount2 = 2;
    Put(c.expirationType2, "0");
    Put(c.expiryText2, "当日");
    Put(c.cOrderId3, "ORD03");
    Put(c.orderDatetime3, "2026/01/05 10:11:14");
    Put(c.buySellType3, "1");
    Put(c.isCloseOrder3, "1");
    Put(c.orderType3, "0");
    Put(c.orderPrice3, "152.25");
    c.orderAmount3 = 2;
    // The code "1" and the date text of leg 3 say different things to a reader of the cell: window
    // 2026 is expected to show 今週末, which comes from the code, and not 2026/01/09.
    Put(c.expirationType3, "1");
    Put(c.expiryText3, "2026/01/09");
    c.hasChild = hasChild ? 1 : 0;
    return c;
}

// Shared set-up for the tests that open windows directly from records. Open shows one window, lets
// the test look at it and answers it; the static helpers read cells, list rows and positions from
// the window while it is open. The window's data comes from master and context, which a test may
// change between two calls of Open.
class ScreenWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        kxtest::TestApp();
        master.SetProgramFolder(KX_RESOURCES_DIR);
        master.ReloadMasterFiles();
        // USD/JPY is added with 3 decimals, which is why 150.1 is expected as 150.100. The
        // three-leg test relies on ZAR/JPY not being added here: its prices must stay as typed.
        tagRSS_MASTER_INFO yen{};
        Put(yen.currencyPair, "USD/JPY");
        yen.priceDecimals = 3;
        master.AddMasterInfo(yen);
        context.master = &master;
    }

    // Opens the window as the process does and hands it to look before it is answered with
    // answer; what it answered. A screen that opens no window fails the test: its checks would
    // not run.
    int Open(const std::string& screen, const ScreenLinkItems& items,
             const std::function<void(ScreenDialog&)>& look, int answer = 3003) {
        // The default answer 3003 is the back button. The notice windows have no such button and
        // answer 2 to it, so a test that cares about the result has to pass its own answer.
        bool opened = false;
        platform::ui::ScriptedModalRunner runner;
        // The handler takes the place of the modal loop: it runs when the window would start
        // waiting for the user, and what it returns becomes the result of that wait.
        runner.then([&](QDialog& shown) {
            auto* window = dynamic_cast<ScreenDialog*>(&shown);
            if (window == nullptr) {
                ADD_FAILURE() << screen << " opened a window that is not a screen's";
                return 0;
            }
            opened = true;
            // The window has to be shown before look runs. A child of a hidden window reports
            // itself as not visible, so ListRows would return no rows and the picture test would
            // skip the controls.
            window->show();
            look(*window);
            // The press comes after look because it ends the window; the result is read straight
            // afterwards and handed back as the answer.
            window->press(answer);
            return window->result();
        });
        // The runner is in force for as long as this object lives. It has to stand before
        // OpenScreenDialog, and after the runner, so that it is destroyed first.
        platform::ui::ScopedModalRunner scoped(runner);
        // The sources are functions and not values, so the windows read the master data and the
        // netting flag at the time they ask. The settle-all test depends on this when it switches
        // context.autoNetting between two openings.
        DialogWindows windows({[this] { return &master; }, [this] { return context.autoNetting; }});
        const int answered = windows.OpenScreenDialog(screen, items);
        EXPECT_TRUE(opened) << "screen " << screen << " opened no window";
        return answered;
    }

    // The window's visible cells by id, as a test under --test-control reads them.
    static std::map<std::string, std::string> Cells(const ScreenDialog& window) {
        // Cells, caption and buttons from the window's JSON description go into one flat map.
        // Buttons get the key "button 1033" and the like, so that they cannot be mixed up with
        // cells. A control that is not shown has no entry at all, which is what the "hidden"
        // expectation tests.
        std::map<std::string, std::string> cells;
        const QJsonObject described =
            QJsonDocument::fromJson(QByteArray::fromStdString(window.describe())).object();
        const QJsonObject shown = described["cells"].toObject();
        for (auto it = shown.begin(); it != shown.end(); ++it) {
            cells[it.key().toStdString()] = it.value().toString().toStdString();
        }
        cells["caption"] = described["caption"].toString().toStdString();
        const QJsonObject buttons = described["buttons"].toObject();
        for (auto it = buttons.begin(); it != buttons.end(); ++it) {
            cells["button " + it.key().toStdString()] = it.value().toString().toStdString();
        }
        return cells;
    }

    static void ExpectCells(const ScreenDialog& window,
                            const std::map<std::string, std::string>& expected) {
        const std::map<std::string, std::string> cells = Cells(window);
        // Only the ids named in expected are compared; other cells may show anything. The word
        // "hidden" is a marker and not a text: it asks that the id be missing from the map.
        for (const auto& [id, text] : expected) {
            const auto found = cells.find(id);
            if (text == "hidden") {
                // The message reads found->second, which is valid because it is evaluated only
                // when the check fails, and then found points at a real entry.
                EXPECT_EQ(found, cells.end()) << "cell " << id << " shows " << found->second;
            } else {
                // A fatal check, since the next line dereferences found. It leaves this helper, so
                // the remaining ids of the same call are not compared after a missing cell.
                ASSERT_NE(found, cells.end()) << "cell " << id << " is not shown";
                EXPECT_EQ(found->second, text) << "cell " << id;
            }
        }
    }

    // The top of control `which` lies gap pixels below the bottom of control `below`.
    static void ExpectBelow(const ScreenDialog& window, int32_t which, int32_t gap, int32_t below) {
        // Note the argument order: the control that should be lower comes first, the one above it
        // last. With a gap of 5, a row at y 200 that is 20 high puts the button at y 225. Both
        // positions are relative to the parent, so the two controls must share one.
        const QWidget* upper = window.control(below);
        const QWidget* lower = window.control(which);
        ASSERT_TRUE(upper && lower);
        EXPECT_EQ(lower->y(), upper->y() + upper->height() + gap) << which << " under " << below;
    }

    // The buttons end the window with the template's margin below them.
    static void ExpectShortened(const ScreenDialog& window, int32_t mainButton) {
        const QWidget* button = window.control(mainButton);
        ASSERT_NE(button, nullptr);
        const platform::ui::DialogItem* item = window.dialogTemplate().find(mainButton);
        // The margin is taken from the template and not written as a number. If the template is
        // 400 high and the button's bottom edge lies at 390, the margin is 10; when the button has
        // moved up by 60, the window must be 340 high. The id has to exist in the template, since
        // item is dereferenced here.
        const int32_t templateMargin = window.dialogTemplate().clientSize().cy -
                                       window.dialogTemplate().itemRect(*item).bottom;
        EXPECT_EQ(window.height() - (button->y() + button->height()), templateMargin);
    }

    // Returns each row as its cell texts from left to right, together with whether the row is
    // selected.
    static std::vector<std::pair<std::vector<std::string>, bool>> ListRows(
        const ScreenDialog& window, int32_t list) {
        std::vector<std::pair<std::vector<std::string>, bool>> rows;
        const auto* view = dynamic_cast<const platform::ui::ListView*>(window.control(list));
        // A missing control, one that is not a list and a hidden list give the same empty result
        // as a list without rows. A test that expects an empty result therefore accepts any of
        // these.
        if (view == nullptr || !view->isVisible()) {
            return rows;
        }
        for (int32_t r = 0; r < view->rowCount(); ++r) {
            std::vector<std::string> texts;
            for (int32_t c = 0; c < view->columnCount(); ++c) {
                texts.push_back(view->rowText(r, c));
            }
            rows.emplace_back(texts, view->rowSelected(r));
        }
        return rows;
    }

    // The context points at master, so master is declared first and outlives it.
    CMasterManager master;
    dialogs::WindowContext context;
};

TEST_F(ScreenWindowsTest, ASingleNewOrderShowsItsLegAndItsButtonsUnderTheExpiry) {
    const tagRSS_ORDER_REQUEST limit =
        Block("USD/JPY", "0", {{"0", "3", "150.1", "", "1", "3", "20261231", "1530"}});
    ScreenLinkItems items;
    // registerModifyCancel picks what the window is about: the tests pass "1" for a new order, "2"
    // for a change and "3" for a cancel.
    items.registerModifyCancel = "1";
    // "1" asks for the confirmation before sending; the receipt test passes "2" for the notice
    // afterwards.
    items.confirmAccept = "1";
    // The items hold the address of the record and not a copy, so the record must stay alive until
    // Open has returned. This is why the tests keep their records as named locals.
    items.registerOrder = &limit;
    Open("2008", items, [](ScreenDialog& w) {
        // A new order has no number yet, so the number's label and value (1001 and 1002) are
        // hidden. The empty trigger shows as "-", while the price gets the symbol's three decimals
        // and the amount its unit.
        ExpectCells(w, {{"caption", "単一注文確認"},
                        {"1000", "下記の注文内容が正しければ、注文ボタンを押してください。"},
                        {"1001", "hidden"},
                        {"1002", "hidden"},
                        {"1005", "商品"},
                        {"1006", "USD/JPY"},
                        {"1008", "買"},
                        {"1010", "新規"},
                        {"1026", "指値"},
                        {"1012", "-"},
                        {"1014", "150.100"},
                        {"1016", "1枚"},
                        {"1018", "無"},
                        {"1020", "-"},
                        {"1022", "2026/12/31 15:30"},
                        {"1029", "hidden"},
                        {"button 1033", "注文"},
                        {"button 1034", "戻る"}});
        // The hidden label 1001 keeps its position, so it can still serve as the mark for where
        // the first visible row has to start.
        EXPECT_EQ(w.control(1005)->y(), w.control(1001)->y() + 0)
            << "the rows move up into the order number's place";
        ExpectBelow(w, 1033, 5, 1021);
        ExpectShortened(w, 1033);
    });

    // A market order that settles two positions: no prices, today's expiry, and the positions
    // listed with every other row selected; the buttons under the list.
    const tagRSS_ORDER_REQUEST market =
        Block("EUR/USD", "0", {{"2", "1", "", "", "3", "0", "", ""}}, "1");
    const RssCloseConditionRow rows[] = {CloseRow("2", "2026/01/02 09:00:00", "1.10250"),
                                         CloseRow("1", "2026/01/03 09:00:00", "1.10300")};
    // The same items are used again with another record. Fields that are not replaced, such as the
    // mode, carry over from the first opening.
    items.registerOrder = &market;
    items.closeConditions = rows;
    Open("2008", items, [&](ScreenDialog& w) {
        ExpectCells(w, {{"1006", "EUR/USD"},
                        {"1008", "売"},
                        {"1010", "決済"},
                        {"1026", "成行"},
                        {"1012", "-"},
                        {"1014", "-"},
                        {"1016", "3枚"},
                        {"1022", "当日"},
                        {"1029", "■決済相手情報"}});
        using Rows = std::vector<std::pair<std::vector<std::string>, bool>>;
        EXPECT_EQ(ListRows(w, 1030), (Rows{{{"2026/01/02 09:00:00", "2", "1.10250"}, true},
                                           {{"2026/01/03 09:00:00", "1", "1.10300"}, false}}));
        // With positions the heading stands 10 below the expiry row and the buttons follow the
        // list, not the expiry row as in the case above.
        ExpectBelow(w, 1029, 10, 1021);
        ExpectBelow(w, 1033, 5, 1030);
        ExpectShortened(w, 1033);
    });
}

TEST_F(ScreenWindowsTest, AChangeAndACancelShowTheOrderAsListedWithTheirNewValues) {
    // A trigger order whose price changes: the new price in the trigger cell, formatted.
    const _tag_OrderInfo row = OrderRow("ORD01", "1", "0", "150.1", "5", "0", "当日");
    _tag_ModifyOrderRequest change{};
    // The change request has one price field for either kind of order. As the listed order is a
    // trigger order, 150.25 has to appear in cell 1012, while 1014 keeps the "0" of the listed
    // row.
    Put(change.orderPrice, "150.25");
    change.orderQty = 5;
    // The listed order expires 当日 and the change asks for a date and time, so the expected
    // 2026/12/31 09:30 can only come from the change.
    Put(change.expirationType, "3");
    Put(change.expirationYmd, "20261231");
    Put(change.expirationHm, "0930");
    ScreenLinkItems items;
    items.registerModifyCancel = "2";
    items.order = &row;
    items.modifyOrder = &change;
    Open("2018", items, [](ScreenDialog& w) {
        ExpectCells(w, {{"caption", "注文変更確認"},
                        {"1000", "下記の注文変更内容が正しければ、変更ボタンを押してください。"},
                        {"1002", "ORD01"},
                        {"1004", "2026/01/05 10:11:12"},
                        {"1026", "逆指値"},
                        {"1012", "150.250"},
                        {"1014", "0"},
                        {"1016", "5枚"},
                        {"1018", "-"},
                        {"1022", "2026/12/31 09:30"},
                        {"1023", "hidden"},
                        {"button 1033", "変更"}});
        ExpectBelow(w, 1033, 5, 1021);
        ExpectShortened(w, 1033);
    });

    // A cancel: the stored texts; with child orders the two red lines stand between the child
    // row and the buttons, without them the buttons move up to the row.
    for (const bool hasChild : {true, false}) {
        SCOPED_TRACE(hasChild ? "with child orders" : "without");
        tagRSS_CANCEL_DISPLAY cancel = CancelDisplay(true, hasChild);
        ScreenLinkItems cancelItems;
        cancelItems.registerModifyCancel = "3";
        cancelItems.cancelOrder = &cancel;
        Open("2020", cancelItems, [&](ScreenDialog& w) {
            // Prices in this window appear as stored, 150.1 and 150.2, without being filled up to
            // three decimals. The two-leg and three-leg cancel windows do format them (150.200).
            ExpectCells(
                w, {{"caption", "注文取消確認"},
                    {"1002", "ORD01"},
                    {"1026", "トリガ指値"},
                    {"1012", "150.1"},
                    {"1014", "150.2"},
                    {"1016", "2枚"},
                    {"1022", "2026/12/31 15:30"},
                    {"1023", "子注文有無"},
                    {"1024", hasChild ? "有" : "無"},
                    {"1031", hasChild ? "選択された注文は連続子注文を含んでいます。" : "hidden"},
                    {"button 1033", "取消"}});
            // The control that follows the child row 1023 depends on the case: the first red line
            // when there are child orders, otherwise the main button.
            ExpectBelow(w, hasChild ? 1031 : 1033, 5, 1023);
            ExpectShortened(w, 1033);
        });
    }
}

// Guards the template texts of a window opened without its record: they said an order had been
// accepted ("下記の内容で注文を受け付けました。") and showed "スタティック" as values.
TEST_F(ScreenWindowsTest, AWindowWithoutItsRecordShowsNoValue) {
    for (const char* screen : {"2008", "2010", "2014"}) {
        SCOPED_TRACE(screen);
        // No record is attached for any mode. "1" and "3" are the new-order and cancel modes; "9"
        // is a value that no other test passes, to cover a mode that matches none of them.
        for (const char* mode : {"1", "3", "9"}) {
            ScreenLinkItems items;
            items.registerModifyCancel = mode;
            items.ifDoneOco = "IfDone";
            Open(screen, items, [](ScreenDialog& w) {
                // Cells also returns the caption and the button texts, so these are searched for
                // the leftover template texts too.
                for (const auto& [id, text] : Cells(w)) {
                    EXPECT_EQ(text.find("スタティック"), std::string::npos) << id;
                    EXPECT_EQ(text.find("受け付けました"), std::string::npos) << id;
                }
            });
        }
    }
}

TEST_F(ScreenWindowsTest, TwoLegWindowsShowALegPerColumn) {
    // The legs are of different kinds so that each fills another row: the If leg is a trigger
    // order at 150, the Done leg a limit order at 151.5.
    const tagRSS_ORDER_REQUEST ifDone =
        Block("USD/JPY", "1",
              {{"1", "3", "", "150", "1", "0", "", ""},
               {"0", "1", "151.5", "", "1", "3", "20261231", "1530"}});
    ScreenLinkItems items;
    items.registerModifyCancel = "1";
    items.ifDoneOco = "IfDone";
    items.registerOrder = &ifDone;
    const RssCloseConditionRow rows[] = {CloseRow("1", "2026/01/02 09:00:00", "149.000")};
    items.closeConditions = rows;  // an If-Done order lists no positions even with rows
    Open("2010", items, [](ScreenDialog& w) {
        // Each row has a label and two values, the If leg left and the Done leg right. The trigger
        // row reads 150.000 and "-", the price row "-" and 151.500. Amounts and expiries follow in
        // the next two rows, the expiries in 1662 and 1663.
        ExpectCells(w, {{"caption", "IfDone注文確認"},
                        {"1641", "-　If注文　-"},
                        {"1642", "-　Done注文　-"},
                        {"1632", "hidden"},
                        {"1652", "トリガ価格"},
                        {"1653", "150.000"},
                        {"1654", "-"},
                        {"1656", "-"},
                        {"1657", "151.500"},
                        {"1659", "1枚"},
                        {"1662", "当日"},
                        {"1663", "2026/12/31 15:30"},
                        {"1668", "hidden"},
                        {"button 1672", "注文"}});
        // The order number row is hidden for a new order, so row 1643 closes up to 1640 with no
        // gap.
        ExpectBelow(w, 1643, 0, 1640);
        ExpectBelow(w, 1672, 5, 1661);
        ExpectShortened(w, 1672);
    });

    // A new OCO settle order: both expiries from the first leg and the positions listed.
    const tagRSS_ORDER_REQUEST oco = Block("USD/JPY", "3",
                                           {{"0", "1", "152", "", "2", "3", "20261231", "1530"},
                                            {"1", "1", "148", "", "2", "0", "", ""}},
                                           "1");
    items.ifDoneOco = "OCO";
    items.registerOrder = &oco;
    Open("2012", items, [](ScreenDialog& w) {
        // An OCO window needs one price row where If-Done has a trigger row and a price row, so
        // everything below it moves up by one: the amount sits in 1656 and the expiry in 1659 and
        // 1660, where If-Done shows them in 1659 and 1662. The last row, 1661, is left over and
        // hidden.
        ExpectCells(w, {{"caption", "OCO注文確認"},
                        {"1641", "-　OCO1　-"},
                        {"1652", "価格"},
                        {"1653", "152.000"},
                        {"1654", "148.000"},
                        {"1656", "2枚"},
                        {"1659", "2026/12/31 15:30"},
                        {"1660", "2026/12/31 15:30"},
                        {"1661", "hidden"},
                        {"1668", "■決済相手情報"}});
        // The rows attached for the If-Done case are still in items. There they had to be ignored;
        // here the same row has to be listed.
        EXPECT_EQ(ListRows(w, 1669).size(), 1u);
        ExpectBelow(w, 1668, 10, 1658);
        ExpectBelow(w, 1672, 5, 1669);
        ExpectShortened(w, 1672);
    });

    // An OCO order that opens positions has no list; its buttons sit under the expiry row.
    const tagRSS_ORDER_REQUEST opening =
        Block("USD/JPY", "3",
              {{"0", "3", "148", "", "2", "0", "", ""}, {"1", "3", "152", "", "2", "0", "", ""}});
    items.registerOrder = &opening;
    // Clears the row left from the settling order, so that the items match an order that opens
    // positions.
    items.closeConditions = {};
    Open("2012", items, [](ScreenDialog& w) {
        ExpectCells(w, {{"1647", "新規"}, {"1659", "当日"}, {"1660", "当日"}, {"1668", "hidden"}});
        EXPECT_TRUE(ListRows(w, 1669).empty());
        ExpectBelow(w, 1672, 5, 1658);
        ExpectShortened(w, 1672);
    });

    // The cancel of an If-Done group whose If order has gone from the list.
    const tagRSS_CANCEL_DISPLAY gone = CancelDisplay(false, true);
    // Fresh items, because the ones above still point at a new-order record.
    ScreenLinkItems cancelItems;
    cancelItems.registerModifyCancel = "3";
    cancelItems.ifDoneOco = "IfDone";
    cancelItems.cancelOrder = &gone;
    Open("2022", cancelItems, [](ScreenDialog& w) {
        // The left column is "-" for the order that has gone, and the right one is filled from the
        // fields of leg 2. That leg is a trigger order, so its 149.5 stands in the trigger row and
        // its price cell 1657 reads "-", although the record also holds a price of 151.
        ExpectCells(w, {{"caption", "注文取消確認"},
                        {"1633", "-"},
                        {"1634", "ORD02"},
                        {"1644", "-"},
                        {"1645", "売"},
                        {"1654", "149.500"},
                        {"1656", "-"},
                        {"1657", "-"},
                        {"1659", "-"},
                        {"1660", "2枚"},
                        {"1662", "-"},
                        {"1663", "当日"},
                        {"1665", "有"},
                        {"1670", "選択された注文は連続子注文を含んでいます。"},
                        {"button 1672", "取消"}});
        ExpectBelow(w, 1670, 5, 1664);
        ExpectShortened(w, 1672);
    });

    // The cancel of an OCO group: the second leg's price lies in its trigger field.
    const tagRSS_CANCEL_DISPLAY pair = CancelDisplay(true, false);
    cancelItems.ifDoneOco = "OCO";
    cancelItems.cancelOrder = &pair;
    Open("2024", cancelItems, [](ScreenDialog& w) {
        // The first column shows the order price 150.2 and not its trigger 150.1, since this
        // window has a single price row. The texts are formatted here to three decimals.
        ExpectCells(w, {{"1652", "価格"},
                        {"1653", "150.200"},
                        {"1654", "149.500"},
                        {"1656", "2枚"},
                        {"1659", "2026/12/31 15:30"},
                        {"1661", "hidden"},
                        {"1670", "hidden"}});
        // Row 1661 is hidden in an OCO window but keeps its position, which the child row 1664 has
        // to take over.
        EXPECT_EQ(w.control(1664)->y(), w.control(1661)->y() + 0) << "child row up one row";
        ExpectBelow(w, 1672, 5, 1664);
        ExpectShortened(w, 1672);
    });
}

TEST_F(ScreenWindowsTest, TheThreeLegWindowShowsIfAndBothOcoLegs) {
    // OCO2's price lies in leg 3's trigger price: shown formatted, or as typed for a symbol the
    // master data does not know.
    for (const char* symbol : {"USD/JPY", "ZAR/JPY"}) {
        SCOPED_TRACE(symbol);
        // Decides the expected texts below: 148.5 becomes 148.500 for the symbol the fixture
        // added, and stays 148.5 for the other one.
        const bool known = std::string(symbol) == "USD/JPY";
        const tagRSS_ORDER_REQUEST block =
            Block(symbol, "5",
                  {{"0", "3", "150.1", "", "1", "0", "", ""},
                   {"0", "1", "152", "", "1", "3", "20261231", "1530"},
                   {"1", "1", "", "148.5", "1", "0", "", ""}});
        ScreenLinkItems items;
        items.registerModifyCancel = "1";
        items.registerOrder = &block;
        Open("2014", items, [&](ScreenDialog& w) {
            // The three columns are If, OCO1 and OCO2. The limit legs fill the price row (1104,
            // 1105) and leave "-" in the trigger row; the third leg does the reverse with 1102 and
            // 1106. Both OCO columns show the expiry of leg 2, although leg 3 itself has the code
            // for 当日.
            ExpectCells(w, {{"caption", "IfDoneOCO注文確認"},
                            {"1074", "hidden"},
                            {"1100", "-"},
                            {"1101", "-"},
                            {"1102", known ? "148.500" : "148.5"},
                            {"1104", known ? "150.100" : "150.1"},
                            {"1105", known ? "152.000" : "152"},
                            {"1106", "-"},
                            {"1112", "当日"},
                            {"1113", "2026/12/31 15:30"},
                            {"1114", "2026/12/31 15:30"},
                            {"button 1119", "注文"}});
            // "Done注文" spans both OCO columns.
            const QWidget* done = w.control(1084);
            const QWidget* oco2 = w.control(1086);
            // The heading starts at the left edge of the OCO1 column and must reach at least the
            // right edge of OCO2. It may go further, so the width is not compared exactly.
            EXPECT_EQ(done->x(), w.control(1085)->x());
            EXPECT_GE(done->x() + done->width(), oco2->x() + oco2->width());
            ExpectBelow(w, 1087, 0, 1085);
            ExpectBelow(w, 1119, 5, 1111);
            ExpectShortened(w, 1119);
        });
    }

    const tagRSS_CANCEL_DISPLAY cancel = CancelDisplay(true, false);
    ScreenLinkItems items;
    items.registerModifyCancel = "3";
    items.cancelOrder = &cancel;
    Open("2026", items, [](ScreenDialog& w) {
        // The columns draw on different fields of the cancel record: 150.100 is the first order's
        // trigger, 151.000 the order price of leg 2, and 152.250 the order price of leg 3, shown
        // in the trigger row because that record has no trigger for leg 3.
        ExpectCells(w, {{"caption", "注文取消確認"},
                        {"1075", "ORD01"},
                        {"1077", "ORD03"},
                        {"1100", "150.100"},
                        {"1102", "152.250"},
                        {"1104", "150.200"},
                        {"1105", "151.000"},
                        {"1108", "2枚"},
                        {"1110", "2枚"},
                        {"1114", "今週末"},
                        {"1116", "無"},
                        {"1117", "hidden"}});
        ExpectBelow(w, 1119, 5, 1115);
        ExpectShortened(w, 1119);
    });
    // With child orders the two red lines stand between the child row and the buttons.
    const tagRSS_CANCEL_DISPLAY parent = CancelDisplay(true, true);
    items.cancelOrder = &parent;
    Open("2026", items, [](ScreenDialog& w) {
        ExpectCells(w, {{"1116", "有"},
                        {"1117", "選択された注文は連続子注文を含んでいます。"},
                        {"1118", "取消す場合、連続子注文も取消されます。"}});
        // The buttons alone move, by what would bring the first red line 5 below the row.
        const QWidget* row = w.control(1115);
        // With the child row ending at y 300 and the first red line at 320, moved is 320 - 305 =
        // 15. The button then has to lie 15 above its template position, while the red lines stay
        // where the template put them.
        const int32_t moved = w.control(1117)->y() - (row->y() + row->height() + 5);
        const int32_t templateTop = w.dialogTemplate().itemRect(*w.dialogTemplate().find(1119)).top;
        EXPECT_EQ(w.control(1119)->y(), templateTop - moved);
        // Since the red lines do not move, the buttons could run into them; this makes sure that
        // they still stand clear below the second line.
        EXPECT_GT(w.control(1119)->y(), w.control(1118)->y() + w.control(1118)->height());
        ExpectShortened(w, 1119);
    });
}

TEST_F(ScreenWindowsTest, TheSettleAllConfirmationListsASettleOrderPerSymbolAndSide) {
    // Three cases of a position sum: both sides open, one side open, and none. An open side gives
    // one row, so the three records are expected to make three rows, two of them for USD/JPY.
    std::vector<_tag_PositionSumInfo> sums(3);
    Put(sums[0].symbol, "USD/JPY");
    sums[0].buyTotal = 3;
    sums[0].otherTotal = 2;
    Put(sums[1].symbol, "EUR/USD");
    sums[1].otherTotal = 5;
    Put(sums[2].symbol, "GBP/JPY");  // nothing open: no row
    ScreenLinkItems items;
    items.confirmAccept = "1";
    items.positionSums = &sums;
    using Rows = std::vector<std::pair<std::vector<std::string>, bool>>;
    for (const bool netting : {false, true}) {
        // Set before the window opens, because the window asks for the flag through the source
        // given in Open. With netting the third column reads "-" in place of 決済.
        context.autoNetting = netting;
        const std::string settle = netting ? "-" : "決済";
        Open("2028", items, [&](ScreenDialog& w) {
            ExpectCells(w, {{"caption", "全決済注文確認"},
                            {"1503", "下記の注文内容が正しければ、注文ボタンを押してください。"},
                            {"button 1505", "注文"}});
            // The side is that of the settling order and so the opposite of the position: the 3
            // bought USD/JPY give a 売 row and the 2 others a 買 row. The selection follows the
            // symbol: both USD/JPY rows have it and the EUR/USD row has not.
            EXPECT_EQ(ListRows(w, 1504),
                      (Rows{{{"USD/JPY", "売", settle, "全決済注文", "-", "3", "-"}, true},
                            {{"USD/JPY", "買", settle, "全決済注文", "-", "2", "-"}, true},
                            {{"EUR/USD", "買", settle, "全決済注文", "-", "5", "-"}, false}}));
        });
    }
    // A null list is accepted and must give an empty window, not a crash.
    items.positionSums = nullptr;
    Open("2028", items, [](ScreenDialog& w) { EXPECT_TRUE(ListRows(w, 1504).empty()); });
}

TEST_F(ScreenWindowsTest, TheAcceptanceNoticeNamesTheOrderKindAndHasNoBackButton) {
    // The screen number alone decides the caption here. "2099" stands for a number without a
    // caption of its own: it still opens the notice, with an empty title. The four cancel numbers
    // share one caption.
    const std::map<std::string, std::string> captions = {{"2009", "単一注文受付"},
                                                         {"2011", "IfDone注文受付"},
                                                         {"2013", "OCO注文受付"},
                                                         {"2015", "IfDoneOCO注文受付"},
                                                         {"2016", "ストリーミング注文受付"},
                                                         {"2017", "クイック注文受付"},
                                                         {"2019", "注文変更受付"},
                                                         {"2021", "注文取消受付"},
                                                         {"2023", "注文取消受付"},
                                                         {"2025", "注文取消受付"},
                                                         {"2027", "注文取消受付"},
                                                         {"2029", "全決済注文受付"},
                                                         {"2099", ""}};
    for (const auto& [screen, caption] : captions) {
        // Opened with empty items, so there is no record to show and the plain notice with its one
        // line appears. The receipt test below covers the same numbers with a record attached.
        Open(screen, {}, [&](ScreenDialog& w) {
            ExpectCells(w, {{"caption", caption},
                            {"1576", "注文を受付ました。"},
                            {"button 1577", "閉じる"},
                            {"button 1578", "hidden"}});
        });
    }
}

// Guards receipts that showed only 「注文を受付ました。」: a receipt handed its order shows the
// order in the window of its kind, under the receipt's caption and line, with 閉じる alone.
TEST_F(ScreenWindowsTest, AReceiptShowsTheOrderItAccepted) {
    const tagRSS_ORDER_REQUEST limit =
        Block("USD/JPY", "0", {{"0", "3", "150.1", "", "2", "0", "", ""}});
    const tagRSS_ORDER_REQUEST ifDone =
        Block("USD/JPY", "1",
              {{"1", "3", "", "150", "1", "0", "", ""},
               {"0", "1", "151.5", "", "1", "3", "20261231", "1530"}});
    const tagRSS_ORDER_REQUEST ifDoneOco =
        Block("USD/JPY", "5",
              {{"0", "3", "150.1", "", "1", "0", "", ""},
               {"0", "1", "152", "", "1", "3", "20261231", "1530"},
               {"1", "1", "", "148.5", "1", "0", "", ""}});
    // The listed order and the change differ in price (150.1 and 150.25) and amount (5 and 4), so
    // the expected 150.250 and 4枚 show that the receipt uses the new values.
    const _tag_OrderInfo row = OrderRow("ORD01", "0", "150.1", "0", "5", "0", "当日");
    _tag_ModifyOrderRequest change{};
    Put(change.orderPrice, "150.25");
    change.orderQty = 4;
    Put(change.expirationType, "0");
    const tagRSS_CANCEL_DISPLAY cancel = CancelDisplay(true, false);
    std::vector<_tag_PositionSumInfo> sums(1);
    Put(sums[0].symbol, "USD/JPY");
    sums[0].buyTotal = 3;
    // The ids of the message cell and of the main button differ between the window kinds, so each
    // case names its own: 1000 and 1033 for the single-order window, 1631 and 1672 for the two-leg
    // one. cells holds what is particular to the case.
    struct Case {
        const char* screen;
        ScreenLinkItems items;
        int32_t line;  // the message cell
        int32_t main;
        std::map<std::string, std::string> cells;
    };
    // Items marked as a receipt by confirmAccept "2". The records are attached afterwards, one by
    // one.
    const auto receipt = [](const char* mode, const char* group = "") {
        ScreenLinkItems items;
        items.registerModifyCancel = mode;
        items.ifDoneOco = group;
        items.confirmAccept = "2";
        return items;
    };
    // The records are attached by index below, so a case added in the middle shifts the indexes
    // and each following assignment has to be changed with it.
    std::vector<Case> cases = {
        {"2009",
         receipt("1"),
         1000,
         1033,
         {{"caption", "単一注文受付"},
          {"1002", "ORD77"},
          {"1006", "USD/JPY"},
          {"1014", "150.100"},
          {"1016", "2枚"},
          {"1004", "hidden"}}},
        {"2019",
         receipt("2"),
         1000,
         1033,
         {{"caption", "注文変更受付"}, {"1002", "ORD01"}, {"1014", "150.250"}, {"1016", "4枚"}}},
        {"2021",
         receipt("3"),
         1000,
         1033,
         {{"caption", "注文取消受付"}, {"1002", "ORD01"}, {"1014", "150.2"}, {"1024", "無"}}},
        {"2011",
         receipt("1", "IfDone"),
         1631,
         1672,
         {{"caption", "IfDone注文受付"}, {"1653", "150.000"}, {"1657", "151.500"}}},
        {"2015",
         receipt("1"),
         1071,
         1119,
         {{"caption", "IfDoneOCO注文受付"}, {"1104", "150.100"}, {"1102", "148.500"}}},
        {"2029", receipt(""), 1503, 1505, {{"caption", "全決済注文受付"}}},
    };
    cases[0].items.registerOrder = &limit;
    // A new-order block has no order number, so the number that was given to the order comes
    // separately and shows in cell 1002. The change and cancel receipts take theirs from the order
    // record.
    cases[0].items.acceptedOrderNumber = "ORD77";
    cases[1].items.order = &row;
    cases[1].items.modifyOrder = &change;
    cases[2].items.cancelOrder = &cancel;
    cases[3].items.registerOrder = &ifDone;
    cases[4].items.registerOrder = &ifDoneOco;
    cases[5].items.positionSums = &sums;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        Open(c.screen, c.items, [&](ScreenDialog& w) {
            // Works on a copy, to which the two texts common to all receipts are added: the
            // message line and the label of the main button.
            std::map<std::string, std::string> expected = c.cells;
            expected[std::to_string(c.line)] = "注文を受付ました。";
            expected["button " + std::to_string(c.main)] = "閉じる";
            ExpectCells(w, expected);
            // Counts the keys that begin with "button "; rfind with position 0 is a test for the
            // prefix. ExpectCells alone would not notice an extra button, because it looks only at
            // the ids it is given.
            int32_t buttons = 0;
            for (const auto& [id, text] : Cells(w)) {
                buttons += id.rfind("button ", 0) == 0;
            }
            EXPECT_EQ(buttons, 1) << "閉じる alone";
            ExpectShortened(w, c.main);
        });
        // A second opening, this time pressing the main button: 閉じる on a receipt has to answer 1,
        // as the order button does on a confirmation.
        EXPECT_EQ(Open(
                      c.screen, c.items, [](ScreenDialog&) {}, 1),
                  1);
    }
    // The receipt of the settle-all lists what it settled.
    Open("2029", cases[5].items, [](ScreenDialog& w) {
        using Rows = std::vector<std::pair<std::vector<std::string>, bool>>;
        // The netting flag is not set in this test, so the third column reads 決済. The bought 3 are
        // listed as a sell order, in the same form as in the confirmation.
        EXPECT_EQ(ListRows(w, 1504),
                  (Rows{{{"USD/JPY", "売", "決済", "全決済注文", "-", "3", "-"}, true}}));
    });
}

TEST_F(ScreenWindowsTest, AnswersAreTheButtonPressedOrTwoWhenClosed) {
    const tagRSS_ORDER_REQUEST limit =
        Block("USD/JPY", "0", {{"0", "3", "150.1", "", "1", "0", "", ""}});
    ScreenLinkItems items;
    items.registerModifyCancel = "1";
    items.registerOrder = &limit;
    // Nothing to look at here; only the answers count.
    const auto none = [](ScreenDialog&) {};
    struct Case {
        const char* screen;
        int press;
        int answer;
    };
    // 1 is the main button, 3003 the back button and 2 the close box. The notice 2099 has no back
    // button, so pressing 3003 there has to come out as closed, 2, and not as 3003.
    for (const Case& c : {Case{"2008", 1, 1}, Case{"2008", 3003, 3003}, Case{"2008", 2, 2},
                          Case{"2028", 1, 1}, Case{"2028", 3003, 3003}, Case{"2099", 1, 1},
                          Case{"2099", 3003, 2}, Case{"2099", 2, 2}}) {
        EXPECT_EQ(Open(c.screen, items, none, c.press), c.answer)
            << c.screen << " pressed " << c.press;
    }
    // A number without a window opens nothing and confirms nothing.
    DialogWindows windows({});
    // No sources are needed, since no window gets as far as asking for its data. 2030 differs from
    // 2099 in this: 2099 opens the notice, 2030 opens nothing.
    EXPECT_EQ(windows.OpenScreenDialog("2030", items), AddinWindows::kNotConfirmed);

    // Under test control the window is printed and the test's answer presses its button.
    std::vector<std::string> printed;
    TestControlWindows controlled([&](const std::string& line) { printed.push_back(line); });
    controlled.setSources({[this] { return &master; }, {}});
    for (const int answer : {1, 3003, 2}) {
        // OpenScreenDialog does not return until the window is answered, so the answer has to be
        // queued before the call. The zero timer fires once the event loop runs, that is, while
        // the window is waiting.
        QTimer::singleShot(0, [&controlled, answer] { controlled.answer(answer); });
        EXPECT_EQ(controlled.OpenScreenDialog("2008", items), answer);
    }
    // One line is expected for each of the three openings. The check is fatal because the next
    // ones read the first line.
    ASSERT_EQ(printed.size(), 3u);
    EXPECT_EQ(printed[0].rfind("window 2008 {", 0), 0u) << printed[0];
    EXPECT_NE(printed[0].find("\"1006\":\"USD/JPY\""), std::string::npos) << printed[0];
}

// Keys as a person presses them: the main button has the focus when the window opens, so Enter
// presses it; Escape closes the window unconfirmed.
TEST_F(ScreenWindowsTest, EnterPressesTheMainButtonAndEscapeCloses) {
    const tagRSS_ORDER_REQUEST limit =
        Block("USD/JPY", "0", {{"0", "3", "150.1", "", "1", "0", "", ""}});
    ScreenLinkItems items;
    items.registerModifyCancel = "1";
    items.registerOrder = &limit;
    std::vector<_tag_PositionSumInfo> sums(1);
    Put(sums[0].symbol, "USD/JPY");
    sums[0].buyTotal = 1;
    ScreenLinkItems settle;
    settle.positionSums = &sums;
    const tagRSS_CANCEL_DISPLAY cancel = CancelDisplay(true, true);
    ScreenLinkItems cancelItems;
    cancelItems.registerModifyCancel = "3";
    cancelItems.ifDoneOco = "IfDone";
    cancelItems.cancelOrder = &cancel;
    // Holds a pointer to the items, so that cases can share one set; the sets are the locals above
    // and outlive the loop.
    struct Case {
        const char* screen;
        const ScreenLinkItems* items;
        int key;
        int answer;
    };
    for (const Case& c :
         {Case{"2008", &items, Qt::Key_Return, 1}, Case{"2008", &items, Qt::Key_Escape, 2},
          Case{"2022", &cancelItems, Qt::Key_Return, 1},
          Case{"2026", &cancelItems, Qt::Key_Enter, 1}, Case{"2028", &settle, Qt::Key_Return, 1},
          Case{"2028", &settle, Qt::Key_Escape, 2}, Case{"2099", &items, Qt::Key_Return, 1}}) {
        // Open is not used here because it answers the window with press itself. In this test the
        // key has to do that.
        platform::ui::ScriptedModalRunner runner;
        runner.then([&](QDialog& shown) {
            shown.show();
            // The key goes to the widget with the focus, as it would from the keyboard, and to the
            // dialog itself if nothing has it. Sending it straight to the button would hide a
            // wrong focus.
            QWidget* target = shown.focusWidget() != nullptr ? shown.focusWidget() : &shown;
            QKeyEvent press(QEvent::KeyPress, c.key,
                            c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            // sendEvent delivers the key before it returns, so the result can be read on the next
            // line without running an event loop.
            QCoreApplication::sendEvent(target, &press);
            return shown.result();
        });
        platform::ui::ScopedModalRunner scoped(runner);
        DialogWindows windows({[this] { return &master; }, {}, {}});
        EXPECT_EQ(windows.OpenScreenDialog(c.screen, *c.items), c.answer)
            << c.screen << " key " << c.key;
    }
}

// Pictures of every window as a user sees it: each shown control lies inside the window, each
// text that is set is drawn (pixels of its colour inside its cell), and the child-order warning
// is red on white. With KX_SCREEN_PICTURES naming a folder the pictures are kept there.
TEST_F(ScreenWindowsTest, PicturesShowEveryCellInsideTheWindow) {
    // Condition "12" has both a price and a trigger, so both cells of the window carry a number to
    // draw. The amount 10 is the sum of the two listed positions, 6 and 4.
    const tagRSS_ORDER_REQUEST single =
        Block("USD/JPY", "0", {{"12", "3", "150.1", "150.05", "10", "3", "20261231", "1530"}}, "1");
    const tagRSS_ORDER_REQUEST ifDone =
        Block("USD/JPY", "1",
              {{"1", "3", "", "150", "1", "0", "", ""},
               {"0", "1", "151.5", "", "1", "3", "20261231", "1530"}});
    const tagRSS_ORDER_REQUEST oco = Block("USD/JPY", "3",
                                           {{"0", "1", "152", "", "2", "3", "20261231", "1530"},
                                            {"1", "1", "148", "", "2", "0", "", ""}},
                                           "1");
    const tagRSS_ORDER_REQUEST ifDoneOco =
        Block("USD/JPY", "5",
              {{"0", "3", "150.1", "", "1", "0", "", ""},
               {"0", "1", "152", "", "1", "3", "20261231", "1530"},
               {"1", "1", "", "148.5", "1", "0", "", ""}});
    const RssCloseConditionRow rows[] = {CloseRow("6", "2026/01/02 09:00:00", "149.000"),
                                         CloseRow("4", "2026/01/03 09:00:00", "149.500")};
    const _tag_OrderInfo row = OrderRow("ORD01", "0", "150.1", "0", "5", "0", "当日");
    _tag_ModifyOrderRequest change{};
    Put(change.orderPrice, "150.25");
    change.orderQty = 5;
    Put(change.expirationType, "2");
    const tagRSS_CANCEL_DISPLAY cancel = CancelDisplay(true, true);
    std::vector<_tag_PositionSumInfo> sums(2);
    Put(sums[0].symbol, "USD/JPY");
    sums[0].buyTotal = 3;
    sums[0].otherTotal = 2;
    Put(sums[1].symbol, "EUR/USD");
    sums[1].otherTotal = 5;

    // One window to draw: name goes into the file name and into the failure trace, so two pictures
    // of the same screen need different names.
    struct Picture {
        const char* name;
        const char* screen;
        ScreenLinkItems items;
    };
    const auto make = [&](const char* mode, const char* kind) {
        ScreenLinkItems items;
        items.registerModifyCancel = mode;
        items.ifDoneOco = kind;
        items.confirmAccept = "1";
        return items;
    };
    std::vector<Picture> pictures;
    pictures.push_back({"2008-new-settle", "2008", make("1", "")});
    // The records are attached to the entry just added through back(), so each block of lines has
    // to stay directly under its push_back.
    pictures.back().items.registerOrder = &single;
    pictures.back().items.closeConditions = rows;
    pictures.push_back({"2018-change", "2018", make("2", "")});
    pictures.back().items.order = &row;
    pictures.back().items.modifyOrder = &change;
    pictures.push_back({"2020-cancel-children", "2020", make("3", "")});
    pictures.back().items.cancelOrder = &cancel;
    pictures.push_back({"2010-ifdone", "2010", make("1", "IfDone")});
    pictures.back().items.registerOrder = &ifDone;
    pictures.push_back({"2012-oco-settle", "2012", make("1", "OCO")});
    pictures.back().items.registerOrder = &oco;
    pictures.back().items.closeConditions = rows;
    pictures.push_back({"2022-cancel-children", "2022", make("3", "IfDone")});
    pictures.back().items.cancelOrder = &cancel;
    pictures.push_back({"2024-cancel", "2024", make("3", "OCO")});
    pictures.back().items.cancelOrder = &cancel;
    pictures.push_back({"2014-ifdoneoco", "2014", make("1", "")});
    pictures.back().items.registerOrder = &ifDoneOco;
    pictures.push_back({"2026-cancel-children", "2026", make("3", "")});
    pictures.back().items.cancelOrder = &cancel;
    pictures.push_back({"2028-settle-all", "2028", make("", "")});
    pictures.back().items.positionSums = &sums;
    // Screen 2009 is drawn twice: here without a record, which gives the plain notice, and below
    // with one, which gives the receipt in the order window.
    pictures.push_back({"2009-notice", "2009", {}});
    pictures.push_back({"2009-receipt", "2009", make("1", "")});
    pictures.back().items.confirmAccept = "2";
    pictures.back().items.registerOrder = &single;
    // A number of 19 digits, far longer than the ORD01 of the other records, to try the width of
    // the number cell.
    pictures.back().items.acceptedOrderNumber = "1000000000000000123";
    pictures.push_back({"2021-receipt", "2021", make("3", "")});
    pictures.back().items.confirmAccept = "2";
    pictures.back().items.cancelOrder = &cancel;

    for (const Picture& picture : pictures) {
        SCOPED_TRACE(picture.name);
        Open(picture.screen, picture.items, [&](ScreenDialog& w) {
            // The positions of the controls are used below as pixel positions in this image, which
            // holds for a device pixel ratio of 1.
            const QImage image = w.grab().toImage();
            if (const char* folder = std::getenv("KX_SCREEN_PICTURES")) {
                image.save(QString::fromStdString(std::string(folder) + "/addin-" + picture.name +
                                                  ".png"));
            }
            for (QWidget* child : platform::ui::ChildWindows(&w)) {
                // Hidden controls are skipped: they keep their template position, which may lie
                // below the edge of the shortened window.
                if (!child->isVisible()) {
                    continue;
                }
                const int32_t id = platform::ui::ControlIdOf(child);
                // The header over both OCO columns is widened past the window's edge on purpose.
                if (id != 1084) {
                    EXPECT_LE(child->x() + child->width(), w.width()) << id;
                }
                EXPECT_LE(child->y() + child->height(), w.height()) << id;
                // A list's first column shows its longest text whole.
                if (const auto* list = dynamic_cast<const platform::ui::ListView*>(child)) {
                    // Qt's item views keep a margin of the focus frame's width plus one pixel on
                    // both sides of a text. The column has to hold the text and both margins, or
                    // Qt would shorten it.
                    const int32_t margins =
                        2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
                    for (int32_t r = 0; r < list->rowCount(); ++r) {
                        EXPECT_LE(list->fontMetrics().horizontalAdvance(
                                      QString::fromStdString(list->rowText(r, 0))) +
                                      margins,
                                  list->columnWidthPixels(0))
                            << id << " " << list->rowText(r, 0);
                    }
                }
                const auto* cell = dynamic_cast<const CKXStatic*>(child);
                // Controls that are not text cells, and cells without a text, have nothing to look
                // for in the pixels.
                if (cell == nullptr || cell->GetWindowText().empty()) {
                    continue;
                }
                // Text pixels: far from the cell's ground (its border has the ground's colour);
                // red ones on the white warning.
                const QColor ground = image.pixelColor(child->x(), child->y());
                const bool warning = ground == QColor(255, 255, 255);
                int drawn = 0;
                // Leaves out two pixels on each side, so that the cell's border is not counted as
                // text.
                for (int y = child->y() + 2; y < child->y() + child->height() - 2; ++y) {
                    for (int x = child->x() + 2; x < child->x() + child->width() - 2; ++x) {
                        const QColor pixel = image.pixelColor(x, y);
                        // On a white ground only clearly red pixels count. Elsewhere the
                        // lightness, which runs from 0 to 255, has to differ from the ground by
                        // more than 80, so faint edge pixels of smoothed letters do not count.
                        drawn += warning ? (pixel.red() > 200 && pixel.green() < 80)
                                         : (std::abs(pixel.lightness() - ground.lightness()) > 80);
                    }
                }
                EXPECT_GE(drawn, 2) << "cell " << id << " " << cell->GetWindowText();
                // A one-line text is drawn whole (not cut with "..."), in an em no smaller
                // than the smallest fitted one for its characters.
                if (cell->GetWindowText().find('\n') == std::string::npos) {
                    // Draws the cell a second time into a context that records the calls instead
                    // of painting, because pixels cannot tell a full text from a shortened one.
                    // This drawn hides the pixel count of the same name.
                    platform::ui::RecordingContext drawn(platform::ui::ClientRectOf(cell),
                                                         platform::ui::QtMeasurerSource());
                    // Draw is not a const method, while the cell was reached through a const
                    // pointer; hence the cast.
                    const_cast<CKXStatic*>(cell)->Draw(drawn, platform::ui::ClientRectOf(cell));
                    const auto texts = drawn.callsOf<platform::ui::TextCall>();
                    // Fatal, as the first call is read next. It leaves the lambda, so the rest of
                    // this picture's controls are not checked, but the following pictures are.
                    ASSERT_FALSE(texts.empty()) << id;
                    ASSERT_EQ(texts[0].lines.size(), 1u) << id;
                    EXPECT_EQ(texts[0].lines[0].text,
                              QString::fromStdString(cell->GetWindowText()).toStdU16String())
                        << "cell " << id << " " << cell->GetWindowText();
                    // In the window's own font: a text is never made smaller to fit (dates,
                    // expiries and order numbers were drawn at 8 pixels).
                    EXPECT_EQ(texts[0].font.height, w.dialogTemplate().font().height)
                        << "cell " << id << " " << cell->GetWindowText();
                }
                // Ties the two ways of recognising a warning together: a cell with this text must
                // have had the white ground, and so have been counted by its red pixels.
                if (cell->GetWindowText().find("連続子注文") != std::string::npos) {
                    EXPECT_TRUE(warning) << "the child-order warning is red on white";
                }
            }
        });
    }
}

// The windows as the order functions open them from their cells, with the records the calls
// build from the cell's arguments and the program's lists: the process's real windows, looked at
// and answered "戻る", so nothing is sent.
class OrderWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed fatal check in SetUp ends the test before its body runs, so the lines below can
        // rely on the channel.
        ASSERT_NE(process.channel(), nullptr) << process.error();
        // The app gets the temporary folder as its own folder, so the dictionary is copied there
        // before the app is created.
        std::filesystem::copy_file(std::string(KX_RESOURCES_DIR) + "/RSS/DataDictionary.dat",
                                   folder.file("DataDictionary.dat"));
        broker = std::make_unique<rsstest::BrokerStandIn>(*process.channel(), KX_RESOURCES_DIR);
        broker->account.loginId = "demo001";
        broker->account.isFifo = "0";
        broker->AddProduct("USD/JPY", 3, "0.001");
        // Only the number and the symbol are given, so the side, price and amount that the cancel
        // case expects (買, 150.123, 2枚) come from the values AddOrder sets itself. A change there
        // shows up in this test.
        COrderInfo& order = broker->AddOrder("1000000001", "USD/JPY");
        order.isChangeable = "1";
        broker->AddPosition("P1", "USD/JPY", "1", 5);
        program = std::make_unique<ProgramChannel>(*process.channel());
        // The app itself is built with noWindows; the real windows reach the order functions
        // through SetOrderBodies below.
        app = std::make_unique<CVOSRSSApp>(engine, noWindows, *program,
                                           CVOSRSSApp::Options{folder.path(), folder.file("RSS")});
        // The master data and the netting flag are read from the connected program at the time a
        // window asks, not copied here.
        windows = std::make_unique<DialogWindows>(
            WindowSources{[this] { return &program->master(); },
                          [this] { return program->window().IsAutoNetting(); },
                          {}});
        // The first function collects message texts in boxes, which the test expects to stay
        // empty; a refused call would otherwise be seen only as a window that did not open. The
        // last one leads each window request to the real windows.
        SetOrderBodies(*app, engine, *program,
                       {[this](const std::string& text) { boxes.push_back(text); },
                        [](const std::string&) { return true; },
                        [this](const std::string& screen, const ScreenLinkItems& items) {
                            return windows->OpenScreenDialog(screen, items);
                        }});
        ASSERT_TRUE(app->OnAddInOpen());
        ASSERT_TRUE(app->connected()) << program->lastError();
        app->SetOrderEnable();
        // Fetches both lists before any formula is entered. The change, cancel and settle-all
        // cases name an order or a position that they do not describe themselves.
        for (const uint32_t kind : {RSS_REQ_WORKING_ORDERS, RSS_REQ_POSITIONS}) {
            CCommWnd::Request request;
            request.kind = kind;
            ASSERT_TRUE(program->window().SendRequest(request).ok());
        }
        // Forgets the requests made during the set-up, so that the final check on received sees
        // only what the formulas caused.
        broker->received.clear();
    }

    // Enters the formula with its input cell set; the window it opened, as a test reads it.
    QJsonObject Shown(const std::string& formula) {
        // Stays empty if no window opens. The screen number then reads as 0 and the caller's
        // comparison fails.
        QJsonObject shown;
        platform::ui::ScriptedModalRunner runner;
        runner.then([&](QDialog& dialog) {
            // A cast to a reference, which throws if the dialog is of another type, so a wrong
            // window cannot pass for an empty one.
            auto& window = dynamic_cast<dialogs::ScreenDialog&>(dialog);
            shown = QJsonDocument::fromJson(QByteArray::fromStdString(window.describe())).object();
            // Taking the description comes first, since the press ends the window. Answering with
            // the back button keeps the order from being sent.
            window.press(dialogs::kAnswerBack);
            return window.result();
        });
        platform::ui::ScopedModalRunner scoped(runner);
        CellRef a1 = *platform::sheet::ParseA1("A1");
        CellRef b1 = *platform::sheet::ParseA1("B1");
        a1.sheet = b1.sheet = "Sheet1";
        // Each formula in the test has B1 as its last argument. The formula is entered first and
        // B1 set to TRUE afterwards; the handler above fills shown while one of these entries is
        // being worked out.
        EXPECT_TRUE(engine.enter(a1, "=" + formula).ok());
        EXPECT_TRUE(engine.enter(b1, "=TRUE").ok());
        return shown;
    }

    // Members are destroyed from last to first, so the order matters: the windows and the app go
    // before the program, the program before the broker, and the process with its channel goes
    // last.
    rsstest::ChannelTestProcess process;
    kxtest::TempDir folder;
    std::unique_ptr<rsstest::BrokerStandIn> broker;
    std::unique_ptr<ProgramChannel> program;
    platform::sheet::HeadlessEngine engine{"Book1", {"Sheet1"}};
    NoAddinWindows noWindows;
    std::unique_ptr<CVOSRSSApp> app;
    std::unique_ptr<DialogWindows> windows;
    std::vector<std::string> boxes;
};

TEST_F(OrderWindowsTest, EachConfirmationShowsTheOrderItsCallBuilt) {
    // A formula, the screen it must open and the cells that show its arguments have arrived in the
    // right fields.
    struct Case {
        std::string formula;
        int screen;
        std::map<std::string, std::string> cells;
    };
    const Case cases[] = {
        {"FXONEORDER(\"USD/JPY\",\"買\",\"新規\",\"指値\",\"150.1\",\"\",\"\",\"\",\"当日\","
         "\"\",\"5\",\"1\",\"0\",\"\",B1)",
         2008,
         {{"1006", "USD/JPY"},
          {"1008", "買"},
          {"1010", "新規"},
          {"1026", "指値"},
          {"1012", "-"},
          {"1014", "150.100"},
          {"1016", "5枚"},
          {"1022", "当日"}}},
        {"FXIFDONEOCOORDER(\"USD/JPY\",\"買\",\"指値\",\"150\",\"\",\"当日\",\"\",\"売\","
         "\"指値\",\"トリガ\",\"152\",\"148\",\"当日\",\"\",\"1\",\"1\",\"0\",B1)",
         2014,
         {{"1073", "USD/JPY"},
          {"1088", "買"},
          {"1089", "売"},
          {"1090", "売"},
          {"1104", "150.000"},
          {"1105", "152.000"},
          {"1102", "148.000"},
          {"1108", "1枚"}}},
        {"FXMODIFYORDER(\"価格\",\"1000000001\",\"1\",\"150.2\",\"\",\"\",\"\",\"1\",\"0\",B1)",
         2018,
         {{"1002", "1000000001"}, {"1006", "USD/JPY"}, {"1026", "指値"}, {"1014", "150.200"}}},
        {"FXCANCELORDER(\"1000000001\",\"1\",\"1\",\"0\",B1)",
         2020,
         {{"1002", "1000000001"},
          {"1006", "USD/JPY"},
          {"1008", "買"},
          {"1014", "150.123"},
          {"1016", "2枚"},
          {"1024", "無"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        const QJsonObject shown = Shown(c.formula);
        // Compares the number of the window as well, because the ids are shared by the
        // single-order windows: 1006 exists in 2008, 2018 and 2020 alike.
        EXPECT_EQ(shown["screen"].toInt(), c.screen);
        const QJsonObject cells = shown["cells"].toObject();
        for (const auto& [id, text] : c.cells) {
            // A missing id reads as an empty text from the JSON object, which matches none of the
            // expected texts, so a hidden cell fails here too.
            EXPECT_EQ(cells[QString::fromStdString(id)].toString().toStdString(), text) << id;
        }
    }

    // The settle-all: the open sell position is settled by a buy order.
    const QJsonObject settle = Shown("FXCLOSEALLPOSITION(\"0\",\"1\",\"0\",B1)");
    EXPECT_EQ(settle["screen"].toInt(), 2028);
    const QJsonArray rows = settle["rows"].toArray();
    // Fatal, because the row is read next. One position is open, so exactly one order is expected.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toObject()["texts"].toArray(),
              (QJsonArray{"USD/JPY", "買", "決済", "全決済注文", "-", "5", "-"}));
    // Checked once at the end, so it covers the four cases of the loop as well as the settle-all.
    EXPECT_TRUE(broker->received.empty()) << "戻る sends nothing";
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}

}  // namespace screen_windows_test
