#pragma once
// The news list against the simulated broker and the XML news peer (testing/peers/
// news_server.py, serving a folder of feed files the test writes): an install folder with the
// shipped data files, the bridge logged in as "tr01", and the screen made in a shown stand-in
// frame. The main window records each screen the list opens, with a copy of the article handed
// over under LINK_NEWSUPDATE_INFO at that moment. Message boxes are answered by a script.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "KXBizManager/news/NewsRecords.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "KXCommonLib/messages/KXMessageNumbers.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Scr8002Form.h"
#include "kxtest/BrokerSession.h"
#include "kxtest/PeerProcess.h"
#include "kxtest/SimBroker.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "kxtest/WindowInput.h"
#include "platform/core/AppPath.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/MessageBox.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "tradeagent-api/XmlNewsService.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"

namespace newstest {

// A feed file the news peer holds back (its reply never comes while the test runs).
inline constexpr const char* kSlowFile = "E-slow.xml";

struct Opened {
    std::string screenNo;
    std::string parameter;
    bool handedOver = false;
    CNewsInfo article;
};

class NewsListTest : public ::testing::Test {
protected:
    void SetUp() override {
        kxtest::TestApp();
        broker_ = std::make_unique<kxtest::SimBrokerInstall>(
            app_,
            std::vector<std::string>{"ErrorMessage.dat", "CodeInfo.dat", "gwmessagedef.txt",
                                     "SystemErrors.txt", "FontInfo.dat", "ColorInfo.dat",
                                     "ImageInfo.dat"},
            GatewayScript());
        ASSERT_EQ("", broker_->error());
        // The news peer serves the feed folder under the news service's path with the
        // service's own account, on the broker's certificates; it holds back the reply of the
        // slow article until the test ends, so a request for it is still open when the next
        // one starts.
        WriteFeedFile("index.xml", "<newsindex/>");
        newsPeer_ = std::make_unique<kxtest::PeerProcess>(
            "news_server.py",
            std::vector<std::string>{
                "--cert", app_.file("localhost.pem"), "--key", app_.file("localhost.key"), "--root",
                feed_.path(), "--user", kxl::VarendaVuzadiFxConstants::DEFAULT_NEWS_USER_NAME,
                "--password", kxl::VarendaVuzadiFxConstants::DEFAULT_NEWS_PASSWORD, "--record",
                app_.file("news.jsonl"), "--lifetime", "600", "--stall-file", kSlowFile});
        ASSERT_NE(0, newsPeer_->port());
        std::string system = kxtest::ReadFile(app_.file("Config/System.ini"));
        system.replace(system.find("[SERVER]\n"), 9,
                       "[SERVER]\nNewsHost=localhost:" + std::to_string(newsPeer_->port()) + "\n");
        ASSERT_TRUE(kxtest::WriteFile(app_.file("Config/System.ini"), system));
        platform::SetAppPathForTesting(app_.path());
        ASSERT_NO_FATAL_FAILURE(
            kxtest::StartBridge({mainWindow_.handle(), &prices_, &reloginText_}));
        ASSERT_NO_FATAL_FAILURE(kxtest::LogIn());
        frame_.resize(1200, 760);
        frame_.show();
    }

    void TearDown() override {
        CloseScreen();
        kxtest::EndBrokerSession();
    }

    // The gateway script the broker starts with; the simulation answers by default.
    virtual std::string GatewayScript() const { return "{}"; }

    void OpenScreen() {
        form_ = new Scr8002Form();
        ASSERT_TRUE(form_->CreateForm(&frame_));
        form_->resize(frame_.size());
        form_->OnInitialUpdate();
        form_->OnOpenScreenAfter();
    }
    void CloseScreen() {
        if (form_) {
            form_->OnDestroy();
            delete form_;
            form_ = nullptr;
        }
    }

    // A feed file in the peer's folder (served under any first path segment, so as the news
    // service asks for it below "/varenda-i/").
    void WriteFeedFile(const std::string& name, const std::string& body) {
        ASSERT_TRUE(kxtest::WriteFile(feed_.file(name),
                                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body));
    }
    // The feed files the peer was asked for, in order (their names).
    std::vector<std::string> FeedRequests() const {
        std::vector<std::string> names;
        const std::string record = kxtest::ReadFile(app_.file("news.jsonl"));
        const std::string key = "\"path\": \"/varenda-i/";
        for (std::size_t at = record.find(key); at != std::string::npos;
             at = record.find(key, at + 1)) {
            const std::size_t start = at + key.size();
            names.push_back(record.substr(start, record.find('"', start) - start));
        }
        return names;
    }

    // Ticks the list's refresh timer as the queue does when it is due.
    void TickRefresh() {
        ASSERT_TRUE(form_->IsRefreshRunning());
        platform::MessageQueue::ui().send(form_->RefreshTimerWindow(), platform::kTimerMessage,
                                          form_->RefreshTimerId(), 0);
    }

    bool WaitForFills(int32_t count, int deadlineMs = 20000) {
        return kxtest::PumpUntil([&] { return form_->FillCount() >= count; }, deadlineMs);
    }

    CKXGrid& Grid() { return *form_->Grid(); }
    std::string Cell(uint32_t row, uint32_t col) { return Grid().GetCellValue(row, col); }

    // Double-clicks a body row of the grid with the mouse, on its date cell.
    void DoubleClickRow(uint32_t row) {
        const std::optional<QPoint> at = Grid().CellScreenPoint(row, 0);
        ASSERT_TRUE(at.has_value()) << "row " << row << " is not in view";
        QWidget* viewport = Grid().viewport();
        kxtest::MouseDoubleClick(viewport, viewport->mapFromGlobal(*at + QPoint(8, 0)));
    }

    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& shown : boxes_.shown())
            texts.push_back(shown.request.text);
        return texts;
    }

    static kxl::XmlNewsService* News() {
        return kxl::VodavoZeverContainer::instance()->getXmlNewsService();
    }

    kxtest::TempDir app_, feed_;
    std::unique_ptr<kxtest::SimBrokerInstall> broker_;
    std::unique_ptr<kxtest::PeerProcess> newsPeer_;
    platform::QtMessagePump pump_;
    std::vector<Opened> opened_;
    platform::MessageWindow mainWindow_{[this](platform::Message& m) {
        if (m.message == kOpenScreenMessage) {
            Opened open;
            open.screenNo = reinterpret_cast<const char*>(m.wParam);
            open.parameter = reinterpret_cast<const char*>(m.lParam);
            void* item = nullptr;
            DataLinkManager()->GetLinkDataItemPtr(open.parameter, item);
            if (item != nullptr) {
                open.handedOver = true;
                open.article = *static_cast<const CNewsInfo*>(item);
            }
            opened_.push_back(open);
        }
        return platform::MessageResult(0);
    }};
    CPriceInfoTable prices_;
    std::string reloginText_;
    platform::ui::ScriptedMessageBoxRunner boxes_;
    platform::ui::ScopedMessageBoxRunner useBoxes_{boxes_};
    QWidget frame_;
    Scr8002Form* form_ = nullptr;
};

}  // namespace newstest
