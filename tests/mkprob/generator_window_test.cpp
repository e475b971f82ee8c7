// The window "Random CSP Generator": its items, the parameter checks as the user meets them,
// a generation read back by vorix, the failures that leave no file, and a long run stopped.
#include <gtest/gtest.h>

#include "engine/vorix.h"
#include "mkprob/generator.h"
#include "mkprob/progress_strip.h"
#include "tests/toolkit/support/gui_testing.h"
#include "toolkit/toolkit.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>

#include <X11/keysym.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <regex>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

MkprobApp* app = nullptr; // the application of the suite

tk::NumericField* numeric(int item) {
    return static_cast<tk::NumericField*>(app->panelitem[item]);
}
tk::Slider* slider(int item) {
    return static_cast<tk::Slider*>(app->panelitem[item]);
}
tk::CheckBoxes* include() {
    return static_cast<tk::CheckBoxes*>(app->panelitem[INCLUDE]);
}
tk::TextField* filename() {
    return static_cast<tk::TextField*>(app->panelitem[FILENAME]);
}

// Illegal constraints over 30 variables of 3 values into "long.csp": a run that is announced
// and takes long enough to be stopped in the middle.
void set_long_illegal_run() {
    numeric(VARIABLES)->set_int_value(30);
    numeric(VALUES)->set_int_value(3);
    slider(ILLEGAL_DENSITY)->set_value(1);
    numeric(ILLEGAL_TIGHTNESS)->set_int_value(1);
    include()->set_value(1, true);
    filename()->set_value("long.csp");
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Names in the working directory (the test's own empty directory).
std::vector<std::string> directory_names(const char* path = ".") {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(path)) {
        while (dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(dir);
    }
    return names;
}

class GeneratorWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!tk::display_available()) return;
        // An empty working directory of our own: no CSPFiles, so the default is "temp.csp".
        static char dir[] = "/tmp/mkprob-test-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        ASSERT_EQ(::chdir(dir), 0);
        working_directory = dir;
        setenv("HELPPATH", (std::string(VORIX_SOURCE_DIR) + "/data").c_str(), 1);
        app = new MkprobApp;
    }

    static void TearDownTestSuite() {
        delete app;
        app = nullptr;
        if (working_directory && ::chdir("/") == 0) ::rmdir(working_directory);
    }

    void SetUp() override {
        TK_SKIP_WITHOUT_DISPLAY();
        notices.clear();
        go_on = 1;
        tk::set_notice_responder([this](const tk::Notice& notice) {
            notices.push_back(notice);
            return notice.first_button == "Go on" ? go_on : 1;
        });
        ASSERT_TRUE(tk::testing::show_and_wait(app->frame));
        reset_fields();
    }
    void TearDown() override {
        tk::set_notice_responder({});
        // Only ever empty our own scratch directory (a skipped test never entered it).
        if (!working_directory) return;
        for (const std::string& name : directory_names(working_directory))
            ::unlink((std::string(working_directory) + "/" + name).c_str());
    }

    // The start values of the window.
    void reset_fields() {
        numeric(VARIABLES)->set_int_value(10);
        numeric(VALUES)->set_int_value(5);
        for (int item : {BINARY_DENSITY, BINARY_TIGHTNESS, ILLEGAL_DENSITY})
            slider(item)->set_value(0);
        numeric(ILLEGAL_TIGHTNESS)->set_int_value(0);
        for (int item : {ATMOST_COUNT, ATMOST_ARITY, ATMOST_TIGHTNESS, ATLEAST_COUNT, ATLEAST_ARITY,
                         ATLEAST_TIGHTNESS})
            numeric(item)->set_value("");
        app->reset_include_pitem();
        filename()->set_value(app->default_filename);
    }

    // Presses "Generate Random CSP" and waits until the generation has ended.
    void generate() {
        ASSERT_TRUE(tk::testing::press_button(app->panel, "Generate Random CSP"));
        ASSERT_TRUE(tk::testing::pump_until([] { return !app->generation_running(); }, 60));
    }

    std::string last_notice() const {
        return notices.empty() || notices.back().lines.empty() ? "" : notices.back().lines[0];
    }

    static inline const char* working_directory = nullptr;
    std::vector<tk::Notice> notices;
    int go_on = 1; // the answer to a long run's question
};

TEST_F(GeneratorWindow, StartsWithTheDefaults) {
    EXPECT_EQ(app->frame->title(), "Random CSP Generator");
    EXPECT_STREQ(app->default_filename, "temp.csp");
    EXPECT_EQ(filename()->value(), "temp.csp");
    EXPECT_EQ(numeric(VARIABLES)->int_value(), 10);
    EXPECT_EQ(numeric(VALUES)->int_value(), 5);
    for (int box = 0; box < 4; ++box)
        EXPECT_FALSE(include()->value(box));
    EXPECT_FALSE(app->progress->cancel_button()->active());
}

// The check table through the window: the first failing message, and nothing written.
struct CheckCase {
    int variables, values, atmost_arity, atleast_arity;
    bool binary_on;
    int binary_density, binary_tightness;
    const char* message;
};

TEST_F(GeneratorWindow, RefusedParametersShowTheFirstFailingCheck) {
    const CheckCase cases[] = {
        {10, 5, 0, 0, false, 0, 0, "No constraint types specified"},
        {10, 10, 10, 0, false, 0, 0, "No constraint types specified"},
        {10, 10, 0, 10, false, 0, 0,
         "Arity of Atleast constraints must be less than the Number of Variables"},
        {10, 5, 6, 0, false, 0, 0,
         "Arity of Atmost constraints must be less than the Number of Values"},
        {10, 5, 0, 0, true, 40, 0, "Specification of binary constraints is invalid"},
    };
    for (const CheckCase& c : cases) {
        reset_fields();
        numeric(VARIABLES)->set_int_value(c.variables);
        numeric(VALUES)->set_int_value(c.values);
        numeric(ATMOST_ARITY)->set_int_value(c.atmost_arity);
        numeric(ATLEAST_ARITY)->set_int_value(c.atleast_arity);
        include()->set_value(0, c.binary_on);
        slider(BINARY_DENSITY)->set_value(c.binary_density);
        slider(BINARY_TIGHTNESS)->set_value(c.binary_tightness);
        notices.clear();
        generate();
        ASSERT_EQ(notices.size(), 1u) << c.message;
        EXPECT_EQ(last_notice(), c.message);
        EXPECT_EQ(notices.back().first_button, "OK");
        EXPECT_TRUE(notices.back().second_button.empty());
        EXPECT_EQ(tk::last_notice_lines().at(0), c.message);
        EXPECT_FALSE(exists("temp.csp"));
        EXPECT_EQ(include()->value(0), c.binary_on); // a refusal leaves the boxes alone
        EXPECT_FALSE(app->frame->busy());
    }
}

TEST_F(GeneratorWindow, NumericFieldsTakeOnlyDigits) {
    tk::NumericField* field = numeric(ATMOST_COUNT);
    field->set_value("");
    field->take_caret();
    tk::testing::type_text(field->input(), "a1b-2+x");
    EXPECT_EQ(field->value(), "12");
    tk::testing::paste(field->input(), "3z");
    EXPECT_EQ(field->value(), "123");
}

// A digit past a field's limit is refused aloud: the footer names the field and its limit.
TEST_F(GeneratorWindow, TypingPastAFieldsLimitNamesTheField) {
    struct Case {
        int item;
        const char* typed;
        const char* kept;
        const char* footer;
    };
    const Case cases[] = {
        {VARIABLES, "1500", "150",
         "Number of Variables takes at most 3 digits; the rest was not typed"},
        {ATLEAST_ARITY, "12345", "123",
         "At Least Arity takes at most 3 digits; the rest was not typed"},
        {ILLEGAL_TIGHTNESS, "12", "12", ""},
    };
    for (const Case& c : cases) {
        app->frame->set_footer_left("");
        tk::NumericField* field = numeric(c.item);
        field->set_value("");
        field->take_caret();
        tk::testing::type_text(field->input(), c.typed);
        EXPECT_EQ(field->value(), c.kept) << c.typed;
        EXPECT_EQ(app->frame->footer_left(), c.footer) << c.typed;
    }
    // A paste that does not fit says so too.
    app->frame->set_footer_left("");
    numeric(VALUES)->set_value("");
    tk::testing::paste(numeric(VALUES)->input(), "1234567");
    EXPECT_EQ(app->frame->footer_left(),
              "Number of Values takes at most 5 digits; the rest was not typed");
}

// No variables (or no values) is said of that field, not of an arity left at 0 and off.
TEST_F(GeneratorWindow, AnEmptyProblemSizeNamesItsField) {
    struct Case {
        int variables, values;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {0, 5, {"Number of Variables must be at least 1", "Allowed: Number of Variables 1 to 199"}},
        {10, 0, {"Number of Values must be at least 1", "Allowed: Number of Values 1 to 65536"}},
    };
    for (const Case& c : cases) {
        reset_fields();
        numeric(VARIABLES)->set_int_value(c.variables);
        numeric(VALUES)->set_int_value(c.values);
        notices.clear();
        generate();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices.back().lines, c.lines);
        EXPECT_FALSE(exists("temp.csp"));
    }
}

// Illegal records at density 100 % over 4 variables with tightness 2 are 10 records; with 3
// at-most records the file holds 13 constraint nodes.
TEST_F(GeneratorWindow, GenerationWritesAFileThatVorixLoads) {
    numeric(VARIABLES)->set_int_value(4);
    numeric(VALUES)->set_int_value(3);
    slider(ILLEGAL_DENSITY)->set_value(100);
    numeric(ILLEGAL_TIGHTNESS)->set_int_value(2);
    numeric(ATMOST_COUNT)->set_int_value(3);
    numeric(ATMOST_ARITY)->set_int_value(2);
    numeric(ATMOST_TIGHTNESS)->set_int_value(1);
    include()->set_value(1, true);
    include()->set_value(2, true);
    filename()->set_value("mine.csp");
    generate();

    ASSERT_EQ(last_notice(), "CSP file generated successfully");
    EXPECT_EQ(filename()->value(), "temp.csp");
    for (int box = 0; box < 4; ++box)
        EXPECT_FALSE(include()->value(box)) << box;
    EXPECT_FALSE(app->frame->busy());
    VORIX network;
    ASSERT_EQ(network.read_file("mine.csp"), 1) << network.load_error;
    EXPECT_EQ(network.num_variables, 4u);
    EXPECT_EQ(network.num_constraints, 13u);
    EXPECT_EQ(directory_names(), std::vector<std::string>{"mine.csp"});
}

TEST_F(GeneratorWindow, UnwritableTargetsLeaveNoFile) {
    numeric(ATMOST_COUNT)->set_int_value(1);
    numeric(ATMOST_ARITY)->set_int_value(2);
    numeric(ATMOST_TIGHTNESS)->set_int_value(1);
    const struct {
        std::string name, message;
    } cases[] = {
        {"no-such-dir/x.csp", "Could not open no-such-dir/x.csp"},
        {std::string(40, 'n'),
         "File name too long (at most 39 characters): " + std::string(40, 'n')},
    };
    for (const auto& c : cases) {
        include()->set_value(2, true);
        filename()->set_value(c.name);
        notices.clear();
        generate();
        EXPECT_EQ(last_notice(), c.message);
        EXPECT_EQ(filename()->value(), c.name); // nothing is cut
        EXPECT_TRUE(include()->value(2));
        EXPECT_TRUE(directory_names().empty());
    }
}

TEST_F(GeneratorWindow, LongRunIsAnnouncedAndCanBeDeclined) {
    numeric(VARIABLES)->set_int_value(30);
    numeric(VALUES)->set_int_value(3);
    slider(ILLEGAL_DENSITY)->set_value(1);
    numeric(ILLEGAL_TIGHTNESS)->set_int_value(1);
    include()->set_value(1, true);
    go_on = 2;
    generate();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].second_button, "Cancel");
    std::string all;
    for (const std::string& line : notices[0].lines)
        all += line + "\n";
    EXPECT_NE(all.find("1073741358 combinations"), std::string::npos) << all;
    EXPECT_NE(all.find("The file will be about "), std::string::npos) << all;
    EXPECT_FALSE(app->generation_running());
    EXPECT_TRUE(directory_names().empty());
    EXPECT_FALSE(app->frame->busy());
}

TEST_F(GeneratorWindow, CancelledRunLeavesNoFileAndTheWindowGoesOn) {
    set_long_illegal_run();
    ASSERT_TRUE(tk::testing::press_button(app->panel, "Generate Random CSP"));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].first_button, "Go on");
    ASSERT_TRUE(app->generation_running());
    // Slices run from the event loop: the share grows while events are handled.
    ASSERT_TRUE(tk::testing::pump_until([] { return app->progress->share() > 0; }, 20));
    EXPECT_TRUE(app->generation_running());
    EXPECT_TRUE(app->progress->cancel_button()->active());
    EXPECT_NE(app->progress->text().find("combinations"), std::string::npos);

    app->progress->cancel_button()->do_callback();
    EXPECT_FALSE(app->generation_running());
    EXPECT_FALSE(app->progress->cancel_button()->active());
    EXPECT_TRUE(directory_names().empty());
    EXPECT_FALSE(app->frame->busy());
    EXPECT_EQ(notices.size(), 1u); // stopping on request raises no notice

    // The window is ready for the next generation.
    reset_fields();
    numeric(ATMOST_COUNT)->set_int_value(2);
    numeric(ATMOST_ARITY)->set_int_value(2);
    numeric(ATMOST_TIGHTNESS)->set_int_value(1);
    include()->set_value(2, true);
    filename()->set_value("long.csp");
    generate();
    EXPECT_EQ(last_notice(), "CSP file generated successfully");
    VORIX network;
    ASSERT_EQ(network.read_file("long.csp"), 1) << network.load_error;
    EXPECT_EQ(network.num_constraints, 2u);
}

// Every help key of the window finds its text in data/mkprob.info.
TEST_F(GeneratorWindow, EveryHelpKeyHasAText) {
    std::vector<std::string> keys;
    for (tk::Item* item : app->panelitem)
        keys.push_back(item->help_key());
    for (int i = 0; i < app->panel->children(); ++i)
        if (tk::Item* item = dynamic_cast<tk::Item*>(app->panel->child(i)))
            if (!item->help_key().empty()) keys.push_back(item->help_key());
    keys.push_back("mkprob:Progress");
    for (const char* topic : {"Generate Random CSP", "Quit", "mkprob"})
        EXPECT_NE(std::find(keys.begin(), keys.end(), std::string("mkprob:") + topic), keys.end())
            << topic;
    for (const std::string& key : keys)
        EXPECT_FALSE(tk::help_lookup(key).empty()) << key;
}

TEST_F(GeneratorWindow, QuitAnsweredNoKeepsTheWindow) {
    go_on = 1;
    tk::set_notice_responder([this](const tk::Notice& notice) {
        notices.push_back(notice);
        return 2;
    });
    app->quit();
    EXPECT_EQ(last_notice(), "Do you really want to quit?");
    EXPECT_EQ(notices.back().first_button, "Yes");
    EXPECT_EQ(notices.back().second_button, "No");
    EXPECT_TRUE(app->frame->shown());
}

// Applications made and destroyed in turn, each in the middle of a long generation: the
// destroyed one's slices stop and its unfinished file goes with it.
TEST(MkprobLifecycle, DestroyingAnApplicationStopsItsGeneration) {
    TK_SKIP_WITHOUT_DISPLAY();
    char dir[] = "/tmp/mkprob-lifecycle-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    ASSERT_EQ(::chdir(dir), 0);
    tk::set_notice_responder([](const tk::Notice&) { return 1; });
    for (int round = 0; round < 2; ++round) {
        app = new MkprobApp;
        ASSERT_TRUE(tk::testing::show_and_wait(app->frame));
        set_long_illegal_run();
        ASSERT_TRUE(tk::testing::press_button(app->panel, "Generate Random CSP"));
        ASSERT_TRUE(tk::testing::pump_until([] { return app->progress->share() > 0; }, 20));
        delete app;
        app = nullptr;
        tk::testing::pump(0.1);
        EXPECT_TRUE(directory_names().empty()) << "round " << round;
    }
    tk::set_notice_responder({});
    if (::chdir("/") == 0) ::rmdir(dir);
}

} // namespace

namespace {

// A field emptied and typed into as a person does, through XTest over the field.
void type_over(tk::TextField* field, const std::string& digits) {
    field->set_value("");
    field->take_caret();
    Fl_Input* input = field->input();
    for (char c : digits)
        tk::testing::xtest_key(app->frame, input->x() + 5, input->y() + 5,
                               static_cast<unsigned long>(c));
}

// Every numeric field takes as many digits as it shows, typed as a person does: its largest
// value is in sight whole, nothing scrolled out on the left.
TEST_F(GeneratorWindow, NumericFieldsShowTheirLargestValueWhole) {
    tk::testing::raise(app->frame);
    const struct {
        int item;
        const char* largest;
    } fields[] = {
        {VARIABLES, "199"},         {VALUES, "65536"},      {ILLEGAL_TIGHTNESS, "999999"},
        {ATMOST_COUNT, "1234567"},  {ATMOST_ARITY, "199"},  {ATMOST_TIGHTNESS, "199"},
        {ATLEAST_COUNT, "1234567"}, {ATLEAST_ARITY, "199"}, {ATLEAST_TIGHTNESS, "199"},
    };
    for (const auto& f : fields) {
        tk::NumericField* field = numeric(f.item);
        type_over(field, std::string(f.largest) + "9");
        EXPECT_EQ(field->value(), f.largest) << f.item; // one digit more is not taken
        tk::testing::pump(0.05);
        EXPECT_EQ(field->view_offset(), 0) << f.item << " shows only part of " << f.largest;
    }
    type_over(numeric(VARIABLES), "150");
    EXPECT_EQ(numeric(VARIABLES)->int_value(), 150);
    EXPECT_EQ(numeric(VARIABLES)->view_offset(), 0);
    reset_fields();
}

// A value out of range is refused with the check's message and the range that is allowed.
TEST_F(GeneratorWindow, OutOfRangeMessagesNameTheAllowedRange) {
    const struct {
        int variables, values, atmost_arity, atmost_tightness, atleast_arity;
        const char* message;
        const char* range;
    } cases[] = {
        {200, 5, 0, 0, 0, "Too many variables", "Allowed: Number of Variables 1 to 199"},
        {10, 20, 11, 0, 0, "Arity of Atmost constraints must be less than the Number of Variables",
         "Allowed: At Most Arity 0 to 10 (up to the Number of Variables)"},
        {10, 5, 3, 4, 0, "Tightness of Atmost constraints must be less than the Arity",
         "Allowed: At Most Tightness 0 to 3 (up to the Arity)"},
        {10, 5, 0, 0, 5, "Arity of Atleast constraints must be less than the Number of Values",
         "Allowed: At Least Arity 0 to 4 (below the Number of Values)"},
    };
    for (const auto& c : cases) {
        reset_fields();
        numeric(VARIABLES)->set_int_value(c.variables);
        numeric(VALUES)->set_int_value(c.values);
        numeric(ATMOST_ARITY)->set_int_value(c.atmost_arity);
        numeric(ATMOST_TIGHTNESS)->set_int_value(c.atmost_tightness);
        numeric(ATLEAST_ARITY)->set_int_value(c.atleast_arity);
        notices.clear();
        generate();
        ASSERT_EQ(notices.size(), 1u) << c.message;
        EXPECT_EQ(notices[0].lines, (std::vector<std::string>{c.message, c.range}));
        EXPECT_TRUE(directory_names().empty());
    }
}

// A generation larger than the free space of the target's file system is refused before its
// first byte, as mkprob-batch refuses it, with sizes a person can read.
TEST_F(GeneratorWindow, GenerationLargerThanTheFreeSpaceIsRefused) {
    numeric(VARIABLES)->set_int_value(150);
    numeric(VALUES)->set_int_value(40);
    slider(ILLEGAL_DENSITY)->set_value(6);
    numeric(ILLEGAL_TIGHTNESS)->set_int_value(1);
    include()->set_value(1, true);
    generate();
    ASSERT_EQ(notices.size(), 1u) << "no refusal";
    const std::vector<std::string>& lines = notices[0].lines;
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(std::regex_match(
        lines[0], std::regex("The file would be about [0-9]\\.[0-9]e\\+4[0-9] bytes,")))
        << lines[0];
    EXPECT_EQ(lines[1].rfind("more than the free space on the file system of temp.csp (", 0), 0u)
        << lines[1];
    EXPECT_EQ(lines[2], "Nothing was written.");
    EXPECT_EQ(notices[0].first_button, "OK");
    EXPECT_TRUE(notices[0].second_button.empty()); // no "Go on"
    EXPECT_FALSE(app->generation_running());
    EXPECT_TRUE(directory_names().empty());
    EXPECT_FALSE(app->frame->busy());
}

// The strip's "Wrote ..." belongs to the last generation: a new press clears it, also when the
// question that follows is answered Cancel.
TEST_F(GeneratorWindow, TheLastGenerationsLineGoesWithTheNextPress) {
    numeric(ATMOST_COUNT)->set_int_value(2);
    numeric(ATMOST_ARITY)->set_int_value(2);
    numeric(ATMOST_TIGHTNESS)->set_int_value(1);
    include()->set_value(2, true);
    generate();
    ASSERT_EQ(app->progress->text(), "Wrote temp.csp");
    set_long_illegal_run();
    go_on = 2;
    generate();
    ASSERT_EQ(notices.back().first_button, "Go on");
    EXPECT_EQ(app->progress->text(), "No generation running");
}

TEST_F(GeneratorWindow, ReturnInTheFilenameFieldGenerates) {
    tk::testing::raise(app->frame);
    numeric(VARIABLES)->set_int_value(150);
    numeric(ATMOST_COUNT)->set_int_value(3);
    numeric(ATMOST_ARITY)->set_int_value(2);
    numeric(ATMOST_TIGHTNESS)->set_int_value(1);
    include()->set_value(2, true);
    filename()->set_value("keys.csp");
    filename()->take_caret();
    Fl_Input* input = filename()->input();
    tk::testing::xtest_key(app->frame, input->x() + 5, input->y() + 5, XK_Return);
    ASSERT_TRUE(tk::testing::pump_until([] { return !app->generation_running(); }, 60));
    EXPECT_EQ(last_notice(), "CSP file generated successfully");
    VORIX network;
    ASSERT_EQ(network.read_file("keys.csp"), 1) << network.load_error;
    EXPECT_EQ(network.num_variables, 150u);
}

// The question before a very long run has Cancel as its default: Return declines.
TEST_F(GeneratorWindow, TheLongRunQuestionDefaultsToCancel) {
    numeric(VARIABLES)->set_int_value(30);
    numeric(VALUES)->set_int_value(3);
    slider(ILLEGAL_DENSITY)->set_value(1);
    numeric(ILLEGAL_TIGHTNESS)->set_int_value(1);
    include()->set_value(1, true);
    tk::set_notice_responder({}); // the real notice window, answered by a key
    for (unsigned long keysym : {XK_Return, XK_Escape}) {
        tk::testing::KeyForModal key(keysym, "Cancel");
        ASSERT_TRUE(tk::testing::press_button(app->panel, "Generate Random CSP"));
        EXPECT_FALSE(app->generation_running());
        EXPECT_EQ(tk::last_notice_lines().front(), "This generation is large.");
        EXPECT_TRUE(directory_names().empty());
    }
}

} // namespace
