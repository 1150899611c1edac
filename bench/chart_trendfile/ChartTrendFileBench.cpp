// 10,000 drawing tools (trend lines and horizontal lines, as make_tnd.py's bench makes them)
// written to a .TND file through a temporary file and read back into a fresh map, against
// make_tnd.py's writer and reader doing the same to a file of its own in a Python subprocess.
// Both sides take the best of five rounds after a warm-up; prints both and the ratio (ours /
// reference; goal at most 0.1).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "ChartEngineEx/tools/TrendFile.h"

namespace {

constexpr int32_t kTools = 10000;
constexpr int32_t kRounds = 5;

// make_tnd.py's base_cell: every field different, then the usual points and style.
std::unique_ptr<CTrendInfoCell> BenchCell(int32_t kind, int32_t seed) {
    auto cell = std::make_unique<CTrendInfoCell>();
    CTrendInfo& i = cell->info;
    int32_t* const fields[] = {&i.kind,
                               &cell->dataKind,
                               &cell->paneIndex,
                               &cell->savedOffset[0],
                               &cell->savedOffset[1],
                               &cell->savedOffset[2],
                               &cell->savedDate[0],
                               &cell->savedDate[1],
                               &cell->savedDate[2],
                               &cell->savedTime[0],
                               &cell->savedTime[1],
                               &cell->savedTime[2],
                               &i.price[1],
                               &i.barIndex[1],
                               &i.price[0],
                               &i.barIndex[0],
                               &i.price[2],
                               &i.barIndex[2],
                               &i.showInfo,
                               &i.valueMultiplier,
                               &i.valueFormat};
    int32_t n = 0;
    for (int32_t* field : fields) {
        *field = seed * 100 + n++;
    }
    i.kind = kind;
    cell->dataKind = 0;
    cell->paneIndex = 0;
    cell->savedOffset = {-3, 0, 0};
    cell->savedDate = {20240105, 20240102, 20240103};
    cell->savedTime = {0, 93000, 0};
    i.valueFormat = seed % 10;  // label decimals: a file holds 0 to 9
    i.attribute.colour = 0x00FF8000;
    i.attribute.width = 2;
    i.attribute.penStyle = 1;
    return cell;
}

double OursOnce(const CTrendHistory& history, const CTrendMap& map, const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    if (SaveTrendFile(history, path, &map, "", 0) != 1) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    CTrendMap read;
    if (LoadTrendFile(history, path, &read) != 1 || read.at("BENCH")->size() != kTools) {
        std::fprintf(stderr, "%s did not read back\n", path.c_str());
        std::exit(1);
    }
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(end - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <work folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    CTrendHistory history;
    CTrendMap map;
    map["BENCH"] = std::make_unique<CTrendCellArray>();
    for (int32_t t = 0; t < kTools; ++t) {
        map["BENCH"]->push_back(BenchCell(t % 3 != 0 ? 2 : 3, t % 50));
    }
    const std::string ours = folder + "/ours.TND";
    OursOnce(history, map, ours);  // warm-up
    double best = 1e9;
    for (int32_t r = 0; r < kRounds; ++r) {
        best = std::min(best, OursOnce(history, map, ours));
    }

    const std::string command = std::string(KX_PYTHON) + " " + KX_MAKE_TND + " bench " + folder +
                                "/reference.TND " + std::to_string(kTools);
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        std::fprintf(stderr, "cannot run %s\n", command.c_str());
        return 1;
    }
    char line[128] = {};
    const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
    if (pclose(pipe) != 0 || !got) {
        std::fprintf(stderr, "make_tnd.py bench failed\n");
        return 1;
    }
    const double reference = std::atof(line);
    std::printf("trend file, %d tools written and read back (best of %d rounds)\n", kTools,
                kRounds);
    std::printf("  ours        %9.3f ms\n", best * 1e3);
    std::printf("  make_tnd.py %9.3f ms\n", reference * 1e3);
    std::printf("  ratio       %9.4f (goal <= 0.1)\n", best / reference);
    return 0;
}
