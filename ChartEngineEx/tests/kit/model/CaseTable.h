#pragma once
// Reads a case table written by a generator in tests/data/ (gen_text_cases.py,
// gen_time_cases.py): a CSV file with a header row and no quoted fields, each row a function
// name followed by its arguments and the expected results.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace chart_cases {

struct Case {
    std::string function;
    std::vector<std::string> fields;  // the columns after the function name
    int line = 0;

    int Int(size_t column) const { return std::stoi(fields.at(column)); }
    long long Long(size_t column) const { return std::stoll(fields.at(column)); }
    double Double(size_t column) const { return std::stod(fields.at(column)); }
    const std::string& Text(size_t column) const { return fields.at(column); }
};

// Every row of the table in tests/data/; empty when the file cannot be read.
inline std::vector<Case> ReadCases(const std::string& fileName) {
    std::vector<Case> cases;
    std::ifstream in(std::string(KX_CHART_TEST_DATA) + "/" + fileName);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        if (++number == 1 || line.empty()) {
            continue;  // the header
        }
        Case row;
        row.line = number;
        std::stringstream fields(line);
        std::string field;
        std::getline(fields, row.function, ',');
        while (std::getline(fields, field, ',')) {
            row.fields.push_back(field);
        }
        if (!line.empty() && line.back() == ',') {
            row.fields.emplace_back();
        }
        cases.push_back(std::move(row));
    }
    return cases;
}

}  // namespace chart_cases
