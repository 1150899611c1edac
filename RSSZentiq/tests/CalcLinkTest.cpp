#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include "RSSZentiq/core/CallerTasks.h"
#include "app/LiveFeed.h"
#include "app/ReplyOutput.h"
#include "calc/CalcSheetHost.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <map>

#include "kxtest/CpuTime.h"
#include "kxtest/FunctionRef.h"
#include "kxtest/TempDir.h"

namespace rss::calc {
namespace {

using platform::sheet::Argument;
using platform::sheet::ArgumentKind;
using platform::sheet::CellValue;

QJsonObject Json(const char* text) {
    return QJsonDocument::fromJson(text).object();
}

// The Qt event loop of these tests, run until a condition holds or a deadline passes.
class Loop {
public:
    Loop() {
        if (QCoreApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "RSSZentiq-tests";
            static char* argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
    }
    bool runUntil(kxtest::FunctionRef<bool()> done, int deadlineMs = 10000) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > deadlineMs) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }
};

std::string Show(const Argument& argument) {
    switch (argument.kind) {
        case Argument::Kind::Missing:
            return "missing";
        case Argument::Kind::Text:
            return "text:" + argument.text;
        case Argument::Kind::Number:
            return "number:" + CellValue::Number(argument.number).asText();
        case Argument::Kind::Date:
            return "date:" + CellValue::Number(argument.number).asText();
        case Argument::Kind::Reference:
            return "ref:" + argument.reference.first.sheet + "!" +
                   platform::sheet::FormatRange(argument.reference) + "=" + argument.value.asText();
        case Argument::Kind::Value:
            return "value:" + argument.value.asText();
        case Argument::Kind::Table: {
            std::string text = "table:";
            for (const auto& row : argument.rows) {
                for (const auto& cell : row) {
                    text += cell + ";";
                }
                text += "/";
            }
            return text;
        }
    }
    return "?";
}

TEST(CalcWireTest, ArgumentsConvertAsTheFunctionDeclaresThem) {
    struct Case {
        const char* wire;
        ArgumentKind kind;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"kind":"text","value":"USD/JPY"})", ArgumentKind::Text, "text:USD/JPY"},
        {R"({"kind":"number","value":100})", ArgumentKind::Text, "text:100"},
        {R"({"kind":"text","value":"12.5"})", ArgumentKind::Number, "number:12.5"},
        {R"({"kind":"text","value":"abc"})", ArgumentKind::Number, "value:abc"},
        {R"({"kind":"number","value":45000})", ArgumentKind::Date, "date:45000"},
        {R"({"kind":"missing"})", ArgumentKind::Text, "missing"},
        {R"({})", ArgumentKind::Reference, "missing"},
        {R"({"kind":"reference","sheet":"Sheet1","address":"$B$2:$C$3",)"
         R"("value":{"kind":"number","value":1}})",
         ArgumentKind::Reference, "ref:Sheet1!$B$2:$C$3=1"},
        // A reference whose address does not read is taken as its value.
        {R"({"kind":"reference","sheet":"S","address":"B0","value":{"kind":"text","value":"x"}})",
         ArgumentKind::Reference, "value:x"},
        {R"({"kind":"number","value":3})", ArgumentKind::Reference, "value:3"},
        {R"({"kind":"table","rows":[["a","b"],["c",""]]})", ArgumentKind::Table, "table:a;b;/c;;/"},
        {R"({"kind":"text","value":"one"})", ArgumentKind::Table, "table:one;/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Show(ArgumentFromWire(Json(c.wire), c.kind)), c.expected) << c.wire;
    }
}

// A Calc stand-in on the process's socket: sends lines, collects what comes back.
class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(host.listen(socketPath, &error)) << error;
        host.registerFunction({"TWICE", {ArgumentKind::Number}}, [](const auto& call) {
            return CellValue::Number(call.arguments[0].number * 2);
        });
        host.registerFunction({"LIVE", {ArgumentKind::Text}}, [this](const auto& call) {
            return host.listenTopic(call.arguments[0].text);
        });
        host.setTopicHandlers({[this](const std::string& t) { topics.push_back("+" + t); },
                               [this](const std::string& t) { topics.push_back("-" + t); }});
        connect(calc);
    }

    void connect(QLocalSocket& socket) {
        socket.connectToServer(QString::fromStdString(socketPath));
        ASSERT_TRUE(loop.runUntil([&] {
            return socket.state() == QLocalSocket::ConnectedState &&
                   host.link().connectionCount() > 0;
        }));
    }

    void send(QLocalSocket& socket, const QByteArray& line) {
        socket.write(line);
        socket.flush();
    }

    QJsonObject receive(QLocalSocket& socket) {
        if (!loop.runUntil([&] { return socket.canReadLine(); })) {
            return {};
        }
        return QJsonDocument::fromJson(socket.readLine()).object();
    }

    Loop loop;
    kxtest::TempDir folder;
    std::string socketPath = folder.file("RSSZentiq.sock");
    CalcSheetHost host;
    QLocalSocket calc;
    std::vector<std::string> topics;
};

TEST_F(LinkTest, ACallIsAnsweredWithTheBodysValue) {
    send(calc, R"({"op":"call","id":7,"function":"twice","args":[{"kind":"number","value":21}]})"
               "\n");
    const QJsonObject answer = receive(calc);
    EXPECT_EQ(answer.value("reply").toInt(), 7);
    EXPECT_EQ(answer.value("value").toObject().value("value").toDouble(), 42);
    send(calc, R"({"op":"call","id":8,"function":"NOSUCH","args":[]})"
               "\n");
    EXPECT_EQ(receive(calc).value("value").toObject().value("value").toString(), "#NAME?");
}

TEST_F(LinkTest, LiveResultsFollowTheirTopicUntilTheLastLetsGo) {
    const QByteArray key = R"([\"LIVE\", {\"kind\": \"text\", \"value\": \"USDJPY\"}])";
    send(calc, R"({"op":"subscribe","id":1,"topic":")" + key + "\"}\n");
    EXPECT_EQ(receive(calc).value("value").toObject().value("value").toString(), "#N/A");
    EXPECT_EQ(topics, (std::vector<std::string>{"+USDJPY"}));
    for (double price : {150.25, 150.5, 150.75}) {
        host.publishTopic("USDJPY", CellValue::Number(price));
        const QJsonObject update = receive(calc);
        EXPECT_EQ(update.value("op").toString(), "update");
        EXPECT_EQ(update.value("value").toObject().value("value").toDouble(), price);
    }
    send(calc, R"({"op":"unsubscribe","topic":")" + key + "\"}\n");
    ASSERT_TRUE(loop.runUntil([&] { return topics.size() == 2; }));
    EXPECT_EQ(topics.back(), "-USDJPY");
}

// Calc does not wait for a subscription's answer: it applies the answer and the updates in the
// order they come, so a value the first listener publishes at once (a price the process holds)
// comes after the answer, never before it, where the answer's older value would replace it.
TEST_F(LinkTest, ASubscriptionsAnswerComesBeforeTheValuesPublishedForIt) {
    host.setTopicHandlers(
        {[this](const std::string& t) { host.publishTopic(t, CellValue::Number(151.5)); }, {}});
    send(calc, R"({"op":"subscribe","id":1,"topic":"[\"LIVE\",{\"kind\":\"text\",)"
               R"(\"value\":\"USDJPY\"}]"})"
               "\n");
    const QJsonObject first = receive(calc);
    const QJsonObject second = receive(calc);
    EXPECT_EQ(first.value("reply").toInt(), 1);
    EXPECT_EQ(first.value("value").toObject().value("value").toString(), "#N/A");
    EXPECT_EQ(second.value("op").toString(), "update");
    EXPECT_EQ(second.value("value").toObject().value("value").toDouble(), 151.5);
}

// A Calc that goes away lets go of its live results, as if each had been unsubscribed.
TEST_F(LinkTest, ALostCalcLetsGoOfItsTopics) {
    send(calc,
         "{\"op\":\"subscribe\",\"id\":1,\"topic\":\"[\\\"LIVE\\\", {\\\"kind\\\": "
         "\\\"text\\\", \\\"value\\\": \\\"EURUSD\\\"}]\"}\n");
    receive(calc);
    calc.abort();
    ASSERT_TRUE(loop.runUntil([&] { return topics.size() == 2; }));
    EXPECT_EQ(topics, (std::vector<std::string>{"+EURUSD", "-EURUSD"}));
}

// The process's resident memory in bytes.
size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// A Calc that stops reading while the process publishes to its 10,000 live results of one topic:
// once the output it has not taken passes the bound, nothing more is written to it and it is
// dropped from the event loop, never inside the walk over the topic's results that its drop
// lets go of (which crashed the process). Memory stays within the bound, the topic is let go of
// once, and the next Calc is served.
TEST_F(LinkTest, ACalcThatStopsReadingIsDroppedWithinTheBound) {
    int subscribed = 0;
    host.registerFunction({"LIVEOF", {ArgumentKind::Text, ArgumentKind::Number}},
                          [&](const auto& call) {
                              ++subscribed;
                              return host.listenTopic(call.arguments[0].text);
                          });
    calc.abort();  // the stand-in below is the only Calc
    ASSERT_TRUE(loop.runUntil([&] { return host.link().connectionCount() == 0; }));

    const int stalled = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(stalled, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::connect(stalled, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    constexpr int kKeys = 10000;
    std::string lines;
    for (int i = 0; i < kKeys; ++i) {
        lines += R"({"op":"subscribe","id":)" + std::to_string(i) +
                 R"(,"topic":"[\"LIVEOF\",{\"kind\":\"text\",\"value\":\"USDJPY\"},)"
                 R"({\"kind\":\"number\",\"value\":)" +
                 std::to_string(i) + "}]\"}\n";
    }
    // Written as the process takes it (it reads on this thread's event loop); never read.
    size_t written = 0;
    ASSERT_TRUE(loop.runUntil([&] {
        if (written < lines.size()) {
            const ssize_t n = ::write(stalled, lines.data() + written, lines.size() - written);
            written += n > 0 ? static_cast<size_t>(n) : 0;
        }
        return subscribed == kKeys;
    })) << subscribed;
    ASSERT_EQ(topics, (std::vector<std::string>{"+USDJPY"}));

    // Each publish is 10,000 updates of about 1.3 MB, far past the bound within 200 rounds.
    const size_t before = ResidentBytes();
    size_t most = before;
    int rounds = 0;
    for (; rounds < 200 && host.link().connectionCount() > 0; ++rounds) {
        host.publishTopic("USDJPY", CellValue::Number(150 + rounds / 1000.0));
        most = std::max(most, ResidentBytes());
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(host.link().connectionCount(), 0) << "still linked after " << rounds << " rounds";
    EXPECT_LT(rounds, 120);
    EXPECT_LT(most - before, static_cast<size_t>(3 * CalcLink::kMaxPendingOutput))
        << (most - before) / 1000000 << " MB";
    EXPECT_EQ(topics, (std::vector<std::string>{"+USDJPY", "-USDJPY"}));
    ::close(stalled);

    QLocalSocket next;
    connect(next);
    send(next, R"({"op":"call","id":5,"function":"TWICE","args":[{"kind":"number","value":2}]})"
               "\n");
    EXPECT_EQ(receive(next).value("value").toObject().value("value").toDouble(), 4);
}

// What Calc sends while the process waits for its answer waits too (a call Calc does not wait
// for); a Calc that sends more than the bound meanwhile, instead of answering, is dropped and the
// wait ends with it, rather than the process holding everything it sends until the time-out.
TEST_F(LinkTest, MessagesHeldWhileARequestWaitsAreBounded) {
    const QByteArray line = R"({"op":"call","function":"TWICE","args":[{"kind":"text","value":")" +
                            QByteArray(CalcLink::kMaxLine - 100, 'x') + "\"}]}\n";
    for (qint64 sent = 0; sent <= CalcLink::kMaxPendingBytes; sent += line.size()) {
        calc.write(line);
    }
    calc.flush();
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(host.readCell({"Sheet1", 0, 0}).has_value());
    EXPECT_LT(clock.elapsed(), CalcSheetHost::kRequestTimeoutMs / 2);
    EXPECT_TRUE(loop.runUntil([&] { return host.link().connectionCount() == 0; }));
}

// Calc is a peer we do not trust for sizes or format: a line past the limit, or one that is not
// a JSON object, ends that connection, and the process goes on serving others.
TEST_F(LinkTest, AnOverlongOrMalformedLineEndsThatConnectionOnly) {
    const QByteArray cases[] = {
        QByteArray(CalcLink::kMaxLine + 10, 'x'),
        QByteArray("not json\n"),
        QByteArray("[1,2,3]\n"),
    };
    for (const QByteArray& bad : cases) {
        QLocalSocket rogue;
        connect(rogue);
        send(rogue, bad);
        EXPECT_TRUE(loop.runUntil([&] { return rogue.state() == QLocalSocket::UnconnectedState; }))
            << bad.left(20).toStdString();
    }
    send(calc, R"({"op":"call","id":3,"function":"TWICE","args":[{"kind":"number","value":1}]})"
               "\n");
    EXPECT_EQ(receive(calc).value("reply").toInt(), 3);
}

// Every call of Calc's comes as one line: reading it costs what the line holds, not the line
// limit (a read that set the limit's megabyte aside for each line took about 0.5 ms a line, on
// the way of every order a cell places).
TEST_F(LinkTest, ALineCostsItsOwnSizeToRead) {
    constexpr int kCalls = 200;
    QByteArray lines;
    for (int i = 0; i < kCalls; ++i) {
        lines += R"({"op":"call","id":)" + QByteArray::number(i) +
                 R"(,"function":"TWICE","args":[{"kind":"number","value":1}]})"
                 "\n";
    }
    int answered = 0;
    bool all = false;
    const auto cpu = kxtest::ThreadCpuTimeOf([&] {
        send(calc, lines);
        all = loop.runUntil([&] {
            while (calc.canReadLine()) {
                answered += calc.readLine().contains("\"reply\"") ? 1 : 0;
            }
            return answered == kCalls;
        });
    });
    ASSERT_TRUE(all) << answered << " of " << kCalls << " answered";
    EXPECT_LT(cpu, std::chrono::milliseconds(50))
        << std::chrono::duration_cast<std::chrono::microseconds>(cpu).count() / kCalls
        << " us a call";
}

TEST_F(LinkTest, ASecondProcessOnTheSameSocketIsRefused) {
    CalcSheetHost second;
    std::string error;
    EXPECT_FALSE(second.listen(socketPath, &error));
    EXPECT_NE(error.find("already listens"), std::string::npos) << error;
}

TEST_F(LinkTest, CommandsAndDeferredWritesTravel) {
    bool refreshed = false;
    host.registerCommand("Refresh", [&] { refreshed = true; });
    send(calc, R"({"op":"command","id":4,"name":"Refresh","document":"9"})"
               "\n");
    EXPECT_EQ(receive(calc).value("reply").toInt(), 4);
    EXPECT_TRUE(refreshed);
    host.deferWrite(platform::sheet::CellWrite::Block(
        {"Sheet1", 2, 4, "9"},
        {{CellValue::Number(1), CellValue::Text("a")}, {CellValue::Empty()}}));
    const QJsonObject write = receive(calc);
    EXPECT_EQ(write.value("op").toString(), "write");
    EXPECT_EQ(write.value("document").toString(), "9");
    EXPECT_EQ(write.value("address").toString(), "$C$5");
    EXPECT_EQ(QJsonDocument(write.value("rows").toArray()).toJson(QJsonDocument::Compact),
              R"([[1,"a"],[""]])");
}

// Two documents: a write goes to the document its cell names, not to the one heard of last; a
// document that closed gets nothing, nor does a write that names no document.
TEST_F(LinkTest, AWriteGoesToItsOwnDocumentAndNeverToAClosedOne) {
    auto writeTo = [&](const std::string& document, int row) {
        host.deferWrite(platform::sheet::CellWrite::Value({"Sheet1", 0, row, document},
                                                          CellValue::Number(row)));
    };
    std::vector<std::string> seen;
    host.setEventHandler(
        [&](const platform::sheet::SheetEvent& event) { seen.push_back(event.document); });
    send(calc, R"({"op":"event","name":"WorkbookOpen","document":"4"})"
               "\n"
               R"({"op":"event","name":"WorkbookOpen","document":"5"})"
               "\n"
               R"({"op":"event","name":"SheetActivate","document":"5","sheet":"Sheet1"})"
               "\n");
    ASSERT_TRUE(loop.runUntil([&] { return seen.size() == 3; }));
    writeTo("4", 1);
    QJsonObject write = receive(calc);
    EXPECT_EQ(write.value("document").toString(), "4");
    EXPECT_EQ(write.value("address").toString(), "$A$2");

    send(calc, R"({"op":"event","name":"WorkbookBeforeClose","document":"4"})"
               "\n");
    ASSERT_TRUE(loop.runUntil([&] { return seen.size() == 4; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"4", "5", "5", "4"}));
    writeTo("4", 2);
    writeTo("", 3);
    writeTo("5", 4);
    write = receive(calc);  // the first write that travels
    EXPECT_EQ(write.value("document").toString(), "5");
    EXPECT_EQ(write.value("address").toString(), "$A$5");
}

// A state button's state goes to Calc at each change and again when Calc asks for all of them.
TEST_F(LinkTest, CommandStatesArePushedAndResentOnRequest) {
    host.setCommandState("SetOrderEnable", true);
    QJsonObject state = receive(calc);
    EXPECT_EQ(state.value("op").toString(), "state");
    EXPECT_EQ(state.value("command").toString(), "SetOrderEnable");
    EXPECT_TRUE(state.value("checked").toBool());
    host.setCommandState("ConnectionStatus", false);
    receive(calc);
    send(calc, R"({"op":"states"})"
               "\n");
    std::map<QString, bool> states;
    for (int i = 0; i < 2; ++i) {
        state = receive(calc);
        states[state.value("command").toString()] = state.value("checked").toBool();
    }
    EXPECT_EQ(states,
              (std::map<QString, bool>{{"ConnectionStatus", false}, {"SetOrderEnable", true}}));
}

// What the process asks of Calc is answered by Calc; an answer that does not come ends the wait
// at the bound; and nothing is asked while Calc itself waits for the process (it could not answer
// and both would stall).
TEST_F(LinkTest, ReadsAreAskedOfCalcWithinABoundAndNeverWhileCalcWaits) {
    send(calc, R"({"op":"event","name":"WorkbookOpen","document":"5"})"
               "\n");
    std::vector<QJsonObject> asked;
    bool answering = true;
    QObject::connect(&calc, &QLocalSocket::readyRead, [&] {
        while (calc.canReadLine()) {
            const QJsonObject request = QJsonDocument::fromJson(calc.readLine()).object();
            asked.push_back(request);
            if (answering && request.value("op") == "read") {
                QJsonObject answer = Json(
                    R"json({"found":true,"value":{"kind":"number","value":7},"formula":"=X()"})json");
                answer.insert("reply", request.value("id"));
                calc.write(QJsonDocument(answer).toJson(QJsonDocument::Compact) + "\n");
                calc.flush();
            }
        }
    });
    ASSERT_TRUE(loop.runUntil([&] { return host.link().connectionCount() > 0; }));
    loop.runUntil([] { return false; }, 50);  // the event is handled

    auto contents = host.readCell({"Sheet1", 0, 0});
    ASSERT_TRUE(contents.has_value());
    EXPECT_EQ(contents->formula, "=X()");
    EXPECT_EQ(contents->value, CellValue::Number(7));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].value("document").toString(), "5");
    EXPECT_EQ(asked[0].value("address").toString(), "$A$1");

    answering = false;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(host.readCell({"Sheet1", 0, 0}).has_value());
    EXPECT_GE(clock.elapsed(), CalcSheetHost::kRequestTimeoutMs - 100);
    EXPECT_LT(clock.elapsed(), CalcSheetHost::kRequestTimeoutMs + 5000);

    std::optional<qint64> readTook;
    bool readSomething = true;
    host.registerFunction({"READER", {}}, [&](const auto&) {
        QElapsedTimer inside;
        inside.start();
        readSomething = host.readCell({"Sheet1", 0, 0}).has_value();
        readTook = inside.elapsed();
        return CellValue::Number(1);
    });
    asked.clear();
    answering = true;
    calc.write(R"({"op":"call","id":9,"function":"READER","args":[]})"
               "\n");
    calc.flush();
    ASSERT_TRUE(loop.runUntil([&] { return readTook.has_value(); }));
    EXPECT_FALSE(readSomething);
    EXPECT_LT(*readTook, 1000);
    ASSERT_TRUE(loop.runUntil([&] { return !asked.empty(); }));
    EXPECT_EQ(asked[0].value("reply").toInt(), 9);  // only the call's answer went out

    // A call Calc does not wait for (an order function's) may read: its body runs from the event
    // loop, where Calc's answer can arrive.
    readTook.reset();
    calc.write(R"({"op":"call","function":"READER","args":[]})"
               "\n");
    calc.flush();
    ASSERT_TRUE(loop.runUntil([&] { return readTook.has_value(); },
                              CalcSheetHost::kRequestTimeoutMs + 5000));
    EXPECT_TRUE(readSomething);
}

// Calls Calc does not wait for (the table functions') come in a burst while the first one's body
// waits for Calc's answer; each later body runs after that answer and may ask Calc in turn, so no
// call is lost for want of an answer. A value call meanwhile is still answered at once.
TEST_F(LinkTest, CallsThatComeWhileARequestWaitsAskInTurn) {
    std::vector<QJsonObject> asked;
    QObject::connect(&calc, &QLocalSocket::readyRead, [&] {
        while (calc.canReadLine()) {
            const QJsonObject request = QJsonDocument::fromJson(calc.readLine()).object();
            asked.push_back(request);
            if (request.value("op") == "sheets") {
                QJsonObject answer{{"active", "Sheet1"}, {"current", "5"}};
                answer.insert("reply", request.value("id"));
                calc.write(QJsonDocument(answer).toJson(QJsonDocument::Compact) + "\n");
                calc.flush();
            }
        }
    });
    std::vector<std::string> seen;
    host.registerFunction({"TABLE", {ArgumentKind::Number}}, [&](const auto& call) {
        seen.push_back(CellValue::Number(call.arguments[0].number).asText() + ":" +
                       host.activeSheet());
        return CellValue::Text("TABLE()");
    });
    QByteArray burst;
    for (int i = 1; i <= 4; ++i) {
        burst +=
            R"({"op":"call","document":"5","function":"TABLE","args":[{"kind":"number","value":)" +
            QByteArray::number(i) + "}]}\n";
        if (i == 2) {
            burst +=
                R"({"op":"call","id":30,"function":"TWICE","args":[{"kind":"number","value":4}]})"
                "\n";
        }
    }
    send(calc, burst);
    ASSERT_TRUE(loop.runUntil([&] { return seen.size() == 4; })) << seen.size();
    EXPECT_EQ(seen, (std::vector<std::string>{"1:Sheet1", "2:Sheet1", "3:Sheet1", "4:Sheet1"}));
    int sheetsAsked = 0;
    for (const QJsonObject& message : asked) {
        sheetsAsked += message.value("op") == "sheets" ? 1 : 0;
        if (message.value("reply").toInt() == 30) {
            EXPECT_EQ(message.value("value").toObject().value("value").toDouble(), 8);
        }
    }
    EXPECT_EQ(sheetsAsked, 4);
}

// Something the event loop runs while a read waits for Calc (the program's notice rewriting a
// table while a call's body waits for its sheets) reads too: its question is asked and answered
// in turn, and the waiting read still gets its own answer. This Calc answers only once both were
// asked, in the order they came.
TEST_F(LinkTest, AQuestionAskedWhileAnotherWaitsIsAnsweredInTurn) {
    send(calc, R"({"op":"event","name":"WorkbookOpen","document":"5"})"
               "\n");
    std::vector<QJsonObject> reads;
    QObject::connect(&calc, &QLocalSocket::readyRead, [&] {
        while (calc.canReadLine()) {
            const QJsonObject request = QJsonDocument::fromJson(calc.readLine()).object();
            if (request.value("op") != "read") {
                continue;
            }
            reads.push_back(request);
            for (size_t i = 0; reads.size() == 2 && i < reads.size(); ++i) {
                QJsonObject answer{
                    {"found", true}, {"formula", ""}, {"reply", reads[i].value("id")}};
                answer.insert("value",
                              QJsonObject{{"kind", "text"}, {"value", reads[i].value("address")}});
                calc.write(QJsonDocument(answer).toJson(QJsonDocument::Compact) + "\n");
            }
            calc.flush();
        }
    });
    ASSERT_TRUE(loop.runUntil([&] { return host.link().connectionCount() > 0; }));
    loop.runUntil([] { return false; }, 50);  // the event is handled

    std::optional<platform::sheet::CellContents> inner;
    QTimer::singleShot(0, [&] { inner = host.readCell({"Sheet1", 1, 1}); });
    QElapsedTimer clock;
    clock.start();
    const auto outer = host.readCell({"Sheet1", 0, 0});
    EXPECT_LT(clock.elapsed(), CalcSheetHost::kRequestTimeoutMs);
    ASSERT_EQ(reads.size(), 2u);
    ASSERT_TRUE(inner.has_value());
    EXPECT_EQ(inner->value, CellValue::Text("$B$2"));
    ASSERT_TRUE(outer.has_value());
    EXPECT_EQ(outer->value, CellValue::Text("$A$1"));
}

// A block is read in one request for the whole rectangle of the cell's own document (a result
// column is compared in one read); only when Calc's answer holds fewer rows than asked (it keeps
// each answer below its line limit) is the rest asked for, from the first row not yet read.
TEST_F(LinkTest, ABlockIsReadInOneRequest) {
    send(calc, R"({"op":"event","name":"WorkbookOpen","document":"5"})"
               "\n");
    std::vector<QJsonObject> asked;
    int perAnswer = 100;
    bool found = true;
    QObject::connect(&calc, &QLocalSocket::readyRead, [&] {
        while (calc.canReadLine()) {
            const QJsonObject request = QJsonDocument::fromJson(calc.readLine()).object();
            asked.push_back(request);
            QJsonArray rows;
            const int first =
                platform::sheet::ParseA1(request.value("address").toString().toStdString())->row;
            for (int r = 0; r < std::min(perAnswer, request.value("rows").toInt()); ++r) {
                rows.append(QJsonArray{first + r, "t", ""});
            }
            QJsonObject answer{{"reply", request.value("id")}, {"found", found}, {"rows", rows}};
            calc.write(QJsonDocument(answer).toJson(QJsonDocument::Compact) + "\n");
            calc.flush();
        }
    });
    ASSERT_TRUE(loop.runUntil([&] { return host.link().connectionCount() > 0; }));
    loop.runUntil([] { return false; }, 50);  // the event is handled

    auto block = host.readBlock({"Sheet1", 1, 9, "7"}, 3, 2);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].value("op").toString(), "readblock");
    EXPECT_EQ(asked[0].value("document").toString(), "7");
    EXPECT_EQ(asked[0].value("sheet").toString(), "Sheet1");
    EXPECT_EQ(asked[0].value("address").toString(), "$B$10");
    EXPECT_EQ(asked[0].value("rows").toInt(), 3);
    EXPECT_EQ(asked[0].value("columns").toInt(), 2);
    using Rows = std::vector<std::vector<CellValue>>;
    EXPECT_EQ(block, (Rows{{CellValue::Number(9), CellValue::Text("t")},
                           {CellValue::Number(10), CellValue::Text("t")},
                           {CellValue::Number(11), CellValue::Text("t")}}));

    asked.clear();
    perAnswer = 2;
    block = host.readBlock({"Sheet1", 0, 0}, 5, 1);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].value("document").toString(), "5");  // the current document
    EXPECT_EQ(asked[1].value("address").toString(), "$A$3");
    EXPECT_EQ(asked[1].value("rows").toInt(), 3);
    EXPECT_EQ(asked[2].value("address").toString(), "$A$5");
    EXPECT_EQ(asked[2].value("rows").toInt(), 1);
    ASSERT_TRUE(block.has_value());
    ASSERT_EQ(block->size(), 5u);
    EXPECT_EQ(block->back(), std::vector<CellValue>{CellValue::Number(4)});

    // A block past the sheet's last row asks only for the rows the sheet has; a sheet Calc does
    // not have reads as none, and so does an answer that makes no progress.
    asked.clear();
    perAnswer = 100;
    block = host.readBlock({"Sheet1", 0, platform::sheet::kMaxRow - 1}, 10, 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].value("rows").toInt(), 2);
    EXPECT_EQ(block->size(), 2u);
    found = false;
    EXPECT_FALSE(host.readBlock({"Gone", 0, 0}, 2, 1).has_value());
    found = true;
    perAnswer = 0;
    asked.clear();
    EXPECT_FALSE(host.readBlock({"Sheet1", 0, 0}, 2, 1).has_value());
    EXPECT_EQ(asked.size(), 1u);
}

// The cells and columns of several tables are read in one request (a notice rewriting them
// compares every column at the cost of one request): Calc's plain values come back as numbers,
// texts, empty cells and errors, and a block Calc cut short is read on from its first missing
// row. The reply output answers a rewrite's reads from such a read, each once.
TEST_F(LinkTest, ManyCellsAndBlocksAreReadInOneRequest) {
    send(calc, R"({"op":"event","name":"WorkbookOpen","document":"5"})"
               "\n");
    std::vector<QJsonObject> asked;
    QObject::connect(&calc, &QLocalSocket::readyRead, [&] {
        while (calc.canReadLine()) {
            const QJsonObject request = QJsonDocument::fromJson(calc.readLine()).object();
            asked.push_back(request);
            QJsonObject answer{{"reply", request.value("id")}};
            if (request.value("op") == "readmany") {
                QJsonArray cells;
                for (const QJsonValue& wire : request.value("cells").toArray()) {
                    const bool found = wire.toObject().value("sheet") == "Sheet1";
                    cells.append(
                        QJsonObject{{"found", found},
                                    {"value", QJsonObject{{"kind", "text"}, {"value", "T()"}}},
                                    {"formula", "=FXORDERINFO(\"\";B2)"}});
                }
                answer.insert("cells", cells);
                answer.insert(
                    "blocks",
                    QJsonArray{
                        QJsonObject{
                            {"found", true},
                            {"rows", QJsonArray{QJsonArray{1.5}, QJsonArray{"a"}, QJsonArray{""},
                                                QJsonArray{QJsonObject{{"kind", "error"}}}}}},
                        QJsonObject{{"found", true}, {"rows", QJsonArray{QJsonArray{7}}}},
                    });
            } else if (request.value("op") == "readblock") {
                answer.insert("found", true);
                answer.insert("rows", QJsonArray{QJsonArray{8}, QJsonArray{9}});
            }
            calc.write(QJsonDocument(answer).toJson(QJsonDocument::Compact) + "\n");
            calc.flush();
        }
    });
    ASSERT_TRUE(loop.runUntil([&] { return host.link().connectionCount() > 0; }));
    loop.runUntil([] { return false; }, 50);  // the event is handled

    const auto read = host.readMany({{"Sheet1", 0, 0, "5"}, {"Gone", 0, 0, "5"}},
                                    {{{"Sheet1", 1, 1, "5"}, 4, 1}, {{"Sheet1", 2, 1, "5"}, 3, 1}});
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].value("op").toString(), "readmany");
    EXPECT_EQ(asked[0].value("document").toString(), "5");
    EXPECT_EQ(asked[0].value("cells").toArray().size(), 2);
    EXPECT_EQ(asked[0].value("blocks").toArray().at(1).toObject().value("address").toString(),
              "$C$2");
    EXPECT_EQ(asked[1].value("op").toString(), "readblock");
    EXPECT_EQ(asked[1].value("address").toString(), "$C$3");
    EXPECT_EQ(asked[1].value("rows").toInt(), 2);
    ASSERT_EQ(read.cells.size(), 2u);
    ASSERT_TRUE(read.cells[0].has_value());
    EXPECT_EQ(read.cells[0]->formula, "=FXORDERINFO(\"\";B2)");
    EXPECT_FALSE(read.cells[1].has_value());
    using Rows = std::vector<std::vector<CellValue>>;
    ASSERT_EQ(read.blocks.size(), 2u);
    ASSERT_TRUE(read.blocks[0].has_value());
    ASSERT_EQ(read.blocks[0]->size(), 4u);
    EXPECT_EQ((*read.blocks[0])[0][0], CellValue::Number(1.5));
    EXPECT_EQ((*read.blocks[0])[1][0], CellValue::Text("a"));
    EXPECT_EQ((*read.blocks[0])[2][0], CellValue::Empty());
    EXPECT_EQ((*read.blocks[0])[3][0].kind, CellValue::Kind::Error);
    EXPECT_EQ(read.blocks[1],
              (Rows{{CellValue::Number(7)}, {CellValue::Number(8)}, {CellValue::Number(9)}}));

    asked.clear();
    RtdTopicTable topics;
    LiveFeed feed(host, topics);
    ReplyOutput output(host, feed, topics, {});
    CApiRequestTask task;
    task.functionName = "FXORDERINFO";
    task.sheetRef = "[5]Sheet1";
    task.callerAddress = "$A$1";
    task.displayAddress = "$B$2";
    output.ReadAhead({{&task, 3}});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(output.CellHoldsFunction(task));
    EXPECT_EQ(
        output.ReadColumn(task.sheetRef, task.displayAddress, 3, false),
        (std::vector<CellValue>{CellValue::Number(1.5), CellValue::Text("a"), CellValue::Empty()}));
    EXPECT_EQ(asked.size(), 1u);
    // Taken once: the next read asks Calc.
    output.ReadColumn(task.sheetRef, task.displayAddress, 3, false);
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked[1].value("op").toString(), "readblock");
}

// The add-in's result column is compared against what Calc holds in one request for the column,
// never a request per cell.
TEST_F(LinkTest, AResultColumnIsReadInOneRequest) {
    send(calc, R"({"op":"event","name":"WorkbookOpen","document":"5"})"
               "\n");
    std::vector<QJsonObject> asked;
    QObject::connect(&calc, &QLocalSocket::readyRead, [&] {
        while (calc.canReadLine()) {
            const QJsonObject request = QJsonDocument::fromJson(calc.readLine()).object();
            asked.push_back(request);
            QJsonArray rows;
            for (int r = 0; r < request.value("rows").toInt(); ++r) {
                rows.append(QJsonArray{QJsonObject{{"kind", "number"}, {"value", r}}});
            }
            QJsonObject answer{{"reply", request.value("id")},
                               {"found", true},
                               {"rows", rows},
                               {"value", QJsonObject{{"kind", "number"}, {"value", 0}}}};
            calc.write(QJsonDocument(answer).toJson(QJsonDocument::Compact) + "\n");
            calc.flush();
        }
    });
    ASSERT_TRUE(loop.runUntil([&] { return host.link().connectionCount() > 0; }));
    loop.runUntil([] { return false; }, 50);  // the event is handled

    RtdTopicTable topics;
    LiveFeed feed(host, topics);
    ReplyOutput output(host, feed, topics, {});
    const auto column = output.ReadColumn("[5]Sheet1", "$C$4", 500, false);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].value("op").toString(), "readblock");
    EXPECT_EQ(asked[0].value("address").toString(), "$C$4");
    EXPECT_EQ(asked[0].value("rows").toInt(), 500);
    EXPECT_EQ(asked[0].value("columns").toInt(), 1);
    ASSERT_TRUE(column.has_value());
    ASSERT_EQ(column->size(), 500u);
    EXPECT_EQ(column->back(), CellValue::Number(499));
}

// A block larger than Calc's line limit arrives in pieces of whole rows, each within the limit
// and placed where its rows belong.
TEST_F(LinkTest, ALargeBlockTravelsInPiecesWithinTheLineLimit) {
    const int kRows = 20000;
    std::vector<std::vector<CellValue>> rows;
    for (int r = 0; r < kRows; ++r) {
        rows.push_back({CellValue::Number(r), CellValue::Text(std::string(40, 'x'))});
    }
    host.deferWrite(platform::sheet::CellWrite::Block({"Sheet1", 1, 9, "1"}, std::move(rows)));
    int received = 0;
    int pieces = 0;
    while (received < kRows) {
        ASSERT_TRUE(loop.runUntil([&] { return calc.canReadLine(); })) << received;
        const QByteArray line = calc.readLine();
        EXPECT_LT(line.size(), CalcLink::kMaxLine);
        const QJsonObject piece = QJsonDocument::fromJson(line).object();
        EXPECT_EQ(piece.value("address").toString().toStdString(),
                  platform::sheet::FormatA1(1, 9 + received));
        const QJsonArray pieceRows = piece.value("rows").toArray();
        ASSERT_FALSE(pieceRows.isEmpty());
        EXPECT_EQ(pieceRows[0].toArray()[0].toInt(), received);
        received += static_cast<int>(pieceRows.size());
        ++pieces;
    }
    EXPECT_EQ(received, kRows);
    EXPECT_GT(pieces, 1);
}

// The chooser's requests: the formula goes to Calc in its API syntax (the same in every locale)
// and Calc's "taken" is the answer; the selection Calc reports arrives with its document, and
// selection messages reach the watcher only while one is set.
// The windows stand over the frame window Calc reports (an X11 window id); anything that is not
// one is no window.
TEST_F(LinkTest, TheFrameWindowIsAskedOfCalc) {
    QJsonValue reported = 4194311.0;
    std::vector<QJsonObject> asked;
    QObject::connect(&calc, &QLocalSocket::readyRead, [&] {
        while (calc.canReadLine()) {
            const QJsonObject request = QJsonDocument::fromJson(calc.readLine()).object();
            if (request.value("op") != "frame") {
                continue;
            }
            asked.push_back(request);
            QJsonObject answer{{"reply", request.value("id")}, {"window", reported}};
            calc.write(QJsonDocument(answer).toJson(QJsonDocument::Compact) + "\n");
            calc.flush();
        }
    });
    ASSERT_TRUE(loop.runUntil([&] { return host.link().connectionCount() > 0; }));
    EXPECT_EQ(host.frameWindow(), 4194311u);
    ASSERT_EQ(asked.size(), 1u);
    for (const QJsonValue& none :
         {QJsonValue(0), QJsonValue(-5), QJsonValue(1e12), QJsonValue("0x400007"), QJsonValue()}) {
        reported = none;
        EXPECT_EQ(host.frameWindow(), 0u) << QJsonDocument(QJsonArray{none}).toJson().constData();
    }
}

TEST_F(LinkTest, TheChoosersFormulaSelectionAndSelectRequests) {
    using platform::sheet::CallArgument;
    using platform::sheet::ParseReferenceText;
    const platform::sheet::FunctionCall call{
        "fxoneorder",
        {CallArgument::Literal("a \"b\""), *ParseReferenceText("B3"),
         *ParseReferenceText("Sheet2!B3:D9"), *ParseReferenceText("'My sheet'!C1"),
         CallArgument::Empty()}};
    EXPECT_EQ(ApiFormula(call),
              "=COM.ZENTIQ.RSS.FUNCTIONS.FXONEORDER(\"a \"\"b\"\"\";B3;$Sheet2.B3:D9;$'My "
              "sheet'.C1;)");

    std::vector<QJsonObject> asked;
    bool taken = true;
    QObject::connect(&calc, &QLocalSocket::readyRead, [&] {
        while (calc.canReadLine()) {
            const QJsonObject request = QJsonDocument::fromJson(calc.readLine()).object();
            asked.push_back(request);
            QJsonObject answer{{"reply", request.value("id")}};
            const QString op = request.value("op").toString();
            if (op == "formula" || op == "formulas") {
                answer.insert("taken", taken);
            } else if (op == "selection") {
                answer = QJsonObject{{"reply", request.value("id")},
                                     {"found", true},
                                     {"document", "9"},
                                     {"sheet", "Sheet2"},
                                     {"address", "$B$2:$C$4"}};
            } else if (op == "select") {
                answer.insert("done", true);
            } else {
                continue;  // pushed, not asked
            }
            calc.write(QJsonDocument(answer).toJson(QJsonDocument::Compact) + "\n");
            calc.flush();
        }
    });
    EXPECT_TRUE(host.writeFormulaNow({"Sheet1", 3, 1, "9"}, call));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].value("formula").toString().toStdString(), ApiFormula(call));
    EXPECT_EQ(asked[0].value("address").toString(), "$D$2");
    EXPECT_EQ(asked[0].value("document").toString(), "9");
    taken = false;
    EXPECT_FALSE(host.writeFormulaNow({"Sheet1", 3, 1, "9"}, call));

    // Many formulas (one per item of a chooser page) go to Calc in one request, "$" kept.
    CallArgument marked = *ParseReferenceText("Sheet2!B3");
    marked.absoluteColumn = true;
    marked.absoluteRow = true;
    std::vector<platform::sheet::FormulaEntry> batch;
    for (int32_t i = 0; i < 1000; ++i) {
        batch.push_back({{"Sheet1", 3 + i, 1, "9"}, {"fxorderinfo", {marked}}});
    }
    const size_t before = asked.size();
    EXPECT_FALSE(host.writeFormulasNow(batch));
    taken = true;
    EXPECT_TRUE(host.writeFormulasNow(batch));
    ASSERT_EQ(asked.size(), before + 2);
    const QJsonArray cells = asked.back().value("cells").toArray();
    ASSERT_EQ(cells.size(), 1000);
    EXPECT_EQ(asked.back().value("op").toString(), "formulas");
    EXPECT_EQ(asked.back().value("document").toString(), "9");
    EXPECT_EQ(cells[999].toObject().value("address").toString(), "$ALO$2");
    EXPECT_EQ(cells[999].toObject().value("formula").toString(),
              "=COM.ZENTIQ.RSS.FUNCTIONS.FXORDERINFO($Sheet2.$B$3)");
    EXPECT_TRUE(host.writeFormulasNow({}));
    EXPECT_EQ(asked.size(), before + 2);

    const auto active = host.activeCell("9");
    ASSERT_TRUE(active.has_value());
    EXPECT_EQ(*active, (platform::sheet::CellRef{"Sheet2", 1, 1, "9"}));
    EXPECT_EQ(host.selection("9")->lastRow, 3);
    EXPECT_TRUE(host.selectRange({{"Sheet1", 3, 1, "9"}, 3, 1}));
    EXPECT_EQ(asked.back().value("address").toString(), "$D$2");

    std::vector<platform::sheet::RangeRef> heard;
    const QByteArray selected = R"({"op":"selection","document":"9","sheet":"S","address":"$A$1"})"
                                "\n";
    host.watchSelection([&](const platform::sheet::RangeRef& range) { heard.push_back(range); });
    send(calc, selected);
    ASSERT_TRUE(loop.runUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard[0].first, (platform::sheet::CellRef{"S", 0, 0, "9"}));
    host.watchSelection(nullptr);
    send(calc, selected);
    loop.runUntil([&] { return asked.size() > 100; }, 100);  // time for a wrong delivery
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(asked.back().value("op").toString(), "watchselection");
    EXPECT_FALSE(asked.back().value("on").toBool());
}

}  // namespace
}  // namespace rss::calc
