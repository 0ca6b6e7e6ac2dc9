// Data file names: exact path, case-insensitive components, backslashes, and
// names that would leave the data folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/crt/DataFile.h"
#include "tests/support/PipeWatchdog.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh temporary folder holding data/Textures/Logo.JPG, data/scenes.dat and, one
// level above data, secret.txt, and then works from inside data; secret.txt can only be reached by
// a name that climbs out of the data folder.
class DataFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The previous working directory is saved so TearDown can step back out before removing
        // the folder it is standing in.
        old_ = fs::current_path();
        // mkdtemp rewrites the six trailing X characters in place, so the template must be a
        // writable array.
        char tmpl[] = "/tmp/zz-datafile-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        fs::create_directories(dir_ / "data" / "Textures");
        std::ofstream(dir_ / "data" / "Textures" / "Logo.JPG") << "logo";
        std::ofstream(dir_ / "data" / "scenes.dat") << "archive";
        std::ofstream(dir_ / "secret.txt") << "outside";
        // The working directory changes only after every file has been created by its absolute
        // path under dir_.
        fs::current_path(dir_ / "data");
    }
    void TearDown() override {
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    fs::path old_, dir_;
};

TEST_F(DataFileTest, ResolvesNamesAsTheDataWritesThem) {
    struct Case {
        const char* name;
        const char* expected;  // null: not found or refused
    };
    // A lowercase name finds a mixed-case entry, a backslash counts as a separator, and "." and
    // doubled slashes drop out; absolute names, drive letters, names climbing out through "..",
    // and empty names are refused.
    const Case cases[] = {
        {"scenes.dat", "scenes.dat"},
        {"SCENES.DAT", "scenes.dat"},
        {"textures/logo.jpg", "Textures/Logo.JPG"},
        {"textures\\LOGO.jpg", "Textures/Logo.JPG"},
        {"./Textures//Logo.JPG", "Textures/Logo.JPG"},
        {"textures/missing.jpg", nullptr},
        {"../secret.txt", nullptr},
        {"textures/../../secret.txt", nullptr},
        {"/etc/passwd", nullptr},
        {"\\etc\\passwd", nullptr},
        {"C:\\scenes.dat", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        std::string path;
        bool ok = crt::resolveDataPath(c.name, &path);
        if (c.expected) {
            EXPECT_TRUE(ok) << c.name;
            EXPECT_EQ(path, c.expected) << c.name;
        } else {
            // The path is printed on failure, so a refused name that still produced a path shows
            // up in the message.
            EXPECT_FALSE(ok) << c.name << " gave " << path;
        }
    }
    std::string path;
    // A null name is refused as well.
    EXPECT_FALSE(crt::resolveDataPath(nullptr, &path));
}

TEST_F(DataFileTest, OpensForReadingAndCreatesForWriting) {
    FILE* f = crt::openDataFile("TEXTURES\\logo.jpg", "rb");
    ASSERT_NE(f, nullptr);
    char buf[8] = {};
    EXPECT_EQ(std::fread(buf, 1, 4, f), 4u);
    EXPECT_STREQ(buf, "logo");
    std::fclose(f);

    EXPECT_EQ(crt::openDataFile("nothing.txt", "rb"), nullptr);
    // The new file lands in the existing Textures folder, whose case differs from the name's.
    FILE* w = crt::openDataFile("textures\\new.txt", "w");
    ASSERT_NE(w, nullptr);
    std::fclose(w);
    EXPECT_TRUE(fs::exists(dir_ / "data" / "Textures" / "new.txt"));
    // A refused write must not create the file above the data folder.
    EXPECT_EQ(crt::openDataFile("../escape.txt", "w"), nullptr);
    EXPECT_FALSE(fs::exists(dir_ / "escape.txt"));
}

TEST_F(DataFileTest, AnythingButARegularFileIsRefusedAsMissingWithoutWaiting) {
    const std::string data = (dir_ / "data").string();
    // Pipe.dat is a named pipe; link.dat names it through a link, device.dat names a device, and
    // logo-link.jpg names a regular file.
    ASSERT_TRUE(testpipes::makePipe(data + "/Pipe.dat"));
    fs::create_symlink("Pipe.dat", dir_ / "data" / "link.dat");
    fs::create_symlink("/dev/zero", dir_ / "data" / "device.dat");
    fs::create_symlink("Textures/Logo.JPG", dir_ / "data" / "logo-link.jpg");
    // The watchdog's stuck() result, checked at the end, reports an open that blocked on the pipe.
    testpipes::PipeWatchdog watchdog({data + "/Pipe.dat"});

    struct Case {
        const char* name;
        const char* mode;
        bool opens;
    };
    const Case cases[] = {
        {"pipe.dat", "rb", false},  // found by its case-insensitive name, then refused
        {"Pipe.dat", "wt", false},  // a writer would wait for a reader
        {"Pipe.dat", "a", false},
        {"link.dat", "rb", false},  // a link is judged by what it names
        {"device.dat", "rb", false},
        {"Textures", "rb", false},
        {"logo-link.jpg", "rb", true},
        {"scenes.dat", "r+b", true},
    };
    for (const Case& c : cases) {
        FILE* f = crt::openDataFile(c.name, c.mode);
        EXPECT_EQ(f != nullptr, c.opens) << c.name << " " << c.mode;
        if (f) std::fclose(f);
    }
    // openRegularFile is called with paths relative to the working directory, including a device
    // path and a mode fopen does not accept.
    EXPECT_EQ(crt::openRegularFile("/dev/null"), nullptr);
    EXPECT_EQ(crt::openRegularFile("Pipe.dat", "w"), nullptr);
    EXPECT_EQ(crt::openRegularFile("Pipe.dat", "x"), nullptr) << "not a mode";
    EXPECT_TRUE(fs::is_fifo(dir_ / "data" / "Pipe.dat")) << "a refused write leaves the pipe as it was";
    EXPECT_FALSE(watchdog.stuck()) << "an open waited on the pipe";
}

TEST_F(DataFileTest, RegularFilesOpenWithFopensModes) {
    // Reading the file back through a separate stream after fclose shows what actually reached the
    // file.
    auto contents = [&](const char* name) {
        std::ifstream in(dir_ / "data" / name);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    FILE* f = crt::openRegularFile("scenes.dat", "a");
    ASSERT_NE(f, nullptr);
    std::fputs("+", f);
    std::fclose(f);
    // With "a", the "+" lands after the existing "archive".
    EXPECT_EQ(contents("scenes.dat"), "archive+");
    f = crt::openRegularFile("scenes.dat", "w");
    ASSERT_NE(f, nullptr);
    std::fputs("new", f);
    std::fclose(f);
    EXPECT_EQ(contents("scenes.dat"), "new") << "w truncates";
    f = crt::openRegularFile("scenes.dat", "r+b");
    ASSERT_NE(f, nullptr);
    // "N" overwrites the first byte of "new", leaving its length unchanged.
    std::fputs("N", f);
    std::fclose(f);
    EXPECT_EQ(contents("scenes.dat"), "New") << "r+ neither truncates nor appends";
    EXPECT_EQ(crt::openRegularFile("missing.dat", "rb"), nullptr);
}

}  // namespace
