// The program's start-up in a process of its own, with a scripted user, for the tests that must
// see what the program's own start-up leaves behind (main-tests' ProgramStartupTest).
//
// It runs RunQuorvexZentiq, the function main() runs, with the command line it was given, in the
// install folder named by KX_PROBE_INSTALL. At the login dialog the user reads, in the program's
// process, how the program writes the numbers it shows, prints one line for each and cancels the
// login, so the program ends. Every other dialog and message box is printed and answered with its
// default.
//
// Lines printed (standard output):
//   login                          the login dialog came up
//   locale-decimal-point <c>       the decimal point of the environment's own locale
//   mid <text>                     the mid price of bid 1.00000 and ask 1.00000 of an unknown pair
//   price <text>                   the price 1234 shown with a "%.2f" price format
//   dialog <title>, box <text>     any other dialog or message box
// and "exit <code>" last.

#include <langinfo.h>
#include <locale.h>

#include <QDialog>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "KXBizManager/checks/OrderDisplayFormat.h"
#include "KXBizManager/format/RateFormat.h"
#include "app/ProgramMain.h"
#include "login/CLoginDlg.h"
#include "platform/core/AppPath.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"

namespace {

void Print(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The decimal point the environment's locale (LC_ALL, LC_NUMERIC, LANG) asks for.
std::string EnvironmentDecimalPoint() {
    const locale_t environment = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (environment == static_cast<locale_t>(nullptr))
        return "?";
    const std::string point = ::nl_langinfo_l(RADIXCHAR, environment);
    ::freelocale(environment);
    return point;
}

class ProbeUser final : public platform::ui::ModalRunner {
public:
    int32_t run(QDialog& dialog) override {
        if (dynamic_cast<CLoginDlg*>(&dialog) != nullptr) {
            Print("login");
            Print("locale-decimal-point " + EnvironmentDecimalPoint());
            Print("mid " + CalcMidPrice("ZZZ/YYY", "1.00000", "1.00000"));
            Print("price " + toViewPrice("%.2f", "1234", false));
            return platform::ui::kIdCancelButton;
        }
        Print("dialog " + dialog.windowTitle().toStdString());
        return platform::ui::kIdCancelButton;
    }
};

class ProbeBoxes final : public platform::ui::MessageBoxRunner {
public:
    int32_t run(const platform::ui::MessageBoxRequest& request) override {
        Print("box " + request.text);
        return platform::ui::kIdOkButton;
    }
};

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (const char* install = std::getenv("KX_PROBE_INSTALL"))
        platform::SetAppPathForTesting(install);
    ProbeUser user;
    platform::ui::ScopedModalRunner useDialogs(user);
    ProbeBoxes boxes;
    platform::ui::ScopedMessageBoxRunner useBoxes(boxes);
    const int code = RunQuorvexZentiq(argc, argv);
    Print("exit " + std::to_string(code));
    return code;
}
