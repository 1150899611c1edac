/*
 * Exercises the XML element tree, the path and name searches over it, the document that shares its
 * root, and the reading of a file into a parser. Small helpers build the trees in memory, and
 * search results are turned into text so that a miss can be compared like a hit. For the file
 * tests a recording parser stands at the receiving end: it notes the bytes and counts the calls,
 * which shows whether a chunk was passed on and whether the finish followed.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/FastXmlParser.h"
#include "tradeagent-api/FastXmlUtil.h"
#include "tradeagent-api/XmlDocument.h"
#include "tradeagent-api/XmlElement.h"

namespace kxl {
namespace {

// The text is assigned through the reference that text() returns, since the constructor is given
// only the name.
RefCountedPtr<XmlElement> element(const char* name, const char* text = "") {
    RefCountedPtr<XmlElement> e(new XmlElement(name));
    e->text() = text;
    return e;
}

// Appends the new element and returns it. Parent and caller then share one object, so the caller
// can go on to nest below it or set its namespace.
RefCountedPtr<XmlElement> child(const RefCountedPtr<XmlElement>& parent, const char* name,
                                const char* text = "") {
    RefCountedPtr<XmlElement> e = element(name, text);
    parent->addSubElement(e);
    return e;
}

// root
//   a
//     b "b1"            (no c below)
//     b "b2"
//       c "c-under-b2"
//   item "i1"  (ns "urn:x")
//   item "i2"
RefCountedPtr<XmlElement> sampleTree() {
    RefCountedPtr<XmlElement> root = element("root");
    RefCountedPtr<XmlElement> a = child(root, "a");
    child(a, "b", "b1");
    RefCountedPtr<XmlElement> b2 = child(a, "b", "b2");
    child(b2, "c", "c-under-b2");
    // Only the first item gets a namespace, so the two namesakes can be told apart by namespace as
    // well as by text.
    child(root, "item", "i1")->namespaceURI() = "urn:x";
    child(root, "item", "i2");
    return root;
}

// Maps a missing element to a marker that no sample element has as its text. A failed search thus
// differs from a found element with empty text, such as "a", and nothing null is dereferenced.
std::string textOf(const RefCountedPtr<XmlElement>& e) {
    return e ? e->text() : std::string("<null>");
}

// Passes its variable arguments on as a va_list to reach the V form of the search. The names must
// end with a null pointer, as no count is passed. The result is kept in a local so that va_end
// runs before the return.
RefCountedPtr<XmlElement> searchWithArgumentList(const XmlElement* element, const char* first,
                                                 ...) {
    va_list args;
    va_start(args, first);
    RefCountedPtr<XmlElement> found =
        FastXmlUtil::getFirstSubElementWithPathV(element, first, args);
    va_end(args);
    return found;
}

TEST(XmlDocumentModelTest, PathSearchBacktracksAcrossNamesakes) {
    const RefCountedPtr<XmlElement> root = sampleTree();
    struct Case {
        const char* path;
        const char* expected;
    };
    // For "a/b/c" the search enters "a", tries the "b" with text b1, finds no "c" there and goes
    // back to try b2. A search that settled on the first match at each level would give null here.
    const Case cases[] = {
        {"a/b/c", "c-under-b2"},   // the first b has no c: the second one is taken
        {"/a/b/c", "c-under-b2"},  // a leading delimiter is dropped by the split
        {"a/b", "b1"},
        {"item", "i1"},
        {"a/b/c/", "<null>"},  // a trailing delimiter ends in an empty name
        {"a/x", "<null>"},
        {"", "<null>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textOf(FastXmlUtil::getFirstSubElementWithPath(root.get(), c.path)), c.expected)
            << c.path;
    }
    const char* const names[] = {"a", "b", "c"};
    EXPECT_EQ(textOf(FastXmlUtil::getFirstSubElementWithPath(root.get(), 3, names)), "c-under-b2");
    // No names means no result, even though the array itself is valid; the starting element is not
    // returned.
    EXPECT_EQ(textOf(FastXmlUtil::getFirstSubElementWithPath(root.get(), 0, names)), "<null>");
    EXPECT_EQ(textOf(FastXmlUtil::getFirstSubElementWithPath(root.get(), "a", "b", "c", nullptr)),
              "c-under-b2");
    EXPECT_EQ(textOf(FastXmlUtil::getFirstSubElementWithPath(root.get(), "item", nullptr)), "i1");
    EXPECT_EQ(textOf(searchWithArgumentList(root.get(), "a", "b", "c", nullptr)), "c-under-b2");
    EXPECT_EQ(textOf(searchWithArgumentList(root.get(), "item", nullptr)), "i1");
}

TEST(XmlDocumentModelTest, ChildLookupsByNameAndNamespace) {
    const RefCountedPtr<XmlElement> root = sampleTree();
    EXPECT_EQ(root->getSubElementsWithName("item").size(), 2u);
    // An empty namespace is a condition, not a wildcard: i1 lies in "urn:x" and is passed over, so
    // i2 is the first match. Names are compared with case, so "Item" finds nothing.
    EXPECT_EQ(textOf(root->getFirstSubElementWithNameInNamespace("item", "")), "i2");
    EXPECT_EQ(root->getSubElementsWithNameInNamespace("item", "urn:x").size(), 1u);
    EXPECT_EQ(textOf(root->getFirstSubElementWithName("Item")), "<null>");

    // A child stands once for every array entry it matches, in document order.
    const char* const names[] = {"item", "a", "item"};
    std::vector<std::string> found;
    for (const auto& e : root->getSubElementsWithNames(3, names)) {
        found.push_back(e->elementName() + ":" + e->text());
    }
    // The tree decides the order: "a" comes first although the array begins with "item". Each item
    // appears twice because its name is listed twice.
    EXPECT_EQ(found, (std::vector<std::string>{"a:", "item:i1", "item:i1", "item:i2", "item:i2"}));
}

TEST(XmlDocumentModelTest, UnqualifiedName) {
    // The cut is made at the first colon, so "a:b:c" keeps "b:c". A name without a colon stays
    // whole.
    const std::pair<const char*, const char*> cases[] = {
        {"news:item", "item"}, {"item", "item"}, {"a:b:c", "b:c"}, {":x", "x"}, {"", ""}};
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(FastXmlUtil::getUnqualifiedName(name), expected) << name;
    }
}

TEST(XmlDocumentModelTest, RemovalIsByIdentityAndEqualityIgnoresText) {
    RefCountedPtr<XmlElement> root = sampleTree();
    // The twin equals the child "a" but is another object. Removal compares addresses, so it
    // returns false for the twin and the root keeps its three children.
    RefCountedPtr<XmlElement> twin(new XmlElement(*root->getFirstSubElementWithName("a")));
    EXPECT_EQ(twin->text(), "");  // a copy starts with an empty text
    twin->text() = "different text";
    EXPECT_TRUE(*twin == *root->getFirstSubElementWithName("a"));
    EXPECT_FALSE(root->removeSubElement(twin.get()));
    EXPECT_EQ(root->getSubElementCount(), 3u);

    // This reference keeps the element alive after the removal, so its count can still be read.
    // The count falls by exactly one, the reference the parent held.
    RefCountedPtr<XmlElement> a = root->getFirstSubElementWithName("a");
    const int32_t before = a->getRefCount();
    EXPECT_TRUE(root->removeSubElement(a.get()));
    EXPECT_EQ(a->getRefCount(), before - 1);
    EXPECT_EQ(root->getSubElementCount(), 2u);

    // Attributes and namespaces take part in equality.
    RefCountedPtr<XmlElement> left = element("e");
    RefCountedPtr<XmlElement> right = element("e");
    left->setAttribute("id", "1");
    EXPECT_FALSE(*left == *right);
    right->setAttribute("id", "1");
    EXPECT_TRUE(*left == *right);
    right->namespaceURI() = "urn:y";
    EXPECT_FALSE(*left == *right);
}

TEST(XmlDocumentModelTest, AttributesAndSharedChildren) {
    RefCountedPtr<XmlElement> e = element("e");
    e->setAttribute("z", "1");
    e->setAttribute("A", "2");
    e->setAttribute("a", "3");
    e->setAttribute("z", "4");
    // The names come back sorted by character code, with "A" before "a", and not in the order of
    // setting. Setting "z" again replaced its value, so it is listed once.
    EXPECT_EQ(e->getAttributeNames(), (std::vector<std::string>{"A", "a", "z"}));
    EXPECT_EQ(e->getAttribute("z"), "4");
    // A missing attribute reads as empty text, so only hasAttribute can tell it from one set to an
    // empty value.
    EXPECT_EQ(e->getAttribute("missing"), "");
    EXPECT_FALSE(e->hasAttribute("missing"));

    RefCountedPtr<XmlElement> first = element("first");
    e->addSubElement(element("second"));
    e->addSubElementAtFront(first);
    EXPECT_EQ(e->subElementList().front().get(), first.get());

    XmlDocument doc;
    doc.setRootElement(e);
    XmlDocument copy(doc);
    EXPECT_EQ(copy.getRootElement().get(), e.get());  // the tree is shared, not duplicated
    // Clearing the children through e also clears them for both documents, as these share e. The
    // test's own pointer is then the last reference to "first", hence the count of 1.
    e->removeAllSubElements();
    EXPECT_EQ(first->getRefCount(), 1);
}

// A parser that records what it was given and answers as told.
class RecordingParser : public FastXmlParser {
public:
    bool parseChunk(const char* data, size_t length, ErrorInfo* error) override {
        ++chunks;
        // Each chunk replaces the one before, so comparing this with the full content holds only
        // if the file arrives in a single chunk.
        received.assign(data, length);
        if (!succeed && error != nullptr) {
            error->setErrorCode(4);
        }
        return succeed;
    }
    // Returns a document whatever the value of succeed, so a failure in these tests comes from the
    // chunk and not from the finish.
    RefCountedPtr<XmlDocument> finishParsing(ErrorInfo*) override {
        ++finishes;
        return RefCountedPtr<XmlDocument>(new XmlDocument());
    }
    bool succeed = true;
    int chunks = 0;
    int finishes = 0;
    std::string received;
};

TEST(XmlDocumentModelTest, ParseXmlFileReadsWholeFileOrReportsPosixError) {
    const std::string dir = ::testing::TempDir();
    // The process id in the name keeps test processes that run at the same time from sharing a
    // file.
    const std::string path = dir + "/xml-model-test-" + std::to_string(getpid()) + ".xml";
    // The explicit length of 10 counts the NUL. Without it the string would end after the four
    // characters "<a>x".
    const std::string content("<a>x\0y</a>", 10);  // binary-safe: the NUL is passed on
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(content.data(), 1, content.size(), file);
    // Closing flushes the buffered bytes, so the parse below reads the complete file.
    std::fclose(file);

    RefCountedPtr<RecordingParser> parser(new RecordingParser());
    ErrorInfo error;
    EXPECT_TRUE(FastXmlUtil::parseXmlFile(path, parser.get(), &error));
    EXPECT_EQ(parser->received, content);
    EXPECT_EQ(parser->finishes, 1);

    parser->succeed = false;
    EXPECT_FALSE(FastXmlUtil::parseXmlFile(path, parser.get(), &error));
    EXPECT_EQ(parser->finishes, 1);  // no finish after a failed chunk
    // Parsing from memory keeps the same rule as parsing a file: a refused chunk ends it without a
    // finish. The counter runs on across the calls, so the next success brings it to 2.
    EXPECT_FALSE(parser->parse(content.data(), content.size(), &error));
    EXPECT_EQ(parser->finishes, 1);
    parser->succeed = true;
    EXPECT_TRUE(parser->parse(content.data(), content.size(), &error));
    EXPECT_EQ(parser->finishes, 2);
    std::remove(path.c_str());

    struct Case {
        std::string path;
        int expectedErrno;
    };
    const Case failures[] = {
        {dir + "/no-such-file.xml", ENOENT},
        {dir, EISDIR},  // a directory opens for reading, but has no size to read
    };
    for (const Case& c : failures) {
        // Each case gets a fresh parser, so a chunk count of 0 proves that nothing was passed on
        // before the error was reported.
        RefCountedPtr<RecordingParser> untouched(new RecordingParser());
        ErrorInfo fileError;
        EXPECT_FALSE(FastXmlUtil::parseXmlFile(c.path, untouched.get(), &fileError));
        EXPECT_EQ(untouched->chunks, 0) << c.path;
        EXPECT_EQ(fileError.getDomain(), ErrorInfo::ErrorDomain_POSIX);
        EXPECT_EQ(fileError.getErrorCode(), c.expectedErrno) << c.path;
        EXPECT_NE(fileError.getErrorMessage().find(c.path), std::string::npos);
    }
}

}  // namespace
}  // namespace kxl
