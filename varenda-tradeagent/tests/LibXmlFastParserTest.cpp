#include "news/LibXmlFastParser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "XmlTreeDump.h"
#include "kxtest/TestSupport.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/StringData.h"
#include "tradeagent-api/VodavoZeverConstants.h"

namespace kxl {
namespace {

using kxtest::DumpXmlTree;
using kxtest::NewsDataDir;
using kxtest::ReadFile;
using kxtest::UserInfo;

// The outcome of one document fed in chunks of a given size (0: in one chunk), the way the news
// service feeds it: chunks until one is refused, then finishParsing unless one was refused.
struct FeedResult {
    RefCountedPtr<XmlDocument> document;
    std::vector<ErrorInfo> errors;
    bool refusedChunk = false;
};

FeedResult Feed(LibXmlFastParser& parser, const std::string& bytes, size_t chunkSize) {
    FeedResult result;
    const size_t step = chunkSize == 0 ? bytes.size() : chunkSize;
    for (size_t at = 0; at < bytes.size(); at += step) {
        ErrorInfo error;
        const size_t length = std::min(step, bytes.size() - at);
        if (!parser.parseChunk(bytes.data() + at, length, &error)) {
            result.errors.push_back(error);
            result.refusedChunk = true;
            return result;
        }
        EXPECT_FALSE(error.hasError()) << "chunk at " << at << ": " << error.toString();
    }
    ErrorInfo error;
    result.document = parser.finishParsing(&error);
    if (error.hasError()) {
        result.errors.push_back(error);
    }
    return result;
}

FeedResult Feed(const std::string& bytes, size_t chunkSize = 0) {
    LibXmlFastParser parser;
    return Feed(parser, bytes, chunkSize);
}

// The document in two chunks, cut before byte `split`, fed the same way.
FeedResult FeedSplit(const std::string& bytes, size_t split) {
    LibXmlFastParser parser;
    FeedResult result;
    for (const std::string& chunk : {bytes.substr(0, split), bytes.substr(split)}) {
        ErrorInfo error;
        if (!parser.parseChunk(chunk.data(), chunk.size(), &error)) {
            result.errors.push_back(error);
            result.refusedChunk = true;
            return result;
        }
    }
    ErrorInfo error;
    result.document = parser.finishParsing(&error);
    if (error.hasError()) {
        result.errors.push_back(error);
    }
    return result;
}

const size_t kChunkSizes[] = {0, 1, 2, 3, 7, 64, 4096};

// Every news file, whole or cut into chunks of any size, gives the tree Python's expat reads
// (texts split across chunks joined in order, Shift_JIS files arriving as UTF-8).
TEST(LibXmlFastParserTest, FilesGiveTheReferenceTreeInAnyChunking) {
    for (const char* name : {"index.xml", "index_20261214.xml", "index_20261213.xml",
                             "N2026121400001.xml", "sjis/N2026121400002.xml", "features.xml"}) {
        const std::string path = NewsDataDir() + "/" + name;
        const std::string bytes = ReadFile(path);
        const std::string expected = ReadFile(path + ".tree");
        ASSERT_FALSE(bytes.empty()) << path;
        ASSERT_FALSE(expected.empty()) << path;
        for (const size_t chunkSize : kChunkSizes) {
            const FeedResult result = Feed(bytes, chunkSize);
            ASSERT_TRUE(result.errors.empty())
                << name << " in chunks of " << chunkSize << ": " << result.errors[0].toString();
            EXPECT_EQ(DumpXmlTree(result.document), expected)
                << name << " in chunks of " << chunkSize;
        }
    }
}

// A bad document yields exactly one error, at the same place however it is cut: a fault in the
// middle while feeding, a missing end at finishParsing.
TEST(LibXmlFastParserTest, BadDocumentsGiveExactlyOneError) {
    struct Case {
        const char* label;
        std::string bytes;
        bool refusedWhileFeeding;
        int line;
    };
    const std::vector<Case> cases = {
        {"malformed.xml", ReadFile(NewsDataDir() + "/malformed.xml"), true, 6},
        {"truncated.xml", ReadFile(NewsDataDir() + "/truncated.xml"), false, 4},
        {"empty input", "", false, 0},
        {"text only", "no markup at all", true, 1},
        {"two roots", "<a/><b/>", true, 1},
        {"bad byte in UTF-8", "<a>\xff\xfe</a>", true, 1},
        {"undeclared entity", "<a>&nope;</a>", true, 1},
    };
    for (const Case& c : cases) {
        for (const size_t chunkSize : kChunkSizes) {
            SCOPED_TRACE(std::string(c.label) + " in chunks of " + std::to_string(chunkSize));
            const FeedResult result = Feed(c.bytes, chunkSize);
            ASSERT_EQ(result.errors.size(), 1u);
            EXPECT_EQ(result.refusedChunk, c.refusedWhileFeeding);
            EXPECT_FALSE(result.document);
            const ErrorInfo& error = result.errors[0];
            EXPECT_EQ(error.getErrorCode(), VodavoZeverConstants::ERR_XmlParsingError);
            EXPECT_EQ(error.getDomain(), VodavoZeverConstants::ErrorDomain_VodavoZever);
            EXPECT_EQ(error.getComponentCode(), 0);
            EXPECT_FALSE(error.getErrorMessage().empty());
            EXPECT_NE(UserInfo(error, "underlineErrorCode"), "(none)");
            if (c.line > 0) {
                EXPECT_EQ(UserInfo(error, "line"), std::to_string(c.line));
            }
        }
    }
}

TEST(LibXmlFastParserTest, ErrorRecordCarriesLibxmlPositionAndCode) {
    const FeedResult result = Feed("<root>\n  <a></b>\n</root>");
    ASSERT_EQ(result.errors.size(), 1u);
    const ErrorInfo& error = result.errors[0];
    EXPECT_EQ(UserInfo(error, "line"), "2");
    EXPECT_EQ(UserInfo(error, "underlineErrorCode"), "76");  // XML_ERR_TAG_NAME_MISMATCH
    EXPECT_NE(UserInfo(error, "column"), "(none)");
    EXPECT_NE(error.getErrorMessage().find("mismatch"), std::string::npos)
        << error.getErrorMessage();
}

// Neither an external entity, nor an external DTD, nor a parameter entity is ever read: the
// marker of the file they point at never reaches the tree. Internal entities are not expanded
// either, so an entity bomb stays small.
TEST(LibXmlFastParserTest, NeverLoadsExternalEntitiesOrDtds) {
    kxtest::TempDir dir;
    const std::string secret = dir.file("secret.txt");
    const std::string dtd = dir.file("news.dtd");
    {
        FILE* f = std::fopen(secret.c_str(), "w");
        std::fputs("LEAKED-SECRET", f);
        std::fclose(f);
        f = std::fopen(dtd.c_str(), "w");
        std::fputs("<!ENTITY fromdtd \"LEAKED-DTD\"><!ATTLIST news leak CDATA \"LEAKED-ATTR\">", f);
        std::fclose(f);
    }
    std::string bomb = "<!ENTITY e0 \"LEAKED-BOMB\">";
    for (int i = 1; i < 12; ++i) {
        bomb += "<!ENTITY e" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) {
            bomb += "&e" + std::to_string(i - 1) + ";";
        }
        bomb += "\">";
    }
    const std::vector<std::string> documents = {
        "<!DOCTYPE news SYSTEM \"file://" + dtd + "\" [<!ENTITY s SYSTEM \"file://" + secret +
            "\">]><news a=\"x\">before &s; &fromdtd; after</news>",
        "<!DOCTYPE news [<!ENTITY % p SYSTEM \"file://" + dtd + "\"> %p;]><news>&fromdtd;</news>",
        "<!DOCTYPE news [" + bomb + "]><news>&e11;</news>",
    };
    for (const std::string& document : documents) {
        SCOPED_TRACE(document.substr(0, 80));
        const FeedResult result = Feed(document);
        const std::string tree = DumpXmlTree(result.document);
        EXPECT_EQ(tree.find("LEAKED"), std::string::npos) << tree;
        EXPECT_LT(tree.size(), 200u) << tree;
    }
}

TEST(LibXmlFastParserTest, BoundsStopTheParseWithOneError) {
    auto nested = [](size_t depth) {
        std::string text;
        for (size_t i = 0; i < depth; ++i) {
            text += "<e>";
        }
        for (size_t i = 0; i < depth; ++i) {
            text += "</e>";
        }
        return text;
    };
    EXPECT_TRUE(Feed(nested(LibXmlFastParser::MAX_ELEMENT_DEPTH)).errors.empty());

    std::string many = "<r>";
    for (size_t i = 0; i < LibXmlFastParser::MAX_NODE_COUNT / 2; ++i) {
        many += "<i a=\"1\"/>";
    }
    many += "</r>";

    struct Case {
        const char* label;
        std::string bytes;
        const char* phrase;
    };
    const std::vector<Case> cases = {
        {"too deep", nested(LibXmlFastParser::MAX_ELEMENT_DEPTH + 1), "nested deeper than 64"},
        {"too many nodes", many, "more than 200000 elements and attributes"},
    };
    for (const Case& c : cases) {
        for (const size_t chunkSize : {size_t{0}, size_t{4096}}) {
            SCOPED_TRACE(std::string(c.label) + " in chunks of " + std::to_string(chunkSize));
            const FeedResult result = Feed(c.bytes, chunkSize);
            ASSERT_EQ(result.errors.size(), 1u);
            EXPECT_TRUE(result.refusedChunk);
            EXPECT_EQ(result.errors[0].getErrorCode(), VodavoZeverConstants::ERR_XmlParsingError);
            EXPECT_NE(result.errors[0].getErrorMessage().find(c.phrase), std::string::npos)
                << result.errors[0].getErrorMessage();
            EXPECT_NE(UserInfo(result.errors[0], "line"), "(none)");
        }
    }

    // The size bound refuses the chunk that would pass it before parsing any of it, and every
    // chunk and the finish after it.
    LibXmlFastParser parser;
    ErrorInfo error;
    ASSERT_TRUE(parser.parseChunk("<news>", 6, &error));
    const std::string big(LibXmlFastParser::MAX_DOCUMENT_BYTES - 5, ' ');
    EXPECT_FALSE(parser.parseChunk(big.data(), big.size(), &error));
    EXPECT_NE(error.getErrorMessage().find("larger than 16777216 bytes"), std::string::npos)
        << error.getErrorMessage();
    ErrorInfo again;
    EXPECT_FALSE(parser.parseChunk("</news>", 7, &again));
    ErrorInfo atEnd;
    EXPECT_FALSE(parser.finishParsing(&atEnd));
    EXPECT_TRUE(atEnd.hasError());
}

std::string Attributes(size_t count, const std::string& value) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += " a" + std::to_string(i) + "=\"" + value + "\"";
    }
    return text;
}

// libxml2 compares each attribute of a start tag with all the others before our callback can
// count them: 150,000 attributes on one element held it for 15 s. Over-long start tags, and
// the DOCTYPE declarations that add attributes no tag shows, are refused before libxml2 works
// on them, however the bytes are cut.
TEST(LibXmlFastParserTest, OverLongStartTagsAreRefusedBeforeLibxmlSeesThem) {
    const std::string bigValue(LibXmlFastParser::MAX_START_TAG_BYTES, 'v');
    std::string defaults;
    for (size_t i = 0; i <= LibXmlFastParser::MAX_ATTRIBUTE_COUNT; ++i) {
        defaults += " d" + std::to_string(i) + " CDATA 'x'";
    }
    struct Case {
        const char* label;
        std::string bytes;
        const char* phrase;
        int line;  // of the refused tag; 0: not checked
    };
    const std::vector<Case> cases = {
        {"150,000 attributes", "<news>\n<item" + Attributes(150000, "1") + "/></news>",
         "start tag at line 2 with more than 512 attributes", 2},
        {"quoted '>' and '=' do not end the count",
         "<news><item" + Attributes(LibXmlFastParser::MAX_ATTRIBUTE_COUNT + 1, "=>") + "/></news>",
         "with more than 512 attributes", 1},
        {"one long attribute value", "<news>\n\n<item a=\"" + bigValue + "\"/></news>",
         "start tag at line 3 longer than 65536 bytes", 3},
        {"defaults of an ATTLIST declaration",
         "<!DOCTYPE news [<!ATTLIST item" + defaults + ">]><news><item/></news>",
         "element with more than 512 attributes", 0},
        {"a DOCTYPE beyond the prolog bound",
         "<!DOCTYPE news [<!-- " + std::string(LibXmlFastParser::MAX_PROLOG_BYTES, '-') +
             " -->]><news/>",
         "no root element in the first 65536 bytes", 0},
    };
    for (const Case& c : cases) {
        for (const size_t chunkSize : kChunkSizes) {
            SCOPED_TRACE(std::string(c.label) + " in chunks of " + std::to_string(chunkSize));
            const auto started = std::chrono::steady_clock::now();
            const FeedResult result = Feed(c.bytes, chunkSize);
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
            ASSERT_EQ(result.errors.size(), 1u);
            EXPECT_TRUE(result.refusedChunk);
            EXPECT_EQ(result.errors[0].getErrorCode(), VodavoZeverConstants::ERR_XmlParsingError);
            EXPECT_NE(result.errors[0].getErrorMessage().find(c.phrase), std::string::npos)
                << result.errors[0].getErrorMessage();
            if (c.line > 0) {
                EXPECT_EQ(UserInfo(result.errors[0], "line"), std::to_string(c.line));
            }
        }
    }
}

// Tags at the bounds, '<', '>' and '=' in quoted values, comments and CDATA sections and long
// texts all parse as before.
TEST(LibXmlFastParserTest, StartTagsWithinTheBoundsParse) {
    const size_t valueRoom =
        LibXmlFastParser::MAX_START_TAG_BYTES - std::string("<a v=\"\"/>").size();
    const std::string document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE news [<!-- <x y=\"1\"> -->]>"
        "<news><many" +
        Attributes(LibXmlFastParser::MAX_ATTRIBUTE_COUNT, "&gt;=>&lt;") + "/>" + "<a v=\"" +
        std::string(valueRoom, 'v') + "\"/><!-- a=b c=d '\" -->" + "<![CDATA[" +
        Attributes(2 * LibXmlFastParser::MAX_ATTRIBUTE_COUNT, "") + "]]>" +
        std::string(LibXmlFastParser::MAX_START_TAG_BYTES + 1, 't') + "</news>";
    for (const size_t chunkSize : kChunkSizes) {
        SCOPED_TRACE(chunkSize);
        const FeedResult result = Feed(document, chunkSize);
        ASSERT_TRUE(result.errors.empty()) << result.errors[0].toString();
        const RefCountedPtr<XmlElement> root = result.document->getRootElement();
        ASSERT_EQ(root->getSubElementCount(), 2u);
        const RefCountedPtr<XmlElement> many = root->getFirstSubElementWithName("many");
        ASSERT_TRUE(many);
        EXPECT_EQ(many->getAttributeCount(), LibXmlFastParser::MAX_ATTRIBUTE_COUNT);
        EXPECT_EQ(many->getAttribute("a511"), ">=><");
        EXPECT_EQ(root->getFirstSubElementWithName("a")->getAttribute("v").size(), valueRoom);
    }
}

// The start-tag bounds read bytes, so they hold only where '<', '>', quotes and '=' are bytes
// of their own: documents in other encodings fail, those in the encodings the news uses parse.
TEST(LibXmlFastParserTest, OnlyEncodingsThatKeepMarkupBytesAreRead) {
    auto declared = [](const std::string& name) {
        return "<?xml version=\"1.0\" encoding=\"" + name + "\"?><a>x</a>";
    };
    struct Case {
        const char* label;
        std::string bytes;
        const char* phrase;  // null: the document parses
    };
    const std::vector<Case> cases = {
        {"UTF-16 with its mark", std::string("\xff\xfe<\0a\0/\0>\0", 10), "begins with byte 0xFF"},
        {"UTF-16 without a mark", std::string("<\0a\0/\0>\0", 8), "NUL byte at line 1"},
        {"UCS-4", std::string("\0\0\0<\0\0\0a\0\0\0>", 12), "begins with byte 0x00"},
        {"EBCDIC", "\x4c\x6f\xa7\x94", "begins with byte 0x4C"},
        {"declared UTF-7", declared("UTF-7"), "declares encoding \"UTF-7\""},
        {"declared ISO-2022-JP", declared("ISO-2022-JP"), "declares encoding \"ISO-2022-JP\""},
        {"an encoding named after a malformed version",
         "<?xml version=\"1.0\"encoding='UTF-7'?><a/>", "declares encoding \"UTF-7\""},
        {"an encoding without quotes", "<?xml version=\"1.0\" encoding=UTF-7?><a/>",
         "malformed encoding"},
        {"a NUL byte in the text", std::string("<a>\n\0</a>", 9), "NUL byte at line 2"},
        {"declared EUC-JP", declared("EUC-JP"), nullptr},
        {"declared ISO-8859-1", declared("iso-8859-1"), nullptr},
        {"declared US-ASCII", declared("US-ASCII"), nullptr},
        {"UTF-8 with its mark", "\xef\xbb\xbf" + declared("UTF-8"), nullptr},
        {"white space first", " \n<a>x</a>", nullptr},
        {"a processing instruction first", "<?xml-stylesheet href=\"s\"?><a>x</a>", nullptr},
    };
    for (const Case& c : cases) {
        for (const size_t chunkSize : kChunkSizes) {
            SCOPED_TRACE(std::string(c.label) + " in chunks of " + std::to_string(chunkSize));
            const FeedResult result = Feed(c.bytes, chunkSize);
            if (c.phrase == nullptr) {
                ASSERT_TRUE(result.errors.empty()) << result.errors[0].toString();
                EXPECT_EQ(result.document->getRootElement()->elementName(), "a");
                continue;
            }
            ASSERT_EQ(result.errors.size(), 1u);
            EXPECT_FALSE(result.document);
            EXPECT_NE(result.errors[0].getErrorMessage().find(c.phrase), std::string::npos)
                << result.errors[0].getErrorMessage();
        }
    }
}

// finishParsing leaves the parser ready for the next document, after success and failure.
TEST(LibXmlFastParserTest, ParserIsReusableAfterFinishing) {
    LibXmlFastParser parser;
    EXPECT_EQ(Feed(parser, "<a x=\"1\">one</a>", 0).errors.size(), 0u);
    EXPECT_EQ(Feed(parser, "<a><b></a>", 2).errors.size(), 1u);
    ErrorInfo error;
    EXPECT_FALSE(parser.finishParsing(&error));  // after a refused chunk: the same failure
    EXPECT_EQ(error.getErrorCode(), VodavoZeverConstants::ERR_XmlParsingError);
    const FeedResult third = Feed(parser, "<c>three</c>", 1);
    ASSERT_TRUE(third.errors.empty()) << third.errors[0].toString();
    EXPECT_EQ(DumpXmlTree(third.document), "0 \"c\" \"\" \"\" [] \"three\"\n");
}

// A recoverable error (an undeclared namespace prefix) does not stop the parse.
TEST(LibXmlFastParserTest, RecoverableErrorsDoNotStopTheParse) {
    const FeedResult result = Feed("<a><p:b q:c=\"1\">t</p:b></a>", 1);
    ASSERT_TRUE(result.errors.empty()) << result.errors[0].toString();
    ASSERT_TRUE(result.document);
    EXPECT_EQ(result.document->getRootElement()->getSubElementCount(), 1u);
}

// libxml2 halts after a byte its converter cannot decode without a fatal error record of the
// parser, and its last error may be an earlier recoverable one (an undeclared prefix): the
// document still fails, wherever the network cuts it. Guards against a truncated tree handed
// over as a success.
TEST(LibXmlFastParserTest, DocumentsTheParserGivesUpOnFailAtEverySplit) {
    const std::string sjis = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n";
    const std::string undecodable = "\x81\xff";  // a lead byte with no valid trail byte
    struct Case {
        const char* label;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"undeclared prefix, then a bad byte in text",
         sjis + "<a><p:b>x</p:b><c>" + undecodable + "</c><d/></a>"},
        {"undeclared prefix, then a bad byte in an attribute",
         sjis + "<a><p:b q:c=\"1\"/><c t=\"" + undecodable + "\"/><d/></a>"},
        {"a bad byte alone", sjis + "<a><b>x</b><c>" + undecodable + "</c><d/></a>"},
        {"undeclared prefix, then a bad UTF-8 byte", "<a><p:b>x</p:b><c>\xff</c><d/></a>"},
    };
    for (const Case& c : cases) {
        for (size_t split = 0; split <= c.bytes.size(); ++split) {
            SCOPED_TRACE(std::string(c.label) + ", cut before byte " + std::to_string(split));
            const FeedResult result = FeedSplit(c.bytes, split);
            EXPECT_FALSE(result.document) << DumpXmlTree(result.document);
            ASSERT_EQ(result.errors.size(), 1u);
            EXPECT_EQ(result.errors[0].getErrorCode(), VodavoZeverConstants::ERR_XmlParsingError);
            EXPECT_FALSE(result.errors[0].getErrorMessage().empty());
            EXPECT_NE(UserInfo(result.errors[0], "underlineErrorCode"), "(none)");
        }
    }
}

// A document that says Shift_JIS is read as code page 932, as Windows reads it: its NEC and IBM
// characters parse, and the wave dash, minus and double bar map as Windows maps them.
TEST(LibXmlFastParserTest, ShiftJisIsReadAsCodePage932) {
    // "①～－∥￤㈱" in code page 932, as Python's cp932 codec writes it.
    const std::string text = "\x87\x40\x81\x60\x81\x7c\x81\x61\xee\xfa\x87\x8a";
    for (const char* name : {"Shift_JIS", "shift_jis", "SJIS", "windows-31j"}) {
        const std::string document = std::string("<?xml version=\"1.0\" encoding=\"") + name +
                                     "\"?><a b=\"" + text + "\">" + text + "</a>";
        for (const size_t chunkSize : {size_t{0}, size_t{1}}) {
            const FeedResult result = Feed(document, chunkSize);
            ASSERT_TRUE(result.errors.empty()) << name << ": " << result.errors[0].toString();
            EXPECT_EQ(result.document->getRootElement()->text(), "①～－∥￤㈱") << name;
            EXPECT_EQ(result.document->getRootElement()->getAttribute("b"), "①～－∥￤㈱") << name;
        }
    }
}

TEST(LibXmlFastParserTest, DecodesReferencesInAttributeValues) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"&amp;lt;", "&lt;"},  // an escaped ampersand followed by text is not "<"
        {"&#38;", "&"},
        {"&#x26;&#X26;", "&&"},
        {"&#0;", "&#0;"},
        {"&#x;", "&#x;"},
        {"&#12a;", "&#12a;"},
        {"&nbsp;", "&nbsp;"},
        {"&ampersand;", "&"},  // known names are recognised by their leading letters
        {"&quot;&apos;&gt;&lt;", "\"'><"},
        {"a & b", "a & b"},
        {"tail &amp", "tail &amp"},
        {"&#x65E5;&#26412;", "日本"},
        {"&#x1F4C8;", "\xF0\x9F\x93\x88"},
        {"&#xD800;", "&#xD800;"},  // a surrogate is no character
        {"&#x110000;", "&#x110000;"},
        {"&#99999999999999999999;", "&#99999999999999999999;"},
        {"日本&#38;語", "日本&語"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LibXmlFastParser::decodeXmlReferences(c.input.data(), c.input.size()), c.expected)
            << c.input;
    }
}

}  // namespace
}  // namespace kxl
