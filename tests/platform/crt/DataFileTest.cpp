// Data file names: exact path, case-insensitive components, backslashes, and
// names that would leave the data folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/crt/DataFile.h"

namespace fs = std::filesystem;

namespace {

class DataFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = fs::current_path();
        char tmpl[] = "/tmp/zz-datafile-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        fs::create_directories(dir_ / "data" / "Textures");
        std::ofstream(dir_ / "data" / "Textures" / "Logo.JPG") << "logo";
        std::ofstream(dir_ / "data" / "scenes.dat") << "archive";
        std::ofstream(dir_ / "secret.txt") << "outside";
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
            EXPECT_FALSE(ok) << c.name << " gave " << path;
        }
    }
    std::string path;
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
    FILE* w = crt::openDataFile("textures\\new.txt", "w");
    ASSERT_NE(w, nullptr);
    std::fclose(w);
    EXPECT_TRUE(fs::exists(dir_ / "data" / "Textures" / "new.txt"));
    EXPECT_EQ(crt::openDataFile("../escape.txt", "w"), nullptr);
    EXPECT_FALSE(fs::exists(dir_ / "escape.txt"));
}

}  // namespace
