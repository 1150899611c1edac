#pragma once
// The spreadsheet add-in's side of the add-in channel (testing/addin-client) run as a process of
// its own while this process's event loop serves it, and its reply dumps read back with the
// independent layout decoder (testing/addin-client/decode_reply.py).

#include <map>
#include <string>

namespace shelltest {

// Runs the client with the script, its dumps in folder; what it printed and how it ended ("exit
// 0", "killed at the deadline", ...) on the last line. The client is killed after 30 seconds.
std::string RunAddinClient(const std::string& script, const std::string& folder);

// The "key=value" lines of decode_reply.py for a reply dump (what: the request kind), or an
// entry "error" with the cause.
std::map<std::string, std::string> DecodeAddinReply(const std::string& what,
                                                    const std::string& dumpFile);

// The file= of the client's REPLY line of a sequence number; empty when there is none.
std::string AddinReplyFile(const std::string& clientOutput, int sequence);

}  // namespace shelltest
