// SPDX-License-Identifier: MIT
#include "windows/ozn_output.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "support/minizinc_flattening.h"

namespace {

// What minizinc prints of one solution is small; anything far larger is refused.
constexpr std::streamoff max_printed_bytes = std::streamoff(64) << 20;

// A private folder removed with everything in it when the object goes.
class TemporaryFolder {
  public:
    TemporaryFolder() {
        const char* tmp = std::getenv("TMPDIR");
        // mkdtemp overwrites the six X's in place, so `pattern` holds the real folder name
        // afterwards; on failure path_ stays empty, which is what made() tests.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vorix-ozn-XXXXXX";
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TemporaryFolder() {
        // rmdir removes only an empty folder, so the files go first. Anything created there
        // without going through file() would keep the folder on disk.
        for (const std::string& file : files_)
            std::remove(file.c_str());
        if (!path_.empty()) rmdir(path_.c_str());
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    bool made() const { return !path_.empty(); }
    std::string file(const char* name) {
        // The path is recorded before the file exists; removing one that was never created simply
        // fails, so early returns need no special care.
        files_.push_back(path_ + "/" + name);
        return files_.back();
    }

  private:
    std::string path_;
    std::vector<std::string> files_;
};

bool write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    // Flushing before the test brings out write errors, such as a full disk, that would otherwise
    // appear only when the stream closes.
    return static_cast<bool>(out.flush());
}

bool read_file(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg gives -1 on failure, and the bound is checked before memory is taken for the text: 64
    // << 20 is 67108864 bytes. An empty file is read successfully as an empty text.
    if (size < 0 || size > max_printed_bytes) return false;
    in.seekg(0);
    text.assign(static_cast<std::size_t>(size), '\0');
    return static_cast<bool>(in.read(text.data(), size));
}

// Runs argv with stdin, stdout and stderr on files; the exit status, or -1 when it could not
// start or was stopped at the time limit.
int run_on_files(std::vector<std::string> args, const std::string& in, const std::string& out,
                 const std::string& err, std::chrono::seconds time_limit) {
    // These pointers lead into the strings of `args`, which must stay unchanged until the fork;
    // execv needs the closing null pointer.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Close-on-exec drops these descriptors in the new program, while the copies dup2 makes on 0,
    // 1 and 2 stay open.
    const int in_fd = open(in.c_str(), O_RDONLY | O_CLOEXEC);
    const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (in_fd < 0 || out_fd < 0 || err_fd < 0) {
        for (const int fd : {in_fd, out_fd, err_fd})
            if (fd >= 0) close(fd);
        return -1;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // A process group of its own lets the time limit stop the processes minizinc starts as
        // well.
        setpgid(0, 0);
        dup2(in_fd, 0);
        dup2(out_fd, 1);
        dup2(err_fd, 2);
        execv(argv[0], argv.data());
        // _exit skips the parent's exit handlers and buffered output, which the child holds copies
        // of; a failed execv thus reaches the parent as status 127.
        _exit(127);
    }
    for (const int fd : {in_fd, out_fd, err_fd})
        close(fd);
    if (pid < 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + time_limit;
    int status = 0;
    for (;;) {
        // WNOHANG returns 0 while the child runs, so the loop checks the deadline about every 10
        // ms.
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) break;
        if (ended < 0 && errno != EINTR) return -1;
        if (std::chrono::steady_clock::now() > deadline) {
            // The negative pid addresses the whole group; the second kill covers a child that has
            // not reached setpgid yet. The blocking waitpid then reaps it, leaving no zombie.
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

bool format_with_ozn(const std::string& ozn, const std::string& flatzinc_solution,
                     std::string& printed, std::string& error, std::chrono::seconds time_limit) {
    const std::string minizinc = MiniZincFlattening::find_minizinc();
    if (minizinc.empty()) {
        error = "printing the model's output needs the minizinc program, which is not on the PATH";
        return false;
    }
    // Must outlive the run and both reads below, since its destructor deletes the files on every
    // return.
    TemporaryFolder folder;
    if (!folder.made()) {
        error = "no temporary folder: " + std::string(std::strerror(errno));
        return false;
    }
    const std::string ozn_path = folder.file("model.ozn"), in = folder.file("solution.txt"),
                      out = folder.file("printed.txt"), err = folder.file("messages.txt");
    if (!write_file(ozn_path, ozn) || !write_file(in, flatzinc_solution)) {
        error = "the temporary files could not be written";
        return false;
    }
    // The solution text goes in as standard input, and minizinc formats it by the output model.
    const int status = run_on_files({minizinc, "--ozn-file", ozn_path}, in, out, err, time_limit);
    std::string text, messages;
    const bool read = read_file(out, text);
    if (status != 0 || !read) {
        read_file(err, messages);
        error = status < 0
                    ? "minizinc did not print the solution within " +
                          std::to_string(time_limit.count()) + " seconds"
                    : "minizinc could not print the solution: " + one_line_message(messages, 200);
        return false;
    }
    // Assigned only here, so `printed` keeps its old value after any failure.
    printed = text;
    return true;
}
