// SPDX-License-Identifier: MIT
#include "support/minizinc_flattening.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

bool is_directory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The private folder and what minizinc wrote in it (files only: it makes no folders there).
void remove_folder(const std::string& dir) {
    // Empty when start() did not get as far as making a folder.
    if (dir.empty()) return;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                unlink((dir + "/" + e->d_name).c_str());
        closedir(d);
    }
    // rmdir takes only an empty folder, so the files have to go first.
    rmdir(dir.c_str());
}

} // namespace

std::string MiniZincFlattening::find_minizinc() {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "";
    std::size_t start = 0;
    // The <= admits an empty last entry: "/bin:" gives "/bin" and then "", which stands for the
    // current directory. An unset PATH is searched as one empty entry too.
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        const std::string candidate = (dir.empty() ? "." : dir) + "/minizinc";
        struct stat st;
        // X_OK alone would also accept a directory that may be searched, hence the test for a
        // regular file.
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return "";
}

std::string one_line_message(const std::string& text, std::size_t width) {
    std::string line;
    bool blank = false;
    for (char c : text) {
        const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (space) {
            // A blank is held back until the next visible character, so those at both ends vanish:
            // " a \n b " becomes "a b".
            blank = !line.empty();
            continue;
        }
        if (blank) line += ' ';
        blank = false;
        line += c;
    }
    // At a width of 300, a longer line keeps 297 bytes and gets three dots.
    if (line.size() > width) line = line.substr(0, width > 3 ? width - 3 : 0) + "...";
    return line;
}

// The child goes first: while alive it could still write into the folder being removed.
MiniZincFlattening::~MiniZincFlattening() {
    stop_child();
    remove_folder(dir_);
}

bool MiniZincFlattening::start(const std::string& model, const std::string& data,
                               const std::vector<std::string>& solver_dirs,
                               std::chrono::seconds time_limit) {
    // Failed until the child runs, so after an early return poll() hands this state back without
    // touching a pipe or a process.
    state_ = State::Failed;
    const std::string minizinc = find_minizinc();
    if (minizinc.empty()) {
        error_ = "opening a MiniZinc model needs the minizinc program, which is not on the PATH";
        return false;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vorix-mzn-XXXXXX";
    // mkdtemp fills in the six X in place and makes the folder accessible to its owner alone.
    if (!mkdtemp(pattern.data())) {
        error_ =
            "no temporary folder for the flattened model: " + std::string(std::strerror(errno));
        return false;
    }
    dir_ = pattern;
    fzn_path_ = dir_ + "/model.fzn";
    ozn_path_ = dir_ + "/model.ozn";

    // The solver configurations of this installation (or build) first, then the user's.
    std::string solver_path;
    for (const std::string& dir : solver_dirs)
        if (is_directory(dir)) solver_path += (solver_path.empty() ? "" : ":") + dir;
    if (const char* user = std::getenv("MZN_SOLVER_PATH"); user && *user)
        solver_path += (solver_path.empty() ? "" : ":") + std::string(user);
    // The old MZN_SOLVER_PATH is left out of the copy and its value joined to the new one, so the
    // child does not see the variable twice.
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "MZN_SOLVER_PATH=", 16) != 0) env_text.push_back(*e);
    if (!solver_path.empty()) env_text.push_back("MZN_SOLVER_PATH=" + solver_path);
    std::vector<char*> envp;
    for (std::string& e : env_text)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // The .ozn says how the model prints a solution (Save Solution formats with it).
    std::vector<std::string> args = {"minizinc", "--solver", "vorix",   "--compile", "--ozn",
                                     ozn_path_,  "--fzn",    fzn_path_, model};
    if (!data.empty()) args.push_back(data);
    // These point into args, as envp does into env_text: neither vector of strings may change
    // before exec. Both lists are made before the fork because the child must not allocate memory.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    // Close-on-exec keeps both ends out of other programs this process starts; the copies dup2
    // makes in the child do not inherit the flag.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error_ = "no pipe for minizinc: " + std::string(std::strerror(errno));
        return false;
    }
    const int devnull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    // Caps the child's closing loop where the system allows far more descriptors.
    const long max_fd = std::min(sysconf(_SC_OPEN_MAX), 65536L);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls from here to exec. minizinc goes when vorix goes.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have ended before prctl took effect, and its signal would then not come;
        // a changed parent shows that.
        if (getppid() != parent) _exit(127);
        // With a group of its own, minizinc and the helpers it starts in that group can be killed
        // together.
        setpgid(0, 0);
        if (devnull >= 0) dup2(devnull, 0);
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        for (long fd = 3; fd < max_fd; ++fd)
            close(static_cast<int>(fd));
        // The limit survives exec. A write beyond it raises SIGXFSZ, which finish() recognises.
        const rlimit size{MAX_FZN_BYTES, MAX_FZN_BYTES};
        setrlimit(RLIMIT_FSIZE, &size);
        execve(minizinc.c_str(), argv.data(), envp.data());
        // Reached when execve fails; finish() looks for this 127.
        _exit(127);
    }
    // Saved because the close calls may overwrite errno.
    const int fork_errno = errno;
    close(fds[1]);
    if (devnull >= 0) close(devnull);
    if (pid_ < 0) {
        close(fds[0]);
        error_ = "cannot start minizinc: " + std::string(std::strerror(fork_errno));
        return false;
    }
    setpgid(pid_, pid_); // also here, so that a kill of the group cannot come before it
    output_fd_ = fds[0];
    // poll() has to return at once when the pipe is empty.
    fcntl(output_fd_, F_SETFL, fcntl(output_fd_, F_GETFL) | O_NONBLOCK);
    time_limit_ = time_limit;
    deadline_ = std::chrono::steady_clock::now() + time_limit;
    state_ = State::Running;
    return true;
}

MiniZincFlattening::State MiniZincFlattening::poll() {
    if (state_ != State::Running) return state_;
    char chunk[4096];
    // An empty pipe and a closed one both leave this loop; whether minizinc has ended is left to
    // waitpid.
    for (;;) {
        const ssize_t n = read(output_fd_, chunk, sizeof chunk);
        if (n > 0) {
            keep_output(chunk, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    int status = 0;
    const pid_t ended = waitpid(pid_, &status, WNOHANG);
    // Looked at before the deadline, so a run found ended just after its time still counts.
    if (ended == pid_) {
        // Once reaped, the number may go to another process; clearing it keeps stop_child() from
        // signalling that one.
        pid_ = -1;
        finish(status);
    } else if (std::chrono::steady_clock::now() > deadline_) {
        stop_child();
        state_ = State::Failed;
        error_ = "minizinc was stopped after " + std::to_string(time_limit_.count()) +
                 " seconds without a flattened model";
    }
    return state_;
}

void MiniZincFlattening::finish(int status) {
    // what is left in the pipe after the end
    char chunk[4096];
    // The pipe is still non-blocking: if a helper of minizinc holds it open, the loop stops
    // instead of waiting.
    ssize_t n;
    while ((n = read(output_fd_, chunk, sizeof chunk)) > 0)
        keep_output(chunk, static_cast<std::size_t>(n));
    close(output_fd_);
    output_fd_ = -1;
    // minizinc's error from its first line on: warnings before it would crowd it out
    std::size_t from = output_.find("Error");
    // Goes back to the line break before "Error", which one_line_message drops as a leading blank:
    // "Warning: x\nError: y" gives "Error: y". Without a break before it, or without "Error" at
    // all, the text is taken from its start.
    from = from == std::string::npos ? 0 : output_.rfind('\n', from);
    const std::string said =
        one_line_message(output_.substr(from == std::string::npos ? 0 : from), 300);
    // Exit status 0 is not enough: Done also promises a file at fzn_path() that can be read.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && access(fzn_path_.c_str(), R_OK) == 0) {
        state_ = State::Done;
        return;
    }
    state_ = State::Failed;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ)
        error_ = "the flattened model would be larger than " + std::to_string(MAX_FZN_BYTES >> 20) +
                 " MiB";
    else if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && said.empty())
        error_ = "minizinc could not be run";
    else if (!said.empty())
        error_ = "minizinc: " + said;
    else
        error_ = "minizinc failed without a message";
}

void MiniZincFlattening::keep_output(const char* bytes, std::size_t size) {
    // kept up to the cap, the rest read and dropped so that minizinc never blocks on the pipe
    const std::size_t room = MAX_MESSAGE_BYTES - std::min(MAX_MESSAGE_BYTES, output_.size());
    output_.append(bytes, std::min(room, size));
}

void MiniZincFlattening::cancel() {
    // A cancel that comes after the end changes nothing, so a Done result stays.
    if (state_ != State::Running) return;
    stop_child();
    state_ = State::Failed;
    error_ = "cancelled while minizinc was flattening it";
}

void MiniZincFlattening::stop_child() {
    // pid_ is -1 before a start, after a failed fork and once reaped; kill(-pid_) would then
    // address process 1.
    if (pid_ > 0) {
        kill(-pid_, SIGKILL);
        // SIGKILL cannot be caught, so this wait is brief; it reaps the child, which would
        // otherwise stay as a zombie.
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    if (output_fd_ >= 0) {
        close(output_fd_);
        output_fd_ = -1;
    }
}
