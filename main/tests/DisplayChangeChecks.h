#pragma once
// The check the layout tests share: an open screen taken through every font size in both themes
// as the display page's Apply sends them, checked as it follows each change and against the same
// screen opened afterwards (kxtest/LayoutChecks.h).

#include <functional>
#include <string>
#include <vector>

#include "ProgramBrokerFixture.h"
#include "kxtest/LayoutChecks.h"

namespace programtest {

struct DisplayChangeCheck {
    std::string picturePrefix;  // the kept pictures' names start with it and the screen's name
    std::string name;
    bool fits = true;  // whether the layout checks run (else only the comparison)
    kxtest::LayoutRules rules;
    std::function<CKXMDIChildWnd*()> reopen;  // opens the screen again, ready to be checked
    // Further checks of the fresh screen at the font entry applied; may be empty.
    std::function<void(CKXMDIChildWnd& fresh, int font)> checkFresh;
};

class DisplayChangeTest : public ProgramBrokerTest {
protected:
    // For each theme and font size: the open screen follows the change and passes the layout checks
    // (where the check says it fits); the same screen opened afterwards passes them too and shows
    // the same controls drawn alike. `open` is the screen open at the end.
    static void CheckEveryDisplay(CMainFrame& main, CKXMDIChildWnd*& open,
                                  const DisplayChangeCheck& check) {
        for (const int theme : {0, 1}) {
            for (int font = 0; font < FontManager()->GetCount(); ++font) {
                const std::string label =
                    check.name + "_font" + std::to_string(font) + "_theme" + std::to_string(theme);
                SCOPED_TRACE(label);
                // The open screen follows the change.
                ApplyDisplay(main, theme, font);
                kxtest::PumpUntil([] { return false; }, 150);
                CKXFormView* changed = open->GetForm();
                kxtest::KeepPicture(open->grab().toImage(),
                                    check.picturePrefix + label + "_changed");
                if (check.fits) {
                    const std::vector<std::string> faults =
                        kxtest::LayoutFaults(*changed, changed->rect(), check.rules);
                    EXPECT_TRUE(faults.empty()) << "changed" << kxtest::JoinedFaults(faults);
                }
                std::vector<kxtest::ControlLook> followed;
                kxtest::CollectLooks(*changed, "", followed);

                // The same screen opened after the change.
                CloseScreen(open);
                open = check.reopen();
                ASSERT_NE(nullptr, open);
                CKXFormView* fresh = open->GetForm();
                if (check.checkFresh)
                    check.checkFresh(*open, font);
                kxtest::KeepPicture(open->grab().toImage(), check.picturePrefix + label);
                if (check.fits) {
                    const std::vector<std::string> freshFaults =
                        kxtest::LayoutFaults(*fresh, fresh->rect(), check.rules);
                    EXPECT_TRUE(freshFaults.empty())
                        << "fresh" << kxtest::JoinedFaults(freshFaults);
                }
                const std::vector<std::string> differences =
                    kxtest::LookDifferences(followed, *fresh);
                EXPECT_TRUE(differences.empty()) << kxtest::JoinedFaults(differences);
            }
        }
    }
};

}  // namespace programtest
