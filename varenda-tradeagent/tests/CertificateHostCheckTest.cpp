/*
 * Runs a table of certificate names and hosts through certificateNameMatches; the rows show that
 * case is ignored and that a leading wildcard stands for exactly one non-empty label.
 */
#include "push/CertificateHostCheck.h"

#include <gtest/gtest.h>

namespace kxl {
namespace {

TEST(CertificateHostCheck, NameMatching) {
    struct Case {
        const char* name;
        const char* host;
        bool matches;
    } cases[] = {
        {"localhost", "localhost", true},
        {"LocalHost", "localhost", true},
        {"localhost", "localhost.", false},
        {"*.example.com", "push.example.com", true},
        {"*.example.com", "PUSH.Example.COM", true},
        {"*.example.com", "example.com", false},
        {"*.example.com", "a.b.example.com", false},
        {"*.example.com", ".example.com", false},
        {"*.", "a.", false},
        {"push.example.com", "push.example.co", false},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so the streamed pair is what identifies the
    // failing row.
    for (const Case& c : cases) {
        EXPECT_EQ(certificateNameMatches(c.name, c.host), c.matches) << c.name << " vs " << c.host;
    }
}

}  // namespace
}  // namespace kxl
