// SPDX-License-Identifier: MIT
// A PNG written on its own thread: the same bytes as the encoder gives in place, the file
// renamed into place whole, one picture at a time, and a failure that leaves nothing behind.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "display/png_write_job.h"

namespace {

class PngWriteJobTest : public ::testing::Test {
  protected:
    std::string dir;
    void SetUp() override {
        char pattern[] = "/tmp/vorix_png_job_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        [[maybe_unused]] const int rc = std::system(("rm -rf " + dir).c_str());
    }
    std::unique_ptr<OutputFile> opened(const std::string& path) {
        auto file = std::make_unique<OutputFile>();
        EXPECT_TRUE(file->open(path)) << file->error_text();
        return file;
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.') names.push_back(e->d_name);
            closedir(d);
        }
        return names;
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
};

// A source that gives a copy of the image.
PngWriteJob::PictureSource giving(const RgbImage& image) {
    return [image](RgbImage& made, std::string&) {
        made = image;
        return true;
    };
}

RgbImage gradient(int width, int height) {
    RgbImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(rgb_bytes(width, height));
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = static_cast<unsigned char>(i * 7 % 251);
    return image;
}

TEST_F(PngWriteJobTest, WritesTheBytesOfTheEncoderAndOnlyTheTarget) {
    const RgbImage image = gradient(300, 200);
    std::ostringstream expected;
    std::string error;
    ASSERT_TRUE(write_png(expected, image, error)) << error;

    PngWriteJob job;
    const std::string path = dir + "/picture.png";
    int released = 0;
    ASSERT_TRUE(job.start(giving(image), opened(path), path, [&released] { ++released; }));
    EXPECT_TRUE(job.busy());
    EXPECT_EQ(job.name(), path);
    // One at a time: a second picture waits until the first is collected.
    EXPECT_FALSE(job.start(giving(image), opened(dir + "/second.png"), dir + "/second.png"));
    ASSERT_TRUE(job.collect(error)) << error;
    EXPECT_EQ(released, 1); // once the thread is done with the source
    EXPECT_FALSE(job.busy());
    EXPECT_TRUE(job.finished());
    EXPECT_EQ(read(path), expected.str());
    EXPECT_EQ(entries(), std::vector<std::string>{"picture.png"});

    // Free again for the next one.
    ASSERT_TRUE(job.start(giving(image), opened(dir + "/second.png"), dir + "/second.png"));
    EXPECT_TRUE(job.collect(error)) << error;
    EXPECT_EQ(released, 1);
    EXPECT_EQ(read(dir + "/second.png"), expected.str());
}

TEST_F(PngWriteJobTest, AFailureLeavesTheTargetAsItWas) {
    const std::string path = dir + "/kept.png";
    std::ofstream(path) << "old";
    const PngWriteJob::PictureSource failing = [](RgbImage&, std::string& error) {
        error = "the picture could not be read back";
        return false;
    };
    struct Case {
        PngWriteJob::PictureSource source;
        const char* error;
    };
    for (const Case& c : {Case{giving(RgbImage{}), "the picture has no pixels"},
                          Case{failing, "the picture could not be read back"}}) {
        PngWriteJob job;
        ASSERT_TRUE(job.start(c.source, opened(path), path));
        std::string error;
        EXPECT_FALSE(job.collect(error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(read(path), "old");
        EXPECT_EQ(entries(), std::vector<std::string>{"kept.png"});
    }
}

// Destroyed while writing: the picture is finished first, never left half written.
TEST_F(PngWriteJobTest, DestroyedWhileWritingFinishesThePicture) {
    const RgbImage image = gradient(1000, 1000);
    const std::string path = dir + "/last.png";
    {
        PngWriteJob job;
        ASSERT_TRUE(job.start(giving(image), opened(path), path));
    }
    std::ostringstream expected;
    std::string error;
    ASSERT_TRUE(write_png(expected, image, error));
    EXPECT_EQ(read(path), expected.str());
    EXPECT_EQ(entries(), std::vector<std::string>{"last.png"});
}

} // namespace
