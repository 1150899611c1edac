/*
 * Checks two plain functions without any window or broker: the choice of menu records for the
 * settings page list, and the sorting of a failed request into a kind and a message code. The list
 * tests run ChooseSetupPages over one hand-built menu and compare the entries' texts and the
 * selected index. The failure test feeds built ErrorInfo values to ClassifySetupFailure and passes
 * the resulting kind on to SetupFailureCode.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KXMainSetup/setup/SetupPageList.h"
#include "KXMainSetup/setup/SetupRequestFailure.h"
#include "tradeagent-api/StringData.h"

namespace {

std::unique_ptr<tagMENU_INFO> Record(const char* number, const char* kind, const char* text) {
    auto record = std::make_unique<tagMENU_INFO>();
    record->menuNo = number;
    record->kind = kind;
    record->menuText = text;
    return record;
}

// The records sit on both sides of the range's edges: 5999 and 7001 must drop out, while 7000
// stays in. The numbers are deliberately unsorted (6012 before 6004 and 6002), so a list sorted by
// number would fail the order check.
std::vector<std::unique_ptr<tagMENU_INFO>> Menu() {
    std::vector<std::unique_ptr<tagMENU_INFO>> menu;
    menu.push_back(Record("5999", "M", "before"));
    menu.push_back(Record("6000", "P", "pop-up"));
    menu.push_back(Record("6003", "M", "order"));
    menu.push_back(Record("6012", "M", "leverage"));
    menu.push_back(Record("6004", "M", "no page"));
    menu.push_back(Record("6005", "S", "separator"));
    menu.push_back(Record("6002", "M", "pairs"));
    menu.push_back(Record("7000", "M", "last"));
    menu.push_back(Record("7001", "M", "after"));
    return menu;
}

std::vector<std::string> Texts(const SetupPageList& list) {
    std::vector<std::string> texts;
    for (const tagMENU_INFO* entry : list.entries)
        texts.push_back(entry->menuText);
    return texts;
}

TEST(SetupPageListTest, ListsTheMenuItemsOfTheSettingsRangeInFileOrder) {
    struct Case {
        const char* marginGroup;
        int32_t page;
        std::vector<std::string> texts;
        int32_t selected;
    };
    // The two lists differ only in "leverage" (6012), which is left out for MARGIN01. The selected
    // index counts listed entries, not menu records: page 6004 is 2 in the full list but 1 in the
    // corporate one, and 6012 there gives -1.
    const std::vector<std::string> all = {"order", "leverage", "no page", "pairs", "last"};
    const std::vector<std::string> corporate = {"order", "no page", "pairs", "last"};
    const Case cases[] = {
        {"MARGIN25", 6003, all, 0},
        {"MARGIN25", 6012, all, 1},
        {"MARGIN01", 6012, corporate, -1},
        {"MARGIN01", 6004, corporate, 1},
        {"MARGIN25", 7000, all, 4},
        {"MARGIN25", 6000, all, -1},  // a pop-up record is no entry
        {"MARGIN25", 7001, all, -1},
    };
    // The menu owns the records and must outlive each list, whose entries are read through plain
    // pointers.
    const auto menu = Menu();
    for (const Case& c : cases) {
        const SetupPageList list = ChooseSetupPages(menu, c.marginGroup, c.page);
        EXPECT_EQ(c.texts, Texts(list)) << c.marginGroup << " " << c.page;
        EXPECT_EQ(c.selected, list.selected) << c.marginGroup << " " << c.page;
    }
}

TEST(SetupPageListTest, TheLastOfTwoEntriesOfOneNumberIsSelected) {
    auto menu = Menu();
    menu.push_back(Record("6003", "M", "order again"));
    // The five entries from Menu() take 0 to 4 and the appended record 5; stopping at the first
    // match would give 0.
    EXPECT_EQ(5, ChooseSetupPages(menu, "", 6003).selected);
}

TEST(SetupRequestFailureTest, EveryFailureWithoutAReplyIsClassified) {
    struct Case {
        const char* name;
        kxl::ErrorInfo error;
        SetupFailureKind kind;
        std::string code;
    };
    kxl::ErrorInfo redirect =
        kxl::ErrorInfo::make(0, kxl::ErrorInfo::ErrorDomain_UrlLoading, 302, "moved");
    // The location travels in the user info, so this error is built before the table. It alone
    // separates the two 302 cases.
    redirect.setUserInfo(kRedirectLocationKey, new kxl::StringData("https://host/maint"));
    const Case cases[] = {
        {"redirect", redirect, SetupFailureKind::Redirect, ""},
        {"bare redirect",
         kxl::ErrorInfo::make(0, kxl::ErrorInfo::ErrorDomain_UrlLoading, 302, "moved"),
         SetupFailureKind::RedirectWithoutLocation, ""},
        {"network",
         kxl::ErrorInfo::make(0, kxl::ErrorInfo::ErrorDomain_CURL, 7, "refused",
                              kxl::ErrorTypeHint::NetworkFailure),
         SetupFailureKind::NetworkFailure, "99991"},
        {"server", kxl::ErrorInfo::make(0, kxl::ErrorInfo::ErrorDomain_UrlLoading, 500, "500"),
         SetupFailureKind::TransportFailure, "99992"},
        // No reply and no error code is a failure too, never a success.
        {"no code", kxl::ErrorInfo(), SetupFailureKind::TransportFailure, "99992"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.kind, ClassifySetupFailure(c.error)) << c.name;
        // Both redirect kinds carry an empty code, unlike the network and transport kinds.
        EXPECT_EQ(c.code, SetupFailureCode(ClassifySetupFailure(c.error))) << c.name;
    }
}

}  // namespace
