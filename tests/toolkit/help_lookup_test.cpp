/*
 * Resolves help keys to texts through the directories listed in HELPPATH, using fixture files and
 * no display. The part of a key before the colon picks the file and the rest the topic; any
 * failure gives an empty string, whatever the cause. Environment and working directory belong to
 * the whole process, so each test sets what it depends on.
 */
#include <gtest/gtest.h>

#include "toolkit/help.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

struct HelpCase {
    const char* key;
    const char* text; // "" when the key has no entry
};

const std::string fixtures = TEST_FIXTURES;

class HelpLookup : public ::testing::TestWithParam<HelpCase> {
  protected:
    void SetUp() override {
        // Directories are separated by colons and searched in this order, so an entry in help wins
        // over one in help_second.
        std::string path = fixtures + "/help:" + fixtures + "/help_second";
        setenv("HELPPATH", path.c_str(), 1);
    }
};

TEST_P(HelpLookup, FindsTheEntryOfTheFirstDirectoryThatHasIt) {
    EXPECT_EQ(tk::help_lookup(GetParam().key), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HelpLookup,
    ::testing::Values(
        HelpCase{"vorix:Run Button", "Starts the network.\nIt runs until a solution is found."},
        HelpCase{"vorix:Step Button", "Runs one cycle."},   // comment line left out
        HelpCase{"vorix:Speed Slider", "Sets the speed."},  // trailing blanks of the name
        HelpCase{"vorix:Pause Button", "Stops the timer."}, // only in the second directory
        HelpCase{"mkprob:Generate", "Writes the file."},    // another program's file
        HelpCase{"vorix:Quit", ""},                         // no such topic
        HelpCase{"vorix:run button", ""},                   // topics match exactly
        HelpCase{"nosuch:Run Button", ""},                  // no such file
        HelpCase{"Run Button", ""},                         // no prefix
        HelpCase{"vorix:", ""}));

TEST(HelpLookupPath, UnsetHelpPathSearchesTheWorkingDirectory) {
    unsetenv("HELPPATH");
    // Building a string from a null getenv result is undefined, hence the test. chdir does not
    // update PWD, so the value still names the starting directory; when it is unset, the test does
    // not change back.
    std::string cwd = std::getenv("PWD") ? std::getenv("PWD") : "";
    ASSERT_EQ(0, chdir((fixtures + "/help").c_str()));
    EXPECT_EQ(tk::help_lookup("vorix:Step Button"), "Runs one cycle.");
    if (!cwd.empty()) {
        EXPECT_EQ(0, chdir(cwd.c_str()));
    }
}

TEST(HelpLookupPath, MissingMessageNamesTheKey) {
    EXPECT_EQ(tk::help_missing_text("vorix:Quit"), "No help is available for \"vorix:Quit\".");
}

} // namespace
