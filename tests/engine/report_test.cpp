/*
 * Compares the report files that the network writes, character for character, with text built
 * here. record() gives the expected form of one record, and the Report fixture gives each test its
 * own directory for the files. Some tests call write_report_file() themselves; others set
 * record_session and let initiate() and iteration() write. The remaining ones look at the file
 * mode, the footer hook and writing with no file open.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "constraints/constraint.h"
#include "engine/variable.h"
#include "engine/vorix.h"
#include "engine_test_util.h"

namespace {

const std::string RULE = "------------------------";

// The caller passes the whole labels line, prefix included, with a space after each value. With no
// variables it is just "Solution: ".
std::string record(const std::string& labels_line, unsigned cycles, unsigned minima, unsigned flips,
                   int energy, int violated) {
    return RULE + "\n" + labels_line +
           "\n\n\nNumber of Convergence Cycles: " + std::to_string(cycles) +
           "\n\nNumber of Local Minima: " + std::to_string(minima) +
           "\n\nNumber of Flips: " + std::to_string(flips) +
           "\n\nEnergy: " + std::to_string(energy) +
           "\n\n\nConstraint Violations: " + std::to_string(violated) + "\n\n\n";
}

class Report : public ::testing::Test {
  protected:
    std::string dir;
    void SetUp() override {
        // mkdtemp() writes the final name over the X characters, so the template must be a
        // writable array.
        char tmpl[] = "/tmp/vorix-report-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::string cmd = "rm -rf " + dir;
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string path(const char* name) const { return dir + "/" + name; }
};

// The worked record: values 1 0 1, 12 cycles, 2 local minima, 20 flips, energy 1, one
// violated node; laid out line by line.
TEST_F(Report, RecordLayoutIsExact) {
    VORIX net;
    load(net, csp({2, 2, 2}, "9000 0 1 2 1\n9999\n"));
    net.initiate();
    net.variables[0]->value = 1;
    net.variables[1]->value = 0;
    net.variables[2]->value = 1;
    // The node still holds the state for the labels that initiate() left. Recomputed for the
    // values above, 0=1 and 2=1 break the forbidden pair, which gives the one violation and the
    // energy of 1 expected below.
    net.constraints.last->init_state(net.variables);
    net.live.reset(net); // the labels were set by hand
    net.cycles = 12;
    net.local_minima = 2;
    net.flips = 20;
    ASSERT_EQ(net.open_report_file(path("r.txt").c_str()), 1);
    net.write_report_file();
    net.close_report_file();
    // Spelled out rather than built with record(), so a mistake in that helper cannot hide one in
    // the layout. The space after the last label belongs to the format.
    const char* const lines[] = {"------------------------",
                                 "Partial Solution: 1 0 1 ",
                                 "",
                                 "",
                                 "Number of Convergence Cycles: 12",
                                 "",
                                 "Number of Local Minima: 2",
                                 "",
                                 "Number of Flips: 20",
                                 "",
                                 "Energy: 1",
                                 "",
                                 "",
                                 "Constraint Violations: 1",
                                 "",
                                 ""};
    std::string expected = "VORIX v1.0 Report File: " + path("r.txt") + "\n";
    for (const char* line : lines)
        expected += std::string(line) + "\n";
    EXPECT_EQ(read_whole(path("r.txt")), expected);
}

TEST_F(Report, RunHeaderThenARecordPerCycle) {
    VORIX net;
    load(net, problems::queens(6));
    std::snprintf(net.csp_name, sizeof net.csp_name, "%s", "six.csp");
    ASSERT_EQ(net.open_report_file(path("run.txt").c_str()), 1);
    // Set before initiate(), which then writes the run header and the record of cycle 0.
    net.record_session = 1;
    net.random.seed(1);
    net.initiate();
    std::string expected = "VORIX v1.0 Report File: " + path("run.txt") +
                           "\n\n-----\nVORIX convergence procedure on six.csp\n-----\n\n";
    // Reads the network as it stands, so it must run after each step and before the next one
    // changes the labels and counters.
    auto add_record = [&] {
        std::string labels = net.network_violated() ? "Partial Solution: " : "Solution: ";
        for (unsigned i = 0; i < net.num_variables; ++i)
            labels += std::to_string(net.variables[i]->value) + " ";
        expected += record(labels, net.cycles, net.local_minima, net.flips, net.network_energy(),
                           net.network_violated());
    };
    add_record();
    int solved = 0;
    while (!solved && net.cycles < 1000) {
        solved = net.iteration();
        add_record();
    }
    EXPECT_EQ(solved, 1);
    // The file is still open here, so the records must reach it without waiting for a close.
    EXPECT_EQ(read_whole(path("run.txt")), expected);
    // Makes sure that the run got as far as a solved record. The leading newline keeps "Partial
    // Solution: " from matching.
    EXPECT_NE(expected.find("\nSolution: "), std::string::npos);
}

TEST_F(Report, RecordSwitchedOnMidRunHasNoHeaderUntilRestart) {
    VORIX net;
    // Each variable has a single value and that pair is forbidden, so no label can change and the
    // violation stays.
    load(net, csp({1, 1}, "9000 0 0 1 0\n9999\n"));
    std::snprintf(net.csp_name, sizeof net.csp_name, "%s", "stuck.csp");
    net.random.seed(1);
    net.initiate();
    net.iteration();
    ASSERT_EQ(net.open_report_file(path("mid.txt").c_str()), 1);
    net.record_session = 1;
    net.iteration();
    net.initiate();
    const std::string text = read_whole(path("mid.txt"));
    const std::string head = "VORIX v1.0 Report File: " + path("mid.txt") + "\n";
    // Only cycle 2 was recorded. The energy starts at 1 and each stuck cycle adds one unit of
    // weight, hence 3 after two; both cycles belong to one local minimum. initiate() then sets the
    // counters to 0 and the energy back to 1.
    const std::string expected = head + record("Partial Solution: 0 0 ", 2, 1, 0, 3, 1) +
                                 "\n-----\nVORIX convergence procedure on stuck.csp\n-----\n\n" +
                                 record("Partial Solution: 0 0 ", 0, 0, 0, 1, 1);
    EXPECT_EQ(text, expected);
}

TEST_F(Report, SecondFileStartsAfreshAndTheFirstKeepsItsRecords) {
    VORIX net;
    // With no variables and no constraints the network counts as solved from the start.
    load(net, csp({}, "9999\n"));
    net.record_session = 1;
    ASSERT_EQ(net.open_report_file(path("one.txt").c_str()), 1);
    net.initiate();
    // Opened after initiate(), so the run header stays in the first file and the second gets only
    // the record of cycle 1.
    ASSERT_EQ(net.open_report_file(path("two.txt").c_str()), 1);
    net.iteration();
    net.close_report_file();
    net.close_report_file(); // a second close does nothing
    const std::string none = "\n-----\nVORIX convergence procedure on \n-----\n\n";
    EXPECT_EQ(read_whole(path("one.txt")), "VORIX v1.0 Report File: " + path("one.txt") + "\n" +
                                               none + record("Solution: ", 0, 0, 0, 0, 0));
    EXPECT_EQ(read_whole(path("two.txt")), "VORIX v1.0 Report File: " + path("two.txt") + "\n" +
                                               record("Solution: ", 1, 0, 0, 0, 0));
}

TEST_F(Report, FileIsCreated0664BeforeTheUmask) {
    VORIX net;
    // The umask belongs to the whole process, so the old one is kept and put back. A mask of 0
    // shows the requested mode itself; 022 then removes the group's write bit, turning 0664 into
    // 0644.
    const mode_t old = umask(0);
    ASSERT_EQ(net.open_report_file(path("open.txt").c_str()), 1);
    umask(022);
    ASSERT_EQ(net.open_report_file(path("masked.txt").c_str()), 1);
    umask(old);
    struct stat st;
    ASSERT_EQ(stat(path("open.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0664u);
    ASSERT_EQ(stat(path("masked.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

std::string footer;
// The hook receives only the text, so the copy goes into a global that the test can read
// afterwards.
void remember_footer(const char* text) {
    footer = text;
}

TEST_F(Report, FooterNamesTheFileAndAFailedOpenChangesNothing) {
    VORIX net;
    net.report_footer_hook = remember_footer;
    ASSERT_EQ(net.open_report_file(path("f.txt").c_str()), 1);
    EXPECT_EQ(footer, "Report File: " + path("f.txt"));
    // The directory does not exist, so the open fails; the footer and the current file must stay
    // as they were.
    EXPECT_EQ(net.open_report_file(path("missing/dir/x.txt").c_str()), 0);
    EXPECT_EQ(footer, "Report File: " + path("f.txt"));
    load(net, csp({}, "9999\n"));
    net.write_report_file(); // still goes to the first file
    net.close_report_file();
    // Closing must call the hook with an empty text, since the footer was not empty before.
    EXPECT_EQ(footer, "");
    EXPECT_EQ(read_whole(path("f.txt")), "VORIX v1.0 Report File: " + path("f.txt") + "\n" +
                                             record("Solution: ", 0, 0, 0, 0, 0));
}

TEST_F(Report, WritesWithoutAFileGoNowhere) {
    VORIX net;
    load(net, csp({2}, "9999\n"));
    // Recording is switched on with no file open, so both calls below must get through without
    // one.
    net.record_session = 1;
    net.initiate();
    net.iteration();
    EXPECT_EQ(net.report_open, 0);
}

} // namespace
