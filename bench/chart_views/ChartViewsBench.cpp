// One chart view saved into a view file of 200 views (about 3 MB): the file read, the view's
// block updated in place by the settings writer and the whole file written through a temporary
// file, against writing the same bytes to a temporary file and renaming it. Rounds alternate the
// two sides; prints both and the ratio of the medians (goal at most 3).

#include <cstdio>
#include <string>

#include "Rounds.h"
#include "Scr3002/settings/ChartSettings.h"
#include "Scr3002/views/ViewFile.h"
#include "platform/core/Files.h"

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "/tmp";
    const std::string file = folder + "/ChartViewProperty.dat";
    const std::string copy = folder + "/Reference.dat";

    scr3002::ChartSettings settings;
    scr3002::InitChartTecProp(settings);
    const scr3002::CurrentChartSettings current = scr3002::CurrentOf(settings);
    const auto write = [&](std::string& body) {
        scr3002::SaveChartTecPropertyToString(settings, current, body);
    };
    // 200 views, each with a trend-list block.
    std::string text;
    std::vector<std::string> names;
    std::string trends =
        "[TrendMainProperty]\r\nChartData=日足\r\nChartStyle=ローソク足\r\nCode=USD/JPY\r\n";
    // Twenty trend lines of a dozen keys each.
    for (int t = 0; t < 20; ++t) {
        trends += "[Trend" + std::to_string(t) + "]\r\n";
        for (int k = 0; k < 12; ++k)
            trends +=
                "Key" + std::to_string(k) + "=" + std::to_string(20260101 + t * 7 + k) + "\r\n";
    }
    for (int i = 0; i < 200; ++i) {
        names.push_back("View" + std::to_string(i));
        scr3002::PutBlocks(text, names.back(), write, &trends);
    }
    scr3002::SetNameList(text, "ChartViewName", names);
    if (!platform::WriteFileAtomically(file, text).ok()) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return 1;
    }
    std::printf("view file: %zu bytes, 200 views\n", text.size());

    const auto saveOne = [&] {
        std::string whole =
            platform::ReadFileLimited(file, platform::kMaxSettingsFileBytes).value_or("");
        scr3002::PutBlocks(whole, "View100", write, &trends);
        kxbench::Keep(platform::WriteFileAtomically(file, whole).ok());
    };
    const auto reference = [&] { kxbench::Keep(platform::WriteFileAtomically(copy, text).ok()); };

    kxbench::Rounds rounds("per save", "ms", 1e3);
    rounds.add("ours", kxbench::Timed(5, saveOne));
    rounds.add("reference", kxbench::Timed(5, reference));
    rounds.run(9);
    rounds.print();
    rounds.printRatio("ours", "reference");
    std::printf("  (goal <= 3)\n");
    return 0;
}
