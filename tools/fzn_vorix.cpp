// SPDX-License-Identifier: MIT
// fzn-vorix: solves a FlatZinc model with the network and prints its solutions as MiniZinc
// reads them. The model is compiled into a CSP in memory and loaded from there. With -p N,
// N worker processes race (different models and seeds) and this process prints what they
// find, each solution once.
#include <fcntl.h>
#include <sys/prctl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <thread>
#include <atomic>
#include <string>
#include <vector>

#include "flatzinc/fzn_model.h"
#include "batch/experiment.h"
#include "tools/fzn_vorix_search.h"
#include "batch/tool_support.h"
#include "vorix_version.h"

namespace {

const char* const USAGE =
    "usage: fzn-vorix [-t MS] [-r SEED] [-p N] [-a | -n K] [-i] [-s] [-f]\n"
    "                 [--model stable|sideways|evolutionary] [--cycles N] [--gui]\n"
    "                 [--start random|greedy|dsatur] [--no-prune] [--complete]\n"
    "                 [--complete-nodes N]\n"
    "                 MODEL.fzn\n"
    "Solves a FlatZinc model with the network and prints each solution as MiniZinc reads\n"
    "it, followed by ----------. -t MS stops after MS milliseconds (=====UNKNOWN===== when\n"
    "nothing was found); -r SEED seeds the runs (default 1); -p N races N worker processes\n"
    "with different models and seeds; -a prints every distinct solution found, -n K stops\n"
    "after K, under -a too (========== once no other is left, when a short complete search\n"
    "proves it); -s prints statistics; -f and -i are accepted and change nothing. --model\n"
    "picks the learning model (default stable; with -p, the workers take the three in\n"
    "turn);\n"
    "--cycles N restarts from the next seed after N cycles without a solution (0, the\n"
    "default: never).\n"
    "Labels that no solution uses are pruned before the first cycle (--no-prune: not); a\n"
    "variable left without any prints =====UNSATISFIABLE=====. --start greedy starts the\n"
    "network from clusters settled one at a time. With -p N a complete search (forward\n"
    "checking, dom/wdeg, restarts) races as one more worker, proving =====UNSATISFIABLE=====\n"
    "or, with -a, that every solution was printed; --complete runs it alone and\n"
    "--complete-nodes N bounds its choices per problem. -s names the member that won.\n"
    "Optimisation models print each better solution, the objective's bound tightened in\n"
    "place (the model is compiled and loaded once); ========== follows the last one once\n"
    "pruning or the complete search proves that no better one exists.\n"
    "--gui opens the model in the vorix window (needs vorix and a display), where the user\n"
    "runs it; each solution found there is printed here.\n"
    "Exit status: 0 done (also when the limit or a stop signal ended it), 1 a model that\n"
    "cannot be read, compiled or loaded, or output that cannot be written, 2 a usage error.\n";

struct Options {
    std::string file;
    long time_ms = 0;
    long seed = 1;
    unsigned workers = 1;
    bool all = false;
    unsigned long solutions = 1;
    bool solutions_given = false;
    bool stats = false;
    bool model_given = false;
    Model model = Model::Stable;
    unsigned long cycles = 0;
    bool gui = false;
    StartKind start = StartKind::Random;
    bool prune = true;
    bool complete = false;                 // the complete search alone
    unsigned long long complete_nodes = 0; // its budget of choices; 0: none
};

int usage_error(const std::string& what) {
    std::fprintf(stderr, "fzn-vorix: %s\n%s", what.c_str(), USAGE);
    return 2;
}

bool number(const char* text, long long low, long long high, long long& out) {
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (errno || end == text || *end || v < low || v > high) return false;
    out = v;
    return true;
}

// 0 parsed, else the exit status (a usage error, or --help)
int parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](long long low, long long high, long long& out) {
            if (i + 1 >= argc) return false;
            return number(argv[++i], low, high, out);
        };
        long long v = 0;
        if (a == "-h" || a == "--help") {
            std::fputs(USAGE, stdout);
            return -1;
        } else if (a == "--version") {
            print_version("fzn-vorix");
            return -1;
        } else if (a == "-t" || a == "--time-limit") {
            if (!value(1, 1000LL * 3600 * 24 * 365, v))
                return usage_error(a + " needs milliseconds");
            o.time_ms = static_cast<long>(v);
        } else if (a == "-r" || a == "--seed") {
            if (!value(0, 0x7fffffffL, v)) return usage_error(a + " needs a seed 0..2147483647");
            o.seed = static_cast<long>(v);
        } else if (a == "-p" || a == "--parallel") {
            if (!value(1, 256, v)) return usage_error(a + " needs a number of workers 1..256");
            o.workers = static_cast<unsigned>(v);
        } else if (a == "-a" || a == "--all-solutions") {
            o.all = true;
        } else if (a == "-n" || a == "--num-solutions") {
            if (!value(1, 1LL << 40, v)) return usage_error(a + " needs a number of solutions");
            o.solutions = static_cast<unsigned long>(v);
            o.solutions_given = true;
        } else if (a == "-s" || a == "--statistics") {
            o.stats = true;
        } else if (a == "-f" || a == "--free-search") {
        } else if (a == "-i" || a == "--intermediate") {
            // every better solution is printed anyway
        } else if (a == "--model" || a == "--learning-model") { // MiniZinc keeps --model
            if (i + 1 >= argc || !model_named(argv[++i], o.model))
                return usage_error("--model needs stable, sideways or evolutionary");
            o.model_given = true;
        } else if (a == "--cycles") {
            if (!value(0, 1LL << 40, v)) return usage_error("--cycles needs a number");
            o.cycles = static_cast<unsigned long>(v);
        } else if (a == "--gui") {
            o.gui = true;
        } else if (a == "--start") {
            if (i + 1 >= argc || !start_named(argv[++i], o.start))
                return usage_error("--start needs random, greedy or dsatur");
        } else if (a == "--no-prune") {
            o.prune = false;
        } else if (a == "--complete") {
            o.complete = true;
        } else if (a == "--complete-nodes") {
            if (!value(1, 1LL << 50, v)) return usage_error("--complete-nodes needs a number");
            o.complete_nodes = static_cast<unsigned long long>(v);
        } else if (!a.empty() && a[0] == '-') {
            return usage_error("unknown option " + a);
        } else if (o.file.empty()) {
            o.file = a;
        } else {
            return usage_error("one model at a time");
        }
    }
    if (o.file.empty()) return usage_error("no model given");
    if (o.all && o.solutions_given) o.all = false; // -a -n K: every solution, up to K
    return 0;
}

// The program named on the PATH, or empty.
std::string on_path(const char* program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

// The vorix program beside this one (an installation's bin/, where vorix is a launcher), in
// the build tree beside this one's folder, or else on the PATH; empty when none is.
std::string find_vorix() {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        self[n] = '\0';
        const std::string here(self, std::string(self).rfind('/'));
        for (const std::string& candidate : {here + "/vorix", here + "/../windows/vorix"})
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return on_path("vorix");
}

// What MiniZinc, which started this program, was asked to solve: "queens.mzn, 008.dzn" from
// its command line, or empty (started otherwise, or with no model file named).
std::string minizinc_model_name() {
    std::ifstream in("/proc/" + std::to_string(getppid()) + "/cmdline", std::ios::binary);
    std::string arg, model, data;
    bool first = true;
    while (std::getline(in, arg, '\0')) {
        const std::string base = arg.substr(arg.rfind('/') + 1);
        if (first && base.find("minizinc") == std::string::npos) return "";
        first = false;
        const auto ends = [&](const char* end) {
            return base.size() > 4 && base.compare(base.size() - 4, 4, end) == 0;
        };
        if (ends(".mzn")) model = base;
        if (ends(".dzn")) data = base;
    }
    if (model.empty()) return "";
    return data.empty() ? model : model + ", " + data;
}

// --gui: the desktop opens the model and prints each solution found there on standard output
// as MiniZinc reads it (=====UNKNOWN===== when the user quits without one); here only what is
// missing is said.
int open_in_desktop(const Options& o) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fprintf(stderr, "fzn-vorix: --gui needs a display: DISPLAY is not set\n");
        return 1;
    }
    const std::string vorix = find_vorix();
    if (vorix.empty()) {
        std::fprintf(stderr, "fzn-vorix: --gui needs the vorix program, which is neither "
                             "beside fzn-vorix nor on the PATH\n");
        return 1;
    }
    // The installed vorix changes into its working directory first: the model goes by its
    // absolute path.
    char* model = realpath(o.file.c_str(), nullptr);
    if (!model) {
        std::fprintf(stderr, "fzn-vorix: %s: %s\n", o.file.c_str(), std::strerror(errno));
        return 1;
    }
    std::fflush(stdout);
    // MiniZinc hands over a temporary .fzn: the window is titled by the model it came from.
    const std::string name = minizinc_model_name();
    if (name.empty())
        execl(vorix.c_str(), "vorix", "--solution-to-stdout", model, static_cast<char*>(nullptr));
    else
        execl(vorix.c_str(), "vorix", "--solution-to-stdout", "--model-name", name.c_str(), model,
              static_cast<char*>(nullptr));
    std::fprintf(stderr, "fzn-vorix: cannot run %s: %s\n", vorix.c_str(), std::strerror(errno));
    std::free(model);
    return 1;
}

// Everything for standard output goes through here: a write that fails (a full disk, a closed
// output) is said and ends the command with status 1, the workers of a race with it.
void say(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    if (flushed(stdout)) return;
    std::fprintf(stderr, "fzn-vorix: could not write to standard output: %s\n",
                 std::strerror(errno));
    _exit(1);
}

void print_stats(const SearchStats& s, unsigned long solutions, const std::string& winner) {
    std::string lines;
    if (s.choices) lines += "%%%mzn-stat: completeChoices=" + std::to_string(s.choices) + "\n";
    if (s.loads) lines += "%%%mzn-stat: loads=" + std::to_string(s.loads) + "\n";
    if (s.pruned) lines += "%%%mzn-stat: prunedLabels=" + std::to_string(s.pruned) + "\n";
    if (!winner.empty()) lines += "%%%mzn-stat: winner=" + winner + "\n";
    // Nodes by kind, when the compiler chose native ones
    char kinds[320] = "";
    if (s.linear_nodes || s.all_different_nodes || s.element_nodes || s.min_max_nodes)
        std::snprintf(kinds, sizeof kinds,
                      "%%%%%%mzn-stat: linearNodes=%llu\n%%%%%%mzn-stat: allDifferentNodes=%llu\n"
                      "%%%%%%mzn-stat: elementNodes=%llu\n%%%%%%mzn-stat: minMaxNodes=%llu\n",
                      s.linear_nodes, s.all_different_nodes, s.element_nodes, s.min_max_nodes);
    char text[832];
    std::snprintf(text, sizeof text,
                  "%%%%%%mzn-stat: cycles=%llu\n%%%%%%mzn-stat: flips=%llu\n"
                  "%%%%%%mzn-stat: localMinima=%llu\n%%%%%%mzn-stat: nodes=%llu\n"
                  "%%%%%%mzn-stat: nSolutions=%lu\n%%%%%%mzn-stat: loadTime=%.3f\n"
                  "%%%%%%mzn-stat: solveTime=%.3f\n%s%%%%%%mzn-stat-end\n",
                  s.cycles, s.flips, s.local_minima, s.nodes, solutions, s.load_seconds,
                  s.solve_seconds, kinds);
    say(lines + text);
}

void add(SearchStats& total, const SearchStats& s) {
    total.cycles += s.cycles;
    total.flips += s.flips;
    total.local_minima += s.local_minima;
    total.nodes = std::max(total.nodes, s.nodes);
    total.choices += s.choices;
    total.loads = std::max(total.loads, s.loads);
    total.pruned = std::max(total.pruned, s.pruned);
    total.linear_nodes = std::max(total.linear_nodes, s.linear_nodes);
    total.all_different_nodes = std::max(total.all_different_nodes, s.all_different_nodes);
    total.element_nodes = std::max(total.element_nodes, s.element_nodes);
    total.min_max_nodes = std::max(total.min_max_nodes, s.min_max_nodes);
    total.load_seconds = std::max(total.load_seconds, s.load_seconds);
    total.solve_seconds = std::max(total.solve_seconds, s.solve_seconds);
}

// Messages of a worker to the parent: a kind letter, the length, the bytes.
// 'S' a solution (objective, text), 'T' statistics, 'U' unsatisfiable, 'X' every solution
// found (all of them sent before), 'E' an error.
bool send(int fd, char kind, const std::string& body) {
    std::string bytes(1, kind);
    const std::uint64_t size = body.size();
    bytes.append(reinterpret_cast<const char*>(&size), sizeof size);
    bytes += body;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += static_cast<std::size_t>(n);
    }
    return true;
}

std::string stats_bytes(const SearchStats& s) {
    return std::string(reinterpret_cast<const char*>(&s), sizeof s);
}

// What one process found, printed as it comes.
class Printer {
  public:
    Printer(const FlatZincModel& model, const Options& o) : model_(model), options_(o) {}

    // False once the command has what it asked for.
    bool solution(const std::string& text, FdValue objective) {
        const FdModel::Goal goal = model_.model.goal();
        if (goal != FdModel::Goal::Satisfy) {
            if (printed_ &&
                (goal == FdModel::Goal::Minimize ? objective >= best_ : objective <= best_))
                return true;
            best_ = objective;
        } else if (!seen_.insert(text).second) {
            return true;
        }
        ++printed_;
        say(text);
        return goal != FdModel::Goal::Satisfy || options_.all || printed_ < options_.solutions;
    }
    unsigned long printed() const { return printed_; }

  private:
    const FlatZincModel& model_;
    const Options& options_;
    std::set<std::string> seen_;
    FdValue best_ = 0;
    unsigned long printed_ = 0;
};

SearchSettings settings_for(const Options& o, unsigned worker) {
    SearchSettings s;
    s.start.start = o.start;
    s.start.prune = o.prune;
    s.complete_nodes = o.complete_nodes;
    // with -p N, worker N is the complete search
    s.complete = o.complete || (o.workers > 1 && worker == o.workers);
    s.model = o.model_given ? o.model : ALL_MODELS[worker % 3];
    s.seed = o.seed + static_cast<long>(worker) * 1000003L;
    s.max_cycles = o.cycles;
    s.all = o.all;
    s.solutions = o.solutions;
    return s;
}

// Ends the command once everything was said: a loaded network of millions of nodes takes
// seconds to take apart, which the system does at once.
[[noreturn]] void end_process(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(status);
}

void finish(const char* status, bool stats, const SearchStats& s, unsigned long printed,
            const std::string& winner = "") {
    if (stats) print_stats(s, printed, winner);
    if (status) say(std::string(status) + "\n");
}

// Reading, building, compiling and loading a large model look at no deadline and no signal:
// while one of them is under way, a deadline or a stop signal ends the process from here,
// with what is owed printed first (statistics under -s, =====UNKNOWN===== when nothing was
// found). The search's own runs look at both themselves.
class StopWatch {
  public:
    StopWatch(const Options& o, Deadline deadline, std::chrono::steady_clock::time_point start)
        : options_(o), start_(start), thread_([this, deadline]() mutable { watch(deadline); }) {}
    ~StopWatch() {
        done_ = true;
        thread_.join();
    }
    StopWatch(const StopWatch&) = delete;
    StopWatch& operator=(const StopWatch&) = delete;

    // The search that is running now (its loading() is watched), or none; and whether
    // the work before or between searches (reading, building, starting workers) is under way.
    void watch_search(const FznSearch* search) { search_ = search; }
    void set_busy(bool busy) { busy_ = busy; }

  private:
    void watch(Deadline& deadline) {
        using Clock = std::chrono::steady_clock;
        Clock::time_point stopped_at{};
        while (!done_) {
            const FznSearch* search = search_;
            const bool unwatched = busy_ || (search && search->loading());
            const bool stopped = stop_signal || deadline.passed();
            if (stopped && stopped_at == Clock::time_point{}) stopped_at = Clock::now();
            // A reader that stopped reading holds the command in a write: once the limit is
            // long past, it ends without the lines that cannot be written.
            if (stopped && Clock::now() - stopped_at > STALLED) {
                std::fprintf(stderr, "fzn-vorix: standard output is not being read; stopped "
                                     "without the last lines\n");
                _exit(0);
            }
            if (unwatched && stopped) {
                SearchStats stats;
                unsigned long found = 0;
                if (search) {
                    stats = search->stats();
                    found = search->found();
                }
                stats.load_seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start_)
                        .count() -
                    stats.solve_seconds;
                finish(found ? nullptr : "=====UNKNOWN=====", options_.stats, stats, found);
                _exit(0);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    static constexpr std::chrono::seconds STALLED{3};
    const Options& options_;
    std::chrono::steady_clock::time_point start_;
    std::atomic<bool> done_{false};
    std::atomic<bool> busy_{true};
    std::atomic<const FznSearch*> search_{nullptr};
    std::thread thread_;
};

int solve_here(FlatZincModel& model, const Options& o, Deadline& deadline, StopWatch& watch) {
    Printer printer(model, o);
    FznSearch search(model, settings_for(o, 0), [&](const std::string& text, FdValue objective) {
        printer.solution(text, objective);
    });
    watch.watch_search(&search);
    watch.set_busy(false);
    const SearchEnd end = search.run(deadline, &stop_signal);
    watch.watch_search(nullptr); // what is left prints here
    if (end == SearchEnd::Error) {
        std::fprintf(stderr, "fzn-vorix: %s\n", search.error().c_str());
        end_process(1);
    }
    const char* status = nullptr;
    if (end == SearchEnd::Unsatisfiable) status = "=====UNSATISFIABLE=====";
    if (end == SearchEnd::Exhausted || end == SearchEnd::Optimal) status = "==========";
    if (end == SearchEnd::Limit && !search.found()) status = "=====UNKNOWN=====";
    finish(status, o.stats, search.stats(), printer.printed());
    end_process(0);
}

// A worker of the race, in a process of its own: takes the search prepared before the fork
// (the compiled problem, and for the network's members the loaded network), solves and sends
// what it finds up the pipe. 'X' says, when optimising, that no better solution exists.
[[noreturn]] void work(FznSearch& search, const Options& o, unsigned worker, int fd,
                       Deadline deadline) {
    // the parent watches the deadline and signals while this one compiles and loads
    search.become(settings_for(o, worker), [&](const std::string& text, FdValue obj) {
        send(fd, 'T', stats_bytes(search.stats()));
        send(fd, 'S', std::string(reinterpret_cast<const char*>(&obj), sizeof obj) + text);
    });
    const SearchEnd end = search.run(deadline, &stop_signal);
    send(fd, 'T', stats_bytes(search.stats()));
    if (end == SearchEnd::Unsatisfiable) send(fd, 'U', "");
    if (end == SearchEnd::Exhausted || end == SearchEnd::Optimal) send(fd, 'X', "");
    if (end == SearchEnd::Error) send(fd, 'E', search.error());
    _exit(0);
}

struct Worker {
    pid_t pid = -1;
    int fd = -1;
    std::string bytes; // received, not yet whole messages
    SearchStats stats;
};

// Takes the first whole message (its kind, its 64-bit size, its body) off what a worker sent.
bool take_message(std::string& bytes, char& kind, std::string& body) {
    std::uint64_t size = 0;
    if (bytes.size() < 1 + sizeof size) return false;
    std::memcpy(&size, bytes.data() + 1, sizeof size);
    if (bytes.size() - 1 - sizeof size < size) return false;
    kind = bytes[0];
    body = bytes.substr(1 + sizeof size, size);
    bytes.erase(0, 1 + sizeof size + size);
    return true;
}

// The statistics the workers send as they end, until each closed its pipe or `wait` passed;
// anything else they send is not printed any more.
void collect_statistics(std::vector<Worker>& workers, std::chrono::milliseconds wait) {
    const auto end = std::chrono::steady_clock::now() + wait;
    for (;;) {
        std::vector<pollfd> fds;
        std::vector<Worker*> which;
        for (Worker& w : workers)
            if (w.fd >= 0) {
                fds.push_back({w.fd, POLLIN, 0});
                which.push_back(&w);
            }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (fds.empty() || left.count() <= 0) return;
        if (poll(fds.data(), fds.size(), static_cast<int>(left.count())) <= 0) return;
        for (std::size_t k = 0; k < fds.size(); ++k) {
            if (!fds[k].revents) continue;
            Worker& wk = *which[k];
            char chunk[1 << 16];
            const ssize_t n = read(wk.fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                close(wk.fd);
                wk.fd = -1;
                continue;
            }
            wk.bytes.append(chunk, static_cast<std::size_t>(n));
            char kind = 0;
            std::string body;
            while (take_message(wk.bytes, kind, body))
                if (kind == 'T' && body.size() == sizeof(SearchStats))
                    std::memcpy(&wk.stats, body.data(), sizeof wk.stats);
        }
    }
}

// Starts worker w of the race on the prepared search: true with its pid and pipe in `worker`.
bool start_worker(FznSearch& search, const Options& o, unsigned w, std::vector<Worker>& workers,
                  Deadline deadline) {
    int fds[2];
    if (pipe(fds) != 0) {
        std::fprintf(stderr, "fzn-vorix: no pipe for worker %u: %s\n", w, std::strerror(errno));
        return false;
    }
    std::fflush(stdout);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        std::fprintf(stderr, "fzn-vorix: cannot start worker %u: %s\n", w, std::strerror(errno));
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        // a worker never outlives the command, even one killed without a word
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(0);
        close(fds[0]);
        for (const Worker& other : workers)
            if (other.fd >= 0) close(other.fd);
        work(search, o, w, fds[1], deadline);
    }
    close(fds[1]);
    workers[w].pid = pid;
    workers[w].fd = fds[0];
    return true;
}

// The network is loaded on a thread of its own while the race's loop already prints what the
// complete search finds; the network's workers start from it once it is loaded.
class NetworkLoading {
  public:
    explicit NetworkLoading(FznSearch& search)
        : thread_([this, &search] {
              loaded_ = search.load_network();
              done_ = true;
          }) {}
    ~NetworkLoading() {
        if (thread_.joinable()) thread_.join();
    }
    NetworkLoading(const NetworkLoading&) = delete;
    NetworkLoading& operator=(const NetworkLoading&) = delete;

    bool done() const { return done_; }
    // Once done: whether the network was loaded (else the search's error says why).
    bool finish() {
        thread_.join();
        return loaded_;
    }
    // A load under way holds the process: what is owed is printed and it ends at once.
    bool under_way() const { return thread_.joinable(); }

  private:
    std::atomic<bool> done_{false};
    bool loaded_ = false;
    std::thread thread_;
};

int race(FlatZincModel& model, const Options& o, Deadline& deadline, StopWatch& watch) {
    // the network's workers and, last, the complete search
    const unsigned members = o.workers + 1;
    std::vector<Worker> workers(members);
    // Compiled once: every worker starts from this search, forked
    FznSearch shared(model, settings_for(o, 0), nullptr);
    watch.watch_search(&shared);
    if (!shared.prepare()) {
        watch.watch_search(nullptr);
        std::fprintf(stderr, "fzn-vorix: %s\n", shared.error().c_str());
        return 1;
    }
    watch.watch_search(nullptr);
    const SearchStats prepared = shared.stats();
    if (!start_worker(shared, o, o.workers, workers, deadline)) return 1;
    auto loading = std::make_unique<NetworkLoading>(shared);
    bool network_started = false;
    auto start_network_workers = [&] {
        network_started = true;
        for (unsigned w = 0; w < o.workers; ++w)
            if (!start_worker(shared, o, w, workers, deadline)) return false;
        return true;
    };

    watch.set_busy(false); // the loop below looks at the deadline and the signals
    Printer printer(model, o);
    bool unsatisfiable = false, exhausted = false, enough = false;
    std::string error;
    unsigned open = 1; // the complete search's; the network's workers open theirs later
    int winner = -1;   // the worker whose answer was printed first
    while ((open > 0 || !network_started) && !enough && !stop_signal && !deadline.passed()) {
        if (!network_started && loading->done()) {
            if (!loading->finish()) {
                error = shared.error();
                break;
            }
            if (!start_network_workers()) {
                error = "the network's workers could not be started";
                break;
            }
            open += o.workers;
        }
        std::vector<pollfd> fds;
        std::vector<unsigned> which;
        for (unsigned w = 0; w < workers.size(); ++w)
            if (workers[w].fd >= 0) {
                fds.push_back({workers[w].fd, POLLIN, 0});
                which.push_back(w);
            }
        if (poll(fds.data(), fds.size(), network_started ? 200 : 20) < 0)
            continue; // a signal: looked at above
        for (std::size_t k = 0; k < fds.size() && !enough; ++k) {
            if (!fds[k].revents) continue;
            Worker& wk = workers[which[k]];
            char chunk[1 << 16];
            const ssize_t n = read(wk.fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                close(wk.fd);
                wk.fd = -1;
                --open;
                continue;
            }
            wk.bytes.append(chunk, static_cast<std::size_t>(n));
            char kind = 0;
            std::string body;
            while (take_message(wk.bytes, kind, body)) {
                if (kind == 'T' && body.size() == sizeof(SearchStats)) {
                    std::memcpy(&wk.stats, body.data(), sizeof wk.stats);
                } else if (kind == 'S' && body.size() >= sizeof(FdValue)) {
                    FdValue objective;
                    std::memcpy(&objective, body.data(), sizeof objective);
                    const unsigned long before = printer.printed();
                    const bool more = printer.solution(body.substr(sizeof objective), objective);
                    if (winner < 0 && printer.printed() > before)
                        winner = static_cast<int>(which[k]);
                    if (!more) {
                        enough = true;
                        break;
                    }
                } else if (kind == 'U') {
                    winner = static_cast<int>(which[k]);
                    unsatisfiable = true;
                    enough = true;
                    break;
                } else if (kind == 'X') {
                    // what this worker found was printed, and nothing else is left
                    winner = static_cast<int>(which[k]);
                    exhausted = true;
                    enough = true;
                    break;
                } else if (kind == 'E') {
                    error = body;
                    enough = true;
                    break;
                }
            }
        }
    }
    // At the limit or a stop the workers end by themselves, their statistics last: a short
    // wait takes them in.
    if (!enough) collect_statistics(workers, std::chrono::milliseconds(250));
    for (Worker& w : workers) {
        if (w.pid < 0) continue;
        kill(w.pid, SIGKILL);
        waitpid(w.pid, nullptr, 0);
        if (w.fd >= 0) close(w.fd);
    }
    // A load still under way cannot be cut short: the process ends without waiting for it.
    if (!error.empty() && !printer.printed()) {
        std::fprintf(stderr, "fzn-vorix: %s\n", error.c_str());
        end_process(1);
    }
    SearchStats total = prepared;
    for (const Worker& w : workers)
        add(total, w.stats);
    const char* status = nullptr;
    if (unsatisfiable && !printer.printed()) status = "=====UNSATISFIABLE=====";
    if (exhausted) status = "==========";
    if (!printer.printed() && !unsatisfiable && !exhausted) status = "=====UNKNOWN=====";
    std::string won;
    if (winner >= 0) {
        const SearchSettings s = settings_for(o, static_cast<unsigned>(winner));
        won = s.complete ? std::string("complete")
                         : std::string(model_name(s.model)) + "/" + start_name(s.start.start) +
                               "/seed-" + std::to_string(s.seed);
    }
    finish(status, o.stats, total, printer.printed(), won);
    end_process(0);
}

} // namespace

int main(int argc, char** argv) {
    keep_standard_descriptors();
    const auto start = std::chrono::steady_clock::now();
    Options o;
    if (const int status = parse(argc, argv, o)) return status < 0 ? 0 : status;
    if (o.gui) return open_in_desktop(o);
    catch_stop_signals();
    Deadline deadline;
    if (o.time_ms) deadline = Deadline(start + std::chrono::milliseconds(o.time_ms));
    StopWatch watch(o, deadline, start); // from here on, a stop ends even the reading

    FlatZincModel model;
    std::string error;
    if (!read_flatzinc(o.file, model, error)) {
        std::fprintf(stderr, "fzn-vorix: %s\n", error.c_str());
        return 1;
    }
    return o.workers > 1 ? race(model, o, deadline, watch) : solve_here(model, o, deadline, watch);
}
