#include "app/AddinWindows.h"

#include <QEventLoop>

namespace rss {

int NoAddinWindows::OpenScreenDialog(const std::string&) {
    return kNotConfirmed;
}

int ScriptedAddinWindows::OpenScreenDialog(const std::string& screen) {
    opened.push_back(screen);
    if (answers.empty()) {
        return kNotConfirmed;
    }
    const int result = answers.front();
    answers.pop_front();
    return result;
}

int TestControlWindows::OpenScreenDialog(const std::string& screen) {
    return waitFor("window " + screen);
}

void TestControlWindows::FunctionInput() {
    waitFor("window FunctionInput");
}

int TestControlWindows::waitFor(const std::string& what) {
    print_(what);
    if (ended_ || waiting_) {
        return kNotConfirmed;  // no test to answer, or one window already waits for it
    }
    QEventLoop loop;
    int result = kNotConfirmed;
    waiting_ = [&](int answer) {
        result = answer;
        loop.quit();
    };
    loop.exec();
    waiting_ = nullptr;
    return result;
}

bool TestControlWindows::answer(int result) {
    if (!waiting_) {
        return false;
    }
    waiting_(result);
    return true;
}

void TestControlWindows::inputEnded() {
    ended_ = true;
    if (waiting_) {
        waiting_(kNotConfirmed);
    }
}

}  // namespace rss
