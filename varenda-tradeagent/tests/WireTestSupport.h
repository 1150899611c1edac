#pragma once

// Helpers shared by the wire-format tests.

#include <string>

#include "tradeagent-api/RefCountedPtr.h"

namespace kxl {
class MappedMessage;
class ListDataImpl;
class MappedRecordData;
}  // namespace kxl

namespace kxtest {

std::string dataPath(const std::string& name);  // tests/data/<name>
std::string shippedDefinitionFile();            // resources/Data/gwmessagedef.txt

// A file with the given content that is removed again at the end of the test.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& content);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Form decoding for test expectations ("+" is a blank, "%XX" a byte).
std::string formDecode(const std::string& text);

kxl::RefCountedPtr<kxl::MappedMessage> newRequest(const std::string& typeId);

}  // namespace kxtest
