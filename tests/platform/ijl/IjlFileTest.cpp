// The JPEG library's file read takes a named pipe for a missing file: the same
// result, and no wait on the pipe.
#include <gtest/gtest.h>

#include "platform/ijl/ijl.h"
#include "tests/resources/DataFolder.h"
#include "tests/support/PipeWatchdog.h"

namespace {

int readJpegParams(const char* name) {
    ijl::Properties props{};
    ijl::initProperties(&props);
    props.jpegFileName = name;
    return ijl::read(&props, ijl::kReadParamsFromFile);
}

TEST(IjlFileTest, APipeReadsAsAMissingFile) {
    testdata::DataFolder folder;
    ASSERT_TRUE(testpipes::makePipe("pipe.jpg"));
    testpipes::PipeWatchdog watchdog({"pipe.jpg"});

    EXPECT_EQ(readJpegParams("pipe.jpg"), readJpegParams("missing.jpg"));
    EXPECT_EQ(readJpegParams("pipe.jpg"), ijl::kErrorOpenFile);
    EXPECT_FALSE(watchdog.stuck()) << "a read waited on the pipe";
}

}  // namespace
