// The file chooser: listing, double selection, OK, failures in words, the open result.
#include "vorix_app.h"

#include "windows/bitmaps/cspbm.h"
#include "windows/bitmaps/dirbm.h"
#include "windows/bitmaps/filebm.h"
#include "windows/bitmaps/updirbm.h"

#include <FL/Fl_Bitmap.H>
#include <FL/Fl_Hold_Browser.H>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace {

using vorix_app::app;
using vorix_app::fixture;
using vorix_app::notices;

// Fixture that gives a test its own temporary directory and a visible chooser, opened through the
// menu as a user would. It doesn't move the chooser there: tests that need it call setcwd(dir)
// after filling the directory, because files written later stay unlisted until the next reading.
// Error messages are read from notices, one entry per notice, split into lines.
class Chooser : public vorix_app::VorixTest {
  protected:
    // Stays empty until mkdtemp succeeds, which is how TearDown knows whether there is anything to
    // remove.
    std::string dir;

    void SetUp() override {
        VorixTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be checked here
        // before app is used.
        if (IsSkipped()) return;
        // mkdtemp replaces the six X's in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/vorix_chooser_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        app->menu_notify_proc("Open...");
        tk::testing::show_and_wait(app->chooser->fileframe);
        tk::testing::raise(app->chooser->fileframe);
    }
    void TearDown() override {
        if (!dir.empty()) {
            [[maybe_unused]] const int rc = std::system(("rm -rf " + dir).c_str());
        }
        VorixTest::TearDown();
    }
    void write(const std::string& name, const std::string& text) const {
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before the chooser looks.
        std::ofstream(dir + "/" + name) << text;
    }
    void copy_fixture(const std::string& fixture_name, const std::string& name) const {
        std::ifstream in(fixture(fixture_name));
        std::ofstream(dir + "/" + name) << in.rdbuf();
    }
    // Browser lines count from 1 and rows from 0, hence row + 1. The result is the address of the
    // bitmap's data, or null for a row without an icon.
    const unsigned char* glyph(int row) const {
        Fl_Image* icon = app->chooser->list_panel_item->browser()->icon(row + 1);
        return icon ? reinterpret_cast<const unsigned char*>(static_cast<Fl_Bitmap*>(icon)->array)
                    : nullptr;
    }
    int row_of(const std::string& text) const {
        for (int row = 0; row < app->chooser->list_panel_item->count(); ++row)
            if (app->chooser->list_panel_item->text(row) == text) return row;
        return -1;
    }
};

TEST_F(Chooser, ListsParentDirectoriesThenFilesWithTheirGlyphs) {
    mkdir((dir + "/sub").c_str(), 0755);
    write("b.csp.bak", "");
    write("a.txt", "");
    write(".hidden", "");
    write("Z", "");
    // A pipe is neither a directory nor a regular file; it must stay out of the list.
    mkfifo((dir + "/pipe").c_str(), 0644);
    // setcwd returns the number of rows: "../", one directory and four files make 6, with the pipe
    // left out.
    ASSERT_EQ(app->chooser->setcwd(dir.c_str()), 6);
    // Files follow byte order, not alphabetical order: '.' is 46, 'Z' 90 and 'a' 97, so "Z" comes
    // before "a.txt".
    const std::vector<std::string> rows = {"../", "sub/", ".hidden", "Z", "a.txt", "b.csp.bak"};
    // "b.csp.bak" gets the CSP glyph although it ends in ".bak".
    const unsigned char* glyphs[] = {updirbm_bits, dirbm_bits,  filebm_bits,
                                     filebm_bits,  filebm_bits, cspbm_bits};
    ASSERT_EQ(app->chooser->list_panel_item->count(), 6);
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(app->chooser->list_panel_item->text(row), rows[row]);
        // Compares addresses, not pixels, so the chooser has to use the very arrays included here.
        EXPECT_EQ(glyph(row), glyphs[row]) << rows[row];
    }
    EXPECT_EQ(app->chooser->pitemdir->value(), dir);
}

TEST_F(Chooser, ChoosingARowTwiceEntersIt) {
    mkdir((dir + "/sub").c_str(), 0755);
    app->chooser->setcwd(dir.c_str());
    // The first choice just fills in the field and leaves the directory alone; choosing the same
    // row again enters it.
    tk::testing::click_list_row(*app->chooser->list_panel_item, row_of("sub/"));
    EXPECT_EQ(app->chooser->pitemfile->value(), "sub/");
    EXPECT_EQ(app->chooser->chooser_paths.directory(), dir);
    tk::testing::click_list_row(*app->chooser->list_panel_item, row_of("sub/"));
    EXPECT_EQ(app->chooser->chooser_paths.directory(), dir + "/sub");
    EXPECT_EQ(app->chooser->list_panel_item->count(), 1); // just "../"
}

TEST_F(Chooser, OkWithAnEmptyFieldListsTheDirectoryAgain) {
    app->chooser->setcwd(dir.c_str());
    ASSERT_EQ(app->chooser->list_panel_item->count(), 1);
    // Written after the listing, so the count can go from 1 to 2 just by reading the directory
    // again.
    write("new.csp", "");
    app->chooser->pitemfile->set_value("");
    app->chooser->ok_notify_proc();
    EXPECT_EQ(app->chooser->list_panel_item->count(), 2);
    EXPECT_TRUE(app->chooser->fileframe->visible());
}

TEST_F(Chooser, AMalformedFileGivesTheReasonOnASecondLine) {
    app->chooser->setcwd(dir.c_str());
    copy_fixture("malformed_variable_record.csp", "bad.csp");
    app->chooser->pitemfile->set_value("bad.csp");
    app->chooser->ok_notify_proc();
    ASSERT_EQ(notices.size(), 1u);
    ASSERT_EQ(notices[0].size(), 2u);
    EXPECT_EQ(notices[0][0], "could not open " + dir + "/bad.csp");
    EXPECT_EQ(notices[0][1], app->network->load_error);
    EXPECT_EQ(notices[0][1].rfind(dir + "/bad.csp:3:", 0), 0u) << notices[0][1];
    EXPECT_TRUE(app->chooser->fileframe->visible());
    EXPECT_EQ(app->network->loaded, 0);
}

TEST_F(Chooser, AFailedReadAfterALoadForgetsTheReleasedProblem) {
    // A good problem is loaded first so that the failed read has something to release; title and
    // buttons must then fall back to the unloaded state.
    ASSERT_TRUE(vorix_app::open_through_chooser(fixture("ring4_neighbours_differ.csp")));
    app->menu_notify_proc("Open...");
    app->chooser->pitemfile->set_value(fixture("malformed_variable_record.csp"));
    app->chooser->ok_notify_proc();
    EXPECT_EQ(app->network->loaded, 0);
    EXPECT_EQ(app->frame->title(), "VORIX V1.0");
    EXPECT_FALSE(app->control_bar->ControlButton[0]->is_active());
}

struct TooLongCase {
    const char* what;
    size_t name_length; // typed into the Filename field, relative to a short directory
};

class ChooserTooLong : public Chooser, public ::testing::WithParamInterface<TooLongCase> {};

TEST_P(ChooserTooLong, GivesTheNoticeAndOverrunsNothing) {
    app->chooser->setcwd(dir.c_str());
    const std::string name(GetParam().name_length, 'x');
    app->chooser->pitemfile->set_value(name);
    app->chooser->ok_notify_proc();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0][0].rfind("could not open ", 0), 0u);
    // Strictly less, which leaves room for the terminating null in a buffer of PATH_BUFFER
    // characters.
    EXPECT_LT(notices[0][0].size(), size_t(PATH_BUFFER));
    EXPECT_EQ(app->chooser->chooser_paths.directory(), dir);
    EXPECT_EQ(app->network->loaded, 0);
}

// The temporary directory's name has 25 characters, so the first case joins to 25 + 1 + 250 = 276;
// the second is 400 before any joining.
INSTANTIATE_TEST_SUITE_P(Buffers, ChooserTooLong,
                         ::testing::Values(TooLongCase{"joined path", 250},
                                           TooLongCase{"typed name", 400}),
                         [](const auto& info) {
                             // Any length but 250 is named TypedName, so a third case needs a name
                             // of its own here: test names within a suite must be unique.
                             return info.param.name_length == 250 ? std::string("JoinedPath")
                                                                  : std::string("TypedName");
                         });

TEST_F(Chooser, OpeningAFileNamesItInTheTitleWithOneSampleAndUsableButtons) {
    copy_fixture("ring4_neighbours_differ.csp", "x.csp");
    app->chooser->setcwd(dir.c_str());
    tk::testing::click_list_row(*app->chooser->list_panel_item, row_of("x.csp"));
    tk::testing::click_list_row(*app->chooser->list_panel_item, row_of("x.csp"));
    ASSERT_EQ(app->network->loaded, 1);
    EXPECT_EQ(app->frame->title(), "VORIX V1.0 - x.csp, dir: " + dir);
    EXPECT_EQ(std::string(app->network->csp_name), dir + "/x.csp");
    // Opening records one sample, the energy at the start; no cycle has run, so it still equals
    // network_energy().
    EXPECT_EQ(app->progress_window->chart->energy.count, 1u);
    EXPECT_EQ(app->progress_window->chart->energy.values[0], app->network->network_energy());
    EXPECT_TRUE(app->control_bar->ControlButton[0]->is_active());
    EXPECT_FALSE(app->chooser->fileframe->visible());
}

TEST_F(Chooser, APathWithADirectoryMovesTheChooserThere) {
    // An ofstream creates a file but not its directory, so this comes before the copy.
    mkdir((dir + "/sub").c_str(), 0755);
    std::ifstream in(fixture("ring4_neighbours_differ.csp"));
    std::ofstream(dir + "/sub/y.csp") << in.rdbuf();
    app->chooser->setcwd(dir.c_str());
    // A relative path is taken from the chooser's directory; after the load its directory part
    // becomes the current one, and the title shows the two parts separately.
    app->chooser->pitemfile->set_value("sub/y.csp");
    app->chooser->ok_notify_proc();
    ASSERT_EQ(app->network->loaded, 1);
    EXPECT_EQ(app->chooser->chooser_paths.directory(), dir + "/sub");
    EXPECT_EQ(app->frame->title(), "VORIX V1.0 - y.csp, dir: " + dir + "/sub");
}

} // namespace
