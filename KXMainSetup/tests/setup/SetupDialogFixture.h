#pragma once
// The settings dialog against the simulated broker, opened as the program opens it: the built
// libKXMainSetup.so loaded by name and its OpenMainSetup called with a settings command's id.
// The install has the shipped data files and a menu definition with two more settings entries
// (6004, which has no page, after 6003, and the leverage entry 6012 after 6011); the bridge is
// logged in as the fixture's account with the master data, the account record, the user's
// settings files and the order and position lists loaded. Modal runs and message boxes are
// scripted; what the dialog sends to the main window is recorded. Header only; UI thread only.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/orders/COrderInfoManager.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "KXCommonLib/menus/CMenuManager.h"
#include "KXCommonLib/messages/KXMessageNumbers.h"
#include "KXCommonLib/reply/ReplyOutcome.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "kxtest/BrokerSession.h"
#include "kxtest/Messages.h"
#include "kxtest/SimBroker.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "kxtest/WindowInput.h"
#include "platform/core/AppPath.h"
#include "platform/core/Files.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FlatTree.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowOps.h"

namespace setuptest {

// A message the dialog sent to the main window.
struct SentMessage {
    uint32_t message = 0;
    uint64_t wParam = 0;
    friend bool operator==(const SentMessage&, const SentMessage&) = default;
};

inline constexpr int32_t kPageFrame = 1359;
inline constexpr int32_t kTitle = 12031;
inline constexpr int32_t kApply = 1001;

// The shipped menu definition with a line of the number and an ASCII text after the line of
// `after` (a copy of that line with the number and text replaced).
inline std::string MenuWithEntry(const std::string& menu, const char* after, const char* number,
                                 const char* text) {
    const std::size_t at = menu.find(std::string("\n") + after);
    if (at == std::string::npos)
        return menu;
    const std::size_t start = at + 1;
    const std::size_t end = menu.find('\n', start);
    std::string line = menu.substr(start, end - start);
    line.replace(0, 4, number);
    std::string field(35, ' ');
    field.replace(0, std::string(text).size(), text);
    line.replace(12, 35, field);
    return menu.substr(0, end + 1) + line + "\n" + menu.substr(end + 1);
}

class SetupDialogTest : public ::testing::Test {
protected:
    virtual std::string LoginId() const { return kxtest::kBrokerLoginId; }
    virtual std::string Password() const { return kxtest::kBrokerPassword; }

    void SetUp() override {
        kxtest::TestApp();
        broker_ = std::make_unique<kxtest::SimBrokerInstall>(
            app_, std::vector<std::string>{"ErrorMessage.dat", "CodeInfo.dat", "DDEItemInfo.dat",
                                           "SoundInfo.ini", "gwmessagedef.txt", "SystemErrors.txt",
                                           "FontInfo.dat", "ColorInfo.dat", "ImageInfo.dat",
                                           "OrderScreen.ini", "OrderQtyButton.ini", "MainEnv.ini"});
        ASSERT_EQ("", broker_->error());
        std::filesystem::copy(std::string(KX_DIST_DIR) + "/Image", app_.path() + "/Image",
                              std::filesystem::copy_options::recursive);
        std::string menu =
            platform::ReadFileLimited(std::string(KX_DIST_DIR) + "/Data/Menu.dat", 1 << 20).value();
        menu = MenuWithEntry(menu, "6003", "6004", "Test 6004");
        menu = MenuWithEntry(menu, "6011", "6012", "Test 6012");
        ASSERT_TRUE(platform::WriteFileAtomically(app_.path() + "/Data/Menu.dat", menu).ok());
        // The process's theme manager reads its tables and pictures from the folder it was
        // made in: the built install, which outlives every test's own folder.
        static const bool themes = [] {
            platform::SetAppPathForTesting(KX_DIST_DIR);
            return ThemeManager() != nullptr;
        }();
        ASSERT_TRUE(themes);
        platform::SetAppPathForTesting(app_.path());
        // The process's menu manager reads the first install's file; every test writes the same.
        if (MenuManager()->GetMenuInfoAll().empty()) {
            ASSERT_NE(0, MenuManager()->LoadMenuFile());
        }

        ASSERT_NO_FATAL_FAILURE(
            kxtest::StartBridge({mainWindow_.handle(), &prices_, &reloginText_}));
        ASSERT_NO_FATAL_FAILURE(kxtest::LogIn(LoginId(), Password()));
        ASSERT_TRUE(MasterManager()->RequestGetCurrentFrontDate(false));
        ASSERT_TRUE(MasterManager()->RequestGetAllProductList(false));
        CLoginInfoManager* login = LoginInfoManager();
        login->RequestAccountInfo(false, true);
        login->LoadUserDDEItemInfo();
        login->LoadAllUserInfo();
        MasterManager()->LoadUserCurrency();
        // The user's theme with its pictures, as the program takes it after the login.
        ThemeManager()->ChangeTheme(login->GetThemeIdx());
        ThemeManager()->ChangeThemeImage(login->GetThemeIdx());
        ReloadLists();
    }

    void TearDown() override { kxtest::EndBrokerSession(); }

    // The order and position lists read again from the broker, as after a notice.
    static void ReloadLists() {
        OrderInfoManager()->RequestOrderInfo(false, "0");
        PositionManager()->RequestPositionInfo(false, "0");
    }

    // Opens the dialog through the library's export; the step gets it shown. Returns the code
    // the dialog ended with (0 while it was left open); the export itself returns 1.
    using Step = std::function<void(QDialog& dialog)>;
    int32_t Open(int32_t menuId, Step step) {
        int32_t ended = -1;
        runner_.then([&ended, step = std::move(step)](QDialog& dialog) {
            dialog.show();
            kxtest::PumpUntil([&] { return dialog.isVisible(); }, 2000);
            step(dialog);
            ended = dialog.isVisible() ? 0 : static_cast<int32_t>(dialog.result());
            return ended;
        });
        using OpenFn = int (*)(int);
        auto open = reinterpret_cast<OpenFn>(dlsym(Library(), "OpenMainSetup"));
        EXPECT_NE(nullptr, open) << dlerror();
        if (open != nullptr) {
            EXPECT_EQ(1, open(menuId));
        }
        return ended;
    }
    static void* Library() {
        static void* library = dlopen(KX_MAINSETUP_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        return library;
    }

    // --- the dialog's parts, found as a person sees them ---
    static platform::ui::FlatTree* Tree(QDialog& dialog) {
        return platform::ui::FirstDescendantOfType<platform::ui::FlatTree>(&dialog);
    }
    static std::vector<std::string> Entries(QDialog& dialog) {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < Tree(dialog)->itemCount(); ++i)
            texts.push_back(Tree(dialog)->text(i));
        return texts;
    }
    static QWidget* DialogControl(QDialog& dialog, int32_t id) {
        for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (platform::ui::ControlIdOf(child) == id)
                return child;
        return nullptr;
    }
    static std::string Title(QDialog& dialog) {
        return static_cast<QLabel*>(DialogControl(dialog, kTitle))->text().toStdString();
    }
    static QWidget* Page(QDialog& dialog) {
        return platform::ui::FirstDescendantOfType<platform::ui::TemplateDialog>(
            DialogControl(dialog, kPageFrame));
    }
    template <class T = QWidget>
    static T* PageControl(QDialog& dialog, int32_t id) {
        QWidget* page = Page(dialog);
        return page ? dynamic_cast<T*>(platform::ui::ChildWindowById(page, id)) : nullptr;
    }
    // A click in the middle of the widget, as the pointer gives it.
    static void Click(QWidget* widget) {
        ASSERT_NE(nullptr, widget);
        kxtest::MouseClick(widget, widget->rect().center());
    }
    static void ClickButton(QDialog& dialog, int32_t id) { Click(DialogControl(dialog, id)); }
    // A click on the page list's entry.
    static void ClickEntry(QDialog& dialog, int32_t index) {
        platform::ui::FlatTree* tree = Tree(dialog);
        const QRect item = tree->visualItemRect(tree->topLevelItem(index));
        kxtest::MouseClick(tree->viewport(), item.center());
    }
    // Chooses the entry of a combo box as a person does: it opens the list and clicks.
    static void ChooseIndex(QComboBox* combo, int32_t index) {
        ASSERT_NE(nullptr, combo);
        combo->setFocus();
        kxtest::KeyClick(combo, Qt::Key_Home);
        for (int32_t i = 0; i < index; ++i)
            kxtest::KeyClick(combo, Qt::Key_Down);
    }
    static void Settle(int ms = 200) {
        kxtest::PumpUntil([] { return false; }, ms);
    }

    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& shown : boxes_.shown())
            texts.push_back(shown.request.text);
        return texts;
    }
    std::vector<uint64_t> OrderSettingKinds() const {
        std::vector<uint64_t> kinds;
        for (const SentMessage& sent : sent_)
            if (sent.message == kOrderSettingChangeMessage)
                kinds.push_back(sent.wParam);
        return kinds;
    }
    size_t SentCount(uint32_t message) const {
        size_t count = 0;
        for (const SentMessage& sent : sent_)
            count += sent.message == message ? 1 : 0;
        return count;
    }
    size_t Count(const std::string& path) const { return broker_->Requests(path).size(); }
    std::string UserFile(const std::string& name) const {
        return app_.path() + "/User/" + LoginId() + "/" + name;
    }
    std::string BrokerState(const std::string& field) const {
        return kxtest::JsonText(broker_->Admin("state", "{\"loginId\":\"" + LoginId() + "\"}"),
                                field);
    }
    static std::string Text(const char* code) { return MasterManager()->GetErrorMessage(code); }
    // The broker's admin state of the fixture's account, as JSON.
    QJsonObject BrokerStateJson() const {
        return QJsonDocument::fromJson(QByteArray::fromStdString(broker_->Admin(
                                           "state", "{\"loginId\":\"" + LoginId() + "\"}")))
            .object();
    }
    // The fields of the recorded requests of a path, oldest first.
    std::vector<QJsonObject> RequestBodies(const std::string& path) const {
        std::vector<QJsonObject> bodies;
        for (const std::string& line : broker_->Requests(path))
            bodies.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line))
                                 .object()
                                 .value("body")
                                 .toObject());
        return bodies;
    }
    // A synchronous request through the bridge, as the tests' own look at the broker.
    static kxtest::MessagePtr Ask(const std::string& path, const kxtest::MessageFields& fields) {
        kxl::ErrorInfo error;
        kxtest::MessagePtr reply = CVodavoZeverWnd::VodavoZeverWnd()->request(
            kxtest::RequestMessage(path, fields), &error, false, false);
        EXPECT_TRUE(reply) << path << " " << error.toString();
        return reply;
    }

    // Places an order at the broker through the bridge (a limit far from the market when a price
    // is given, else a market order that executes); the lists are read again.
    void Place(const std::string& pair, const std::string& limit = {}) {
        const tagMASTER_INFO* master = MasterManager()->GetCurrencyInfo(pair);
        ASSERT_NE(nullptr, master);
        kxl::ErrorInfo error;
        kxtest::MessageFields fields{{"productId", master->productId},
                                     {"buySellType", "3"},
                                     {"orderType", limit.empty() ? "2" : "0"},
                                     {"orderAmount", std::to_string(master->tradeUnitValue)}};
        if (!limit.empty()) {
            fields.emplace_back("orderPrice", limit);
            fields.emplace_back("expirationType", "2");
        }
        const kxtest::MessagePtr reply = CVodavoZeverWnd::VodavoZeverWnd()->request(
            kxtest::RequestMessage("order/neworder/NewOrderSingle", fields), &error, false, false);
        ASSERT_TRUE(reply) << error.toString();
        const ReplyOutcome outcome = ReadReplyOutcome(reply);
        ASSERT_TRUE(outcome.IsGood()) << outcome.code << " " << outcome.text;
        ReloadLists();
    }

    kxtest::TempDir app_;
    std::unique_ptr<kxtest::SimBrokerInstall> broker_;
    platform::QtMessagePump pump_;
    std::vector<SentMessage> sent_;
    // Called with every message the dialog sends to the main window, when set.
    std::function<void(const SentMessage&)> onSent_;
    platform::MessageWindow mainWindow_{[this](platform::Message& m) {
        sent_.push_back({m.message, static_cast<uint64_t>(m.wParam)});
        if (onSent_)
            onSent_(sent_.back());
        return platform::MessageResult(0);
    }};
    CPriceInfoTable prices_;
    std::string reloginText_;
    platform::ui::ScriptedMessageBoxRunner boxes_;
    platform::ui::ScopedMessageBoxRunner useBoxes_{boxes_};
    platform::ui::ScriptedModalRunner runner_;
    platform::ui::ScopedModalRunner useRunner_{runner_};
};

}  // namespace setuptest
