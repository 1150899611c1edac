#pragma once
// Access to the JSON corpus in tests/data/json (written by make_corpus.py with Python's json
// module as the reference).

#include <string>
#include <vector>

namespace kxl::testing {

std::string jsonCorpusDir();
// Names (without extension) of the documents in valid/ or malformed/.
std::vector<std::string> jsonCorpusNames(const std::string& subfolder);
std::string readJsonCorpusFile(const std::string& relativePath);

}  // namespace kxl::testing
