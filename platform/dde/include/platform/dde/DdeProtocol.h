#pragma once
// The wire format between a rate server and its clients on the server's Unix socket.
//
// Every message is one frame: a 4-byte little-endian body length, then the body. The body is a
// one-byte message type, a 2-byte little-endian number (the clipboard format of a request or an
// advise, the status of a reply, 0 otherwise) and the type's fields in their fixed order, each a
// 2-byte little-endian length followed by that many bytes.
//
//   client -> server                          server -> client
//   Connect      service, topic               Reply        status, data
//   Request      format, item                 AdviseData   format, topic, item, data
//   AdviseStart  format, item
//   AdviseStop   item
//   Poke         format, item, data
//   Execute      command
//
// A client sends Connect first and gets a Reply (Ack or Refused; the server closes a refused
// connection). Every later client message gets exactly one Reply, in order. AdviseData frames
// arrive between replies whenever a value the client advises on changes.
//
// Limits: every field is at most kMaxFieldLength (255) bytes and a body at most kMaxFrameBody
// bytes. A frame that breaks a limit, has a field count other than its type's, or a field that
// runs past its body is an error and ends the connection; a frame not yet complete is "need more
// bytes", never an error. Plain logic, no Qt; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace platform::dde {

// The one clipboard format the rate server serves: plain text.
inline constexpr uint16_t kFormatText = 1;

// The longest service, topic, item, value or command (the value limit of the rate server).
inline constexpr std::size_t kMaxFieldLength = 255;
// The largest body: a type, a number and four fields at their limit.
inline constexpr std::size_t kMaxFrameBody = 1 + 2 + 4 * (2 + kMaxFieldLength);

enum class DdeMessageType : uint8_t {
    Connect = 1,
    Request = 2,
    AdviseStart = 3,
    AdviseStop = 4,
    Poke = 5,
    Execute = 6,
    Reply = 16,
    AdviseData = 17,
};

// The status of a reply.
enum class DdeStatus : uint16_t {
    Ack = 0,           // done; a request's data follows
    Refused = 1,       // not served (unknown item, wrong topic or format, refused connection)
    NotProcessed = 2,  // a poke or an execute the server did not take
};

struct DdeMessage {
    DdeMessageType type = DdeMessageType::Reply;
    uint16_t number = 0;  // format, or the status of a reply
    std::vector<std::string> fields;
};

// The number of fields a message of the type carries; 0 for an unknown type.
std::size_t DdeFieldCount(DdeMessageType type);

// Appends the frame of the message to out. False (out unchanged) when a field is longer than
// kMaxFieldLength or the field count is not the type's.
bool AppendDdeFrame(std::string& out, DdeMessageType type, uint16_t number,
                    const std::vector<std::string_view>& fields);

// The advise frame for one item's value, the bytes a server writes to every client advising it.
// Fields longer than the limit are cut to it (the value limit of the rate server).
void AppendDdeAdviseFrame(std::string& out, std::string_view topic, std::string_view item,
                          std::string_view value);

// Collects bytes from a stream and hands out whole messages.
class DdeFrameReader {
public:
    enum class Result { Message, NeedMore, Error };

    // Appends bytes as they came from the socket.
    void feed(const char* data, std::size_t size) { buffer_.append(data, size); }
    // The next whole message into *message; NeedMore when the frame is not complete; Error with
    // the facts in error() when the stream breaks the format (the reader stays in error).
    Result next(DdeMessage* message);
    const std::string& error() const { return error_; }
    std::size_t buffered() const { return buffer_.size() - start_; }

private:
    Result fail(std::string text);

    std::string buffer_;
    std::size_t start_ = 0;
    std::string error_;
};

}  // namespace platform::dde

#pragma GCC visibility pop
