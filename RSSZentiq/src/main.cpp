// RSSZentiq: the spreadsheet add-in's process. LibreOffice Calc reaches it through the RSSZentiq
// extension; it holds the add-in's function bodies and, later, its windows and the channel to the
// trading program. Calc ending, or dropping the connection, leaves it running for the next Calc.
//
//   RSSZentiq [--socket <path>] [--test-control]
//
// --socket: listen there instead of RSSZentiq.sock in the user's private IPC folder.
// --test-control: also read commands from standard input, one per line, so a test can drive what
//   the process publishes and writes: "publish <topic> <number>", "write <sheet> <cell> <rows>
//   <columns>" (a block of numbers row*1000+column from the cell). Every message from Calc is then
//   printed on standard output as "calc <json>", every probe order as "order <symbol>". The end of
//   standard input ends the process, so a test that dies leaves nothing behind.

#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "calc/CalcSheetHost.h"
#include "platform/core/NumericLocale.h"
#include "selfcheck/SelfCheckFunctions.h"

namespace {

void Print(const std::string& line) {
    std::cout << line << std::endl;  // a line at a time: a test reads as it goes
}

void RunTestCommand(const std::string& line, platform::sheet::SheetHost& host) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "publish") {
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
        if (start && rows > 0 && columns > 0 && rows <= 100000 && columns <= 1000) {
            start->sheet = sheet;
            std::vector<std::vector<platform::sheet::CellValue>> block(static_cast<size_t>(rows));
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < columns; ++c) {
                    block[static_cast<size_t>(r)].push_back(
                        platform::sheet::CellValue::Number(r * 1000.0 + c));
                }
            }
            host.deferWrite(platform::sheet::CellWrite::Block(*start, std::move(block)));
        }
    }
    Print("done " + command);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    platform::UseDotDecimalNumbers();
    std::string socketPath;
    bool testControl = false;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == "--socket" && i + 1 < args.size()) {
            socketPath = args[++i].toStdString();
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
    rss::selfcheck::RegisterSelfCheckFunctions(host, [testControl](const std::string& line) {
        if (testControl) {
            Print(line);
        }
    });
    if (testControl) {
        host.setTrace([](const std::string& line) { Print("calc " + line); });
    }
    if (!host.listen(socketPath, &error)) {
        std::cerr << "RSSZentiq: " << error << "\n";
        return 1;
    }

    std::unique_ptr<QSocketNotifier> input;
    std::string pending;
    if (testControl) {
        input = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(input.get(), &QSocketNotifier::activated, &app, [&] {
            char buffer[4096];
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0) {
                app.quit();  // the test has ended (or died): so does its process
                return;
            }
            pending.append(buffer, static_cast<size_t>(got));
            for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
                RunTestCommand(pending.substr(0, end), host);
                pending.erase(0, end + 1);
            }
            if (pending.size() > 65536) {
                pending.clear();
            }
        });
    }
    Print("listening " + socketPath);
    return app.exec();
}
