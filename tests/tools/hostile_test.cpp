// vorix-batch and cspconv as a hostile or unlucky user runs them: outputs that are inputs,
// full or closed streams, named pipes, two writers, stop signals, files far larger than their
// input, and a disk that fills up. Each case runs the built program.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tools/convert_col.h"
#include "xcsp3/convert_xcsp3.h"
#include "tools_test_util.h"

namespace {

// The temporary stream is destroyed at the end of the statement, which flushes and closes the
// file. A program started on the next line therefore finds the whole text.
void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Where a started program's standard output goes.
enum class Out { File, Closed, Full };

// A running child with the paths of its two capture files. It is handed to finish once, which
// waits for the process, reads the files and deletes them.
struct Started {
    pid_t pid = -1;
    std::string out, err; // files of its standard output and error
};

// Starts a program in `dir` with stdout and stderr in files there (or as asked).
Started start(const Scratch& dir, const std::vector<std::string>& args, Out out = Out::File,
              bool close_stderr = false) {
    Started s;
    s.out = dir / ".out";
    s.err = dir / ".err";
    // execv needs an array of writable char pointers that ends with a null pointer. copy owns the
    // characters, so it must not change once argv points into it.
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    s.pid = ::fork();
    if (s.pid == 0) {
        // The child changes directory first, so relative names in the arguments mean files of the
        // scratch directory. Status 127 marks a child that never became the program, as it does in
        // a shell.
        if (::chdir(dir.path().c_str()) != 0) ::_exit(127);
        // /dev/full is a Linux device on which every write fails with "No space left on device",
        // while opening it succeeds.
        const int o = out == Out::Full ? ::open("/dev/full", O_WRONLY)
                                       : ::open(s.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(s.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(o, 1);
        ::dup2(e, 2);
        ::close(o);
        ::close(e);
        // Closing comes after the redirection, so the descriptor number is really free when the
        // program starts. The next file it opens may then get number 1, or 2 in the case below.
        if (out == Out::Closed) ::close(1);
        if (close_stderr) ::close(2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // The parent returns at once, while the program may still be starting. A test that needs it to
    // have got somewhere must wait for a visible effect, as grows_to does.
    return s;
}

// Waits (at most `seconds`) for it to end; the exit status, 128 + signal, or -1 (then killed).
Outcome finish(const Started& s, int seconds = 60) {
    // The child is polled every 2 ms without blocking, so that a program that hangs costs a test
    // its time limit and no more.
    int status = 0;
    bool ended = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The assignment sits inside the condition, so ended holds the result of the latest poll even
    // when it is the clock that stops the loop.
    while (!(ended = ::waitpid(s.pid, &status, WNOHANG) == s.pid) &&
           std::chrono::steady_clock::now() < until)
        ::usleep(2000);
    // SIGKILL cannot be caught, so the blocking wait that follows is sure to return, and no dead
    // process is left behind.
    if (!ended) {
        ::kill(s.pid, SIGKILL);
        ::waitpid(s.pid, &status, 0);
    }
    // A death by signal 15 gives 143, and so does a program that catches it and exits with 143
    // itself. Tests that care which of the two it was look at the messages as well.
    Outcome o{!ended              ? -1
              : WIFEXITED(status) ? WEXITSTATUS(status)
                                  : 128 + WTERMSIG(status),
              read_whole(s.out), read_whole(s.err)};
    // The capture files are removed once they have been read, so that dir.names() afterwards lists
    // what the test and the program made and nothing of this harness.
    std::remove(s.out.c_str());
    std::remove(s.err.c_str());
    return o;
}

// Starts a program and waits for it with the default limit of 60 seconds. Tests that must act
// while it runs call start and finish themselves.
Outcome run(const Scratch& dir, const std::vector<std::string>& args, Out out = Out::File,
            bool close_stderr = false) {
    return finish(start(dir, args, out, close_stderr));
}

std::vector<std::string> batch(std::vector<std::string> args) {
    // The path of the program comes first because start passes the whole vector as argv, and execv
    // takes the program from argv[0].
    args.insert(args.begin(), VORIX_BATCH);
    return args;
}
std::vector<std::string> cspconv(std::vector<std::string> args) {
    args.insert(args.begin(), CSPCONV);
    return args;
}

// The problems the runs read, copied into the scratch directory.
void copy_samples(const Scratch& dir) {
    // The runs work on copies, so a program that did overwrite its input would damage the scratch
    // directory and not the samples.
    for (const char* name : {"queens8.csp", "australia.csp", "example.csp"})
        write_text(dir / name, read_whole(sample(name)));
}

// ---- vorix-batch: standard output ----

TEST(BatchOutput, ResultsThatCannotBeWrittenEndWithStatusTwo) {
    Scratch dir;
    copy_samples(dir);
    // The problem itself is solved; what fails is delivering the result. That must show in the
    // status, since a script would otherwise take an empty output for success.
    const Outcome full = run(dir, batch({"queens8.csp"}), Out::Full);
    EXPECT_EQ(full.status, 2);
    EXPECT_EQ(full.err, "vorix-batch: could not write the results to standard output: No space "
                        "left on device\n");
    // A closed descriptor fails with another system error than a full device, and the message has
    // to carry that reason.
    const Outcome closed = run(dir, batch({"queens8.csp"}), Out::Closed);
    EXPECT_EQ(closed.status, 2);
    EXPECT_EQ(closed.err,
              "vorix-batch: could not write the results to standard output: Bad file descriptor\n");
    const Outcome summary =
        run(dir, batch({"--runs", "3", "--quiet", "--summary", "queens8.csp"}), Out::Full);
    // With --quiet the summary is all that goes to standard output, so this covers the failure of
    // the last lines on their own.
    EXPECT_EQ(summary.status, 2);
    EXPECT_NE(summary.err.find("No space left on device"), std::string::npos) << summary.err;
}

// ---- vorix-batch: outputs that would destroy an input ----

struct Clash {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits.
    const char* name;
    std::vector<std::string> args;
    std::string message;
};

// GoogleTest finds this function by the type of its argument and uses it to show the parameter.
// Without it a failure would print the bytes of the struct.
void PrintTo(const Clash& c, std::ostream* os) {
    *os << c.name;
}

// Holds no state of its own. It gives the cases a common test body, which reads its row through
// GetParam().
class OutputClash : public testing::TestWithParam<Clash> {};

TEST_P(OutputClash, IsRefusedAndEveryFileStaysAsItWas) {
    Scratch dir;
    copy_samples(dir);
    // Both names lead to the same file as queens8.csp, which a comparison of path strings would
    // not show. The hard link is not even a link to follow: it is a second, equal name for the
    // file.
    ASSERT_EQ(::symlink("queens8.csp", (dir / "link.csp").c_str()), 0);
    ASSERT_EQ(::link((dir / "queens8.csp").c_str(), (dir / "hard.csp").c_str()), 0);
    // The first line makes this an acceptable old report, so the case that names r.txt twice is
    // refused for the clash and not for the content of the file.
    write_text(dir / "r.txt", "VORIX v1.0 Report File: r.txt\nold\n");
    // The snapshot is taken after the setup and before the run. The lists of names are compared
    // first, so the contents can then be matched by index.
    const std::vector<std::string> before = dir.names();
    std::vector<std::string> contents;
    for (const std::string& name : before)
        contents.push_back(read_whole(dir / name));

    const Outcome o = run(dir, batch(GetParam().args));
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, GetParam().message + "\n");
    EXPECT_EQ(o.out, "");
    // Comparing the whole list also catches files that should not have appeared, such as new.txt
    // in the last case.
    EXPECT_EQ(dir.names(), before);
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(read_whole(dir / before[i]), contents[i]) << before[i];
}

// The cases have three grounds for refusal: an output that is one of the inputs, an existing file
// that is not of the kind the option writes, and two outputs that are one file. The last case
// shows that the third also holds for a file that does not exist yet, where there is nothing on
// disk to compare.
const Clash clashes[] = {
    {"ReportIsTheInput",
     {"--report", "queens8.csp", "queens8.csp"},
     "vorix-batch: --report queens8.csp is the input file queens8.csp; it was left as it is"},
    {"ReportIsTheInputByAnotherName",
     {"--report", "./queens8.csp", "example.csp", "queens8.csp"},
     "vorix-batch: --report ./queens8.csp is the input file queens8.csp; it was left as it is"},
    {"CsvIsTheInputThroughALink",
     {"--csv", "link.csp", "queens8.csp"},
     "vorix-batch: --csv link.csp is the input file queens8.csp; it was left as it is"},
    {"PlotIsAHardLinkOfTheInput",
     {"--plot", "hard.csp", "queens8.csp"},
     "vorix-batch: --plot hard.csp is the input file queens8.csp; it was left as it is"},
    // "vorix-batch --report *.csp": the first problem file became the report.
    {"ReportIsAProblemFile",
     {"--report", "australia.csp", "example.csp", "queens8.csp"},
     "vorix-batch: --report australia.csp is not a report file; it was left as it is (remove "
     "it first to replace it)"},
    {"CsvIsAProblemFile",
     {"--csv", "australia.csp", "queens8.csp"},
     "vorix-batch: --csv australia.csp is not a CSV file of vorix-batch; it was left as it is "
     "(remove it first to replace it)"},
    {"TwoOutputsOneFile",
     {"--report", "r.txt", "--csv", "./r.txt", "queens8.csp"},
     "vorix-batch: --report r.txt and --csv ./r.txt are the same file"},
    {"TwoNewOutputsOneFile",
     {"--csv", "new.txt", "--plot", "./new.txt", "queens8.csp"},
     "vorix-batch: --csv new.txt and --plot ./new.txt are the same file"},
};

INSTANTIATE_TEST_SUITE_P(Batch, OutputClash, testing::ValuesIn(clashes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BatchOutput, AnOutputThatIsStandardOutputIsRefused) {
    Scratch dir;
    copy_samples(dir);
    // The test's own redirection: standard output is the file .out.
    const Outcome o = run(dir, batch({"--csv", ".out", "queens8.csp"}));
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "vorix-batch: --csv .out is the file of standard output\n");
}

// ---- vorix-batch: the report file ----

TEST(BatchReport, ANamedPipeIsRefusedAtOnce) {
    Scratch dir;
    copy_samples(dir);
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    // Opening a pipe for writing normally blocks until somebody opens it for reading, and nobody
    // does here. The limit of ten seconds turns such a wait into status -1.
    const Outcome o = finish(start(dir, batch({"--report", "pipe", "queens8.csp"})), 10);
    EXPECT_EQ(o.status, 2) << "-1: it waited for a reader";
    EXPECT_EQ(o.err, "vorix-batch: cannot open the report file pipe: it is a named pipe (the "
                     "report must be a regular file)\n");
}

TEST(BatchReport, AReportLockedByAnotherWriterIsLeftAlone) {
    Scratch dir;
    copy_samples(dir);
    // The old content begins like a real report, so that the lock is the only reason left to
    // refuse it.
    const std::string report = "VORIX v1.0 Report File: r.txt\nbeing written\n";
    write_text(dir / "r.txt", report);
    const int fd = ::open((dir / "r.txt").c_str(), O_RDONLY);
    // A flock lock belongs to one opening of the file and may be taken through a read-only
    // descriptor. It conflicts with the program's own opening, and it must be held until the run
    // has ended.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const Outcome o = run(dir, batch({"--report", "r.txt", "queens8.csp"}));
    ::close(fd);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "vorix-batch: the report file r.txt is being written by another process (it "
                     "is locked); it was left as it is\n");
    EXPECT_EQ(read_whole(dir / "r.txt"), report);
}

// Waits until the file has at least `bytes`.
bool grows_to(const std::string& path, off_t bytes) {
    // Up to 3000 polls with 2 ms between them allow at least six seconds. A file that does not
    // exist yet counts as too small, since the program may not have created it.
    for (int i = 0; i < 3000; ++i) {
        struct stat status;
        if (::stat(path.c_str(), &status) == 0 && status.st_size >= bytes) return true;
        ::usleep(2000);
    }
    return false;
}

// The number after the last "Number of Convergence Cycles: " of a report.
std::string last_cycle_count(const std::string& report) {
    // The search goes from the end, because a long run repeats the mark in record after record. A
    // report without the mark gives an empty string, which callers check for.
    const std::string mark = "Number of Convergence Cycles: ";
    const std::size_t at = report.rfind(mark);
    if (at == std::string::npos) return "";
    return report.substr(at + mark.size(), report.find('\n', at) - at - mark.size());
}

TEST(BatchReport, TwoWritersNeverMeetAndAStopEndsTheReportAtARecord) {
    Scratch dir;
    copy_samples(dir);
    // example.csp has no solution: the run goes on until it is stopped.
    const Started first =
        start(dir, batch({"--max-cycles", "4000000000", "--report", "r.txt", "example.csp"}));
    // A report of this size shows that the first program is in the middle of writing, so the
    // second one meets a live writer and not one that is still starting.
    ASSERT_TRUE(grows_to(dir / "r.txt", 100000));
    Scratch other; // the second writer's own output files
    const Outcome second =
        run(other, batch({"--max-cycles", "10", "--report", dir / "r.txt", dir / "queens8.csp"}));
    EXPECT_EQ(second.status, 2);
    EXPECT_NE(second.err.find("is being written by another process"), std::string::npos);

    ::kill(first.pid, SIGINT);
    const Outcome o = finish(first, 10);
    // 130 is 128 plus 2, the number of SIGINT.
    EXPECT_EQ(o.status, 130);
    const std::string report = read_whole(dir / "r.txt");
    // If a second writer had emptied the file, the first would have gone on at its old position,
    // and the gap before it would read as zero bytes.
    EXPECT_EQ(report.find('\0'), std::string::npos);
    const std::string cycles = last_cycle_count(report);
    ASSERT_FALSE(cycles.empty());
    // The same cycle number has to appear in three places: the last record, the closing line of
    // the report and the message on standard error. This shows that the stop fell between two
    // records.
    const std::string end = "\n\n\nRun interrupted at cycle " + cycles + " by SIGINT\n";
    ASSERT_GE(report.size(), end.size());
    EXPECT_EQ(report.substr(report.size() - end.size()), end);
    EXPECT_EQ(o.err, "vorix-batch: interrupted by SIGINT at cycle " + cycles +
                         " of example.csp (model stable, seed 1)\n");
    EXPECT_EQ(o.out, "") << "no line for a run that did not end";
}

TEST(BatchReport, ATerminatedExperimentKeepsItsRunsInAPartialCsvAndLeavesNoTemporaryFile) {
    Scratch dir;
    copy_samples(dir);
    // The old file starts with the columns of a real CSV file, so it may be replaced. Its row
    // "old" must be gone afterwards.
    const std::string csv = "file,model,seed,solved\nold\n";
    write_text(dir / "runs.csv", csv);
    const Started s =
        start(dir, batch({"--runs", "3", "--max-cycles", "4000000000", "--csv", "runs.csv",
                          "--plot", "rtd.svg", "--report", "r.txt", "queens8.csp", "example.csp"}));
    // By the time the report has this size, the three short runs of queens8.csp are taken to be
    // over. The signal then falls into the first run of example.csp, which has no solution and
    // would go on for four thousand million cycles.
    ASSERT_TRUE(grows_to(dir / "r.txt", 100000));
    ::kill(s.pid, SIGTERM);
    const Outcome o = finish(s, 10);
    // 143 is 128 plus 15, the number of SIGTERM.
    EXPECT_EQ(o.status, 143);
    EXPECT_NE(o.err.find("interrupted by SIGTERM at cycle "), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("; the CSV file keeps the 3 runs made, marked partial; the plot file "
                         "was not written"),
              std::string::npos)
        << o.err;
    const std::vector<std::string> rows = lines_of(read_whole(dir / "runs.csv"));
    // The five rows are the header, the three finished runs and the closing mark. The interrupted
    // run gets no row.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[3].rfind("queens8.csp,stable,3,1,", 0), 0u) << rows[3];
    EXPECT_EQ(rows[4], "# partial: interrupted by SIGTERM after 3 of 6 runs");
    // rtd.svg is missing because a plot of half an experiment is not written, and no temporary
    // name may remain beside the finished files.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"australia.csp", "example.csp", "queens8.csp",
                                                     "r.txt", "runs.csv"}));
    EXPECT_EQ(lines_of(o.out).size(), 3u) << "the runs of queens8.csp ended";
}

TEST(BatchReport, InputsThatAllFailLeaveTheReportAsItWas) {
    Scratch dir;
    const std::string report = "VORIX v1.0 Report File: r.txt\nold runs\n";
    write_text(dir / "r.txt", report);
    Outcome o = run(dir, batch({"--report", "r.txt", "missing.csp"}));
    EXPECT_EQ(o.status, 2);
    // The old report must survive until some input has been loaded, so the program must not empty
    // the file as soon as it has opened it.
    EXPECT_EQ(read_whole(dir / "r.txt"), report);
    o = run(dir, batch({"--report", "new.txt", "missing.csp"}));
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"r.txt"}) << "no new report was made";
}

TEST(BatchReport, WithStandardErrorClosedNoMessageGoesIntoTheReport) {
    Scratch dir;
    copy_samples(dir);
    const Outcome o =
        run(dir, batch({"--report", "r.txt", "missing.csp", "queens8.csp"}), Out::File, true);
    // The missing file decides the status although the other problem is solved: its result line is
    // still printed and its report still written.
    EXPECT_EQ(o.status, 2);
    const std::string report = read_whole(dir / "r.txt");
    EXPECT_EQ(report.rfind("VORIX v1.0 Report File: r.txt\n", 0), 0u);
    // With descriptor 2 free, the next file opened could get that number, and each message meant
    // for standard error would then land in it. The complaint about missing.csp is the text that
    // would show this.
    EXPECT_EQ(report.find("missing.csp"), std::string::npos) << report.substr(0, 200);
    EXPECT_EQ(lines_of(o.out).size(), 1u);
}

TEST(BatchReport, AReportThatCannotBeWrittenInFullEndsWithItsLastRecord) {
    Scratch dir;
    copy_samples(dir);
    // A file size limit of 100 KiB stands in for a full disk.
    const Outcome o = run(dir, {"/bin/bash", "-c",
                                "trap '' XFSZ; ulimit -f 100; exec " + std::string(VORIX_BATCH) +
                                    " --max-cycles 100000 --report r.txt example.csp"});
    // Ignoring XFSZ makes a write beyond the limit fail with an error, where the signal would
    // otherwise kill the process. Both the ignored signal and the limit outlast the exec, so they
    // hold for the program itself.
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "vorix-batch: could not write the report file r.txt; it ends with the last "
                     "complete record\n");
    const std::string report = read_whole(dir / "r.txt");
    // The file cannot grow beyond 102400 bytes, so the last complete record and this notice after
    // it must both fit below the limit. Whatever was written of the next record has to go to make
    // room.
    const std::string end = "\n\nConstraint Violations: 1\n\n\nReport cut after the last "
                            "complete record: the next could not be written\n";
    ASSERT_GT(report.size(), end.size());
    EXPECT_EQ(report.substr(report.size() - end.size()), end);
}

TEST(BatchReport, ADeviceThatIsFullIsALostReport) {
    Scratch dir;
    copy_samples(dir);
    const Outcome o = run(dir, batch({"--report", "/dev/full", "queens8.csp"}));
    EXPECT_EQ(o.status, 2);
    // The message lacks the part about the last complete record, because a device keeps nothing
    // that could be cut back to one.
    EXPECT_EQ(o.err, "vorix-batch: could not write the report file /dev/full\n");
}

TEST(BatchReport, CsvAndPlotReplaceTheirFilesWhole) {
    Scratch dir;
    copy_samples(dir);
    write_text(dir / "runs.csv", "file,model,seed,solved\nold\n");
    // The unusual mode makes the later check meaningful: a replaced file keeps the permissions of
    // the old one, where a newly created one would take the defaults.
    ASSERT_EQ(::chmod((dir / "runs.csv").c_str(), 0640), 0);
    const Outcome o = run(dir, batch({"--runs", "2", "--quiet", "--csv", "runs.csv", "--plot",
                                      "rtd.svg", "queens8.csp"}));
    EXPECT_EQ(o.status, 0) << o.err;
    // A header and two runs; the old row is gone.
    EXPECT_EQ(lines_of(read_whole(dir / "runs.csv")).size(), 3u);
    struct stat status;
    ASSERT_EQ(::stat((dir / "runs.csv").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_EQ(read_whole(dir / "rtd.svg").rfind("<?xml", 0), 0u);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"australia.csp", "example.csp", "queens8.csp",
                                                     "rtd.svg", "runs.csv"}));
}

// ---- cspconv: input far larger inside than outside ----

std::string xcsp3(const std::string& variables, const std::string& constraints) {
    // The two parts are inserted as they are, without escaping, so callers pass finished XML.
    return "<instance type='CSP'><variables>" + variables + "</variables><constraints>" +
           constraints + "</constraints></instance>";
}

// Wraps one constraint in the given number of blocks. The problem stays tiny at any depth, so a
// refusal can be due to nothing but the nesting.
std::string nested_blocks(int depth) {
    std::string blocks;
    for (int i = 0; i < depth; ++i)
        blocks += "<block>";
    blocks += "<extension><list>x y</list><conflicts>(0,0)</conflicts></extension>";
    for (int i = 0; i < depth; ++i)
        blocks += "</block>";
    return xcsp3("<var id='x'>0..2</var><var id='y'>0..2</var>", blocks);
}

// Every level repeats its content once for each argument, so the constraints multiply while the
// text only grows by a fixed piece. Three levels of 100 arguments stand for 100 * 100 * 100 =
// 1000000 constraints, and a fourth makes 100000000.
std::string nested_groups(int levels, int arguments) {
    std::string args;
    for (int i = 0; i < arguments; ++i)
        args += "<args>y</args>";
    std::string group = "<extension><list>%0 x</list><conflicts>(0,0)</conflicts></extension>";
    for (int i = 0; i < levels; ++i)
        group = "<group>" + group + args + "</group>";
    return xcsp3("<var id='x'>0..2</var><var id='y'>0..2</var>", group);
}

struct Hostile {
    const char* name;
    std::string xml;
    std::string message; // after "t.xml: "
};

// Prints the name alone. The XML of the deepest case is 450000 characters long and would bury the
// failure message.
void PrintTo(const Hostile& h, std::ostream* os) {
    *os << h.name;
}

class HostileXcsp3 : public testing::TestWithParam<Hostile> {};

TEST_P(HostileXcsp3, IsRefusedBeforeItIsBuilt) {
    Xcsp3Conversion c;
    std::string error;
    // The time limit is generous on purpose. It tells a refusal in advance from an attempt to
    // build everything, and is no measure of speed.
    const auto began = std::chrono::steady_clock::now();
    EXPECT_FALSE(convert_xcsp3(GetParam().xml, "t.xml", c, error));
    EXPECT_EQ(error, "t.xml: " + GetParam().message);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(60));
}

// Must stay above the table, whose initialiser uses it. A row of ten stars over these variables
// stands for 1000 to the power of 10 tuples, far beyond any integer type of 64 bits.
const std::string ten_vars = "<array id='v' size='[10]'>0..999</array>";

// The cases sit just past a limit or far beyond it. 33 blocks is the first depth refused, and the
// test below passes 32. The range from -1 to the largest long long has 2^63 + 1 values, so its
// size does not fit in that type. The large array has 1000 * 1000 variables of a million values,
// which is 10^12 values, and 48.0 TB is 48 bytes for each.
const Hostile hostile_xcsp3[] = {
    {"ThirtyThousandNestedBlocks", nested_blocks(30000),
     "<block> and <group> are nested more than 32 deep"},
    {"ThirtyThreeNestedBlocks", nested_blocks(33),
     "<block> and <group> are nested more than 32 deep"},
    {"RangeWiderThan64Bits", xcsp3("<var id='x'>-1..9223372036854775807</var>", ""),
     "the domain of x: the range -1..9223372036854775807 is too large"},
    {"RangeOfAllLongLongs",
     xcsp3("<var id='x'>-9223372036854775807..9223372036854775807</var>", ""),
     "the domain of x: the range -9223372036854775807..9223372036854775807 is too large"},
    {"TheValueThatStandsForAStar", xcsp3("<var id='x'>-9223372036854775808 0</var>", ""),
     "the domain of x: \"-9223372036854775808\" is out of range"},
    {"FourGroupsOfAHundredArguments", nested_groups(4, 100),
     "the constraints expand to 100000000 constraints, more than the limit of a million"},
    {"ADomainTooLargeForACspFile", xcsp3("<var id='x'>0..69999</var>", ""),
     "variable x has 70000 values; a CSP file allows at most 65536"},
    {"StarsOverTenLargeDomains",
     xcsp3(ten_vars, "<extension id='s'><list>v[]</list><conflicts>(*,*,*,*,*,*,*,*,*,*)"
                     "</conflicts></extension>"),
     "<extension id=\"s\">: its stars expand to over a million tuples (t.xml: line 1, constraint "
     "s)"},
    {"ANameWithASpace", xcsp3("<var id='x y'>0 1</var>", ""), "the name \"x y\" holds white space"},
    {"ManyArraysOfLargeDomains", xcsp3("<array id='a' size='[1000][1000]'>0..999999</array>", ""),
     "array a: the conversion would need at least 48.0 TB of memory, more than the limit of "
     "1.1 GB"},
};

INSTANTIATE_TEST_SUITE_P(Cspconv, HostileXcsp3, testing::ValuesIn(hostile_xcsp3),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CspconvLimits, RangesNearTheEndOfLongLongConvert) {
    Xcsp3Conversion c;
    std::string error;
    // The upper end is the largest long long, so a loop that steps past it before it compares
    // would overflow. The range holds the eight values that end in 800 to 807.
    ASSERT_TRUE(convert_xcsp3(
        xcsp3("<var id='x'>9223372036854775800..9223372036854775807</var>", ""), "t.xml", c, error))
        << error;
    ASSERT_EQ(c.map.size(), 1u);
    ASSERT_EQ(c.map[0].values.size(), 8u);
    EXPECT_EQ(c.map[0].values.back(), "9223372036854775807");
}

TEST(CspconvLimits, ThirtyTwoNestedBlocksAndAMillionConstraintsPass) {
    Xcsp3Conversion c;
    std::string error;
    EXPECT_TRUE(convert_xcsp3(nested_blocks(32), "t.xml", c, error)) << error;
    EXPECT_TRUE(convert_xcsp3(nested_groups(3, 100), "t.xml", c, error)) << error;
    // The limit itself is allowed: exactly a million constraints pass. The count also shows that a
    // second conversion into the same object starts afresh, since the pair of the first would make
    // it 1000001.
    EXPECT_EQ(c.problem.pairs.size(), 1000000u);
}

TEST(CspconvLimits, AColouringBeyondTheMemoryLimitIsRefusedBeforeItIsBuilt) {
    std::istringstream one_edge("p edge 2 1\ne 1 2\n");
    ColConversion c;
    std::string error;
    // A matrix of 65536 by 65536 entries of one byte is 4.3 GB, so the header line alone is enough
    // to refuse the file, before any edge is read.
    EXPECT_FALSE(convert_col(one_edge, "one.col", 65536, c, error));
    EXPECT_EQ(error, "one.col:1: the conversion would need at least 4.3 GB of memory, more than "
                     "the limit of 1.1 GB");
    std::istringstream many_edges("p edge 3 3\ne 1 2\ne 2 3\ne 1 3\n");
    EXPECT_FALSE(convert_col(many_edges, "three.col", 20000, c, error));
    EXPECT_EQ(error, "three.col:3: the conversion would need at least 1.2 GB of memory, more "
                     "than the limit of 1.1 GB");
}

TEST(Cspconv, HostileFilesEndWithAMessageAndStatusOne) {
    Scratch dir;
    write_text(dir / "nested.xml", nested_blocks(30000));
    write_text(dir / "one.col", "p edge 2 1\ne 1 2\n");
    Outcome o = run(dir, cspconv({"--from", "xcsp3", "nested.xml", "-o", "out.csp"}));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "cspconv: nested.xml: <block> and <group> are nested more than 32 deep\n");
    o = run(dir, cspconv({"--from", "col", "--colours", "65536", "one.col", "-o", "out.csp"}));
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("more than the limit of 1.1 GB"), std::string::npos) << o.err;
    // Neither the CSP file nor its map may be left behind, and no temporary file either.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"nested.xml", "one.col"}));
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines the macro, while Clang answers through __has_feature. The inner test is nested,
// because a compiler without __has_feature could not parse the call even behind a defined() in the
// same condition.
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

TEST(Cspconv, AnAllocationThatFailsIsAMessageAndStatusOne) {
    if (sanitized) GTEST_SKIP() << "AddressSanitizer needs more address space than the limit";
    Scratch dir;
    write_text(dir / "one.col", "p edge 2 1\ne 1 2\n");
    // 2 x 400 MB of matrices: within the conversion's limit, beyond 300 MB of address space.
    const Outcome o = run(dir, {"/bin/bash", "-c",
                                "ulimit -v 300000; exec " + std::string(CSPCONV) +
                                    " --from col --colours 20000 one.col -o out.csp"});
    // bash counts this limit in units of 1024 bytes, so about 307 MB are available and the first
    // matrix of 400 MB already fails. The exception has to end as an ordinary message, and not as
    // a crash with a signal status.
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "cspconv: one.col: out of memory\n");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"one.col"});
}

// ---- cspconv: output files ----

TEST(CspconvOutput, AFailedWriteLeavesTheOldPairAndNoTemporaryFile) {
    Scratch dir;
    write_text(dir / "big.col", "p edge 100 1\ne 1 2\n");
    // The two old files are a pair that belongs together. A failure in writing either new one must
    // leave both.
    write_text(dir / "out.csp", "old csp\n");
    write_text(dir / "out.csp.map", "old map\n");
    // 100 vertices of 300 colours: a 170 KB file, beyond a size limit of 100 KiB.
    const Outcome o = run(dir, {"/bin/bash", "-c",
                                "trap '' XFSZ; ulimit -f 100; exec " + std::string(CSPCONV) +
                                    " --from col --colours 300 big.col -o out.csp"});
    EXPECT_EQ(o.status, 2);
    // The reason given is the system's own text for the size limit, which arrives as an error
    // because the signal is ignored in the shell before the exec.
    EXPECT_EQ(o.err, "cspconv: cannot write out.csp: File too large\n");
    EXPECT_EQ(read_whole(dir / "out.csp"), "old csp\n");
    EXPECT_EQ(read_whole(dir / "out.csp.map"), "old map\n");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"big.col", "out.csp", "out.csp.map"}));
}

TEST(CspconvOutput, AMapThatCannotBeWrittenLeavesTheCspFileAlone) {
    Scratch dir;
    write_text(dir / "t.col", read_whole(fixture("triangle_with_tail.col")));
    write_text(dir / "out.csp", "old csp\n");
    // A directory cannot be replaced by a file, whoever runs the test. Taking away write
    // permission would not stop a test run as root.
    ASSERT_EQ(::mkdir((dir / "out.csp.map").c_str(), 0755), 0);
    const Outcome o =
        run(dir, cspconv({"--from", "col", "--colours", "3", "t.col", "-o", "out.csp"}));
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("cspconv: cannot write out.csp.map: Is a directory"), std::string::npos)
        << o.err;
    // The CSP file could have been written without trouble. It must still be the old one, because
    // a new problem beside an unusable map could not be mapped back to names.
    EXPECT_EQ(read_whole(dir / "out.csp"), "old csp\n");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"out.csp", "out.csp.map", "t.col"}));
}

TEST(CspconvOutput, BothFilesAppearTogether) {
    Scratch dir;
    write_text(dir / "t.col", read_whole(fixture("triangle_with_tail.col")));
    const Outcome o =
        run(dir, cspconv({"--from", "col", "--colours", "3", "t.col", "-o", "out.csp"}));
    EXPECT_EQ(o.status, 0) << o.err;
    // The header holds the number of variables and the largest domain: four vertices with three
    // colours.
    EXPECT_EQ(read_whole(dir / "out.csp").rfind("4 3\n", 0), 0u);
    EXPECT_EQ(lines_of(read_whole(dir / "out.csp.map")).size(), 4u);
    // Both names are there and nothing else is, so the temporary files have been turned into the
    // final ones or removed.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"out.csp", "out.csp.map", "t.col"}));
}

TEST(CspconvOutput, TheInputIsNeverTheOutput) {
    Scratch dir;
    copy_samples(dir);
    const std::string before = read_whole(dir / "queens8.csp");
    // The output is the input under another spelling, so comparing the two arguments as strings
    // would miss it.
    const Outcome o = run(dir, cspconv({"--to", "mzn", "queens8.csp", "-o", "./queens8.csp"}));
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err,
              "cspconv: ./queens8.csp is the input file queens8.csp; it was left as it is\n");
    EXPECT_EQ(read_whole(dir / "queens8.csp"), before);
}

TEST(CspconvOutput, AFullStandardOutputIsAFailure) {
    Scratch dir;
    copy_samples(dir);
    // Without -o the model goes to standard output, where there is no old file to keep. The
    // failure can then show only in the status and the message.
    const Outcome o = run(dir, cspconv({"--to", "mzn", "queens8.csp"}), Out::Full);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "cspconv: could not write to standard output: No space left on device\n");
}

} // namespace
