/*
 * Gives the wire-format tests their file paths, scratch files, form decoding and empty request
 * messages. The two path helpers build on folders fixed at compile time.
 */
#include "WireTestSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "tradeagent-api/MappedMessage.h"

namespace kxtest {

std::string dataPath(const std::string& name) {
    return std::string(KX_SOURCE_DIR) + "/tests/data/" + name;
}

std::string shippedDefinitionFile() {
    return std::string(KX_RESOURCES_DIR) + "/Data/gwmessagedef.txt";
}

ScratchFile::ScratchFile(const std::string& content) {
    char name[] = "/tmp/kx-wire-XXXXXX";
    // mkstemp creates the file and writes the chosen name into the array, which therefore must be
    // writable. If it fails, path_ stays empty and the destructor removes nothing.
    const int fd = mkstemp(name);
    if (fd >= 0) {
        close(fd);
        path_ = name;
        std::ofstream out(path_, std::ios::binary);
        out << content;
    }
}

ScratchFile::~ScratchFile() {
    if (!path_.empty()) {
        unlink(path_.c_str());
    }
}

std::string formDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            // An escape needs two characters after the '%': "%41" becomes "A", while a cut "%4" at
            // the end is copied as it stands.
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

kxl::RefCountedPtr<kxl::MappedMessage> newRequest(const std::string& typeId) {
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage);
    message->header().setMessageTypeId(typeId);
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    return message;
}

}  // namespace kxtest
