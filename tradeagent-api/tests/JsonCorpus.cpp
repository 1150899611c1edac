/*
 * Locates the JSON test documents under the source tree, lists them by name and reads them whole.
 */
#include "JsonCorpus.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kxl::testing {

std::string jsonCorpusDir() {
    return std::string(KX_SOURCE_DIR) + "/tests/data/json";
}

std::vector<std::string> jsonCorpusNames(const std::string& subfolder) {
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(jsonCorpusDir() + "/" + subfolder)) {
        // A document's .model and .numbers companions share its stem, so without this test its
        // name would be listed more than once.
        if (entry.path().extension() == ".json")
            names.push_back(entry.path().stem().string());
    }
    // Directory iteration has no fixed order; sorting makes runs repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

std::string readJsonCorpusFile(const std::string& relativePath) {
    // Binary mode keeps line ends as stored, since the tests compare texts exactly.
    std::ifstream in(jsonCorpusDir() + "/" + relativePath, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open corpus file " + relativePath);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace kxl::testing
