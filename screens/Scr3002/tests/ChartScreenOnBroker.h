#pragma once
// The chart screen against the simulated broker's chart data: the agent stack made as the
// program makes it, with the chart service on the broker's history base and feed (started, so
// real time flows), the error texts loaded and message boxes answered by a script. Header only;
// UI thread only.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "KXBizManager/master/CMasterManager.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "Scr3002Form.h"
#include "kxtest/QtLoop.h"
#include "kxtest/SimBroker.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "kxtest/WindowInput.h"
#include "platform/core/AppPath.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "settings/CTecSetupDlg.h"
#include "tradeagent-api/SimplePropertySet.h"
#include "tradeagent-api/VodavoZeverConfig.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "varenda-tradeagent/AgentStack.h"

namespace scr3002test {

using namespace std::chrono_literals;

class ChartScreenOnBroker : public ::testing::Test {
protected:
    ChartScreenOnBroker()
        : broker_(app_, {"ChartProduct.ini", "ColorInfo.dat", "FontInfo.dat", "ImageInfo.dat",
                         "CodeInfo.dat", "ErrorMessage.dat", "DDEItemInfo.dat"}) {
        kxtest::TestApp();
        // The process-wide theme manager reads its colours and pictures from the install folder
        // it is first made in: the built one, which outlives every test's folder.
        platform::SetAppPathForTesting(KX_DIST_DIR);
        ThemeManager();
        platform::SetAppPathForTesting(app_.path());
    }
    // startFeed: the chart service connects to the feed, as the main frame starts it after the
    // login; history alone needs no connection.
    void Start(bool startFeed) {
        ASSERT_EQ("", broker_.error());
        MasterManager()->LoadErrorMessage();
        kxl::AgentStackSettings settings;
        kxl::RefCountedPtr<kxl::VodavoZeverConfig> agent(new kxl::VodavoZeverConfig());
        agent->setProperty("messagedef-file",
                           std::string(KX_RESOURCES_DIR) + "/Data/gwmessagedef.txt");
        settings.agentConfig = agent;
        kxl::RefCountedPtr<kxl::SimplePropertySet> chart(new kxl::SimplePropertySet());
        chart->setProperty("chart_request_base_url",
                           "https://localhost:" + std::to_string(broker_.port()) + "/hist");
        chart->setProperty("cacert-file", app_.file("Data/g-cacert.pem"));
        chart->setProperty("chart_real_server", "localhost");
        chart->setProperty("chart_real_port", std::to_string(broker_.feedPort()));
        chart->setProperty("chart_request_timeout", requestTimeout_);
        chart->setProperty("chart_retry_interval", "1");
        settings.chartProperties = kxl::RefCountedPtr<kxl::PropertySet>(chart.get());
        settings.poolSize = 4;
        kxl::ErrorInfo error;
        stack_ = kxl::AgentStack::start(settings, &error);
        ASSERT_NE(nullptr, stack_) << error.toString();
        if (startFeed) {
            Service()->start("zq100001");
            ASSERT_TRUE(loop_.runUntil([&] { return Service()->connected(); }, 15s));
        }
        // The chart window's pictures (the trend bar's and the bottom bar's buttons, cursors,
        // marks) come from the install's Image/: without them its bars are empty strips.
        if (!std::filesystem::exists(app_.path() + "/Image"))
            std::filesystem::create_directory_symlink(std::string(KX_DIST_DIR) + "/Image",
                                                      app_.path() + "/Image");
        host_.resize(900, 600);
        ASSERT_TRUE(form_->CreateForm(&host_));
        form_->OnInitialUpdate();
        host_.show();
    }
    void TearDown() override {
        delete form_;
        form_ = nullptr;
        stack_.reset();
    }
    static kxl::ChartService* Service() {
        return kxl::VodavoZeverContainer::instance()->getChartService();
    }
    bool Load(int32_t data) {
        form_->SetChartData(data);
        return WaitLoaded();
    }
    bool WaitLoaded() {
        return loop_.runUntil([&] { return !form_->IsLoading(); }, 30s);
    }
    bool InputsEnabled() const {
        return form_->PeriodCombo()->isEnabled() && form_->StyleCombo()->isEnabled() &&
               form_->RateCombo()->isEnabled() && form_->InquiryButton()->isEnabled();
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& shown : boxes_.shown())
            texts.push_back(shown.request.text);
        return texts;
    }
    void Admin(const std::string& command, const std::string& json) {
        std::string failure;
        ASSERT_NE("", broker_.Admin(command, json, &failure)) << failure;
    }
    // Picks a line of a list with the mouse, as a person does: the list opens and the line is
    // clicked (the keys and the wheel over a closed list change nothing).
    void PickLine(QComboBox* combo, int row) {
        kxtest::MouseClick(combo, combo->rect().center());
        QAbstractItemView* list = combo->view();
        ASSERT_TRUE(loop_.runUntil([&] { return list->isVisible(); }, 5s));
        const QRect line = list->visualRect(list->model()->index(row, 0));
        kxtest::MouseClick(list->viewport(), line.center());
        ASSERT_TRUE(loop_.runUntil([&] { return !list->isVisible(); }, 5s));
    }
    // One notch of the mouse wheel over a widget, as the window system delivers it.
    static void WheelOver(QWidget* widget, int delta) {
        const QPointF at = QRectF(widget->rect()).center();
        QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        QApplication::sendEvent(widget, &wheel);
    }
    void Settle(std::chrono::milliseconds time) {
        loop_.runUntil([] { return false; }, time);
    }
    // Opens the technical settings dialog from the form's button; `step` works the shown dialog
    // and returns after pressing a button that ends it (or ends it itself; a dialog still open is
    // cancelled). The dialog's end code; fails unless the button opened one dialog.
    int32_t RunTecDialog(const std::function<void(CTecSetupDlg&)>& step) {
        platform::ui::ScriptedModalRunner runner;
        platform::ui::ScopedModalRunner scoped(runner);
        int32_t code = -1;
        runner.then([&](QDialog& dialog) {
            auto& tec = static_cast<CTecSetupDlg&>(dialog);
            tec.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&tec));
            step(tec);
            if (tec.isVisible())
                tec.endDialog(platform::ui::kIdCancelButton);
            code = tec.endCode();
            return code;
        });
        kxtest::MouseClick(form_->TecButton(), form_->TecButton()->rect().center());
        EXPECT_EQ(1u, runner.titles().size());
        return code;
    }

    // Seconds the chart service gives a history request.
    std::string requestTimeout_ = "20";
    kxtest::QtLoop loop_;
    kxtest::TempDir app_;
    kxtest::SimBrokerInstall broker_;
    std::unique_ptr<kxl::AgentStack> stack_;
    platform::ui::ScriptedMessageBoxRunner boxes_;
    platform::ui::ScopedMessageBoxRunner useBoxes_{boxes_};
    QWidget host_;
    Scr3002Form* form_ = new Scr3002Form;
};

}  // namespace scr3002test
