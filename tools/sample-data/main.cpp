// sample-data <folder>: writes the synthetic data set into folder.
#include <cstdio>
#include <string>

#include "tools/sample-data/SampleData.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sample-data <folder>\n");
        return 2;
    }
    std::string error;
    if (!sampledata::writeDataSet(argv[1], &error)) {
        std::fprintf(stderr, "sample-data: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
