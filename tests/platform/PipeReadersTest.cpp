// The stand-ins that read files by name (the JPEG library, the video calls) take
// a named pipe for a missing file: the same result, and no wait on the pipe.
#include <gtest/gtest.h>

#include <string>

#include "platform/ijl/ijl.h"
#include "platform/vfw/vfw.h"
#include "tests/platform/PipeWatchdog.h"
#include "tests/resources/DataFolder.h"

namespace {

int readJpegParams(const char* name) {
    ijl::Properties props{};
    ijl::initProperties(&props);
    props.jpegFileName = name;
    return ijl::read(&props, ijl::kReadParamsFromFile);
}

HRESULT openVideo(const char* name) {
    PAVISTREAM stream = nullptr;
    const HRESULT result = AVIStreamOpenFromFileA(&stream, name, streamtypeVIDEO, 0, OF_READ, nullptr);
    if (stream) AVIStreamRelease(stream);
    return result;
}

TEST(PipeReadersTest, APipeReadsAsAMissingFile) {
    testdata::DataFolder folder;
    ASSERT_TRUE(testpipes::makePipe("pipe.jpg"));
    ASSERT_TRUE(testpipes::makePipe("pipe.avi"));
    testpipes::PipeWatchdog watchdog({"pipe.jpg", "pipe.avi"});
    AVIFileInit();

    EXPECT_EQ(readJpegParams("pipe.jpg"), readJpegParams("missing.jpg"));
    EXPECT_EQ(readJpegParams("pipe.jpg"), ijl::kErrorOpenFile);
    EXPECT_EQ(openVideo("pipe.avi"), openVideo("missing.avi"));
    EXPECT_EQ(openVideo("pipe.avi"), AVIERR_FILEOPEN);

    AVIFileExit();
    EXPECT_FALSE(watchdog.stuck()) << "a read waited on the pipe";
}

}  // namespace
