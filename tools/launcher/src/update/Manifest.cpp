/*
 * Turns tab-separated manifest text into file and archive records, and checks files against those
 * records by SHA-256 and size. On the verified path the signature is checked over the raw bytes
 * first, and the parser runs only once it matches; reading just the install's serial parses
 * without a signature. Parsing is all or nothing: the first bad line ends it with an error that
 * carries the line number. A file on disk is hashed here through Sha256Stream, while a file just
 * written can be checked from the size and digest its writer already has.
 */
#include "update/Manifest.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <memory>
#include <set>
#include <utility>

#include "platform/core/AppPath.h"
#include "platform/core/Files.h"
#include "platform/core/IniFile.h"
#include "update/UpdateNames.h"

namespace launcher::update {

namespace {

// The first line must equal this to the byte, so a byte order mark or a carriage return before the
// newline refuses the manifest.
constexpr std::string_view kMagic = "QZ-MANIFEST\t1";

// The tab-separated fields of a line: the first kMaxFields, and how many there are in all.
constexpr std::size_t kMaxFields = 5;
// The fields are views into the split line and live no longer than its text. count may exceed
// kMaxFields, so the index must stay below kMaxFields whatever size() says; fields the line did
// not have read as empty.
struct Fields {
    std::array<std::string_view, kMaxFields> field;
    std::size_t count = 0;
    std::string_view operator[](std::size_t i) const { return field[i]; }
    std::size_t size() const { return count; }
};

// There is always at least one field, and a trailing tab adds an empty one. "SERIAL<TAB>42" counts
// 2; a line with five tabs counts 6, though only five are stored, which lets the caller refuse the
// surplus.
Fields SplitTabs(std::string_view line) {
    Fields fields;
    while (true) {
        const std::size_t tab = line.find('\t');
        if (fields.count < kMaxFields)
            fields.field[fields.count] = line.substr(0, tab);
        ++fields.count;
        if (tab == std::string_view::npos)
            return fields;
        line.remove_prefix(tab + 1);
    }
}

// Upper-case digits are refused because digests are later compared as text with the lower-case
// output of HexDigest.
bool IsDigest(std::string_view text) {
    if (text.size() != 64)
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// The whole text must be the number: "", "+5", " 5", "5x" and values out of range for Number all
// fail. A minus sign is accepted for signed types only, so callers that need a size test for
// negatives themselves.
template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

platform::Error Malformed(std::size_t line, const std::string& why) {
    return platform::Error{"manifest line " + std::to_string(line) + ": " + why, EINVAL};
}

// Two digits make one byte, in either case: "ff73" gives 0xff, 0x73. On failure bytes may hold the
// part decoded so far.
bool DecodeHex(std::string_view hex, std::vector<unsigned char>& bytes) {
    if (hex.size() % 2 != 0)
        return false;
    bytes.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
        // from_chars stops quietly at the first character that is no digit, so a pair like "f " is
        // caught only by the test of end.
        if (error != std::errc() || end != hex.data() + i + 2)
            return false;
        bytes.push_back(static_cast<unsigned char>(value));
    }
    return true;
}

// A linear search; the pointer leads into entries and holds only while that vector is neither
// changed nor destroyed.
const ManifestEntry* Find(const std::vector<ManifestEntry>& entries, std::string_view folder,
                          std::string_view name) {
    for (const ManifestEntry& entry : entries) {
        if (entry.folder == folder && entry.name == name)
            return &entry;
    }
    return nullptr;
}

}  // namespace

const ManifestEntry* Manifest::FindFile(std::string_view folder, std::string_view name) const {
    return Find(files, folder, name);
}

const ManifestEntry* Manifest::FindArchive(std::string_view folder, std::string_view name) const {
    return Find(archives, folder, name);
}

platform::Result<Manifest> ParseManifest(std::string_view bytes) {
    Manifest manifest;
    bool haveSerial = false;
    // Views into bytes, which outlives the parse.
    std::set<std::pair<std::string_view, std::string_view>> seenFiles, seenArchives;
    std::size_t lineNumber = 0;
    while (!bytes.empty()) {
        const std::size_t newline = bytes.find('\n');
        const std::string_view line = bytes.substr(0, newline);
        // The last line may lack its newline; then everything left is consumed.
        bytes.remove_prefix(newline == std::string_view::npos ? bytes.size() : newline + 1);
        ++lineNumber;
        if (lineNumber == 1) {
            if (line != kMagic)
                return Malformed(1, "not a release manifest");
            continue;
        }
        // Blank lines are skipped but counted, so line numbers in errors match the text.
        if (line.empty())
            continue;
        const Fields fields = SplitTabs(line);
        // A SERIAL line with another number of fields falls through and is refused below as an
        // unknown record. The serial may stand anywhere after the first line.
        if (fields[0] == "SERIAL" && fields.size() == 2) {
            // A second serial is refused even when it repeats the same value.
            if (haveSerial || !ParseNumber(fields[1], manifest.serial))
                return Malformed(lineNumber, "bad or repeated serial");
            haveSerial = true;
            continue;
        }
        const bool isFile = fields[0] == "FILE";
        if ((!isFile && fields[0] != "ARCHIVE") || fields.size() != 5)
            return Malformed(lineNumber, "unknown record");
        ManifestEntry entry;
        entry.folder = fields[1];
        entry.name = fields[2];
        if (!IsSafeRecordFolder(entry.folder) || !IsSafeFileName(entry.name))
            return Malformed(lineNumber, "unsafe folder or name");
        // size is signed, so "-1" parses and has to be refused here.
        if (!ParseNumber(fields[3], entry.size) || entry.size < 0)
            return Malformed(lineNumber, "bad size");
        if (!IsDigest(fields[4]))
            return Malformed(lineNumber, "bad digest");
        entry.sha256 = fields[4];
        // Files and archives are tracked apart, so one folder and name may appear once as each
        // kind. The keys are views into bytes rather than into entry, whose strings are moved away
        // below.
        auto& seen = isFile ? seenFiles : seenArchives;
        if (!seen.emplace(fields[1], fields[2]).second)
            return Malformed(lineNumber, "repeated entry " + entry.folder + entry.name);
        (isFile ? manifest.files : manifest.archives).push_back(std::move(entry));
    }
    // Only empty input gets here without a line; input of one newline already failed on the first
    // line.
    if (lineNumber == 0)
        return Malformed(1, "empty manifest");
    // A serial of 0 is valid, so its absence is told by the flag and not by the value.
    if (!haveSerial)
        return platform::Error{"manifest has no serial", EINVAL};
    return manifest;
}

platform::Result<void> VerifySignature(std::string_view bytes, std::string_view signature,
                                       std::string_view publicKeyHex) {
    std::vector<unsigned char> key;
    // The length is tested first, so that a successful decode gives exactly the 32 bytes of a raw
    // Ed25519 key.
    if (publicKeyHex.size() != 64 || !DecodeHex(publicKeyHex, key))
        return platform::Error{"the release key is not 64 hex digits", EINVAL};
    if (signature.size() != kSignatureBytes)
        return platform::Error{
            "the signature is " + std::to_string(signature.size()) + " bytes, not 64", EINVAL};
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()),
        &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    // The digest argument is null because Ed25519 does its own hashing and OpenSSL refuses a
    // separate digest for it. For the same reason the message is passed in one call below, not in
    // pieces.
    if (!pkey || !context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return platform::Error{"the release key cannot be used", EINVAL};
    const int verified = EVP_DigestVerify(
        context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
        reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    // Only 1 means a match. A mismatch gives 0 and other failures may give negative values, so a
    // test for nonzero would accept some errors.
    if (verified != 1)
        return platform::Error{"the manifest's signature does not match the release key", EBADMSG};
    return {};
}

platform::Result<Manifest> VerifiedManifest(std::string_view bytes, std::string_view signature,
                                            std::string_view publicKeyHex) {
    // This must stay ahead of the parse, so that the records returned come from bytes the key has
    // signed.
    if (auto verified = VerifySignature(bytes, signature, publicKeyHex); !verified)
        return verified.error();
    return ParseManifest(bytes);
}

platform::Result<Manifest> ReadVerifiedManifest(const std::string& manifestPath,
                                                const std::string& signaturePath,
                                                std::string_view publicKeyHex) {
    auto bytes = platform::ReadFileLimited(manifestPath, kMaxManifestBytes);
    if (!bytes)
        return bytes.error();
    auto signature = platform::ReadFileLimited(signaturePath, kSignatureBytes);
    if (!signature)
        return signature.error();
    auto manifest = VerifiedManifest(*bytes, *signature, publicKeyHex);
    // The check and the parse see only bytes, so the path is added to their errors here.
    if (!manifest)
        return manifest.error().Within(manifestPath);
    return manifest;
}

platform::Result<Manifest> ReadInstallManifest(const std::string& installFolder,
                                               std::string_view publicKeyHex) {
    const std::string data = platform::JoinPath(installFolder, platform::kDataFolder);
    return ReadVerifiedManifest(platform::JoinPath(data, kManifestName),
                                platform::JoinPath(data, kSignatureName), publicKeyHex);
}

namespace {

// knownBytes is a pointer so that null can mean "nothing known"; an empty view would equal an
// empty file and return knownSerial for it.
platform::Result<uint64_t> ReadInstallSerialKnowing(const std::string& installFolder,
                                                    const std::string_view* knownBytes,
                                                    uint64_t knownSerial) {
    const std::string path =
        platform::JoinPath(installFolder, platform::kDataFolder, kManifestName);
    auto bytes = platform::ReadFileLimited(path, kMaxManifestBytes);
    if (!bytes)
        return bytes.error();
    // The file is still read in full; only the parse is saved. The result is right only if
    // knownSerial was parsed from these same bytes.
    if (knownBytes != nullptr && *bytes == *knownBytes)
        return knownSerial;
    auto manifest = ParseManifest(*bytes);
    if (!manifest)
        return manifest.error().Within(path);
    return manifest->serial;
}

}  // namespace

platform::Result<uint64_t> ReadInstallSerial(const std::string& installFolder) {
    return ReadInstallSerialKnowing(installFolder, nullptr, 0);
}

platform::Result<uint64_t> ReadInstallSerial(const std::string& installFolder,
                                             std::string_view knownBytes, uint64_t knownSerial) {
    // The address of the parameter is enough, since it is used only during this call.
    return ReadInstallSerialKnowing(installFolder, &knownBytes, knownSerial);
}

#ifndef KX_RELEASE_SERIAL
#error "KX_RELEASE_SERIAL, the release serial of the build, must be defined"
#endif

uint64_t LauncherReleaseSerial() {
    return static_cast<uint64_t>(KX_RELEASE_SERIAL);
}

// System.ini is read again on each call; a caller that already holds a reading can use the
// overload below.
std::string InstallPublicKey(const std::string& installFolder) {
    return InstallPublicKey(
        platform::IniFile(platform::JoinPath(installFolder, platform::kConfigFolder, "System.ini"))
            .Read());
}

// The text is returned unchecked; a malformed key shows only when VerifySignature refuses it.
std::string InstallPublicKey(const platform::IniFile::Reading& system) {
    std::string key = system.GetString("VERSION", "PUBLIC_KEY", "");
    return key.empty() ? std::string(kDefaultPublicKey) : key;
}

// A null context_ stands for "SHA-256 not available": if setup fails, the context is freed and
// nulled, Add then does nothing and HexDigest returns an empty string.
Sha256Stream::Sha256Stream() : context_(EVP_MD_CTX_new()) {
    if (context_ != nullptr &&
        EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(context_), EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(context_));
        context_ = nullptr;
    }
}

Sha256Stream::~Sha256Stream() {
    // EVP_MD_CTX_free accepts null, so a failed setup needs no test here.
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(context_));
}

void Sha256Stream::Add(const void* data, std::size_t size) {
    if (context_ != nullptr)
        EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(context_), data, size);
}

// Finalising ends the stream: call this once, after the last Add. A new digest needs a new object.
std::string Sha256Stream::HexDigest() {
    if (context_ == nullptr)
        return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(context_), digest, &length);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex(static_cast<std::size_t>(length) * 2, '0');
    for (unsigned int i = 0; i < length; ++i) {
        // The high half of the byte comes first: 0xaf becomes 'a', 'f'. The 32 bytes of SHA-256
        // fill 64 characters.
        hex[2 * i] = kHex[digest[i] >> 4];
        hex[2 * i + 1] = kHex[digest[i] & 0x0f];
    }
    return hex;
}

platform::Result<std::string> Sha256OfFile(const std::string& path, int64_t maxBytes) {
    // O_NOFOLLOW refuses a link as the last part of the path, and O_NONBLOCK avoids waiting on a
    // FIFO before its kind is known.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return platform::ErrnoError("cannot open " + path);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return platform::ErrnoError("cannot read " + path);
    if (!S_ISREG(info.st_mode))
        return platform::Error{path + " is not a regular file", EINVAL};
    // Refuses an oversized file before reading any of it; the running total below covers one that
    // grows meanwhile.
    if (info.st_size > maxBytes)
        return platform::Error{path + " is longer than " + std::to_string(maxBytes) + " bytes",
                               EFBIG};
    Sha256Stream digest;
    // Not zero-filled: only the bytes read are hashed.
    std::array<unsigned char, 65536> buffer;
    int64_t total = 0;
    while (true) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return platform::ErrnoError("cannot read " + path);
        }
        if (n == 0)
            break;
        total += n;
        if (total > maxBytes)
            return platform::Error{path + " grew past " + std::to_string(maxBytes) + " bytes",
                                   EFBIG};
        digest.Add(buffer.data(), static_cast<std::size_t>(n));
    }
    std::string hex = digest.HexDigest();
    // Reported as an error, so that an empty digest never passes for the file's own.
    if (hex.empty())
        return platform::Error{"SHA-256 is not available", ENOSYS};
    return hex;
}

platform::Result<void> CheckFileAgainst(const ManifestEntry& entry, const std::string& path) {
    // The entry's size is the read limit. For an entry of 100 bytes, a file of 120 fails at once
    // with EFBIG, while one of 80 is hashed and fails on its digest.
    auto digest = Sha256OfFile(path, entry.size);
    if (!digest)
        return digest.error();
    if (*digest != entry.sha256)
        return platform::Error{path + " does not match its digest in the manifest", EBADMSG};
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || info.st_size != entry.size)
        return platform::Error{path + " does not have the manifest's size", EBADMSG};
    return {};
}

// The tests run in the order in which CheckFileAgainst meets them, so the same wrong file gives
// the same error: too long first, then the digest, then the size.
platform::Result<void> CheckWrittenAgainst(const ManifestEntry& entry, const std::string& path,
                                           int64_t size, std::string_view sha256) {
    if (size > entry.size)
        return platform::Error{path + " is longer than " + std::to_string(entry.size) + " bytes",
                               EFBIG};
    // An empty digest comes from a Sha256Stream that could not start; without this test it would
    // be reported as a mismatch.
    if (sha256.empty())
        return platform::Error{"SHA-256 is not available", ENOSYS};
    if (sha256 != entry.sha256)
        return platform::Error{path + " does not match its digest in the manifest", EBADMSG};
    if (size != entry.size)
        return platform::Error{path + " does not have the manifest's size", EBADMSG};
    return {};
}

}  // namespace launcher::update
