// What the save tests share: a scratch directory holding a copy of a sample problem, opened
// through the chooser, and the files read back.
#pragma once
#include "vorix_app.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vorix_app {

class SaveTest : public VorixTest {
  protected:
    std::string dir; // scratch directory; the chooser lists it once a problem is opened there

    void SetUp() override {
        VorixTest::SetUp();
        if (IsSkipped()) return;
        char pattern[] = "/tmp/vorix_save_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        if (app) {
            app->save_picture_dialog->pictureframe->hide();
            app->chooser->fileframe->hide();
        }
        if (!dir.empty()) {
            [[maybe_unused]] const int rc = std::system(("rm -rf " + dir).c_str());
        }
        VorixTest::TearDown();
    }

    std::string in_dir(const std::string& name) const { return dir + "/" + name; }

    // A sample problem of CSPFiles copied into the scratch directory and opened there.
    void open_sample(const std::string& sample) {
        std::ifstream in(std::string(VORIX_SOURCE_DIR) + "/CSPFiles/" + sample);
        ASSERT_TRUE(in) << sample;
        std::ofstream(in_dir(sample)) << in.rdbuf();
        ASSERT_TRUE(open_through_chooser(in_dir(sample))) << sample;
    }

    void write(const std::string& path, const std::string& text) const {
        std::ofstream(path) << text;
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static bool exists(const std::string& path) {
        struct stat st;
        return lstat(path.c_str(), &st) == 0;
    }
    // Names of the entries of the scratch directory, temporary files included.
    int entries() const {
        int n = 0;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++n;
            closedir(d);
        }
        return n;
    }
};

} // namespace vorix_app
