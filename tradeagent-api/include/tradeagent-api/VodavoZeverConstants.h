/*
 * Declares class-level constants only, so callers use them without an instance. The texts are
 * objects that need one definition in a source file and exist only at run time; another static
 * object's initializer must not rely on them being built already. The integers are compile-time
 * constants and can serve as case labels.
 */
#pragma once

#include <string>

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// Shared constants of the client-agent API: field-path syntax, the subject wildcard, reserved
// field names, and the error domain and error codes of the agent.
class VodavoZeverConstants {
public:
    // Matches the text that addMessageHandler takes for every subject or every message type.
    static const std::string WILDCARD;                    // "*"
    static const std::string FIELD_PATH_DELIMITER;        // "/"
    static const std::string OPENING_SQUARE_BRACKET;      // "["
    static const std::string CLOSING_SQUARE_BRACKET;      // "]"
    // Equal in value to FIELD_PATH_DELIMITER but a separate object, so changing one leaves the
    // other as it is.
    static const std::string XML_ELEMENT_PATH_DELIMITER;  // "/"
    static const std::string EMPTY_STRING;                // ""
    static const std::string FLDNAME_RAW_BODY;            // "__raw__body__"
    static const std::string FLDNAME_EXTRA_DATA;          // "__extra_raw__body__"

    static const std::string ErrorDomain_VodavoZever;  // "kaxiokit.ErrorDomain.VodavoZever"
    // Numeric form of the domain, as used in internal error codes: component 1 with error 3 in
    // this domain reads "1:101:3".
    static constexpr int ErrorDomainCode_VodavoZever = 101;

    // Values run without a gap from 1 to 26. The compiler accepts a repeated value here, so check
    // uniqueness by hand when adding one.
    static constexpr int ERR_FailedToCreateConnection = 1;
    static constexpr int ERR_InvalidMessageSize = 2;
    static constexpr int ERR_HTTPStatusError = 3;
    static constexpr int ERR_XmlParsingError = 4;
    static constexpr int ERR_AuthenticationFailed = 5;
    static constexpr int ERR_UnknownMessage = 6;
    static constexpr int ERR_InvalidMessageData = 7;
    static constexpr int ERR_RequestCanceled = 8;
    static constexpr int ERR_RequestTimeOut = 9;
    static constexpr int ERR_ConnectionClosedByRemotePeer = 10;
    static constexpr int ERR_DuplicatedUserId = 11;
    static constexpr int ERR_HeartbeatFailed = 12;
    static constexpr int ERR_UnexpectedReplyMessage = 13;
    static constexpr int ERR_EncryptionKeyFailed = 14;
    static constexpr int ERR_VersionProcessingTimeout = 15;
    static constexpr int ERR_UnexpectedError = 16;
    static constexpr int ERR_VersionUpRequired = 17;
    static constexpr int ERR_SystemMaintenance = 18;
    // Also reported by StringUtil's urlDecode and by its nextUtf8Char overloads that take an
    // ErrorInfo.
    static constexpr int ERR_InvalidDataOfEncoding = 19;
    static constexpr int ERR_AuthenticationExpired = 20;
    static constexpr int ERR_RealServiceRetryOut = 21;
    static constexpr int ERR_DecompressionFailed = 22;
    static constexpr int ERR_IgnoredRequestDuringAwakingFromSleep = 23;
    static constexpr int ERR_UnsupportedFunction = 24;
    static constexpr int ERR_ProtocolFailure = 25;
    static constexpr int ERR_SessionError = 26;
    static constexpr int ERR_NetworkIOError = 1000;
    static constexpr int ERR_IdleTooLong = 1001;
    // Codes reserved for the customer-specific agent library.
    static constexpr int ERR_CustomerLibFirst = 7000;
    // With both ends included the range holds 3000 codes, and every agent code above lies below
    // it.
    static constexpr int ERR_CustomerLibLast = 9999;
};

}  // namespace kxl

#pragma GCC visibility pop
