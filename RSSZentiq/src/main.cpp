// RSSZentiq: the spreadsheet add-in's process. LibreOffice Calc reaches it through the RSSZentiq
// extension; it holds the add-in's application object (its function bodies, toolbar commands,
// windows and the channel to the trading program). Starting is the add-in's open step: without
// the program it opens as 未接続 and connects when the user presses the connection button. It
// ends by itself when it serves neither Calc nor the program (app/AddinLifetime.h): at once when
// the program goes while no Calc is linked, else after the idle limit without either.
//
//   RSSZentiq [--socket <path>] [--idle-limit <seconds>] [--test-control]
//
// --socket: listen there instead of RSSZentiq.sock in the user's private IPC folder.
// --idle-limit: how long it waits for a Calc while it is not connected (default 300).
// --test-control: a test drives the process through standard input, one command per line:
//   "publish <topic> <number>", "write <sheet> <cell> <rows> <columns> [texts|mixed]" (a block
//   of numbers row*1000+column from the cell, into the document last heard of; with "texts" the
//   texts "t<row>.<column>" instead, with "mixed" texts in the odd columns), "answer <n>" (the
//   result of the window or message box that waits), "state" (prints "state <command> <0|1>..." of
//   the three state buttons), "held" (prints "held account <login> products <n> orders <n>
//   positions <n> relays <n>" of what the process keeps of the program's data), "frame" (prints
//   "frame <window>", the X11 frame window Calc reports, 0 for none), "formulas <sheet> <cell>
//   <function>..." (one formula per function from the cell rightwards, in one request; prints
//   "formulas taken 0|1"), "tick" (every running automatic-refresh timer ticks at once; prints
//   "tick <timers> asked <requests sent>"), "calculation manual|automatic" (the calculation
//   held or let go, as around a table's writes), "stall <ms>" (the UI thread busy that long,
//   reading nothing from Calc), and the function chooser's "choose", "type",
//   "press", "describe" and "picture" (input/ChooserControl.h). The host's self-check functions
//   are registered; every message from Calc is printed on standard output as "calc <json>", every
//   probe order as "order <symbol>", every window as "window <screen>" and every message box as
//   "message <text>" (both then wait for "answer"). The end of standard input ends the process, so
//   a test that dies leaves nothing behind.
//   Under test control with KX_RENDER_DIR set, each window is also saved there as a PNG picture.

#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "RSSZentiq/core/AddinText.h"
#include "RSSZentiq/core/LiveCalls.h"
#include "app/AddinLifetime.h"
#include "app/AddinWindows.h"
#include "app/CVOSRSSApp.h"
#include "app/InquiryFunctions.h"
#include "app/LiveFeed.h"
#include "app/LiveFunctions.h"
#include "app/OrderFunctions.h"
#include "app/ProgramChannel.h"
#include "app/RefreshFunction.h"
#include "app/ReplyOutput.h"
#include "calc/CalcSheetHost.h"
#include "input/ChooserControl.h"
#include "input/FunctionChooser.h"
#include "platform/core/AppPath.h"
#include "platform/core/IpcWindowChannel.h"
#include "platform/core/NumericLocale.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/MessageBox.h"
#include "selfcheck/SelfCheckFunctions.h"

namespace {

void Print(const std::string& line) {
    std::cout << line << std::endl;  // a line at a time: a test reads as it goes
}

// The channel of a process that cannot reach the user's IPC folder: the program is never found.
class NoProgramChannel final : public rss::AddinChannel {
public:
    bool OpenChannel() override { return false; }
    void CloseChannel() override {}
    bool IsRequestAreaOpen() const override { return false; }
    void SendConnectRequests() override {}
};

// Message boxes under test control: printed, answered from standard input.
class TestControlMessageBoxes final : public platform::ui::MessageBoxRunner {
public:
    explicit TestControlMessageBoxes(rss::TestControlWindows& windows) : windows_(windows) {}
    int32_t run(const platform::ui::MessageBoxRequest& request) override {
        std::string text = request.text;
        for (char& c : text) {
            c = c == '\n' ? ' ' : c;
        }
        // The box waits as a window does; "answer" closes it with the button's id.
        return windows_.waitFor("message " + text);
    }

private:
    rss::TestControlWindows& windows_;
};

// "held": what the process keeps of the program's data.
std::string Held(rss::ProgramChannel* program) {
    if (program == nullptr) {
        return "held none";
    }
    rss::CCommWnd& window = program->window();
    return "held account " + window.LoginId() + " products " +
           std::to_string(program->master().GetAllCurrencyInfo().size()) + " orders " +
           std::to_string(window.Orders().size()) + " positions " +
           std::to_string(window.Positions().size()) + " relays " +
           std::to_string(window.RelayOrders().size());
}

void RunTestCommand(const std::string& line, rss::calc::CalcSheetHost& host,
                    rss::TestControlWindows& windows, rss::input::ChooserControl& chooser,
                    const rss::CVOSRSSApp& app, rss::ProgramChannel* program) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (chooser.command(line)) {
        // carried out on the chooser's window shown last
    } else if (command == "publish") {
        std::string topic;
        double value = 0;
        if (words >> topic >> value) {
            host.publishTopic(topic, platform::sheet::CellValue::Number(value));
        }
    } else if (command == "write") {
        std::string sheet, cell;
        int rows = 0, columns = 0;
        auto start = (words >> sheet >> cell >> rows >> columns) ? platform::sheet::ParseA1(cell)
                                                                 : std::nullopt;
        std::string kind;
        words >> kind;
        if (start && rows > 0 && columns > 0 && rows <= 100000 && columns <= 1000) {
            start->sheet = sheet;
            start->document = host.currentDocument();
            std::vector<std::vector<platform::sheet::CellValue>> block(static_cast<size_t>(rows));
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < columns; ++c) {
                    const bool text = kind == "texts" || (kind == "mixed" && c % 2 == 1);
                    block[static_cast<size_t>(r)].push_back(
                        text ? platform::sheet::CellValue::Text("t" + std::to_string(r) + "." +
                                                                std::to_string(c))
                             : platform::sheet::CellValue::Number(r * 1000.0 + c));
                }
            }
            host.deferWrite(platform::sheet::CellWrite::Block(*start, std::move(block)));
        }
    } else if (command == "formula") {
        // The chooser's write: function("USD/""JPY", 'My sheet'!B1) into the cell, and whether
        // Calc took it.
        std::string sheet, cell, function;
        auto target =
            (words >> sheet >> cell >> function) ? platform::sheet::ParseA1(cell) : std::nullopt;
        if (target) {
            target->sheet = sheet;
            target->document = host.currentDocument();
            const platform::sheet::FunctionCall call{
                function,
                {platform::sheet::CallArgument::Literal("USD/\"JPY"),
                 *platform::sheet::ParseReferenceText("'My sheet'!B1")}};
            Print(std::string("formula taken ") +
                  (host.writeFormulaNow(*target, call) ? "1" : "0"));
        }
    } else if (command == "formulas") {
        // The chooser's many formulas in one request: each function named, from the cell
        // rightwards, as function("USD/""JPY", 'My sheet'!$B$1); all taken or none.
        std::string sheet, cell, function;
        auto target = (words >> sheet >> cell) ? platform::sheet::ParseA1(cell) : std::nullopt;
        if (target) {
            target->sheet = sheet;
            target->document = host.currentDocument();
            platform::sheet::CallArgument item =
                *platform::sheet::ParseReferenceText("'My sheet'!B1");
            item.absoluteColumn = true;
            item.absoluteRow = true;
            std::vector<platform::sheet::FormulaEntry> entries;
            while (words >> function) {
                entries.push_back(
                    {*target,
                     {function, {platform::sheet::CallArgument::Literal("USD/\"JPY"), item}}});
                ++target->column;
            }
            Print(std::string("formulas taken ") + (host.writeFormulasNow(entries) ? "1" : "0"));
        }
    } else if (command == "select") {
        std::string sheet, range;
        if (words >> sheet >> range) {
            auto parsed = platform::sheet::ParseReferenceText(range);
            bool done = false;
            if (parsed) {
                platform::sheet::RangeRef target = parsed->reference;
                target.first.sheet = sheet;
                target.first.document = host.currentDocument();
                done = host.selectRange(target);
            }
            Print(std::string("select ") + (done ? "1" : "0"));
        }
    } else if (command == "selection") {
        auto range = host.selection(host.currentDocument());
        Print("selection " + (range
                                  ? range->first.sheet + " " + platform::sheet::FormatRange(*range)
                                  : std::string("none")));
    } else if (command == "watch") {
        std::string on;
        words >> on;
        if (on == "on") {
            host.watchSelection([](const platform::sheet::RangeRef& range) {
                Print("selected " + range.first.sheet + " " + platform::sheet::FormatRange(range));
            });
        } else {
            host.watchSelection(nullptr);
        }
    } else if (command == "answer") {
        int result = 0;
        if (words >> result) {
            windows.answer(result);
        }
    } else if (command == "state") {
        Print(std::string("state ConnectionStatus ") + (app.connected() ? "1" : "0") +
              " SetOrderEnable " + (app.orderEnable() ? "1" : "0") + " MessageShowOnOff " +
              (app.messageShow() ? "1" : "0"));
    } else if (command == "held") {
        Print(Held(program));
    } else if (command == "frame") {
        Print("frame " + std::to_string(host.frameWindow()));
    } else if (command == "shown") {
        // The active sheet of the document's view (the one last heard of unless named), which
        // the automatic refresh asks before each request.
        std::string document;
        if (!(words >> document)) {
            document = host.currentDocument();
        }
        const std::optional<std::string> sheet = host.shownSheet(document);
        Print("shown " + sheet.value_or("none"));
    } else if (command == "stall") {
        // The UI thread busy for the given milliseconds (at most 10 s), as when it waits for
        // something: nothing from Calc is read meanwhile.
        int ms = 0;
        words >> ms;
        Print("stalling");
        std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp(ms, 0, 10000)));
    } else if (command == "calculation") {
        std::string mode;
        words >> mode;
        host.setCalculationMode(mode == "manual" ? platform::sheet::CalculationMode::Manual
                                                 : platform::sheet::CalculationMode::Automatic);
    } else if (command == "tick") {
        // Every running automatic-refresh timer ticks now, as its window timer would.
        std::size_t ticked = 0;
        uint32_t asked = 0;
        if (program != nullptr && program->replies() != nullptr) {
            rss::AutoRefresh& refresh = program->replies()->Auto();
            const uint32_t before = refresh.RequestsAgain();
            for (const std::uintptr_t timer : refresh.RunningTimers()) {
                program->OnTimer(timer);
                ++ticked;
            }
            asked = refresh.RequestsAgain() - before;
        }
        Print("tick " + std::to_string(ticked) + " asked " + std::to_string(asked));
    }
    Print("done " + command);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Its windows (the chooser, a confirmation) come and go over Calc; the process ends when it
    // serves neither Calc nor the program (AddinLifetime), never because its last window closed.
    application.setQuitOnLastWindowClosed(false);
    platform::UseDotDecimalNumbers();
    std::string socketPath;
    bool testControl = false;
    std::chrono::milliseconds idleLimit = rss::AddinLifetime::kDefaultIdleLimit;
    const QStringList args = application.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == "--socket" && i + 1 < args.size()) {
            socketPath = args[++i].toStdString();
        } else if (args[i] == "--idle-limit" && i + 1 < args.size()) {
            bool number = false;
            const int seconds = args[++i].toInt(&number);
            if (!number || seconds < 1) {
                std::cerr << "RSSZentiq: --idle-limit takes a number of seconds\n";
                return 2;
            }
            idleLimit = std::chrono::seconds(seconds);
        } else if (args[i] == "--test-control") {
            testControl = true;
        } else {
            std::cerr << "RSSZentiq: unknown argument " << args[i].toStdString() << "\n";
            return 2;
        }
    }
    std::string error;
    if (socketPath.empty()) {
        socketPath = rss::calc::CalcLink::DefaultSocketPath(&error);
        if (socketPath.empty()) {
            std::cerr << "RSSZentiq: " << error << "\n";
            return 1;
        }
    }

    rss::calc::CalcSheetHost host;
    // The program's channel: its windows' messages arrive through the user's IPC folder.
    platform::QtMessagePump pump;
    platform::IpcError ipcError;
    std::unique_ptr<platform::IpcWindowChannel> ipc = platform::IpcWindowChannel::Open(&ipcError);
    // The windows take the master data and the account's netting from the program's channel,
    // made below.
    std::unique_ptr<rss::ProgramChannel> program;
    const rss::WindowSources sources{
        [&program]() -> const rss::CMasterManager* {
            return program ? &program->master() : nullptr;
        },
        [&program] { return program && program->window().IsAutoNetting(); },
        [&host] { return host.frameWindow(); }};
    rss::TestControlWindows controlledWindows(Print);
    controlledWindows.setSources(sources);
    rss::DialogWindows dialogWindows(sources);
    TestControlMessageBoxes controlledBoxes(controlledWindows);
    std::optional<platform::ui::ScopedMessageBoxRunner> boxes;
    if (testControl) {
        if (const char* pictures = std::getenv("KX_RENDER_DIR")) {
            controlledWindows.setPictureFolder(pictures);
        }
        boxes.emplace(controlledBoxes);
        rss::selfcheck::RegisterSelfCheckFunctions(host, Print);
        host.setTrace([](const std::string& line) { Print("calc " + line); });
    }
    if (!host.listen(socketPath, &error)) {
        std::cerr << "RSSZentiq: " << error << "\n";
        return 1;
    }

    NoProgramChannel noProgram;
    if (ipc) {
        program = std::make_unique<rss::ProgramChannel>(*ipc);
    } else {
        std::cerr << "RSSZentiq: the program cannot be reached: " << ipcError.text << "\n";
    }
    rss::AddinChannel& channel = program ? static_cast<rss::AddinChannel&>(*program) : noProgram;
    // The toolbar's 関数入力 runs the function chooser over the document whose toolbar ran it.
    rss::input::ChooserWindows chooserWindows(dialogWindows, [&host, &program] {
        rss::input::RunFunctionChooser(host, program ? &program->master() : nullptr,
                                       rss::GetAddInPath(), host.frameWindow());
    });
    rss::AddinWindows& windows =
        testControl ? static_cast<rss::AddinWindows&>(controlledWindows) : chooserWindows;
    // Under test control the chooser's windows are driven from standard input.
    rss::input::ChooserControl chooserControl(Print);
    controlledWindows.setChooser([&] {
        platform::ui::ScopedModalRunner driven(chooserControl);
        rss::input::RunFunctionChooser(host, program ? &program->master() : nullptr,
                                       rss::GetAddInPath(), host.frameWindow());
    });
    rss::CVOSRSSApp app(host, windows, channel, {rss::GetAddInPath(), {}});
    rss::AddinLifetime lifetime(
        {[&host] { return host.link().connectionCount() > 0; }, [&app] { return app.connected(); },
         [&] {
             if (testControl) {
                 Print("ending");
             }
             controlledWindows.inputEnded();  // a window that waits for its answer lets go
             chooserControl.inputEnded();
             application.quit();
         }},
        idleLimit);
    if (program) {
        // The closing notice arrives inside the channel window's message; the disconnect runs
        // after it.
        program->setBrokerClosed([&app, &lifetime] {
            QTimer::singleShot(0, [&app, &lifetime] {
                app.OnBrokerClosed();
                lifetime.ProgramGone();
            });
        });
    }
    if (program) {
        rss::SetInquiryBodies(app, host, *program);
        rss::SetLiveBodies(app, host, *program);
        rss::SetRefreshBody(app, *program);
        rss::SetOrderBodies(
            app, host, *program,
            {[](const std::string& text) {
                 platform::ui::ShowMessageBox(nullptr, text, "", platform::ui::kMessageBoxOk);
             },
             [](const std::string& text) {
                 return platform::ui::ShowMessageBox(nullptr, text, "",
                                                     platform::ui::kMessageBoxYesNo |
                                                         platform::ui::kMessageBoxIconQuestion) ==
                        platform::ui::kIdYes;
             },
             [&windows](const std::string& screen, const rss::ScreenLinkItems& items) {
                 return windows.OpenScreenDialog(screen, items);
             }});
    }
    if (!app.OnAddInOpen()) {
        std::cerr << "RSSZentiq: the function table did not register\n";
        return 1;
    }
    host.link().setLinksChanged([&lifetime] { lifetime.Changed(); });
    lifetime.Changed();
    // A key whose last live cell has gone lets go of its prices for the market values.
    rss::LiveFeed liveFeed(host, app.topics(), [&program](const std::string& keyText) {
        if (program) {
            rss::ReleaseLiveKey(program->window(), keyText);
        }
    });
    auto disconnectLater = [&app, &lifetime] {
        QTimer::singleShot(0, [&app, &lifetime] {
            app.OnBrokerClosed();
            lifetime.Changed();
        });
    };
    rss::ReplyOutput replyOutput(host, liveFeed, app.topics(),
                                 {disconnectLater, [&app] { app.Refresh(); }});
    if (program) {
        program->attachReplies(
            app.dictionary(), replyOutput,
            {[&app] { return app.messageShow(); },
             // Shown once the answer's handling has returned: a box waiting for the user inside
             // it held back the channel's later records, the program's closing notice among
             // them, so a process whose program ended kept running behind the box.
             [&application](const std::string& text) {
                 QTimer::singleShot(1, &application, [text] {
                     platform::ui::ShowMessageBox(nullptr, text, "", platform::ui::kMessageBoxOk);
                 });
             },
             [&windows](const std::string& screen, const rss::ScreenLinkItems& items) {
                 return windows.OpenScreenDialog(screen, items);
             },
             disconnectLater});
    }

    std::unique_ptr<QSocketNotifier> input;
    std::string pending;
    if (testControl) {
        input = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(input.get(), &QSocketNotifier::activated, &application, [&] {
            char buffer[4096];
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0) {
                input->setEnabled(false);
                controlledWindows.inputEnded();
                chooserControl.inputEnded();
                application.quit();  // the test has ended (or died): so does its process
                return;
            }
            pending.append(buffer, static_cast<size_t>(got));
            for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                RunTestCommand(line, host, controlledWindows, chooserControl, app, program.get());
            }
            if (pending.size() > 65536) {
                pending.clear();
            }
        });
    }
    Print("listening " + socketPath);
    const int result = application.exec();
    app.ExitInstance();
    return result;
}
