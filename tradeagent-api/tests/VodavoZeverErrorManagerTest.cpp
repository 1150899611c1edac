/*
 * Checks when the error manager lets an error through to the user and when it keeps it back. A
 * helper builds errors with optional hints, and a recording shower notes what reaches it, so the
 * tests can compare both the returned result and the exact list of alerts. Two mechanisms are
 * exercised: open alerts, remembered per error until dismissed, and flags per error type and
 * component, which silence further network failures until cleared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/StringData.h"
#include "tradeagent-api/VodavoZeverConstants.h"
#include "tradeagent-api/VodavoZeverErrorManagerImpl.h"

namespace kxl {
namespace {

// Counted like a real hint value but not a StringData, so it can stand where a text hint is
// expected.
class NotAFieldValue : public RefCounted {};

class RecordingShower : public VodavoZeverErrorShower {
public:
    int showError(VodavoZeverErrorManager* manager, const ErrorInfo& error,
                  VodavoZeverErrorTypeEnum type, QWidget*) override {
        // An entry reads type, "@", internal code: "0@2:3:10" is type 0 from component 2, domain
        // code 3 (http), error code 10. The fixed result 1 lets a test tell a shown error from a
        // suppressed one, for which the manager returns 0.
        shown.push_back(std::to_string(type) + "@" + manager->getInternalErrorCode(error));
        return 1;
    }
    std::vector<std::string> shown;
};

// An error of `component` with optional type and global hints ("" = no hint).
ErrorInfo makeError(int component, const std::string& domain, int code,
                    const std::string& typeHint = "", const std::string& globalHint = "") {
    ErrorInfo error(component, domain, code, "message", nullptr);
    if (!typeHint.empty()) {
        error.setUserInfo(ErrorInfo::KxKey_ErrorTypeHint, new StringData(typeHint));
    }
    if (!globalHint.empty()) {
        error.setUserInfo(ErrorInfo::KxKey_GlobalErrorHint, new StringData(globalHint));
    }
    return error;
}

const char* const kHttp = "http";

TEST(VodavoZeverErrorManagerTest, InternalCodeAndDomainCodes) {
    VodavoZeverErrorManagerImpl manager;
    EXPECT_EQ(manager.getInternalErrorCode(makeError(1, kHttp, 404)), "1:3:404");
    // Only the five listed names have a code of their own; anything else, the empty name included,
    // falls back to 1, the same code as "System".
    const std::pair<const char*, int> domains[] = {
        {"kaxiokit.ErrorDomain.VodavoZever", 101},
        {"System", 1},
        {"posix", 2},
        {"http", 3},
        {"curl", 4},
        {"HTTP", 1},  // exact, case-sensitive
        {"unknown", 1},
        {"", 1},
    };
    for (const auto& [domain, code] : domains) {
        EXPECT_EQ(manager.getErrorDomainCode(domain), code) << domain;
    }
}

TEST(VodavoZeverErrorManagerTest, Classification) {
    VodavoZeverErrorManagerImpl manager;
    struct Case {
        const char* typeHint;
        bool network;
    };
    // Only the exact text "0" marks a network failure. "00" would pass a numeric comparison, so
    // its false result pins down that the hint is compared as text.
    const Case cases[] = {{"", false}, {"0", true}, {"1", false}, {"00", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(manager.isNetworkFailure(makeError(1, kHttp, 1, c.typeHint)), c.network)
            << c.typeHint;
    }
    // A hint that is not a text value is no hint.
    ErrorInfo odd = makeError(1, kHttp, 1);
    odd.setUserInfo(ErrorInfo::KxKey_ErrorTypeHint, new NotAFieldValue());
    EXPECT_FALSE(manager.isNetworkFailure(odd));
}

// One step of a show sequence: an error to show, or a flag operation, with the result expected.
struct Step {
    // Dismiss takes the whole error, Clear uses only the component, and ClearAll uses none of the
    // other fields, so their values there are fillers.
    enum Kind { Show, Dismiss, Clear, ClearAll } kind;
    int component;
    int code;
    const char* typeHint;
    const char* globalHint;
    int expectedResult;  // for Show
};

struct Scenario {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> expectedShown;
};

TEST(VodavoZeverErrorManagerTest, ShowSequences) {
    // In the second scenario, code 11 is silenced by the flag that code 10 set for component 2. As
    // it was never shown, it has no open alert, and so it appears once the flag is cleared. The
    // last scenario is the counterpart: code 10 was shown and never dismissed, so clearing the
    // flags is not enough and the result is 0. In the third, the type 1 error of component 5 gets
    // through because the global flag covers type 0 only.
    const Scenario scenarios[] = {
        {"system errors are shown once until dismissed",
         {{Step::Show, 1, 500, "", "", 1},
          {Step::Show, 1, 500, "", "", 0},
          {Step::Dismiss, 1, 500, "", "", 0},
          {Step::Show, 1, 500, "", "", 1},
          {Step::Show, 1, 501, "", "", 1}},
         {"1@1:3:500", "1@1:3:500", "1@1:3:501"}},
        {"a component's network failures stay silent until its flag is cleared",
         {{Step::Show, 2, 10, "0", "", 1},
          {Step::Show, 2, 11, "0", "", 0},
          {Step::Show, 3, 12, "0", "", 1},
          {Step::Clear, 2, 0, "", "", 0},
          {Step::Show, 2, 11, "0", "", 1}},
         {"0@2:3:10", "0@3:3:12", "0@2:3:11"}},
        {"a global network failure silences every component",
         {{Step::Show, 1, 10, "0", "true", 1},
          {Step::Show, 5, 11, "0", "", 0},
          {Step::Show, 5, 12, "1", "", 1},
          {Step::ClearAll, 0, 0, "", "", 0},
          {Step::Show, 5, 11, "0", "", 1}},
         {"0@1:3:10", "1@5:3:12", "0@5:3:11"}},
        {"a network failure whose alert is open is dropped after setting its flag",
         {{Step::Show, 2, 10, "0", "", 1},
          {Step::ClearAll, 0, 0, "", "", 0},
          {Step::Show, 2, 10, "0", "", 0}},
         {"0@2:3:10"}},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        // A new manager for each scenario, so that no flag or open alert carries over from the one
        // before.
        VodavoZeverErrorManagerImpl manager;
        RecordingShower shower;
        for (const Step& step : scenario.steps) {
            const ErrorInfo error =
                makeError(step.component, kHttp, step.code, step.typeHint, step.globalHint);
            switch (step.kind) {
                case Step::Show:
                    EXPECT_EQ(manager.showError(&shower, error, nullptr), step.expectedResult)
                        << "code " << step.code;
                    break;
                case Step::Dismiss:
                    manager.notifyErrorAlertDismissed(error);
                    break;
                case Step::Clear:
                    // Type 0 is the network failure type, the one whose flag silences later errors
                    // in these scenarios.
                    manager.clearErrorOfType(0, step.component);
                    break;
                case Step::ClearAll:
                    manager.clearErrorForAllComponents(0);
                    break;
            }
        }
        // Compares the order as well as the content, so a suppressed error that reached the shower
        // would also be caught here.
        EXPECT_EQ(shower.shown, scenario.expectedShown);
    }
}

TEST(VodavoZeverErrorManagerTest, FlagWords) {
    VodavoZeverErrorManagerImpl manager;
    manager.setErrorOfType(0, 2);
    EXPECT_TRUE(manager.hasErrorOfType(0, 2));
    // 34 modulo 32 is 2, so both components share one bit. The next two checks show that another
    // type and another component remain unaffected.
    EXPECT_TRUE(manager.hasErrorOfType(0, 34));  // component modulo 32
    EXPECT_FALSE(manager.hasErrorOfType(1, 2));
    EXPECT_FALSE(manager.hasErrorOfType(0, 3));

    manager.setErrorOfType(0, ErrorInfo::ComponentCode_Global);
    // Component 3 was never set itself; it reports an error because the global bit counts for each
    // component.
    EXPECT_TRUE(manager.hasErrorOfType(0, 3));
    manager.clearErrorOfType(0, 7);  // clears the global bit along with component 7's
    EXPECT_FALSE(manager.hasErrorOfType(0, 3));
    // Component 2 has its own bit from the first call, so it outlasts the clearing of the global
    // one.
    EXPECT_TRUE(manager.hasErrorOfType(0, 2));

    // Types of 8 or more have no flag word; negative components do not shift out of range.
    manager.setErrorOfType(8, 1);
    manager.clearErrorOfType(8, 1);
    manager.clearErrorForAllComponents(8);
    // Still false although it was set above: calls for a type without a flag word are ignored.
    EXPECT_FALSE(manager.hasErrorOfType(8, 1));
    manager.setErrorOfType(1, -1);
    EXPECT_TRUE(manager.hasErrorOfType(1, -1));
}

TEST(VodavoZeverErrorManagerTest, NullShowerRecordsTheAlert) {
    VodavoZeverErrorManagerImpl manager;
    manager.setVerbose(1);  // the console lines must not disturb the decisions
    const ErrorInfo error = makeError(1, kHttp, 500);
    // With no shower the result is 0, yet the error is recorded as an open alert. That is why the
    // same error is suppressed below even when a shower is present, and nothing is recorded as
    // shown.
    EXPECT_EQ(manager.showError(nullptr, error, nullptr), 0);
    RecordingShower shower;
    EXPECT_EQ(manager.showError(&shower, error, nullptr), 0);
    EXPECT_TRUE(shower.shown.empty());
}

}  // namespace
}  // namespace kxl
