/*
 * Gives a test a scratch folder with copied data files and runs one program inside it. The child
 * is told through VORIX_TRACE to log to trace.log there, and the waiting methods poll that log or
 * the child's state until a deadline. Process methods share pid_, which stays positive until the
 * child is reaped.
 */
#include "tests/e2e/support/app_process.h"

#include "tests/e2e/support/x_driver.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace e2e {

WorkDir::WorkDir() {
    std::string pattern = (fs::temp_directory_path() / "vorix-e2e-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated buffer. If it
    // fails, path_ stays empty and the destructor removes nothing.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) return;
    path_ = name.data();
    const fs::path source = VORIX_SOURCE_DIR;
    for (const char* data : {"vorix.info", "mkprob.info", "manual.doc"})
        fs::copy_file(source / "data" / data, fs::path(path_) / data);
    fs::copy(source / "CSPFiles", fs::path(path_) / "CSPFiles", fs::copy_options::recursive);
}

WorkDir::~WorkDir() {
    std::error_code ignored;
    if (!path_.empty() && !std::getenv("E2E_KEEP_WORKDIR")) fs::remove_all(path_, ignored);
}

AppProcess::AppProcess(const std::string& program, const std::string& directory,
                       const std::vector<std::string>& arguments)
    : trace_path_(directory + "/trace.log") {
    // These pointers borrow the callers' strings, which outlive the fork and exec; execv needs the
    // closing null.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        if (chdir(directory.c_str()) != 0) _exit(126);
        setenv("VORIX_TRACE", trace_path_.c_str(), 1);
        // What the program remembers for the user (File > Open Recent) stays in its folder.
        setenv("XDG_CONFIG_HOME", (directory + "/.config").c_str(), 1);
        execv(program.c_str(), argv.data());
        // _exit keeps the forked child from running the test's exit handlers or flushing its
        // copied output buffers.
        _exit(127);
    }
}

AppProcess::~AppProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool AppProcess::running() {
    if (pid_ <= 0) return false;
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done != pid_) return true;
    // Once reaped, the number may be reused by another process, so clearing it stops the
    // destructor from killing a stranger. A death by signal is stored as -1.
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
}

bool AppProcess::wait_exit(double seconds) {
    return wait_until([&] { return !running(); }, seconds);
}

std::vector<std::string> AppProcess::trace() const {
    std::vector<std::string> lines;
    std::ifstream in(trace_path_);
    std::string line;
    // A line being written has no newline yet; only whole lines count.
    while (std::getline(in, line))
        if (!in.eof()) lines.push_back(line);
    return lines;
}

bool AppProcess::wait_trace(const std::string& line, size_t from, double seconds) const {
    return wait_until(
        [&] {
            std::vector<std::string> lines = trace();
            for (size_t i = from; i < lines.size(); ++i)
                if (lines[i] == line) return true;
            return false;
        },
        seconds);
}

std::string AppProcess::wait_trace_prefix(const std::string& prefix, size_t from,
                                          double seconds) const {
    std::string found;
    wait_until(
        [&] {
            std::vector<std::string> lines = trace();
            for (size_t i = from; i < lines.size(); ++i)
                if (lines[i].compare(0, prefix.size(), prefix) == 0) {
                    found = lines[i];
                    return true;
                }
            return false;
        },
        seconds);
    // Still empty when time runs out.
    return found;
}

} // namespace e2e
