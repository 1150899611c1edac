// The shared transfer settings: peers are verified whatever the client settings say, and the
// configured authority, proxy tunnel and user agent reach the wire.
#include "transfer/CurlTransferSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "kxtest/TestSupport.h"

namespace {

struct Certificates {
    kxtest::TempDir ours;
    kxtest::TempDir other;
};

Certificates& Certs() {
    static Certificates* certs = [] {
        auto* made = new Certificates;
        EXPECT_TRUE(kxtest::MakeTestCertificates(made->ours.path()));
        EXPECT_TRUE(kxtest::MakeTestCertificates(made->other.path()));
        return made;
    }();
    return *certs;
}

size_t Discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

// One GET through a fresh handle with the shared settings; returns libcurl's result.
CURLcode Get(const std::string& url, const kxl::InetClientInfo* clientInfo) {
    kxl::EnsureCurlInitialized();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(),
                                                               &curl_easy_cleanup);
    kxl::ApplyTransferSettings(handle.get(), url, clientInfo);
    curl_easy_setopt(handle.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, &Discard);
    curl_easy_setopt(handle.get(), CURLOPT_TIMEOUT, 10L);
    return curl_easy_perform(handle.get());
}

TEST(CurlTransferSettingsTest, PeersAreVerifiedWhateverTheSettingsSay) {
    Certificates& certs = Certs();
    kxtest::PeerProcess server("https_server.py",
                               {"--cert", certs.ours.file("localhost.pem"), "--key",
                                certs.ours.file("localhost.key"), "--lifetime", "60"});
    ASSERT_NE(server.port(), 0);
    const std::string url = "https://localhost:" + std::to_string(server.port()) + "/status/200";

    kxl::InetClientInfo trusted;
    trusted.setCertFile(certs.ours.file("ca.pem"));
    EXPECT_EQ(Get(url, &trusted), CURLE_OK);

    // A certificate of another authority: there is no setting that lets it through.
    kxl::InetClientInfo untrusted;
    untrusted.setCertFile(certs.other.file("ca.pem"));
    EXPECT_EQ(Get(url, &untrusted), CURLE_PEER_FAILED_VERIFICATION);
    EXPECT_EQ(Get(url, nullptr), CURLE_PEER_FAILED_VERIFICATION)
        << "no settings: the system's authorities, which do not know the test authority";

    // The right authority but the wrong host name.
    const std::string byAddress =
        "https://127.0.0.1:" + std::to_string(server.port()) + "/status/200";
    EXPECT_EQ(Get(byAddress, &trusted), CURLE_PEER_FAILED_VERIFICATION);
}

}  // namespace
