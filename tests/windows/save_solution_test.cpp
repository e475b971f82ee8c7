// File > Save Solution...: the labels as vorix-batch prints them for the same seeded run, the
// original names of a cspconv map beside the problem, and no file replaced without asking.
#include "save_fixture.h"

#include "engine/variable.h"
#include "support/variable_map.h"
#include "windows/save_solution.h"

#include <cstdio>

namespace {

using vorix_app::app;
using vorix_app::notices;

// Checks the proposed names, then saves solutions through the menu and the chooser and compares
// the text with the network's state and with what vorix-batch prints. open_sample puts a problem
// into the scratch directory, step_network advances it, and save returns the path for reading
// back. The first line of a solution file holds key=value fields, which field cuts out; with a
// fitting map beside the problem, one line per variable follows.
TEST(SolutionFileName, ProblemAndCycle) {
    EXPECT_EQ(solution_file_name("/data/queens8.csp", 16), "queens8-cycle16.sol");
    EXPECT_EQ(solution_file_name("australia", 0), "australia-cycle0.sol");
    EXPECT_EQ(map_path_for("/data/out.csp"), "/data/out.csp.map");
}

// The line vorix-batch prints for one seeded run of a file.
std::string batch_line(const std::string& csp, long seed) {
    const std::string command =
        std::string(VORIX_BATCH) + " --model stable --seed " + std::to_string(seed) + " " + csp;
    // Stays empty if the command cannot be started or prints nothing, which the caller rejects
    // before comparing fields.
    std::string line;
    if (FILE* out = popen(command.c_str(), "r")) {
        char buffer[4096];
        // fgets returns at most 4095 characters at a time, so a longer line arrives in pieces that
        // are joined here.
        while (std::fgets(buffer, sizeof buffer, out))
            line += buffer;
        pclose(out);
    }
    return line;
}

// The value of `key=` in a line of key=value fields; labels= runs to the end of the line.
std::string field(const std::string& line, const std::string& key) {
    const std::size_t at = line.find(key + "=");
    // A marker rather than an empty string, so a missing key differs from a key with an empty
    // value.
    if (at == std::string::npos) return "<none>";
    // In "solved=1 cycles=7 energy=0" the key cycles is found at 9, its value starts at 9 + 6 + 1
    // = 16 and ends before the space at 17, giving "7".
    const std::size_t from = at + key.size() + 1;
    const std::size_t end = key == "labels" ? line.find('\n', from) : line.find(' ', from);
    return line.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

class SaveSolution : public vorix_app::SaveTest {
  protected:
    // The run vorix-batch --seed makes: the network seeded and restarted, then stepped.
    void run_seeded(long seed) {
        app->network->random.seed(seed);
        app->control_bar->restart_network();
        // Stopping at SolFound matters because a step on a solved network restarts it. The bound
        // ends a run that finds no solution.
        for (int i = 0; i < 100000 && !app->control_bar->SolFound; ++i)
            app->control_bar->step_network();
    }
    // File > Save Solution..., OK on the proposed name; the path written.
    std::string save() {
        app->menu_notify_proc("Save Solution...");
        EXPECT_TRUE(app->chooser->fileframe->visible());
        EXPECT_EQ(app->chooser->fileframe->title(), "VORIX:Save Solution File");
        // Read before OK, while the chooser still shows the proposal.
        const std::string name = app->chooser->pitemfile->value();
        app->chooser->ok_notify_proc();
        return in_dir(name);
    }
};

TEST_F(SaveSolution, NothingLoadedIsTold) {
    app->menu_notify_proc("Save Solution...");
    EXPECT_FALSE(app->chooser->fileframe->visible());
    EXPECT_TRUE(vorix_app::notice_given({"Save Solution: no problem is loaded"}));
}

TEST_F(SaveSolution, LabelsMatchVorixBatchForTheSameSeededRun) {
    for (long seed : {1L, 7L, 12345L}) {
        SCOPED_TRACE(seed);
        open_sample("queens8.csp");
        run_seeded(seed);
        ASSERT_EQ(app->control_bar->SolFound, 1);
        const std::string path = save();
        EXPECT_EQ(path, in_dir("queens8-cycle" + std::to_string(app->network->cycles) + ".sol"));
        const std::string saved = read(path);
        const std::string batch = batch_line(in_dir("queens8.csp"), seed);
        ASSERT_NE(batch, "");
        for (const char* key : {"solved", "cycles", "energy", "violated", "labels"})
            EXPECT_EQ(field(saved, key), field(batch, key)) << key;
        // Without a map the file is that one line.
        EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 1);
        // The name holds only the problem and the cycle, so another seed solved in the same number
        // of cycles would otherwise meet this file and raise the replace question.
        std::remove(path.c_str());
    }
}

TEST_F(SaveSolution, CurrentLabelsOfAnUnsolvedNetwork) {
    open_sample("queens8.csp");
    app->network->random.seed(1);
    app->control_bar->restart_network();
    app->control_bar->step_network();
    // The test needs a state that is not a solution; one cycle from seed 1 must leave it unsolved.
    ASSERT_EQ(app->control_bar->SolFound, 0);
    const std::string saved = read(save());
    EXPECT_EQ(field(saved, "solved"), "0");
    EXPECT_EQ(field(saved, "cycles"), "1");
    EXPECT_EQ(field(saved, "violated"), std::to_string(app->network->network_violated()));
    std::string labels;
    // Labels are joined by single spaces in variable order, with none before the first.
    for (unsigned i = 0; i < app->network->num_variables; ++i)
        labels += std::string(i ? " " : "") + std::to_string(app->network->variables[i]->value);
    EXPECT_EQ(field(saved, "labels"), labels);
}

// australia.csp as cspconv would have named it: regions and colours.
const VariableMap australia = {
    {"WA", {"red", "green", "blue"}},  {"NT", {"red", "green", "blue"}},
    {"SA", {"red", "green", "blue"}},  {"Q", {"red", "green", "blue"}},
    {"NSW", {"red", "green", "blue"}}, {"V", {"red", "green", "blue"}},
    {"T", {"red", "green", "blue"}},
};

TEST_F(SaveSolution, OriginalNamesFromTheMapBesideTheProblem) {
    open_sample("australia.csp");
    {
        // The inner block closes the stream, so the whole map is on disk before the save looks for
        // it. The problem is already open by then.
        std::ofstream out(in_dir("australia.csp.map"));
        write_map(out, australia);
    }
    run_seeded(3);
    const std::string saved = read(save());
    std::istringstream lines(saved);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(field(line, "solved"), "1");
    for (std::size_t i = 0; i < australia.size(); ++i) {
        ASSERT_TRUE(std::getline(lines, line));
        // The label is an index into the variable's value names: label 1 for the first variable
        // gives "WA green".
        const int value = app->network->variables[i]->value;
        EXPECT_EQ(line, australia[i].name + " " + australia[i].values[value]);
    }
    EXPECT_FALSE(std::getline(lines, line));
    for (const auto& notice : notices) // "Problem Solved" only
        EXPECT_EQ(notice.at(0).find("Save Solution"), std::string::npos) << notice.at(0);
}

TEST_F(SaveSolution, AMapThatDoesNotFitIsToldAndTheLabelsAreSaved) {
    open_sample("australia.csp");
    // Three entries against the problem's seven variables.
    VariableMap short_map(australia.begin(), australia.begin() + 3);
    {
        std::ofstream out(in_dir("australia.csp.map"));
        write_map(out, short_map);
    }
    const std::string saved = read(save());
    // A single newline shows that no name lines were written, not even for the three variables the
    // map covers.
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 1);
    EXPECT_NE(field(saved, "labels"), "<none>");
    // Nothing was stepped, so no "Problem Solved" notice can add to the count.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].at(1), "the map has 3 variables, but 7 labels were given");
}

TEST_F(SaveSolution, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
    open_sample("queens8.csp");
    app->menu_notify_proc("Save Solution...");
    // Takes the proposed name without pressing OK, so that a file can be placed there first.
    const std::string path = in_dir(app->chooser->pitemfile->value());
    write(path, "keep me");
    vorix_app::notice_answer = 2;
    app->chooser->ok_notify_proc();
    EXPECT_TRUE(vorix_app::notice_given({"File " + path + " exists. Replace it?"}));
    EXPECT_EQ(read(path), "keep me");
    vorix_app::notice_answer = 1;
    // The menu is not used again: after Cancel the chooser keeps the name, and a second OK asks
    // anew.
    app->chooser->ok_notify_proc();
    // No step was made, so the replaced file reports cycle 0.
    EXPECT_EQ(field(read(path), "cycles"), "0");
}

} // namespace
