#pragma once
// The simulated broker (testing/peers/sim_broker.py) behind a test's install folder: the folder
// laid out as the program expects it, the broker started on 127.0.0.1 recording what it receives,
// and the test environment's server settings pointing at it (the gateway, the push channel and
// the chart service's history files and feed).

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "kxtest/PeerProcess.h"
#include "kxtest/TempDir.h"

namespace kxtest {

class SimBrokerInstall {
public:
    // Makes Config, Data, User and log in app, copies the named files of the shipped
    // resources/Data and the test certificate authority (Data/g-cacert.pem) into Data/, starts
    // the broker with the gateway script (testing/peers/gateway_server.py's format), recording
    // the gateway's requests in gateway.jsonl and the push channel's frames in push.jsonl, and
    // writes Config/System.ini for the test environment at the broker's ports, with the start-up
    // retry dialog's text.
    SimBrokerInstall(const TempDir& app, const std::vector<std::string>& dataFiles,
                     const std::string& gatewayScript = "{}");

    // Empty when the folder is laid out and the broker runs; otherwise what went wrong.
    const std::string& error() const { return error_; }

    // Gives the install the shipped pictures (Image/, the buttons' and flags' pictures of both
    // themes) as the program's install has them: a link to the shipped folder, which no test
    // changes. False when the link cannot be made or the install has an Image/ already.
    bool InstallPictures() const;
    int port() const { return broker_ ? broker_->port() : 0; }
    int pushPort() const { return pushPort_; }
    // The chart-data feed's port.
    int feedPort() const { return feedPort_; }

    // The JSON answer of the broker's admin command (POST /admin/<command> with the JSON body);
    // empty, with the cause in *failure when given, when the command fails.
    std::string Admin(const std::string& command, const std::string& json,
                      std::string* failure = nullptr) const;

    // The recorded gateway requests of a path, as their JSON lines, in the order received.
    std::vector<std::string> Requests(const std::string& path) const;
    // The "pageNo" of each recorded request of a path ("" for a request without one).
    std::vector<std::string> RequestedPages(const std::string& path) const;
    // True once the client's push channel has sent subscriptions naming every topic (the
    // broker's frame record, push.jsonl): a notice the broker sends before then is lost.
    bool PushSubscribed(std::initializer_list<std::string> topics) const;

private:
    const TempDir& app_;
    std::unique_ptr<PeerProcess> broker_;
    int pushPort_ = 0;
    int feedPort_ = 0;
    std::string error_;
};

// The text of the first "field": "..." in a JSON line of the broker (a recorded request, an
// admin command's answer); empty when the line has none.
std::string JsonText(const std::string& json, const std::string& field);

}  // namespace kxtest
