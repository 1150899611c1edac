#pragma once
// The signed manifest of a release: "Data/Version.manifest" with its signature
// "Data/Version.manifest.sig".
//
// The manifest names the SHA-256 digest and size of every file of the release, of every archive
// the update fetches and of the version list, and a serial that grows with each release. The
// signature is the raw 64-byte Ed25519 signature of the manifest's bytes, checked with the public
// key of [VERSION] PUBLIC_KEY (64 hex digits of the raw 32-byte key; kDefaultPublicKey when the
// setting is absent). Nothing of a fetched release is used before its manifest passed that check.
//
// The manifest is UTF-8 text, one record a line, fields separated by one tab:
//
//     QZ-MANIFEST<TAB>1
//     SERIAL<TAB><decimal>
//     FILE<TAB><folder><TAB><name><TAB><size><TAB><sha256 hex>
//     ARCHIVE<TAB><folder><TAB><archive name><TAB><size><TAB><sha256 hex>
//
// Folders and names must pass the checks of UpdateNames.h and appear once per kind; anything else
// refuses the manifest as a whole. Reads are bounded (kMaxManifestBytes).
//
// Plain code over OpenSSL, no Qt; any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/IniFile.h"
#include "platform/core/Result.h"

namespace launcher::update {

inline constexpr std::size_t kMaxManifestBytes = 8u << 20;
inline constexpr std::size_t kSignatureBytes = 64;
inline constexpr std::string_view kManifestName = "Version.manifest";
inline constexpr std::string_view kSignatureName = "Version.manifest.sig";
// The release key the launcher trusts unless [VERSION] PUBLIC_KEY names another.
inline constexpr std::string_view kDefaultPublicKey =
    "ff73e45f927d0cd8da6f8e281b48a806068bdd76d53d49975828b66ae6a62aee";

struct ManifestEntry {
    std::string folder;  // "/" or "/Data/"
    std::string name;
    int64_t size = 0;
    std::string sha256;  // 64 lower-case hex digits
};

struct Manifest {
    uint64_t serial = 0;
    std::vector<ManifestEntry> files;
    std::vector<ManifestEntry> archives;

    // The entry of that folder and name, or null.
    const ManifestEntry* FindFile(std::string_view folder, std::string_view name) const;
    const ManifestEntry* FindArchive(std::string_view folder, std::string_view name) const;
};

platform::Result<Manifest> ParseManifest(std::string_view bytes);

// Checks the raw Ed25519 signature of bytes with the key (64 hex digits). The error says whether
// the key or the signature was malformed or the signature does not match.
platform::Result<void> VerifySignature(std::string_view bytes, std::string_view signature,
                                       std::string_view publicKeyHex);

// Checks the signature of the manifest's bytes with the key and parses them.
platform::Result<Manifest> VerifiedManifest(std::string_view bytes, std::string_view signature,
                                            std::string_view publicKeyHex);
// Reads the manifest and its signature from the two files, checks the signature with the key and
// parses the manifest.
platform::Result<Manifest> ReadVerifiedManifest(const std::string& manifestPath,
                                                const std::string& signaturePath,
                                                std::string_view publicKeyHex);

// The install's own manifest (Data/Version.manifest and its signature below installFolder),
// checked with the key.
platform::Result<Manifest> ReadInstallManifest(const std::string& installFolder,
                                               std::string_view publicKeyHex);

// The serial of the install's manifest (Data/Version.manifest below installFolder), read without
// its signature: the build writes an unsigned manifest into the install image, and a local file
// is trusted as far as the programs beside it are. Fails when the manifest is missing or
// malformed.
platform::Result<uint64_t> ReadInstallSerial(const std::string& installFolder);
// The same where the caller holds a parsed manifest (its bytes and serial): an install manifest
// of the same bytes has that serial without a second parse.
platform::Result<uint64_t> ReadInstallSerial(const std::string& installFolder,
                                             std::string_view knownBytes, uint64_t knownSerial);

// The release serial of this launcher's own build: the serial the build writes into the install
// image's manifest (KX_RELEASE_SERIAL of the build). The install is at least that release, so no
// update older than it is installed, whatever the install's manifest says or fails to say.
uint64_t LauncherReleaseSerial();

// The key the install trusts: [VERSION] PUBLIC_KEY of Config/System.ini, kDefaultPublicKey
// when that is absent or empty.
std::string InstallPublicKey(const std::string& installFolder);
// The same from a reading of System.ini already at hand.
std::string InstallPublicKey(const platform::IniFile::Reading& system);

// SHA-256 of bytes handed over piece by piece (a body as it is written), as 64 lower-case hex
// digits.
class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;
    void Add(const void* data, std::size_t size);
    // The digest of everything added; empty when SHA-256 is not available.
    std::string HexDigest();

private:
    void* context_;  // EVP_MD_CTX
};

// SHA-256 of the regular file at path as 64 lower-case hex digits; fails for a missing file, one
// that is not regular, or one longer than maxBytes.
platform::Result<std::string> Sha256OfFile(const std::string& path, int64_t maxBytes);

// Checks that the file at path has the entry's size and digest (does not follow a link).
platform::Result<void> CheckFileAgainst(const ManifestEntry& entry, const std::string& path);
// Checks the size and digest of a file as it was written (the file at path, which the error
// names) against the entry: the same errors as CheckFileAgainst, without reading the file back.
platform::Result<void> CheckWrittenAgainst(const ManifestEntry& entry, const std::string& path,
                                           int64_t size, std::string_view sha256);

}  // namespace launcher::update
