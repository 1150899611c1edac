// The release manifest: what a well-formed one holds, what refuses one as a whole, and the
// signature check against the release key (signed here with OpenSSL's Ed25519).

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>

#include "kxtest/TempDir.h"
#include "update/Manifest.h"
#include "update/UpdateTransfer.h"

namespace launcher::update {
namespace {

// Covers the checks on an update's manifest: its text is parsed or refused whole, its signature is
// verified over the exact bytes, and files are compared with an entry by size and SHA-256. Key
// pairs are generated on the spot and files live in a temporary folder, so no server is needed.
// The last two tests turn to the requests, where targets are built and masked and server addresses
// are accepted or refused.
const std::string kDigest(64, 'a');

// Supplies the magic line and serial 3 ahead of the body, so a case about those two lines either
// writes out its own text or, like the doubled serial, adds to these.
std::string Manifest(const std::string& body) {
    return "QZ-MANIFEST\t1\nSERIAL\t3\n" + body;
}

TEST(ManifestTest, AWellFormedManifestNamesFilesAndArchives) {
    auto manifest =
        ParseManifest(Manifest("FILE\t/\tQuorvex Zentiq\t12\t" + kDigest +
                               "\nARCHIVE\t/\tQuorvex Zentiq.zip\t40\t" + kDigest + "\n"));
    ASSERT_TRUE(manifest) << manifest.error().message;
    EXPECT_EQ(manifest->serial, 3u);
    ASSERT_NE(manifest->FindFile("/", "Quorvex Zentiq"), nullptr);
    EXPECT_EQ(manifest->FindFile("/", "Quorvex Zentiq")->size, 12);
    EXPECT_NE(manifest->FindArchive("/", "Quorvex Zentiq.zip"), nullptr);
    // The folder is part of the lookup: the same name under another folder is not found.
    EXPECT_EQ(manifest->FindFile("/Data/", "Quorvex Zentiq"), nullptr);
}

TEST(ManifestTest, AnythingOutOfShapeRefusesTheWholeManifest) {
    // Well formed by itself, so where it follows a broken header the refusal comes from the
    // header.
    const std::string file = "FILE\t/\tx\t1\t" + kDigest + "\n";
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"no magic line", "SERIAL\t1\n" + file},
        {"no serial", "QZ-MANIFEST\t1\n" + file},
        {"two serials", Manifest("SERIAL\t4\n" + file)},
        {"negative serial", "QZ-MANIFEST\t1\nSERIAL\t-1\n"},
        {"unknown record", Manifest("LINK\t/\tx\t1\t" + kDigest + "\n")},
        {"a field too many", Manifest("FILE\t/\tx\t1\t" + kDigest + "\textra\n")},
        {"serial with a field too many", "QZ-MANIFEST\t1\nSERIAL\t1\t2\n"},
        {"repeated file", Manifest(file + file)},
        {"traversal folder", Manifest("FILE\t/../\tx\t1\t" + kDigest + "\n")},
        {"name with slash", Manifest("FILE\t/\ta/b\t1\t" + kDigest + "\n")},
        {"short digest", Manifest("FILE\t/\tx\t1\tabc\n")},
        {"upper-case digest", Manifest("FILE\t/\tx\t1\t" + std::string(64, 'A') + "\n")},
        {"negative size", Manifest("FILE\t/\tx\t-1\t" + kDigest + "\n")},
        {"empty", ""},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(ParseManifest(c.text)) << c.what;
}

struct KeyPair {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{nullptr, &EVP_PKEY_free};
    std::string publicHex;

    KeyPair() {
        EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        // Starts as null so that keygen allocates the key. The context can be freed before the key
        // is handed to the unique_ptr, which then owns it.
        EVP_PKEY* made = nullptr;
        EVP_PKEY_keygen_init(context);
        EVP_PKEY_keygen(context, &made);
        EVP_PKEY_CTX_free(context);
        key.reset(made);
        unsigned char raw[32];
        size_t length = sizeof raw;
        EVP_PKEY_get_raw_public_key(made, raw, &length);
        static constexpr char kHex[] = "0123456789abcdef";
        for (const unsigned char byte : raw) {
            // The high four bits go first, so byte 0x3f becomes 3 and then f, and the 32 bytes
            // give 64 lower-case digits.
            publicHex += kHex[byte >> 4];
            publicHex += kHex[byte & 15];
        }
    }

    std::string Sign(const std::string& bytes) const {
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        // Ed25519 does its own hashing, so no digest is named, and OpenSSL signs the whole message
        // in one EVP_DigestSign call instead of through updates.
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key.get());
        unsigned char signature[64];
        size_t length = sizeof signature;
        EVP_DigestSign(context, signature, &length,
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        EVP_MD_CTX_free(context);
        // The length is passed because a signature can contain zero bytes.
        return std::string(reinterpret_cast<const char*>(signature), length);
    }
};

TEST(ManifestTest, OnlyTheReleaseKeysSignatureOfTheExactBytesPasses) {
    const KeyPair release, other;
    const std::string text = Manifest("FILE\t/\tx\t1\t" + kDigest + "\n");
    const std::string signature = release.Sign(text);
    EXPECT_TRUE(VerifySignature(text, signature, release.publicHex));

    std::string tampered = text;
    // The last byte is the newline, so this turns the digest's final a into b: the text keeps its
    // length and shape and differs in one byte.
    tampered[tampered.size() - 2] = 'b';
    EXPECT_FALSE(VerifySignature(tampered, signature, release.publicHex));
    EXPECT_FALSE(VerifySignature(text, other.Sign(text), release.publicHex));
    EXPECT_FALSE(VerifySignature(text, signature.substr(0, 63), release.publicHex));
    // Dropping two digits leaves 62, a key of 31 bytes instead of 32. The next case has the right
    // length but no hex digits.
    EXPECT_FALSE(VerifySignature(text, signature, release.publicHex.substr(2)));
    EXPECT_FALSE(VerifySignature(text, signature, std::string(64, 'z')));
    EXPECT_FALSE(VerifySignature(text, signature, kDefaultPublicKey));
}

// A file is checked read back from disk, or by the size and digest of the bytes as they were
// written (a streamed digest, handed the bytes piece by piece): both give the same verdicts.
TEST(ManifestTest, FilesAreCheckedBySizeAndDigest) {
    kxtest::TempDir dir;
    ManifestEntry entry{"/", "x", 5,
                        "2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824"};
    // hellO has the right size but another digest, while hello! and hell are one byte over and one
    // byte under the entry's size of 5.
    const struct {
        std::string bytes;
        bool passes;
    } cases[] = {
        {"hello", true}, {"hellO", false}, {"hello!", false}, {"hell", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        kxtest::WriteFile(dir.file("x"), c.bytes);
        const auto fromDisk = CheckFileAgainst(entry, dir.file("x"));
        Sha256Stream digest;
        for (const char byte : c.bytes)
            digest.Add(&byte, 1);
        const auto asWritten = CheckWrittenAgainst(
            entry, dir.file("x"), static_cast<int64_t>(c.bytes.size()), digest.HexDigest());
        EXPECT_EQ(fromDisk.ok(), c.passes);
        EXPECT_EQ(asWritten.ok(), c.passes);
        if (!c.passes) {
            EXPECT_EQ(asWritten.error().code, fromDisk.error().code);
        }
    }
    EXPECT_FALSE(CheckFileAgainst(entry, dir.file("missing")));
    // A digest of 64 KB and more pieces is the file's.
    std::string large(200000, '\0');
    // The low byte of i * 7 alone repeats every 256 bytes; adding i / 251 shifts the pattern along
    // the file, so its blocks are not plain copies of each other.
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 7 + i / 251);
    kxtest::WriteFile(dir.file("large"), large);
    Sha256Stream digest;
    // The pieces are 70001, 70001 and 59998 bytes; the minimum keeps the last one from running
    // past the end.
    for (std::size_t at = 0; at < large.size(); at += 70001)
        digest.Add(large.data() + at, std::min<std::size_t>(70001, large.size() - at));
    EXPECT_EQ(digest.HexDigest(), *Sha256OfFile(dir.file("large"), 200000));
}

TEST(UpdateTransferTest, RequestTargetsAreEncodedAndTheAccessValueIsMasked) {
    // The root folder adds no second slash, and the blank in the name becomes %20.
    const std::string target =
        RequestTarget("/prod/download/VarendaVuzadiFX", "/", "Quorvex Zentiq.zip", "production",
                      "20240401731qz-vodarenupdate");
    EXPECT_EQ(target,
              "/prod/download/VarendaVuzadiFX/Quorvex%20Zentiq.zip?production="
              "20240401731qz-vodarenupdate");
    EXPECT_EQ(MaskedTarget(target, "20240401731qz-vodarenupdate"),
              "/prod/download/VarendaVuzadiFX/Quorvex%20Zentiq.zip?production=***");
}

TEST(UpdateTransferTest, ServerUrlsMustUseTlsExceptOnLocalhost) {
    struct Case {
        std::string url;
        bool accepted;
        int port;
    };
    const Case cases[] = {
        {"https://update.quorvex-zentiq.jp", true, 443},
        {"https://localhost:8443/base", true, 8443},
        {"http://localhost:8080", true, 8080},
        {"http://127.0.0.1:8080", true, 8080},
        {"http://update.quorvex-zentiq.jp", false, 0},
        {"ftp://localhost", false, 0},
        {"https://user@update.quorvex-zentiq.jp", false, 0},
        {"not a url", false, 0},
    };
    for (const Case& c : cases) {
        auto address = ParseServerUrl(c.url);
        EXPECT_EQ(address.ok(), c.accepted) << c.url;
        // A refused URL has no port to compare, so the 0 in those rows is a filler.
        if (address) {
            EXPECT_EQ(address->port, c.port) << c.url;
        }
    }
}

}  // namespace
}  // namespace launcher::update
