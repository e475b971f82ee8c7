// Recording through the windows: Record names the report file through the chooser; every
// initiate and cycle while it is on appends to it; the right footer names the file.
#include "vorix_app.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

using vorix_app::app;
using vorix_app::fixture;
using vorix_app::notices;

// Drives Record through the same chooser that opens problems, then checks the report text, the
// Record item and the right footer. Switching Record on brings up the chooser in report mode;
// accepting a name there starts the report, and later opens and steps add to it. A failed open or
// a cancel in that mode must put Record back to off. The report path holds the process id, so
// parallel runs do not share a file.
class Recording : public vorix_app::VorixTest {
  protected:
    std::string report = "/tmp/vorix_report_" + std::to_string(getpid()) + ".txt";

    void TearDown() override {
        std::remove(report.c_str());
        VorixTest::TearDown();
    }
    void switch_record(bool on) {
        app->pitemrecord->set_value(0, on);
        app->record_selected();
    }
    static std::vector<std::string> lines_of(const std::string& path) {
        std::ifstream in(path);
        std::vector<std::string> lines;
        // The newline that ends the last line adds no empty entry, and a file that cannot be read
        // gives an empty vector.
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

TEST_F(Recording, ThreeStepsGiveTheReportLineOneHeaderAndFourRecords) {
    switch_record(true);
    // Recording already counts as on here, before a file has been named.
    ASSERT_TRUE(app->recording());
    ASSERT_TRUE(app->chooser->fileframe->visible());
    EXPECT_EQ(app->chooser->fileframe->title(), "VORIX:Set Report Filename");
    app->chooser->pitemfile->set_value(report);
    app->chooser->ok_notify_proc();
    EXPECT_FALSE(app->chooser->fileframe->visible());
    EXPECT_EQ(app->frame->footer_right(), "Report File: " + report);

    const std::string csp = fixture("stuck_energy_grows.csp");
    ASSERT_TRUE(vorix_app::open_through_chooser(csp));
    for (int i = 0; i < 3; ++i)
        app->control_bar->step_network();
    switch_record(false);
    EXPECT_FALSE(app->recording());
    EXPECT_EQ(app->frame->footer_right(), "");
    // Were this step recorded, the file would hold five records and the line count below would be
    // off by 16.
    app->control_bar->step_network(); // not recorded

    const std::vector<std::string> lines = lines_of(report);
    // One report line, five header lines and four records of 16 make 70. Three steps give four
    // records because opening the problem writes the one for cycle 0. The assertion stops the test
    // before the indexing below could run past the end.
    ASSERT_EQ(lines.size(), 1u + 5u + 4u * 16u);
    EXPECT_EQ(lines[0], "VORIX v1.0 Report File: " + report);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "-----");
    EXPECT_EQ(lines[3], "VORIX convergence procedure on " + csp);
    EXPECT_EQ(lines[4], "-----");
    EXPECT_EQ(lines[5], "");
    for (unsigned record = 0; record < 4; ++record) {
        const size_t at = 6 + 16 * record;
        EXPECT_EQ(lines[at], "------------------------");
        EXPECT_EQ(lines[at + 1], "Partial Solution: 0 0 ");
        EXPECT_EQ(lines[at + 4], "Number of Convergence Cycles: " + std::to_string(record));
        EXPECT_EQ(lines[at + 10], "Energy: " + std::to_string(record + 1));
        EXPECT_EQ(lines[at + 13], "Constraint Violations: 1");
    }
}

TEST_F(Recording, AReportFileThatCannotBeOpenedSwitchesRecordOff) {
    switch_record(true);
    // Directories cannot be created under /proc, so this open fails even for root.
    const std::string path = "/proc/vorix/cannot.txt";
    app->chooser->pitemfile->set_value(path);
    app->chooser->ok_notify_proc();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], std::vector<std::string>{"could not open " + path});
    EXPECT_FALSE(app->recording());
    EXPECT_FALSE(app->pitemrecord->value(0));
    EXPECT_EQ(app->frame->footer_right(), "");
}

TEST_F(Recording, CancelInReportModeSwitchesRecordOffAndRecordAsksAgain) {
    switch_record(true);
    app->chooser->cancel_notify_proc();
    EXPECT_FALSE(app->recording());
    EXPECT_FALSE(app->pitemrecord->value(0));
    EXPECT_FALSE(app->chooser->fileframe->visible());
    switch_record(true);
    EXPECT_TRUE(app->chooser->fileframe->visible());
    app->chooser->cancel_notify_proc();
}

TEST_F(Recording, CancelInOpenModeLeavesRecordAlone) {
    switch_record(true);
    app->chooser->pitemfile->set_value(report);
    app->chooser->ok_notify_proc();
    app->menu_notify_proc("Open...");
    // The chooser is now in open mode, so cancelling must not touch the running report.
    app->chooser->cancel_notify_proc();
    EXPECT_TRUE(app->recording());
    EXPECT_TRUE(app->pitemrecord->value(0));
}

} // namespace
