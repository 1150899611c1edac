/*
 * Turns the callbacks of a chart service and the traffic log of the feed server into plain values
 * that tests can compare. Each listener callback appends one text line to events, starting with
 * the listener's name, and some also keep the typed value; has, count and dump read that list.
 * Separately, ReadFeedRecords parses the server's log line by line, and ReceivedOfType filters its
 * result.
 */
#include "ChartFeedTestSupport.h"

#include <QThread>

#include <sstream>

#include "tradeagent-api/VodavoZeverMessage.h"

namespace kxtest {
namespace {

// The value of "key" in one flat JSON line of the recorder (strings only, standard escapes).
std::string jsonField(const std::string& line, const std::string& key) {
    // The marker includes the colon, one space and the opening quote, so a key that is absent or
    // has a number as its value gives an empty string.
    const std::string marker = "\"" + key + "\": \"";
    const auto at = line.find(marker);
    if (at == std::string::npos) {
        return std::string();
    }
    std::string value;
    for (size_t i = at + marker.size(); i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            break;
        }
        // The character after a backslash is consumed together with it, so an escaped quote joins
        // the value and does not end it.
        if (c == '\\' && i + 1 < line.size()) {
            const char e = line[++i];
            value += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
        } else {
            value += c;
        }
    }
    return value;
}

}  // namespace

void RecordingChartListener::onHistoricalDataReceived(
    kxl::ChartService*, std::vector<kxl::RefCountedPtr<kxl::ChartHistoricalDataRec>>& records,
    const std::string& requestCode, const std::string& period, const std::string& suffix, void*) {
    historyCounts.push_back(records.size());
    events.push_back(name_ + " history " + requestCode + " " + period + " " + suffix + " " +
                     std::to_string(records.size()));
}

void RecordingChartListener::onHistoricalDataRequestCanceled(kxl::ChartService*,
                                                             kxl::AsyncChartRequestOperation*,
                                                             const std::string& requestCode,
                                                             const std::string&, const std::string&,
                                                             void*) {
    events.push_back(name_ + " canceled " + requestCode);
}

void RecordingChartListener::onChartError(kxl::ChartService*, const kxl::ErrorInfo& error, void*) {
    errors.push_back(error);
    events.push_back(name_ + " error " + std::to_string(error.getComponentCode()) + ":" +
                     std::to_string(error.getErrorCode()) + " " + error.getErrorMessage());
}

void RecordingChartListener::onTimeout(const std::string& text, void*) {
    events.push_back(name_ + " timeout " + text);
}

void RecordingChartListener::onChartServiceStarted(
    kxl::ChartService*, const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& message) {
    // A start may come without a message; the dash keeps the line's shape the same.
    events.push_back(name_ + " started " + (message ? message->header().getMessageTypeId() : "-"));
}

void RecordingChartListener::onChartServiceStopped(kxl::ChartService*,
                                                   const kxl::ErrorInfo& error) {
    // The cause tells why the service stopped. A normal stop has none, and an empty ErrorInfo is
    // stored for it, so stops gets one entry per callback.
    const kxl::ErrorInfo* cause = error.getCause();
    stops.push_back(cause != nullptr ? *cause : kxl::ErrorInfo());
    events.push_back(name_ + " stopped " +
                     (cause != nullptr ? std::to_string(cause->getErrorCode()) : "normal"));
}

void RecordingChartListener::onRealDataReceived(
    kxl::ChartService*, const kxl::RefCountedPtr<kxl::ChartRealDataRecImpl>& record) {
    closePrices.push_back(record->getClosePrice());
    events.push_back(name_ + " data " + record->getMessageType() + " " +
                     record->getField("requestCode"));
    // The hook runs last, so an action set by a test already finds this record in closePrices and
    // events.
    if (onData) {
        onData();
    }
}

void RecordingChartListener::onServerNotice(
    kxl::ChartService*, const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& message) {
    events.push_back(name_ + " notice " + message->header().getMessageTypeId());
    if (onNotice) {
        onNotice();
    }
}

bool RecordingChartListener::has(const std::string& prefix) const {
    return count(prefix) > 0;
}

int RecordingChartListener::count(const std::string& prefix) const {
    int n = 0;
    for (const auto& e : events) {
        // rfind limited to position 0 is a starts-with test: "L data" counts "L data 241 QJ0201"
        // but not a line of a listener named "L2".
        n += e.rfind(prefix, 0) == 0 ? 1 : 0;
    }
    return n;
}

std::string RecordingChartListener::dump() const {
    std::string all;
    for (const auto& e : events) {
        all += "  " + e + "\n";
    }
    return all;
}

std::vector<FeedRecord> ReadFeedRecords(const std::string& path) {
    std::vector<FeedRecord> records;
    std::istringstream lines(ReadFile(path));
    std::string line;
    // A record is added for each line, with empty strings for the fields it lacks. Nothing is kept
    // between calls, so a later call parses the file anew.
    while (std::getline(lines, line)) {
        records.push_back({jsonField(line, "ev"), jsonField(line, "type"), jsonField(line, "data"),
                           jsonField(line, "conn")});
    }
    return records;
}

std::vector<std::string> ReceivedOfType(const std::string& path, const std::string& type) {
    std::vector<std::string> found;
    for (const auto& r : ReadFeedRecords(path)) {
        if (r.ev == "msg" && r.type == type) {
            found.push_back(r.data);
        }
    }
    return found;
}

}  // namespace kxtest
