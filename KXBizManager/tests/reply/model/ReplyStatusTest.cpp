// Reply status and error extraction, the forced re-login hand-over to the main frame, and the
// field text rule.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/messages/KXMessageNumbers.h"
#include "platform/core/MessageQueue.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"
#include "tradeagent-api/NumberData.h"

namespace {

using kxl::RefCountedPtr;

// Expected for code CG-02003, whatever message the element brings: the table feeds "expired" and
// wants this text. It is compared byte for byte, punctuation included.
const char* const kSessionExpired =
    "再ログインの必要があります。ログイン画面より操作をやり直してください。";

// One element of "errorInfoList"; a null member is a field the element does not have.
struct ErrorRow {
    const char* level;
    const char* code;
    const char* message;
};

// Status and error list both go into the header. A null status leaves the field out, and an empty
// vector leaves out "errorInfoList" altogether, so such a row tests a reply without a list, not
// one with an empty list.
RefCountedPtr<kxl::VodavoZeverMessage> MakeReply(const char* status,
                                                 const std::vector<ErrorRow>& errors) {
    RefCountedPtr<kxl::MappedMessage> reply(new kxl::MappedMessage());
    reply->header().setMessageKind(kxl::MESSAGE_REPLY);
    if (status != nullptr) {
        reply->header().setFieldValue("status", std::string(status));
    }
    if (!errors.empty()) {
        RefCountedPtr<kxl::ListDataImpl> list(new kxl::ListDataImpl("errorInfoList"));
        for (const ErrorRow& row : errors) {
            RefCountedPtr<kxl::MappedRecordData> error(new kxl::MappedRecordData());
            if (row.level) {
                error->setFieldValue("errorLevelType", std::string(row.level));
            }
            if (row.code) {
                error->setFieldValue("errorCode", std::string(row.code));
            }
            if (row.message) {
                error->setFieldValue("errorMessage", std::string(row.message));
            }
            list->addElement(error.get());
        }
        reply->header().setFieldValue("errorInfoList", list);
    }
    return reply;
}

// The main frame's side: a window that takes WM_KX_RELOGIN and, like the main frame, sets its
// re-login flag when it handles it.
class FakeMainFrame final : public IReloginSlots {
public:
    // The frame registers itself through SetReloginSlots, so the tests need not pass it to the
    // function they call. The window is created first, so ReloginWindow() already has a handle
    // when the slots become visible.
    FakeMainFrame() {
        window_ = platform::MessageQueue::ui().createWindow([this](platform::Message& m) {
            received.push_back(m);
            if (m.message == WM_KX_RELOGIN) {
                // Runs when the message is dispatched, in Deliver(), not when it is posted. In
                // between, IsReloginHandling() still answers false, the state that the burst in
                // TheMainFrameIsAskedOnce depends on.
                handling = true;
            }
            return platform::MessageResult{0};
        });
        SetReloginSlots(this);
    }
    ~FakeMainFrame() override {
        // Unregister before destroying the window, so nobody can fetch a handle to a window that
        // is gone.
        SetReloginSlots(nullptr);
        platform::MessageQueue::ui().destroyWindow(window_);
    }
    bool IsReloginHandling() const override { return handling; }
    void SetReloginText(const std::string& text) override { reloginText = text; }
    platform::WindowHandle ReloginWindow() const override { return window_; }

    std::vector<platform::Message> Deliver() {
        platform::MessageQueue::ui().dispatchPending();
        // Hands over what has arrived and leaves the vector empty, so a second Deliver() reports
        // just the messages posted since the first.
        return std::exchange(received, {});
    }

    bool handling = false;
    std::optional<std::string> reloginText;
    std::vector<platform::Message> received;

private:
    platform::WindowHandle window_ = 0;
};

struct StatusCase {
    const char* what;
    const char* status;  // null: no status field
    std::vector<ErrorRow> errors;
    // Decides who gets a re-login error. With "RSS" the caller receives it as status "NG" plus
    // code and message; with "" or "EXCEPTION" the outputs come back empty and the text goes to
    // the main frame.
    const char* tag;
    const char* expectStatus;
    const char* expectCode;
    const char* expectMessage;
    const char* expectReloginText;  // null: nothing posted
};

TEST(ReplyStatus, StatusErrorsAndReloginByCallerTag) {
    const ErrorRow ordinary = {"2", "EB-00001", "first"};
    const ErrorRow relogin = {"3", "CG-02001", "session gone"};
    // The walk over the error list does not stop at a re-login error: in "every code after a
    // re-login error replaces it", CG-02001 opens the hand-over, then EB-00009 overwrites code and
    // text, so "later" is posted. CG-02003 and NH-02000 count as re-login errors even at level 2,
    // and level 4 counts without a code. Level 1 elements are passed over. Without a re-login
    // error, only the element at index 0 can be reported.
    const StatusCase cases[] = {
        {"success", "OK", {}, "", "OK", "", "", nullptr},
        {"no status field keeps the caller's text", nullptr, {}, "", "before", "", "", nullptr},
        {"the first error is reported",
         "NG",
         {ordinary, {"2", "EB-00002", "second"}},
         "",
         "NG",
         "EB-00001",
         "first",
         nullptr},
        {"re-login error, screens",
         "NG",
         {ordinary, relogin},
         "EXCEPTION",
         "",
         "",
         "",
         "session gone"},
        // The add-in's error never ends the user's own session.
        {"re-login error, add-in",
         "NG",
         {ordinary, relogin},
         "RSS",
         "NG",
         "CG-02001",
         "session gone",
         nullptr},
        {"re-login error, add-in, a status that is not NG",
         "OK",
         {relogin},
         "RSS",
         "NG",
         "CG-02001",
         "session gone",
         nullptr},
        // An empty tag must not turn the error reply into "OK": managers would read it as data.
        {"re-login error, managers", "NG", {ordinary, relogin}, "", "", "", "", "session gone"},
        {"level 4 without a code",
         "NG",
         {{"4", nullptr, "level four"}},
         "RSS",
         "NG",
         "",
         "level four",
         nullptr},
        {"CG-02003 replaces the message",
         "NG",
         {ordinary, {"2", "CG-02003", "expired"}},
         "",
         "",
         "",
         "",
         kSessionExpired},
        {"every code after a re-login error replaces it",
         "NG",
         {relogin, {"2", "EB-00009", "later"}},
         "EXCEPTION",
         "",
         "",
         "",
         "later"},
        {"CG-02003 replaces the message, add-in",
         "NG",
         {ordinary, {"2", "CG-02003", "expired"}},
         "RSS",
         "NG",
         "CG-02003",
         kSessionExpired,
         nullptr},
        {"every code after a re-login error replaces it, add-in",
         "NG",
         {relogin, {"2", "EB-00009", "later"}},
         "RSS",
         "NG",
         "EB-00009",
         "later",
         nullptr},
        {"level 1 is ignored, also with a re-login code",
         "NG",
         {{"1", "CG-02001", "info"}},
         "",
         "NG",
         "",
         "",
         nullptr},
        {"only index 0 is reported outside a re-login",
         "NG",
         {{"1", "EB-00001", "info"}, {"2", "EB-00002", "warn"}},
         "",
         "NG",
         "",
         "",
         nullptr},
        {"an element without a level keeps the previous level",
         "NG",
         {{"2", "EB-00001", "first"}, {nullptr, "NH-02000", "gone"}},
         "RSS",
         "NG",
         "NH-02000",
         "gone",
         nullptr},
        {"line-break tags",
         "NG",
         {{"2", "E", "a<BR/>b<br>c<bR>d<br />e"}},
         "",
         "NG",
         "E",
         "a\r\nb\r\nc\r\nd<br />e",
         nullptr},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new frame for each row, because Deliver() leaves handling set to true after a
        // re-login, and a frame in that state gets no further one, which would spoil the rows that
        // follow.
        FakeMainFrame frame;
        // Not empty, so the row without a status field can show that the caller's text is left
        // alone, and the hand-over rows that it is really cleared.
        std::string status = "before";
        std::string code;
        std::string message;
        GetMessageStatusAndErrorInfoAndClientMessageId(MakeReply(c.status, c.errors), status, code,
                                                       message, c.tag);
        EXPECT_EQ(status, c.expectStatus);
        EXPECT_EQ(code, c.expectCode);
        // Line-break tags become CR LF, with or without the slash: "a<BR/>b<br>c<bR>d" gets three
        // breaks, while "<br />" with its blank stays as text.
        EXPECT_EQ(message, c.expectMessage);
        const std::vector<platform::Message> posted = frame.Deliver();
        if (c.expectReloginText == nullptr) {
            EXPECT_TRUE(posted.empty());
            EXPECT_FALSE(frame.reloginText.has_value());
        } else {
            ASSERT_EQ(posted.size(), 1u);
            EXPECT_EQ(posted[0].message, WM_KX_RELOGIN);
            EXPECT_EQ(posted[0].wParam, 1u);
            EXPECT_EQ(posted[0].lParam, 1);
            EXPECT_EQ(frame.reloginText, c.expectReloginText);
        }
    }
}

TEST(ReplyStatus, TheMainFrameIsAskedOnce) {
    FakeMainFrame frame;
    std::string status, code, message;
    const auto reply = MakeReply("NG", {{"3", "CG-02004", "one"}});
    // A burst of failing replies before the main frame gets to the message.
    GetMessageStatusAndErrorInfoAndClientMessageId(reply, status, code, message, "EXCEPTION");
    // The frame's flag is still false here, as nothing has been delivered, so the pending post has
    // to be remembered apart from it. The text "one" must survive as well: it belongs to the
    // message already queued.
    GetMessageStatusAndErrorInfoAndClientMessageId(MakeReply("NG", {{"3", "CG-02004", "two"}}),
                                                   status, code, message, "EXCEPTION");
    EXPECT_EQ(frame.Deliver().size(), 1u);
    EXPECT_EQ(frame.reloginText, "one");
    // And while it handles the re-login.
    GetMessageStatusAndErrorInfoAndClientMessageId2(reply, status, code, message, "RSS");
    EXPECT_TRUE(frame.Deliver().empty());
    EXPECT_EQ(frame.reloginText, "one");
    // A caller tagged "RSS" still gets the error code while a re-login is under way.
    EXPECT_EQ(code, "CG-02004");

    // A main frame that is already handling one gets neither a message nor a new text.
    FakeMainFrame busy;
    busy.handling = true;
    GetMessageStatusAndErrorInfoAndClientMessageId(reply, status, code, message, "");
    EXPECT_TRUE(busy.Deliver().empty());
    EXPECT_FALSE(busy.reloginText.has_value());
}

TEST(ReplyStatus, MalformedRepliesNeverReadAsOk) {
    std::string status = "x", code = "c", message = "m";
    GetMessageStatusAndErrorInfoAndClientMessageId(nullptr, status, code, message, "");
    // A null reply leaves the three outputs as they were. Each starts as a different letter, so
    // one comparison covers them: "x" + "c" + "m".
    EXPECT_EQ(status + code + message, "xcm");

    RefCountedPtr<kxl::MappedMessage> reply(new kxl::MappedMessage());
    // A status that is present but holds a list gives empty text, unlike a missing status, which
    // keeps the caller's.
    reply->header().setFieldValue("status",
                                  RefCountedPtr<kxl::FieldValue>(new kxl::ListDataImpl()));
    RefCountedPtr<kxl::ListDataImpl> errors(new kxl::ListDataImpl());
    // A null element and a number are passed over without being read as records, so code and
    // message keep "c" and "m".
    errors->addElement(nullptr);
    errors->addElement(kxl::FieldValue::ONE_NUMBER_VALUE);  // not a record
    reply->header().setFieldValue("errorInfoList", errors);
    GetMessageStatusAndErrorInfoAndClientMessageId(reply, status, code, message, "");
    EXPECT_EQ(status, "");
    EXPECT_EQ(code + message, "cm");

    // An error list that is not a list is no error list.
    reply->header().setFieldValue("errorInfoList", std::string("CG-02001"));
    code.clear();
    GetMessageStatusAndErrorInfoAndClientMessageId(reply, status, code, message, "");
    EXPECT_EQ(code, "");
}

TEST(ReplyStatus, FieldTextRule) {
    RefCountedPtr<kxl::MappedMessage> reply(new kxl::MappedMessage());
    reply->setFieldValue("text", std::string("USD/JPY"));
    reply->setFieldValue("number", RefCountedPtr<kxl::FieldValue>(new kxl::NumberData(42)));
    reply->setFieldValue("list", RefCountedPtr<kxl::FieldValue>(new kxl::ListDataImpl()));
    reply->setFieldValue("record", RefCountedPtr<kxl::FieldValue>(new kxl::MappedRecordData()));
    // The same object as its base type, to reach the overload that takes a message pointer; the
    // cast in the loop reaches the one for a record. Both must give the same text.
    const RefCountedPtr<kxl::VodavoZeverMessage> message = reply;

    struct Case {
        const char* field;
        // Matters for an absent field only: a list or record that is present gives "" even with
        // false here, where an absent field gives "-".
        bool emptyWhenMissing;
        const char* expected;
    };
    const Case cases[] = {
        {"text", false, "USD/JPY"}, {"number", false, "42"}, {"list", false, ""},
        {"record", false, ""},      {"absent", false, "-"},  {"absent", true, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetStringValue(message, c.field, c.emptyWhenMissing), c.expected) << c.field;
        EXPECT_EQ(GetStringValue(static_cast<const kxl::RecordData&>(*reply), c.field,
                                 c.emptyWhenMissing),
                  c.expected)
            << c.field;
    }
    // A null message reads like an absent field, and leaving out the third argument gives the same
    // "-" as passing false.
    EXPECT_EQ(GetStringValue(RefCountedPtr<kxl::VodavoZeverMessage>(), "text"), "-");
}

}  // namespace
