// The streaming reader against the corpus: what it reports must equal what Python's json
// module reads; malformed, truncated and mutated documents must end in the reader's parsing
// error, never in a crash or a hang.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "JsonCorpus.h"
#include "tradeagent-api/JsonUtil.h"

namespace kxl {
namespace {

using testing::jsonCorpusNames;
using testing::readJsonCorpusFile;

// Rewrites the reader's events as compact JSON the way Python's json.dumps does with
// ensure_ascii: every non-ASCII character as \uXXXX (pairs above U+FFFF).
class StreamWriter {
public:
    // The reader gets plain function pointers, so the lambdas capture nothing and reach the writer
    // through the user pointer. That pointer must be the StreamWriter itself, as self() casts it
    // back unchecked. The table holds no state of its own, so one static copy serves every parse.
    static const SimpleJsonHandler* handler() {
        static const SimpleJsonHandler table = {
            [](void* u) { self(u).open('{'); },
            [](void* u) { self(u).close('}'); },
            [](void* u) { self(u).open('['); },
            [](void* u) { self(u).close(']'); },
            [](void* u, const char* name, size_t n) {
                // A name takes the comma that parts it from the previous member; the value after
                // it must not take another.
                self(u).separate();
                self(u).quoted(name, n);
                self(u).out += ':';
                self(u).afterName = true;
            },
            [](void* u, uint32_t, const char* s, size_t n) {
                self(u).separate();
                self(u).quoted(s, n);
            },
            [](void* u, int flag) { self(u).scalar(flag ? "true" : "false"); },
            [](void* u) { self(u).scalar("null"); },
            [](void* u, uint32_t, const char* first, size_t n, const char*, const char*) {
                // The number is copied as spelled in the input, so 1.50 and 1.5 would count as
                // different; the fraction and exponent pointers are not needed.
                self(u).scalar(std::string(first, n));
            },
        };
        return &table;
    }

    std::string out;

private:
    static StreamWriter& self(void* u) { return *static_cast<StreamWriter*>(u); }

    // Called before each name and value to decide on a comma. For [1,[2]] the outer flag is true
    // at 1, so no comma is written and it turns false; the inner array then gets one. For {"a":1}
    // the name uses up the flag and sets afterName, so 1 follows the colon directly. At the top
    // level the stack is empty and nothing is written.
    void separate() {
        if (afterName) {
            afterName = false;
        } else if (!first.empty()) {
            if (!first.back())
                out += ',';
            first.back() = false;
        }
    }
    void open(char c) {
        // Must run before the push: the comma belongs to the enclosing container, not to the one
        // being opened.
        separate();
        out += c;
        first.push_back(true);
    }
    // Relies on the reader pairing every close with an open, since pop_back on an empty vector is
    // undefined.
    void close(char c) {
        out += c;
        first.pop_back();
    }
    void scalar(const std::string& text) {
        separate();
        out += text;
    }
    void unit(uint32_t u) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(u));
        out += buffer;
    }
    void quoted(const char* s, size_t n) {
        out += '"';
        for (size_t i = 0; i < n;) {
            size_t len = 0;
            const uint32_t c = JsonUtil::nextUtf8Char(s, n, i, &len);
            i += len;
            // Each continue goes on with the for loop and skips the general case below; only the
            // default break reaches it.
            switch (c) {
                case '"':
                    out += "\\\"";
                    continue;
                case '\\':
                    out += "\\\\";
                    continue;
                case '\n':
                    out += "\\n";
                    continue;
                case '\r':
                    out += "\\r";
                    continue;
                case '\t':
                    out += "\\t";
                    continue;
                case '\b':
                    out += "\\b";
                    continue;
                case '\f':
                    out += "\\f";
                    continue;
                default:
                    break;
            }
            if (c >= 0x20 && c < 0x7F) {
                out += static_cast<char>(c);
            } else if (c > 0xFFFF) {
                uint32_t high = 0, low = 0;
                JsonUtil::codePointToSurrogatesPair(c, &high, &low);
                unit(high);
                unit(low);
            } else {
                unit(c);
            }
        }
        out += '"';
    }

    // One flag per open container, innermost last; true until its first element or name is
    // written.
    std::vector<bool> first;
    bool afterName = false;
};

std::string readAsStream(const std::string& text) {
    StreamWriter writer;
    const size_t end =
        JsonUtil::parseOneJsonValue(text.data(), text.size(), StreamWriter::handler(), &writer, 0);
    // The reader stops after one value, so anything but whitespace behind it means it ended too
    // soon.
    EXPECT_EQ(text.find_first_not_of(" \t\r\n", end), std::string::npos)
        << "stopped early at " << end;
    return writer.out;
}

// Parses and reports whether the reader ended in its own parsing error (true), succeeded
// (false); any other exception fails the test.
bool failsWithParsingError(const char* text, size_t length, int options = 0) {
    try {
        // Null handler and user pointer: only the outcome counts here, not the events.
        JsonUtil::parseOneJsonValue(text, length, nullptr, nullptr, options);
    } catch (const JsonUtil::XParsingError& e) {
        // rfind with position 0 can match only at the start, which makes this a prefix check.
        EXPECT_EQ(std::string(e.getErrorMessage()).rfind("invalid message data near position ", 0),
                  0u)
            << e.getErrorMessage();
        return true;
    }
    return false;
}

TEST(JsonUtilCorpus, CorpusMatchesItsGenerator) {
    const std::string command =
        std::string(KX_PYTHON) + " " + testing::jsonCorpusDir() + "/make_corpus.py --check";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(JsonUtilCorpus, ReportsWhatPythonReads) {
    const auto names = jsonCorpusNames("valid");
    // Without a minimum, a missing or empty corpus would let the loop pass without testing
    // anything.
    ASSERT_GE(names.size(), 20u);
    for (const std::string& name : names) {
        const std::string text = readJsonCorpusFile("valid/" + name + ".json");
        const std::string expected = readJsonCorpusFile("valid/" + name + ".stream");
        std::string actual;
        try {
            actual = readAsStream(text);
        } catch (const JsonUtil::XParsingError& e) {
            // The message takes the place of the output, so a rejected document shows up as a
            // mismatch under its name and the loop goes on.
            actual = e.getErrorMessage();
        }
        // Comparing inside EXPECT_TRUE keeps a failure to 400 bytes of each side, where EXPECT_EQ
        // would print both texts whole.
        EXPECT_TRUE(actual == expected) << name << ": expected\n"
                                        << expected.substr(0, 400) << "\nbut read\n"
                                        << actual.substr(0, 400);
    }
}

TEST(JsonUtilCorpus, MalformedDocumentsFailWithTheParsingError) {
    const auto names = jsonCorpusNames("malformed");
    ASSERT_GE(names.size(), 20u);
    for (const std::string& name : names) {
        const std::string text = readJsonCorpusFile("malformed/" + name + ".json");
        EXPECT_TRUE(failsWithParsingError(text.data(), text.size())) << name;
    }
}

TEST(JsonUtilCorpus, EveryTruncationFails) {
    // Every proper prefix of a document whose top level is an object or array is incomplete.
    for (const std::string& name : jsonCorpusNames("valid")) {
        // The documents must end at their closing bracket: with a trailing newline, the cut just
        // before it would still parse.
        const std::string text = readJsonCorpusFile("valid/" + name + ".json");
        // Every cut in the first 600 bytes, then 150 cuts spread over the rest.
        std::vector<size_t> cuts;
        for (size_t n = 0; n < std::min<size_t>(text.size(), 600); ++n)
            cuts.push_back(n);
        for (size_t k = 0; text.size() > 600 && k < 150; ++k) {
            // For 2100 bytes this gives 600, 610, and so on up to 2090. As k stays below 150, the
            // whole document is never among the cuts.
            cuts.push_back(600 + (text.size() - 600) * k / 150);
        }
        for (size_t n : cuts) {
            // A heap copy of exactly n bytes, so that a read past the end is caught by ASan.
            const std::vector<char> prefix(text.begin(), text.begin() + n);
            EXPECT_TRUE(failsWithParsingError(prefix.data(), prefix.size()))
                << name << " cut at " << n;
        }
    }
}

TEST(JsonUtilCorpus, MutatedDocumentsParseOrFailCleanly) {
    const std::vector<std::string> sources = {"escapes",   "surrogates", "japanese", "structure",
                                              "random_03", "random_04",  "pretty"};
    // The array holds a zero byte in its middle, so its length comes from sizeof, less one for the
    // terminator, and not from strlen.
    const char interesting[] = "{}[]\",:\\u0eE+-.tfn/#\x80\xC3\xE6\xF0\xFF\x00 \n";
    // The fixed seed repeats the same mutations on every run, so a failure can be reproduced.
    std::mt19937 rng(1214);
    int failures = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = readJsonCorpusFile("valid/" + sources[round % sources.size()] + ".json");
        for (int edits = 1 + round % 3; edits > 0; --edits) {
            const size_t at = rng() % text.size();
            switch (rng() % 3) {
                case 0:
                    text[at] = interesting[rng() % (sizeof interesting - 1)];
                    break;
                case 1:
                    text.erase(at, 1 + rng() % 4);
                    break;
                default:
                    text.insert(at, 1, interesting[rng() % (sizeof interesting - 1)]);
                    break;
            }
            // An erase can remove the last bytes; the next edit's rng() % text.size() would then
            // divide by zero.
            if (text.empty())
                text = "[";
        }
        // A std::string keeps a terminator behind its text, which would hide a read one byte too
        // far.
        const std::vector<char> exact(text.begin(), text.end());
        failures += failsWithParsingError(exact.data(), exact.size(), 30);
    }
    EXPECT_GT(failures, 1000);  // most mutations break the document
}

}  // namespace
}  // namespace kxl
