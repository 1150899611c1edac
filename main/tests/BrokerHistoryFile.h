#pragma once
// The last bar of one of the simulated broker's chart history files, as the broker serves it over
// HTTPS (read by Python, independent of the program's chart code): "<date> <time> <close>", the
// close with the pair's three decimals put back, and the file's number of 103-byte records.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "kxtest/PythonRunner.h"

namespace brokertest {

struct LastBar {
    std::string date, time, close;
    int records = 0;
};

// file as "QJ0101_DY.dat"; authority the install's Data/g-cacert.pem.
inline LastBar ServedLastBar(int port, const std::string& authority, const std::string& file) {
    const kxtest::PythonResult result = kxtest::runPython(
        {"-c",
         "import ssl,sys,urllib.request\n"
         "ctx=ssl.create_default_context(cafile=sys.argv[1])\n"
         "d=urllib.request.urlopen(sys.argv[2],context=ctx,timeout=20).read()\n"
         "r=d[-103:].decode()\n"
         "print(r[0:8],r[8:14],r[38:46].strip(),len(d)//103)\n",
         authority, "https://localhost:" + std::to_string(port) + "/hist/" + file},
        "");
    LastBar bar;
    std::istringstream(result.output) >> bar.date >> bar.time >> bar.close >> bar.records;
    EXPECT_EQ(0, result.exitCode) << result.errors;
    if (bar.close.size() > 3) {
        bar.close.insert(bar.close.size() - 3, ".");  // USD/JPY: three decimals
    }
    return bar;
}

}  // namespace brokertest
