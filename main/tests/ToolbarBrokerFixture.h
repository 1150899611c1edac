#pragma once
// The toolbar form against the simulated broker: zq100001 logged in and the start-up load done,
// a host and a form the test creates, and readers for the form's figures.

#include <gtest/gtest.h>

#include <QWidget>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "LoginBrokerFixture.h"
#include "platform/ui/WindowOps.h"
#include "startup/StartupLoad.h"
#include "toolbar/CMainDlg.h"
#include "tradeagent-api/MappedMessage.h"

namespace toolbartest {

// A toolbar figure as a number: "-1,234 円" as -1234.
inline int64_t ToolbarYen(const std::string& text) {
    std::string digits;
    for (char c : text)
        if ((c >= '0' && c <= '9') || c == '-')
            digits += c;
    return std::strtoll(digits.c_str(), nullptr, 10);
}

class ToolbarBrokerFixture : public logintest::LoginBrokerTest {
protected:
    void SetUp() override {
        LoginBrokerTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE("",
                  Request("login/Login", {{"loginId", "zq100001"}, {"password", "Zentiq2024"}}));
        kxtest::SetLoggedInAccount("zq100001", "Zentiq2024");
        StartupFrame frame;
        frame.window = mainWindow_.handle();
        ASSERT_EQ(RunStartupLoad(frame), StartupLoadResult::Loaded);
    }
    void TearDown() override {
        form_.reset();
        host_.reset();
        LoginBrokerTest::TearDown();
    }

    // A synchronous gateway request; the reply's status, "" when it failed.
    std::string Request(const std::string& path,
                        const std::vector<std::pair<std::string, std::string>>& fields) {
        kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
        message->header().setMessageTypeId(path);
        message->header().setMessageKind(kxl::MESSAGE_REQUEST);
        for (const auto& [name, value] : fields)
            message->setFieldValue(name, value);
        kxl::ErrorInfo error;
        const kxl::RefCountedPtr<kxl::VodavoZeverMessage> reply = VodavoZeverWnd()->request(
            kxl::RefCountedPtr<kxl::VodavoZeverMessage>(message.get()), &error, false, false);
        EXPECT_TRUE(reply) << path << ": " << error.toString();
        if (!reply)
            return {};
        std::string status, code, text;
        GetMessageStatusAndErrorInfoAndClientMessageId(reply, status, code, text, "");
        EXPECT_EQ("OK", status) << path << ": " << code << " " << text;
        return status;
    }

    // The text of the form's static id, "" when the form has none.
    std::string Value(int32_t id) const {
        auto* value = dynamic_cast<CKXStatic*>(platform::ui::ChildWindowById(form_.get(), id));
        return value ? value->GetWindowText() : std::string();
    }

    std::unique_ptr<QWidget> host_;
    std::unique_ptr<CMainDlg> form_;
};

}  // namespace toolbartest
