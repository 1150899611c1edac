/*
 * Pins the text formats of the push protocol: the URLs of login, handshake and WebSocket, the
 * handshake reply, cookies, outgoing frames, packet splitting and the masking for logs. The checks
 * call free functions on fixed strings, so they need no server and share no state. Together they
 * follow a session: a handshake reply yields the socket id and timeouts, the id goes into the
 * WebSocket URL, and payloads are then split into packets whose event JSON may get a subject key.
 * That key decides which waiting event a newer one may replace, so the table for it is the
 * longest.
 */
#include "push/LumawaveProtocol.h"

#include <gtest/gtest.h>

namespace kxl::lumawave {
namespace {

// The base URL has to end in "/", because the path is joined to it without a check.
TEST(LumawaveProtocol, UrlsAppendToTheBaseUrlAsIs) {
    EXPECT_EQ(loginUrl("https://h:8443/push/"), "https://h:8443/push/app/login_luma");
    // The time goes into "t" as the plain decimal number it was passed, here 1702540800123, which
    // does not fit in 32 bits.
    EXPECT_EQ(handshakeUrl("https://h/push/", 1702540800123LL),
              "https://h/push/socket.io/1/?clientType=pc&t=1702540800123");
    // The scheme turns from https into wss while host, port and base path stay, and the session id
    // becomes a path segment of its own before the query.
    EXPECT_EQ(webSocketUrl("https://h:8443/push/", "abc"),
              "wss://h:8443/push/socket.io/1/websocket/abc/?clientType=pc");
    // Without its final "/" the base yields wrong paths; nothing is inserted.
    EXPECT_EQ(loginUrl("https://h/push"), "https://h/pushapp/login_luma");
    // The host used for the certificate has neither scheme, port nor path.
    EXPECT_EQ(certificateHost("https://push.example.com:8443/a/b/"), "push.example.com");
    // With no port and no path behind it, the host runs to the end of the text.
    EXPECT_EQ(certificateHost("https://localhost"), "localhost");
}

// A reply needs four fields parted by colons, and a fifth is ignored. An empty session id or one
// with a character outside the allowed set makes the whole reply invalid, while a bad timeout does
// not.
TEST(LumawaveProtocol, HandshakeReply) {
    struct Case {
        const char* body;
        bool valid;
        const char* sid;
        // Expected timeouts after fallback: 60 and 25 are kept, but 0, "abc", an empty field and
        // -5 each become 10. Leading digits are enough, so "7x" gives 7.
        int heartbeat, close;
    } cases[] = {
        {"sid1:60:25:websocket,xhr-polling", true, "sid1", 60, 25},
        {"sid1:0:abc:websocket", true, "sid1", 10, 10},
        {"sid1::60:websocket", true, "sid1", 10, 60},
        {"sid1:-5:7x:websocket:extra", true, "sid1", 10, 7},
        {"sid1:60:60", false, "", 0, 0},
        {":60:60:websocket", false, "", 0, 0},
        {"", false, "", 0, 0},
        // The session id goes into the WebSocket request line: only id characters pass.
        {"Ab-9_z:60:60:websocket", true, "Ab-9_z", 60, 60},
        {"sid1\r\nX-Injected: 1:60:60:websocket", false, "", 0, 0},
        {"sid1\n:60:60:websocket", false, "", 0, 0},
        {"sid 1:60:60:websocket", false, "", 0, 0},
        {"../x:60:60:websocket", false, "", 0, 0},
        {"a/b?c=1#d:60:60:websocket", false, "", 0, 0},
        {"s%0d%0a:60:60:websocket", false, "", 0, 0},
        {"s\xc3\xa9:60:60:websocket", false, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        auto reply = parseHandshakeReply(c.body);
        // Fatal on a mismatch, so the checks below never read from an empty reply.
        ASSERT_EQ(reply.has_value(), c.valid);
        if (c.valid) {
            EXPECT_EQ(reply->socketId, c.sid);
            EXPECT_EQ(reply->heartbeatTimeout, c.heartbeat);
            EXPECT_EQ(reply->closeTimeout, c.close);
        }
    }
}

TEST(LumawaveProtocol, CookiesFromHeaderLinesAndSessionOrder) {
    // The cookie is the text up to the first ";", without attributes or line end. The header name
    // matches in any case, and spaces around name and value are dropped.
    EXPECT_EQ(cookieOfHeaderLine("Set-Cookie: JSESSIONID=js1; Path=/push\r\n"), "JSESSIONID=js1");
    EXPECT_EQ(cookieOfHeaderLine("set-cookie:LB=node7\r\n"), "LB=node7");
    EXPECT_EQ(cookieOfHeaderLine(" SET-COOKIE :  a=b  ;Secure"), "a=b");
    // The whole header name has to match: "Set-Cookie2" starts the same way but is another header.
    EXPECT_FALSE(cookieOfHeaderLine("Set-Cookie2: a=b"));
    EXPECT_FALSE(cookieOfHeaderLine("HTTP/1.1 200 OK\r\n"));

    // Of the login cookies, those that start with JSESSIONID in exactly this case are carried
    // over. JSESSIONIDX=2 therefore stays, while LB=node7 and jsessionid=3 are dropped.
    std::vector<std::string> login{"JSESSIONID=js1", "LB=node7", "JSESSIONIDX=2", "jsessionid=3"};
    std::vector<std::string> handshake{"AWSELB=hs1"};
    // Handshake cookies come first, followed by the kept login cookies in their own order.
    EXPECT_EQ(sessionCookies(handshake, login),
              (std::vector<std::string>{"AWSELB=hs1", "JSESSIONID=js1", "JSESSIONIDX=2"}));
}

TEST(LumawaveProtocol, FramesEscapeTheirTexts) {
    // The frame starts with "5:", the message id and "+::", and the JSON follows directly.
    EXPECT_EQ(subscribeFrame(1, "price.SPOT_USD/JPY"),
              R"(5:1+::{"name":"subscribe","args":[{"meta":{},"body":"price.SPOT_USD/JPY"}]})");
    // A topic or key with JSON syntax in it stays inside its string.
    EXPECT_EQ(subscribeFrame(2, "a\",\"x\":\"\\\n"),
              R"(5:2+::{"name":"subscribe","args":[{"meta":{},"body":"a\",\"x\":\"\\\n"}]})");
    EXPECT_EQ(
        keepAliveFrame(4294967295u, "u\x01"),
        R"(5:4294967295+::{"name":"keepAlive","args":[{"meta":{},"body":{"secureKey":"u\u0001"}}]})");
}

TEST(LumawaveProtocol, PacketsOfAMultiPacketPayload) {
    // The three bytes are U+FFFD in UTF-8, which stands before and after the length of each
    // packet.
    const std::string sep = "\xEF\xBF\xBD";
    struct Case {
        std::string payload;
        // The lengths come out as pieces too: "11" is the size of 5:::{"a":1} and "3" that of
        // "2::". Empty pieces between neighbouring separators are skipped, and a payload without
        // separators is one piece.
        std::vector<std::string> pieces;
    } cases[] = {
        {"5:::{\"a\":1}", {"5:::{\"a\":1}"}},
        {sep + "11" + sep + "5:::{\"a\":1}" + sep + "3" + sep + "2::",
         {"11", "5:::{\"a\":1}", "3", "2::"}},
        {sep + sep + "1::" + sep, {"1::"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> pieces;
        // The views are copied into strings, so the list does not depend on how long a view stays
        // valid.
        forEachPacket(c.payload, [&](std::string_view p) { pieces.emplace_back(p); });
        EXPECT_EQ(pieces, c.pieces) << c.payload;
    }
}

TEST(LumawaveProtocol, PacketKinds) {
    // Kinds 1, 5 and 6 count as connecting, and the heartbeat kind 2 does not.
    EXPECT_TRUE(isConnectingPacket("1::"));
    EXPECT_TRUE(isConnectingPacket("5:::{}"));
    EXPECT_TRUE(isConnectingPacket("6:::1+[]"));
    EXPECT_FALSE(isConnectingPacket("2::"));
    // The digit needs a colon behind it. Otherwise a length piece such as "11" from a split
    // payload would pass for a packet of kind 1.
    EXPECT_FALSE(isConnectingPacket("1"));
    EXPECT_FALSE(isConnectingPacket("11"));
    // The JSON starts after the third colon, whether or not the packet has an id such as "12+".
    EXPECT_EQ(eventJson("5:::{\"name\":\"x\"}"), "{\"name\":\"x\"}");
    EXPECT_EQ(eventJson("5:12+::{}"), "{}");
    // An event packet with nothing after its prefix gives no value rather than an empty text.
    EXPECT_FALSE(eventJson("5:::"));
    EXPECT_FALSE(eventJson("3:::{\"a\":1}"));
}

// Which events a newer one of the same subject may replace while both wait for the UI thread.
// A key where there should be none would drop an event; the table covers both sides.
TEST(LumawaveProtocol, PriceSubjectKeys) {
    // A key is the notification type, a newline and the first body element as it is escaped in the
    // JSON: for the subject a\"b the backslash stays in the key. The type keeps PRICE and
    // TRADEPRICE of the same subject apart. Just the first element of args counts, so a price in
    // the second one gives no key.
    struct Case {
        const char* json;
        const char* key;  // null: never replaced
    } cases[] = {
        {R"({"name":"price","args":[{"meta":{"notificationType":"PRICE"},"body":["SPOT_A/B","1"]}]})",
         "PRICE\nSPOT_A/B"},
        {R"({"name":"t","args":[{"meta":{"notificationType":"TRADEPRICE"},"body":["SPOT_A/B"]}]})",
         "TRADEPRICE\nSPOT_A/B"},
        // Bare member names, spaces, other members and nesting before the ones that count.
        {R"( { x : {"a":[1,{"b":"]"}]}, args : [ { body : [ "C/D" , [1] ], )"
         R"(meta : { seq : "7", notificationType : "PRICE" } } , {"meta":{}} ] } )",
         "PRICE\nC/D"},
        {R"({"args":[{"meta":{"notificationType":"PRICE"},"body":["a\"b","1"]}]})",
         "PRICE\na\\\"b"},
        // Not prices, or not a subject that is text.
        {R"({"name":"o","args":[{"meta":{"notificationType":"ORDER_NEW"},"body":["A/B"]}]})",
         nullptr},
        {R"({"name":"o","args":[{"meta":{"notificationType":"PRICE"},"body":{"A":"B"}}]})",
         nullptr},
        {R"({"name":"","args":[{"meta":{"notificationType":"PRICE"},"body":[[],0,0,0,0,0]}]})",
         nullptr},
        {R"({"args":[{"meta":{"notificationType":"PRICE"},"body":[1,"A/B"]}]})", nullptr},
        {R"({"args":[{"meta":{"notificationType":"PRICE"},"body":[]}]})", nullptr},
        {R"({"args":[{"meta":{"notificationType":"PRICE"}}]})", nullptr},
        {R"({"args":[{"body":["A/B"]}]})", nullptr},
        {R"({"args":[["x"],{"meta":{"notificationType":"PRICE"},"body":["A/B"]}]})", nullptr},
        {R"({"meta":{"notificationType":"PRICE"},"body":["A/B"]})", nullptr},
        // Text the scan cannot follow to its end.
        {R"({"args":[{"meta":{"notificationType":"PRICE"},"body":["A/B")", nullptr},
        {R"({"args":[{"meta":{"notificationType":"PRICE"},"body":["A/B"]}])", nullptr},
        {R"({"args":[{"meta":{"notificationType":"PRICE},"body":["A/B"]}]})", nullptr},
        {R"([{"args":[]}])", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::optional<std::string> key = priceSubjectKey(c.json);
        if (c.key == nullptr) {
            // The streamed *key is evaluated only when the check fails, and then the key has a
            // value.
            EXPECT_FALSE(key) << *key;
        } else {
            // Comparing optionals makes a missing key a plain test failure instead of a read from
            // an empty optional.
            EXPECT_EQ(key, std::optional<std::string>(c.key));
        }
    }
}

TEST(LumawaveProtocol, SessionIdsAreMaskedForTheLog) {
    // What stands before the first colon is masked, and the timeouts stay readable.
    EXPECT_EQ(loggableHandshakeReply("sid1:60:25:websocket"), "****:60:25:websocket");
    // Without a colon the whole text might be an id, so all of it is masked.
    EXPECT_EQ(loggableHandshakeReply("sid1"), "****");
    EXPECT_EQ(loggableWebSocketUrl("wss://h:1/push/socket.io/1/websocket/sid1/?clientType=pc"),
              "wss://h:1/push/socket.io/1/websocket/****/?clientType=pc");
    // The id is masked up to the next "/" or, as here, to the end of the URL.
    EXPECT_EQ(loggableWebSocketUrl("wss://h/socket.io/1/websocket/sid1"),
              "wss://h/socket.io/1/websocket/****");
    // A URL without the websocket segment is returned unchanged.
    EXPECT_EQ(loggableWebSocketUrl("wss://h/other/"), "wss://h/other/");
}

}  // namespace
}  // namespace kxl::lumawave
