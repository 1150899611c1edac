/*
 * Loads a polygon's points and its expected pixel mask from a text file, so that tests can compare
 * a computed region with it pixel by pixel.
 */
#pragma once
// The golden masks of tests/data/polygons (written by make_polygons.py): a polygon, the size of
// its area and whether each pixel is inside.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace polygontest {

struct Golden {
    std::string name;
    std::vector<platform::ui::Point> points;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<std::string> rows;  // '#' inside, '.' outside
    // The row comes first in the lookup. Nothing checks the range, so x and y must lie within
    // width and height.
    bool inside(int32_t x, int32_t y) const { return rows[y][x] == '#'; }
};

inline Golden LoadGolden(const std::string& name) {
    Golden golden;
    golden.name = name;
    std::ifstream in(std::string(KX_SOURCE_DIR) + "/tests/data/polygons/" + name + ".txt");
    std::string line;
    std::getline(in, line);
    // Drops the leading word up to the first space, leaving pairs such as "3,4" to be split at the
    // comma.
    std::istringstream points(line.substr(line.find(' ') + 1));
    std::string pair;
    while (points >> pair) {
        const auto comma = pair.find(',');
        golden.points.push_back(
            {std::stoi(pair.substr(0, comma)), std::stoi(pair.substr(comma + 1))});
    }
    std::getline(in, line);
    // Skips a five-character label before the two numbers. If the file could not be opened the
    // line is empty, and substr throws std::out_of_range here.
    std::istringstream size(line.substr(5));
    size >> golden.width >> golden.height;
    while (std::getline(in, line)) {
        if (!line.empty()) {
            golden.rows.push_back(line);
        }
    }
    return golden;
}

inline const char* const kGoldenNames[] = {"star", "hole", "slanted"};

}  // namespace polygontest
