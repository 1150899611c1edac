/*
 * Checks a record that describes an error by component, domain, code and message, plus an optional
 * cause and named extra values. The two attachments are owned differently: a cause is copied with
 * its whole chain, so records never share one, while extra values are counted objects shared
 * between copies. A small counted class reports its own destruction, which shows that values are
 * released at the right moment. The last test covers the type hint, which is kept among the extra
 * values as text.
 */
#include "tradeagent-api/ErrorInfo.h"

#include "tradeagent-api/StringData.h"

#include <gtest/gtest.h>

#include <string>

namespace kxl {
namespace {

// A counted value that reports its own destruction.
class Probe : public RefCounted {
public:
    // The counter belongs to the test and is written on destruction, so it must outlive the
    // object. The tests declare it before the record that holds the value.
    explicit Probe(int* destroyed) : destroyed_(destroyed) {}
    ~Probe() override { ++*destroyed_; }

private:
    int* destroyed_;
};

TEST(ErrorInfoTest, NewRecordHasNoError) {
    const ErrorInfo info = {};
    EXPECT_EQ(info.getComponentCode(), 0);
    EXPECT_EQ(info.getErrorCode(), ErrorInfo::ERR_OK);
    EXPECT_EQ(info.getDomain(), "System");
    EXPECT_FALSE(info.hasError());
    EXPECT_EQ(info.getCause(), nullptr);
    // The text is built as code, "@", domain and the message in brackets, which are empty here.
    EXPECT_EQ(info.toString(), "0@System()");
    EXPECT_TRUE(info.getAllUserInfoKeys().empty());
    EXPECT_EQ(info.getUserInfo(ErrorInfo::KxKey_ErrorTypeHint).get(), nullptr);
    // An absent key and a key holding null both read as null, so this call is the one that tells
    // them apart.
    EXPECT_FALSE(info.hasUserInfo(ErrorInfo::KxKey_ErrorTypeHint));

    const ErrorInfo fromComponent(7);
    EXPECT_EQ(fromComponent.getComponentCode(), 7);
    EXPECT_EQ(fromComponent.getDomain(), "System");
    EXPECT_FALSE(fromComponent.hasError());
}

TEST(ErrorInfoTest, HasErrorDependsOnTheCodeOnly) {
    // Negative codes count as errors too: the test is for a code other than zero, not for a
    // positive one.
    ErrorInfo info(1, ErrorInfo::ErrorDomain_UrlLoading, ErrorInfo::ERR_UNKNOWN, "boom");
    EXPECT_TRUE(info.hasError());
    EXPECT_EQ(info.toString(), "-1@http(boom)");
    // Only the code is reset. The domain and the message "boom" stay, yet the record no longer
    // counts as an error.
    info.setErrorCode(0);
    EXPECT_FALSE(info.hasError());
}

TEST(ErrorInfoTest, MessageForms) {
    ErrorInfo info;
    info.setErrorMessage("abcdef", 3);
    EXPECT_EQ(info.getErrorMessage(), "abc");
    info.setErrorMessage(std::string("a\0b", 3));
    EXPECT_EQ(info.getErrorMessage().size(), 3u);
    info.setErrorMessage("plain");
    EXPECT_EQ(info.getErrorMessage(), "plain");
}

TEST(ErrorInfoTest, ToStringIsCutAt1023BytesOnACharacterBoundary) {
    // The 8 bytes of "2@posix(" leave room for 1015 of the 2000 characters, so the closing bracket
    // is cut off as well.
    ErrorInfo info(0, "posix", 2, std::string(2000, 'x'));
    EXPECT_EQ(info.toString().size(), 1023u);
    EXPECT_EQ(info.toString().substr(0, 10), "2@posix(xx");

    // "2@posix(" is 8 bytes; 339 three-byte characters end at byte 1025, so the last whole
    // character that fits ends at byte 1022.
    std::string kana;
    for (int i = 0; i < 339; ++i) {
        kana += "\xE3\x81\x82";  // HIRAGANA LETTER A
    }
    info.setErrorMessage(kana);
    const std::string text = info.toString();
    // One byte is still free after 8 + 338 * 3 = 1022, but it takes no part of the next character.
    EXPECT_EQ(text.size(), 1022u);
    EXPECT_EQ(text.substr(text.size() - 3), "\xE3\x81\x82");
}

TEST(ErrorInfoTest, CopiesTheCauseChainDeeply) {
    // Built from the innermost cause outwards, because each constructor copies the chain it is
    // given at that moment; later changes to root would not reach top.
    ErrorInfo root(5, "curl", 28, "timeout");
    ErrorInfo middle(2, "http", 503, "unavailable", &root);
    ErrorInfo top(1, "kaxiokit.ErrorDomain.VodavoZever", 1, "no connection", &middle);
    ASSERT_NE(top.getCause(), nullptr);
    ASSERT_NE(top.getCause()->getCause(), nullptr);
    EXPECT_NE(top.getCause(), &middle);  // owned copy, not the argument
    EXPECT_EQ(top.getCause()->getCause()->getErrorCode(), 28);

    ErrorInfo copy(top);
    ASSERT_NE(copy.getCause(), nullptr);
    EXPECT_NE(copy.getCause(), top.getCause());
    ASSERT_NE(copy.getCause()->getCause(), nullptr);
    EXPECT_NE(copy.getCause()->getCause(), top.getCause()->getCause());
    // Changes at two depths of the copy must leave the original alone. A copy of the first level
    // only would still share root, and the 28 below would read 99.
    copy.getCause()->getCause()->setErrorCode(99);
    copy.getCause()->setErrorMessage("changed");
    EXPECT_EQ(top.getCause()->getCause()->getErrorCode(), 28);
    EXPECT_EQ(top.getCause()->getErrorMessage(), "unavailable");

    ErrorInfo assigned;
    assigned = top;
    EXPECT_EQ(assigned.toString(), "1@kaxiokit.ErrorDomain.VodavoZever(no connection)");
    EXPECT_EQ(assigned.getCause()->getCause()->getErrorMessage(), "timeout");
    const ErrorInfo& sameAssigned = assigned;  // self-assignment keeps everything
    // The assignment goes through a reference to the same object. Freeing the old cause before
    // copying the new one would lose the chain.
    assigned = sameAssigned;
    ASSERT_NE(assigned.getCause(), nullptr);
    EXPECT_EQ(assigned.getCause()->getCause()->getErrorMessage(), "timeout");

    assigned.setCause(nullptr);
    EXPECT_EQ(assigned.getCause(), nullptr);
}

// A member of the record's own chain used to be freed before it was copied.
TEST(ErrorInfoTest, SetCauseAcceptsAMemberOfItsOwnChain) {
    ErrorInfo root(0, "posix", 13, "denied");
    ErrorInfo middle(0, "System", 5, "access", &root);
    ErrorInfo top(0, "System", 1, "failed", &middle);
    // The argument is owned by the cause being replaced, so it has to be copied before the old
    // chain is released. The chain then shrinks from failed, access, denied to failed, denied.
    top.setCause(top.getCause()->getCause());
    ASSERT_NE(top.getCause(), nullptr);
    EXPECT_EQ(top.getCause()->getErrorMessage(), "denied");
    EXPECT_EQ(top.getCause()->getCause(), nullptr);

    // The same hazard in assignment: the source lives inside the target and would vanish if the
    // target dropped its cause first.
    top = *top.getCause();
    EXPECT_EQ(top.getErrorMessage(), "denied");
}

TEST(ErrorInfoTest, UserInfoValuesAreSharedAndReleased) {
    int destroyedA = 0;
    int destroyedB = 0;
    // Nobody holds these objects yet and their count is 0. The record becomes the first holder,
    // and the last one to let go destroys them, so the test must not delete them.
    auto* a = new Probe(&destroyedA);
    auto* b = new Probe(&destroyedB);
    {
        ErrorInfo info;
        info.setUserInfo("k", a);
        EXPECT_EQ(a->getRefCount(), 1);
        {
            ErrorInfo copy1(info);
            ErrorInfo copy2;
            copy2 = info;
            EXPECT_EQ(a->getRefCount(), 3);  // one per record; the object is not duplicated
            EXPECT_EQ(copy1.getUserInfo("k").get(), a);
        }
        EXPECT_EQ(a->getRefCount(), 1);

        // The copies are gone by now, so the record is the only holder of a and replacing it
        // destroys the object at once.
        info.setUserInfo("k", b);  // replaces a and releases it once
        EXPECT_EQ(destroyedA, 1);
        EXPECT_EQ(info.getUserInfo("k").get(), b);

        info.setUserInfo("empty", nullptr);
        EXPECT_TRUE(info.hasUserInfo("empty"));
        EXPECT_EQ(info.getUserInfo("empty").get(), nullptr);
        info.setUserInfo("a", nullptr);
        // Keys come back in ascending order, and a key that holds null is listed like the others.
        EXPECT_EQ(info.getAllUserInfoKeys(), (std::vector<std::string>{"a", "empty", "k"}));

        info.removeUserInfo("absent");
        info.removeUserInfo("a");
        EXPECT_FALSE(info.hasUserInfo("a"));
        // Removing other keys, present or not, must not touch b; it goes only when the whole set
        // is cleared.
        EXPECT_EQ(destroyedB, 0);
        info.clearAllUserInfo();
        EXPECT_EQ(destroyedB, 1);
        EXPECT_TRUE(info.getAllUserInfoKeys().empty());
    }
}

}  // namespace
}  // namespace kxl

namespace {

TEST(ErrorInfoTest, MakeSetsEveryPartAndTheTypeHintRoundTrips) {
    using kxl::ErrorInfo;
    using kxl::ErrorTypeHint;
    // None is included because it is stored as no entry at all, yet must still read back as None.
    for (ErrorTypeHint hint :
         {ErrorTypeHint::None, ErrorTypeHint::NetworkFailure, ErrorTypeHint::SystemError}) {
        ErrorInfo error = ErrorInfo::make(7, "http", 413, "reply of 9000 bytes exceeds 4096", hint);
        EXPECT_EQ(error.getComponentCode(), 7);
        EXPECT_EQ(error.getDomain(), "http");
        EXPECT_EQ(error.getErrorCode(), 413);
        EXPECT_EQ(error.getErrorMessage(), "reply of 9000 bytes exceeds 4096");
        EXPECT_EQ(error.getTypeHint(), hint);
        EXPECT_EQ(error.hasUserInfo(ErrorInfo::KxKey_ErrorTypeHint), hint != ErrorTypeHint::None);
    }
    ErrorInfo error = ErrorInfo::make(7, "http", 1, "x", ErrorTypeHint::NetworkFailure);
    // The handle returned here is a temporary, but the raw pointer stays valid because the record
    // itself still holds the value.
    const auto* text = dynamic_cast<const kxl::StringData*>(
        error.getUserInfo(ErrorInfo::KxKey_ErrorTypeHint).get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->asString(), ErrorInfo::ErrorType_NetworkFailure)
        << "stored as the text the error manager reads";
    // Setting None removes the entry instead of storing an empty text, which keeps hasUserInfo in
    // step with the hint.
    error.setTypeHint(ErrorTypeHint::None);
    EXPECT_FALSE(error.hasUserInfo(ErrorInfo::KxKey_ErrorTypeHint));
}

}  // namespace
