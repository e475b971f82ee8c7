// The limits that outside input can reach, each refused with a message that says what and
// where, or handled within its bound: header sizes, counts and codes beyond 32 bits, long
// lines, files that are not regular files, unwritable report paths, paths longer than the
// chooser's buffers, and a generation too large to finish. (The generator window's 39-character
// name limit is tested with the generation job, in tests/generator.)
#include <dirent.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/variable.h"
#include "engine/vorix.h"
#include "generator/checks.h"
#include "generator/generation_job.h"
#include "support/file_paths.h"

namespace {

// A private directory, removed with its contents afterwards.
class TempDir {
  public:
    TempDir() {
        std::string pattern = testing::TempDir() + "vorix-limits-XXXXXX";
        // mkdtemp writes the unique suffix over the six X's in place, so it needs the string's own
        // writable buffer; afterwards pattern holds the name of the directory it made.
        path_ = ::mkdtemp(&pattern[0]) ? pattern : "";
    }
    // FTW_DEPTH visits a directory after its contents, which remove needs because it only deletes
    // empty directories. FTW_PHYS keeps the walk from following symbolic links out of the tree; 16
    // is the number of directories nftw may hold open at once.
    ~TempDir() {
        ::nftw(
            path_.c_str(), [](const char* p, const struct stat*, int, FTW*) { return ::remove(p); },
            16, FTW_DEPTH | FTW_PHYS);
    }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }
    // Counts hidden files too and skips only "." and "..", so a test that expects 0 also notices a
    // temporary file left under a dotted name.
    std::size_t entries() const {
        std::size_t n = 0;
        if (DIR* d = ::opendir(path_.c_str())) {
            while (const dirent* e = ::readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++n;
            ::closedir(d);
        }
        return n;
    }

  private:
    std::string path_;
};

void write_file(const std::string& path, const std::string& text) {
    // The stream is a temporary, closed at the end of this statement, so the text is on file
    // before the caller reads it or starts a program on it.
    std::ofstream(path, std::ios::binary) << text;
}

std::string read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Three variables of two values, the reserved numbers for K = 1, then the sections.
std::string small_problem(const std::string& sections) {
    return "3 1\n2 0 1\n2 0 1\n2 0 1\n0 0 0\n0 0 0\n" + sections;
}

// Loads text under the name "in", which is what the messages start with, and drops what is printed
// to stderr. googletest allows one stderr capture at a time, so a caller must not have its own
// running.
int read_text(VORIX& net, const std::string& text) {
    std::istringstream in(text);
    testing::internal::CaptureStderr();
    const int loaded = net.read_csp(in, "in");
    testing::internal::GetCapturedStderr();
    return loaded;
}

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// hold only letters, digits and underscores. The message is looked for anywhere in the load error,
// so a row pins the line number only where its message includes "in:<line>:".
struct Refusal {
    const char* name;
    std::string text;
    const char* message; // the load error, after "in:<line>: "
};

// googletest finds this by its name and signature and uses it to print a parameter; without it a
// failure would print the whole row, whose text can be a million digits long.
void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.name;
}

class RefusedInput : public testing::TestWithParam<Refusal> {};

TEST_P(RefusedInput, IsRefusedWithItsReasonAndLeavesTheNetworkEmpty) {
    VORIX net;
    // A good problem goes in first, so the empty network checked below is the result of the
    // refusal and not just the state of a new object.
    ASSERT_EQ(read_text(net, small_problem("9999\n")), 1);
    EXPECT_EQ(read_text(net, GetParam().text), 0);
    EXPECT_NE(net.load_error.find(GetParam().message), std::string::npos) << net.load_error;
    EXPECT_EQ(net.loaded, 0);
    EXPECT_EQ(net.variables, nullptr);
}

const std::string MILLION_DIGITS = std::string(1000000, '9');

INSTANTIATE_TEST_SUITE_P(
    Limits, RefusedInput,
    testing::Values(
        Refusal{"VariablesAboveTheLimit", "16777217 1\n",
                "16777217 variables; a problem may have at most 16777216"},
        Refusal{"VariablesAtTheTopOf32Bits", "4294967295 1\n", "at most 16777216"},
        Refusal{"VariablesBeyond32Bits", "4294967296 1\n",
                "in:1: a number beyond 4294967295 where the header's two unsigned numbers"},
        Refusal{"VariablesBeyond64Bits", "99999999999999999999 1\n",
                "in:1: a number beyond 4294967295"},
        Refusal{"NegativeVariables", "-1 1\n", "in:1: a negative number where the header"},
        Refusal{"NegativeK", "1 -1\n1 0\n", "in:1: a negative number where the header"},
        Refusal{"KBeyond32Bits", "1 4294967296\n", "in:1: a number beyond 4294967295"},
        Refusal{"ReservedCountBeyond32Bits", "4096 4294967295\n",
                "N x K + N = 17592186044416 reserved numbers; at most 4294967295"},
        Refusal{"ReservedCountJustBeyond32Bits", "1 4294967295\n1 0\n",
                "N x K + N = 4294967296 reserved numbers"},
        Refusal{"HugeKIsCountedNotAllocated", "1 4294967294\n1 0\n0 0 0\n",
                "in:4: the input ends or holds a non-number among the reserved numbers"},
        Refusal{"ManyVariablesFewRecords", "4096 0\n1 0\n", "record of variable 1"},
        Refusal{"DomainAboveTheLimit", "1 0\n65537 0\n",
                "domain size 65537 is above the limit of 65536"},
        Refusal{"NegativeDomain", "2 0\n1 0\n-1 0\n", "in:3: variable 1: a negative domain size"},
        Refusal{"DomainBeyond32Bits", "1 0\n4294967296\n",
                "in:2: the input ends or holds a non-number inside the record of variable 0"},
        Refusal{"SectionCodeBeyond32Bits", small_problem("9000 0 0 1 1\n4294967296\n9999\n"),
                "in:8: a number beyond 4294967295 where a section code should be"},
        Refusal{"SectionCodeBeyond64Bits", small_problem("99999999999999999999\n"),
                "in:7: a number beyond 4294967295 where a section code"},
        Refusal{"SectionCodeOfAMillionDigits", small_problem(MILLION_DIGITS),
                "in:7: a number beyond 4294967295 where a section code"},
        Refusal{"NegativeSectionCode", small_problem("-4294958297\n0 0 1\n"),
                "in:7: a negative number where a section code should be"},
        Refusal{"NegativeVariableCount", small_problem("9010 -1 1 1\n0 1 2\n1\n"),
                "in:7: a negative number inside a 9010 record"},
        Refusal{"ValueCountBeyond32Bits", small_problem("9020 2 4294967296 1\n"),
                "in:7: a number beyond 4294967295 inside a 9020 record"},
        Refusal{"HugeValueCount", small_problem("9010 2 4294967295 1\n0 1\n"),
                "4294967295 values; the largest domain size is 2"},
        Refusal{"HugeArity", small_problem("9050 4294967295\n"),
                "4294967295 labels; the problem has 3"},
        Refusal{"ArityBeyond32Bits", small_problem("9050 99999999999999999999\n"),
                "a number beyond 4294967295 inside a 9050 record"},
        Refusal{"NegativeValueInAPair", small_problem("9000 0 -4294967295 1 0\n"),
                "a negative number inside a 9000 record"},
        Refusal{"MatrixEntryBeyond32Bits", small_problem("0 1\n1 99999999999 1 1\n"),
                "a number beyond 2147483647 inside a matrix section"},
        Refusal{"MatrixEntryBelow32Bits", small_problem("0 1\n1 -99999999999 1 1\n"),
                "a number beyond -2147483648 inside a matrix section"},
        Refusal{"LongLineThenBadRecord", small_problem(std::string(200000, ' ') + "9000 0 0 1 9\n"),
                "in:7: record 9000: value 9 is not below the domain size 2"}),
    [](const auto& info) { return std::string(info.param.name); });

// Within the limits: the largest domain, a header line of a megabyte, every record on one
// long line, and words (a "-" too) where a section code is expected end the file.
TEST(Limits, LargestDomainLongLinesAndWordsLoad) {
    // Two variables with K = 0: the first has 65536 values, the second has one, and two reserved
    // numbers follow. The matrix for the pair then needs 65536 x 1 entries; its single 0, at value
    // 7, accounts for the one node expected.
    std::string largest = "2 0\n65536";
    for (unsigned a = 0; a < 65536; ++a)
        largest += " 0";
    largest += "\n1 0\n0 0\n0 1 ";
    for (unsigned a = 0; a < 65536; ++a)
        largest += a == 7 ? "0 " : "1 ";
    largest += "9999\n";

    // The x's stand after the header's two numbers and are skipped with the rest of that line. The
    // second line holds the same records as small_problem, then 100000 equal 9000 records and no
    // 9999: the end of the input closes the sections, and each repeat counts as a node of its own.
    std::string one_line = "3 1 " + std::string(1000000, 'x') + "\n2 0 1 2 0 1 2 0 1 0 0 0 0 0 0";
    for (int i = 0; i < 100000; ++i)
        one_line += " 9000 0 0 1 1";

    // In the "word for a code" case a valid 9000 record follows the word, so a count of 1 shows
    // that reading really stopped there.
    const struct {
        const char* name;
        std::string text;
        unsigned nodes;
    } cases[] = {
        {"largest domain", largest, 1},
        {"one long line", one_line, 100000},
        {"word for a code", small_problem("9000 0 0 1 1\nend 9000 0 1 1 1\n"), 1},
        {"minus before a word", small_problem("9000 0 0 1 1\n-end\n"), 1},
        {"a million-character word", small_problem("9000 0 0 1 1\n" + std::string(1000000, 'w')),
         1},
    };
    for (const auto& c : cases) {
        VORIX net;
        ASSERT_EQ(read_text(net, c.text), 1) << c.name << ": " << net.load_error;
        EXPECT_EQ(net.num_constraints, c.nodes) << c.name;
        // A seeded start and one iteration show that the network can be run after such a load, not
        // only that the reader accepted it.
        net.random.seed(1);
        net.initiate();
        net.iteration();
    }
}

// A network with a problem loaded, for the cases that must keep it.
struct LoadedNet {
    VORIX net;
    // The single 9000 record gives the one constraint the test below looks for. A fatal ASSERT
    // does not compile in a constructor, hence EXPECT.
    LoadedNet() { EXPECT_EQ(read_text(net, small_problem("9000 0 0 1 1\n9999\n")), 1); }
};

// Here the path is refused before any text is read, so the problem already loaded must survive,
// unlike in RefusedInput, where refused text empties the network.
TEST(Limits, DirectoriesAndNamedPipesAreNotOpenedAndTheProblemStays) {
    TempDir dir;
    const std::string pipe = dir / "pipe.csp";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {dir.path(), "cannot open: it is a directory"},
        {pipe, "cannot open: it is a named pipe"},
        {"/dev/null", "cannot open: it is not a regular file"},
        {dir / "missing.csp", "cannot open: No such file or directory"},
    };
    for (const auto& c : cases) {
        LoadedNet loaded;
        // Starts only after LoadedNet is built, because its constructor goes through read_text,
        // which makes a capture of its own.
        testing::internal::CaptureStderr();
        EXPECT_EQ(loaded.net.read_file(c.path.c_str()), 0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(loaded.net.load_error, c.path + ": " + c.reason);
        EXPECT_EQ(err, loaded.net.load_error + "\n");
        EXPECT_EQ(loaded.net.loaded, 1);
        EXPECT_EQ(loaded.net.num_constraints, 1u);
    }
}

// What a finished vorix-batch left behind: its exit status, or -1 when it did not exit normally (a
// signal, for example), and its two output streams.
struct Outcome {
    int status;
    std::string out, err;
};

// The command goes through the shell with args pasted in as they are, so spaces separate arguments
// and paths must hold no characters special to the shell. The two output files live in dir only
// until they have been read.
Outcome run_batch(const TempDir& dir, const std::string& args) {
    const std::string out = dir / "batch.out", err = dir / "batch.err";
    const int raw =
        std::system((std::string(VORIX_BATCH) + " " + args + " >" + out + " 2>" + err).c_str());
    Outcome o{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_whole(out), read_whole(err)};
    std::remove(out.c_str());
    std::remove(err.c_str());
    return o;
}

const std::string EXAMPLE = std::string(VORIX_SOURCE_DIR) + "/CSPFiles/example.csp";

// A named pipe nobody writes to does not hang vorix-batch: it is refused and the next file runs.
TEST(Limits, BatchRefusesANamedPipeAndGoesOn) {
    TempDir dir;
    const std::string pipe = dir / "pipe.csp";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The example comes last, so its line on stdout proves that the run went on after both
    // refusals; the exit status is still 2.
    const Outcome o = run_batch(dir, "--max-cycles 10 " + pipe + " " + dir.path() + " " + EXAMPLE);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "vorix-batch: " + pipe + ": cannot open: it is a named pipe\nvorix-batch: " +
                         dir.path() + ": cannot open: it is a directory\n");
    // several files given: the line names the one that ran
    EXPECT_EQ(o.out.rfind("file=" + EXAMPLE + " solved=", 0), 0u) << o.out;
}

TEST(Limits, AReportPathThatCannotBeWrittenIsRefused) {
    TempDir dir;
    write_file(dir / "plain", "a file, not a directory\n");
    // Three ways to fail: a parent directory that does not exist, a parent that is a plain file,
    // and a path that is itself a directory.
    const std::string paths[] = {dir / "no/such/dir/report.txt", dir / "plain/report.txt",
                                 dir.path()};
    for (const std::string& path : paths) {
        VORIX net;
        EXPECT_EQ(net.open_report_file(path.c_str()), 0) << path;
        EXPECT_EQ(net.report_open, 0);

        const Outcome o = run_batch(dir, "--report " + path + " " + EXAMPLE);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err.rfind("vorix-batch: cannot open the report file " + path + ": ", 0), 0u)
            << o.err;
        // No result line at all: the report path is refused before the example is reported on.
        EXPECT_EQ(o.out, "");
    }
}

// A report that cannot be written in full (a full device) is a failure, not a success.
TEST(Limits, AReportLostToAFullDeviceFailsTheBatch) {
    TempDir dir;
    // /dev/full opens normally and fails only when data is written, so the result line is still
    // printed and the loss shows in the exit status and on stderr.
    const Outcome o = run_batch(dir, "--max-cycles 5 --report /dev/full " + EXAMPLE);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "vorix-batch: could not write the report file /dev/full\n");
    EXPECT_EQ(o.out.rfind("solved=", 0), 0u) << o.out;
}

// csp_name holds 255 characters: a longer path loads, and the report names it cut there.
TEST(Limits, APathLongerThanCspNameIsCutInTheReport) {
    TempDir dir;
    std::string path = dir.path();
    // Each round adds 41 characters and makes one level, since mkdir does not create missing
    // parents. The parts stay short because file systems commonly limit a single name to 255
    // bytes.
    while (path.size() < 300) {
        path += "/" + std::string(40, 'd');
        ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    }
    path += "/example.csp";
    write_file(path, read_whole(EXAMPLE));
    const std::string report = dir / "report.txt";

    const Outcome o = run_batch(dir, "--max-cycles 3 --report " + report + " " + path);
    EXPECT_EQ(o.status, 0) << o.err;
    const std::string text = read_whole(report);
    // sizeof does not evaluate its operand, so no network is built here; one byte of the array is
    // left for the terminating NUL. The newline in the search below makes sure that the name ends
    // exactly at the cut.
    const std::string cut = path.substr(0, sizeof VORIX().csp_name - 1);
    EXPECT_NE(text.find("VORIX convergence procedure on " + cut + "\n"), std::string::npos);
}

TEST(Limits, ChooserPathsStayWithinTheirBuffers) {
    ChooserPaths paths;
    ASSERT_TRUE(paths.set_directory("/" + std::string(250, 'd'))); // 251 characters
    const struct {
        std::string name;
        bool fits;
    } cases[] = {
        {"abc", true},   // 255 characters
        {"abcd", false}, // 256
        {std::string(300, 'n'), false},
        {"../" + std::string(300, 'n') + "/..", true}, // long on the way, short at the end
        {"/" + std::string(254, 'r'), true},
        {"/" + std::string(255, 'r'), false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected answer, so absolute must set the flag in both
        // cases for the check to pass.
        bool too_long = !c.fits;
        const std::optional<std::string> got = paths.absolute(c.name.c_str(), &too_long);
        EXPECT_EQ(got.has_value(), c.fits) << c.name.size();
        EXPECT_EQ(too_long, !c.fits);
        if (got) {
            EXPECT_LT(got->size(), static_cast<std::size_t>(PATH_BUFFER));
        }
    }
    char buffer[PATH_BUFFER];
    // 255 characters and the NUL fill the buffer exactly; one more must be refused.
    EXPECT_TRUE(copy_path(buffer, std::string(255, 'p')));
    EXPECT_FALSE(copy_path(buffer, std::string(256, 'p')));
}

GeneratorParameters illegal_only(int variables) {
    GeneratorParameters p;
    p.variables = variables;
    p.values = 3;
    p.include_illegal = true;
    p.illegal_density = 1;
    p.illegal_tightness = 1;
    return p;
}

// 199 variables pass the checks, but the illegal generator would visit about 8e59
// combinations: the job says so before it starts, and stopping it leaves no file.
TEST(Limits, AnEndlessIllegalGenerationIsEstimatedAndCancelled) {
    TempDir dir;
    // The bound of 8e59 checked below lies just under 2 to the power of 199, which is about
    // 8.03e59.
    GeneratorParameters p = illegal_only(max_generator_variables);
    p.filename = dir / "huge.csp";
    GenerationOptions seeded;
    seeded.seeded = true;
    seeded.seed = 5;
    GenerationJob job(p, seeded);
    ASSERT_TRUE(job.start()) << job.message();
    EXPECT_GT(job.progress().combinations_total, 8e59);
    EXPECT_GE(job.progress().total, job.progress().combinations_total);
    // Each step does a bounded piece of work and returns true while the job is unfinished, so the
    // test gets control back after five of them and can cancel.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(job.step(10000));
    EXPECT_GT(job.progress().combinations_done, 0u);
    job.cancel();
    EXPECT_EQ(job.state(), JobState::Cancelled);
    EXPECT_EQ(dir.entries(), 0u);

    // One variable more is refused by start itself, before anything is created in the directory.
    GeneratorParameters over = illegal_only(max_generator_variables + 1);
    over.filename = dir / "over.csp";
    GenerationJob refused(over);
    EXPECT_FALSE(refused.start());
    EXPECT_EQ(refused.message(), "Too many variables");
    EXPECT_EQ(dir.entries(), 0u);
}

} // namespace
