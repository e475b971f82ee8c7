#include "batch/batch_runner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>

#include "batch/batch_progress.h"
#include "batch/restart_plan.h"
#include "batch/run_outcome.h"
#include "batch/tool_support.h"
#include "batch/worker_pool.h"
#include "engine/labels_text.h"
#include "engine/vorix.h"
#include "search/complete_search.h"
#include "search/network_start.h"

unsigned Options::workers() const {
    if (jobs < 0 && !race) return 0;
    return jobs > 0 ? static_cast<unsigned>(jobs) : WorkerPool::cores();
}

unsigned long Options::chains() const {
    if (race && restart.on() && !runs_given) return workers();
    return runs;
}

std::vector<StartKind> Options::starts() const {
    if (race && all_models) return {StartKind::Random, StartKind::Greedy};
    return {start};
}

namespace {

// One run of the command: a file, a model and a sequence of seeds (one seed without restarts).
struct Task {
    unsigned long index = 0; // place among all the runs of the command, shards or not
    std::size_t file = 0;
    Model model = Model::Stable;
    SeedSequence seeds;
    StartKind start = StartKind::Random;
    bool complete = false; // the complete search's run, not the network's
};

// Every (file, model, run) in the order of the command; with --shard only those whose index
// falls in the slice, dealt round-robin so the slices are alike.
std::vector<Task> plan_tasks(const Options& opt, unsigned long& planned) {
    std::vector<Task> tasks;
    const unsigned long chains = opt.chains();
    unsigned long index = 0;
    for (std::size_t f = 0; f < opt.files.size(); ++f) {
        if (opt.complete_member()) { // first, so that it has a worker from the start
            Task t;
            t.index = index++;
            t.file = f;
            t.complete = true;
            t.seeds.first = opt.seed;
            tasks.push_back(t);
        }
        for (Model model : opt.models)
            for (StartKind start : opt.starts())
                for (unsigned long k = 0; k < chains; ++k, ++index) {
                    if (opt.shards && index % opt.shards != opt.shard - 1) continue;
                    Task t;
                    t.index = index;
                    t.file = f;
                    t.model = model;
                    t.start = start;
                    t.seeds.first = static_cast<long>(static_cast<unsigned long>(opt.seed) + k);
                    t.seeds.step = opt.restart.on() ? chains : 1;
                    tasks.push_back(t);
                }
    }
    planned = tasks.size();
    return tasks;
}

const char* signal_label(int signal) {
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    case SIGKILL:
        return "SIGKILL";
    default:
        return nullptr;
    }
}

// Runs asked to end (a stop signal, the time limit) end within a cycle. A worker that does
// not (stopped by someone, stuck) is continued at once and killed after a grace period, so
// the command keeps its deadline and its signals whatever a worker does.
class WindDown {
  public:
    static constexpr std::chrono::seconds GRACE{2};
    // Called on every turn of the waiting loop once the runs were asked to end.
    void step(WorkerPool& pool) {
        const auto now = std::chrono::steady_clock::now();
        if (!started_) {
            started_ = true;
            until_ = now + GRACE;
            pool.continue_all();
        } else if (!killed_ && now >= until_) {
            pool.kill_busy();
            killed_ = true;
        }
    }

  private:
    bool started_ = false, killed_ = false;
    std::chrono::steady_clock::time_point until_{};
};

// A file up to this size is read again by a worker that made runs of another file, rather
// than by a worker forked anew: reading it costs less than forking and ending a process.
constexpr off_t READ_IN_WORKER_UP_TO = 256 * 1024;

// Under a race, more runs than workers take turns of RACE_TURN; the runs beyond the workers
// start only after RACE_FIRST_TURN, so a race won by then costs no fork or turn more.
constexpr std::chrono::milliseconds RACE_FIRST_TURN{1000}, RACE_TURN{200};
// The complete search keeps a core of its own for its first processor seconds in a race with
// turns: what it settles at all it mostly settles soon, and the network's runs share the rest.
constexpr std::chrono::milliseconds RACE_COMPLETE_OWN_CORE{2000};

// A private directory for the report records of the runs that workers make, one file per
// run, removed with the object.
class ScratchDir {
  public:
    ~ScratchDir() {
        if (path_.empty()) return;
        for (std::size_t task : made_)
            std::remove(of(task).c_str());
        ::rmdir(path_.c_str());
    }
    // False (errno set) when the directory could not be made.
    bool make() {
        if (!path_.empty()) return true;
        const char* dir = std::getenv("TMPDIR");
        std::string path = std::string(dir && *dir ? dir : "/tmp") + "/vorix-batch-XXXXXX";
        if (!::mkdtemp(&path[0])) return false;
        path_ = path;
        return true;
    }
    // The file of a run (made by its worker).
    std::string of(std::size_t task) const { return path_ + "/run-" + std::to_string(task); }
    const std::string& path() const { return path_; }
    void will_make(std::size_t task) { made_.push_back(task); }
    void forget(std::size_t task) { std::remove(of(task).c_str()); }

  private:
    std::string path_;
    std::vector<std::size_t> made_;
};

class Runner {
  public:
    Runner(const Options& opt, ReportFile& report, const Deadline& deadline)
        : opt_(opt), report_(report), deadline_(deadline) {
        network_.max_memory = opt.max_memory;
        network_.program_name = "vorix-batch";
    }

    BatchOutcome run();

  private:
    void run_here(const std::vector<Task>& tasks);
    void run_on_workers(const std::vector<Task>& tasks);
    void race(const std::vector<Task>& tasks);
    bool race_file(std::size_t first, std::size_t end);
    bool may_start(const Task& t);
    bool read_in_workers(std::size_t file) const;
    // The cycle limit of a run: a race given time and no --max-cycles has none.
    unsigned long max_cycles() const {
        return opt_.race && opt_.max_seconds > 0 && !opt_.max_cycles_given ? 0xFFFFFFFFul
                                                                           : opt_.max_cycles;
    }

    bool load(std::size_t file);
    // The searches need the problem's records: a start, pruning or the complete search.
    bool searches() const {
        return opt_.start != StartKind::Random || opt_.prune || opt_.complete_member();
    }
    // The run of a task: the network's from its start, or the complete search's.
    RunOutcome make_run(const Task& task);
    RunRecord run_complete(const Task& task);
    // The outcome of every run of a file that pruning proved unsatisfiable.
    RunOutcome unsatisfiable(const Task& task) const;
    bool start_report();
    std::string work(std::size_t index);
    bool give(WorkerPool& pool, std::size_t index, std::chrono::milliseconds own_core = {});
    WorkerPool::Work work_function() {
        return [this](std::size_t index) { return work(index); };
    }
    bool finished(const WorkerPool::Finished& f, const Task& task, RunOutcome& outcome);
    std::string keep_records(const std::string& scratch_file);
    void lost_records(const Task& task, const std::string& why);
    // A run's line, report records and record; false when the command must end here.
    bool emit(const Task& task, const RunOutcome& outcome, const std::string& records);
    bool print_line(const Task& task, const RunRecord& r, const std::string& labels);
    void lost_output();
    void stop_at(const std::string& where, const std::string& report_line);
    void stop_before(const Task& t);
    bool time_over() const { return deadline_.set() && Deadline::Clock::now() >= deadline_.at(); }
    const char* path(const Task& t) const { return opt_.files[t.file]; }
    std::string run_name(const Task& t, long seed) const {
        return std::string(path(t)) + " (model " + model_name(t.model) + ", seed " +
               std::to_string(seed) + ")";
    }

    const Options& opt_;
    ReportFile& report_;
    Deadline deadline_;
    VORIX network_;
    long loaded_ = -1;                          // index of the file in network_, -1: none
    std::shared_ptr<SearchedProblem> searched_; // the loaded file's records, when searches()
    bool unsatisfiable_ = false;                // pruning proved the loaded file has no solution
    std::vector<Task> tasks_;
    ScratchDir scratch_;
    BatchOutcome out_;
    bool ended_ = false; // a line ended the command (a single run's limit, lost output)
    bool report_closed_ = false;

    // Closes the report once; the status becomes 2 when it could not be written in full.
    void close_report(int status) {
        if (report_closed_) return;
        report_closed_ = true;
        out_.status = report_.close(network_, status);
    }
    // The command ends now with this status: no summary, CSV or plot.
    void finish_now(int status) {
        close_report(status);
        out_.status = status == 2 ? 2 : out_.status;
        out_.finish_now = true;
        ended_ = true;
    }
};

BatchOutcome Runner::run() {
    tasks_ = plan_tasks(opt_, out_.planned);
    if (report_.on() && opt_.workers() > 0 && !scratch_.make()) {
        std::fprintf(stderr, "vorix-batch: cannot make a scratch directory for the report: %s\n",
                     std::strerror(errno));
        finish_now(2);
        return out_;
    }
    if (opt_.race)
        race(tasks_);
    else if (opt_.workers() == 0)
        run_here(tasks_);
    else
        run_on_workers(tasks_);
    close_report(out_.status);
    return out_;
}

bool Runner::load(std::size_t file) {
    if (loaded_ == static_cast<long>(file)) return true;
    loaded_ = -1;
    searched_.reset();
    unsatisfiable_ = false;
    CspProblem problem; // kept for the searches
    // the network has said why, after our name
    if (!network_.read_file(opt_.files[file], searches() ? &problem : nullptr)) {
        out_.status = 2;
        return false;
    }
    std::snprintf(network_.csp_name, sizeof network_.csp_name, "%s", opt_.files[file]);
    if (searches()) {
        searched_ = std::make_shared<SearchedProblem>(std::move(problem));
        if (opt_.prune) unsatisfiable_ = searched_->prune().unsatisfiable;
    }
    loaded_ = static_cast<long>(file);
    return true;
}

bool Runner::start_report() {
    if (report_.start(network_)) return true;
    finish_now(2);
    return false;
}

// Before a file or run starts: false when a stop signal or the time limit ends the work here.
bool Runner::may_start(const Task& t) {
    if (stop_signal) {
        stop_before(t);
        return false;
    }
    if (time_over()) {
        out_.time_up = true;
        return false;
    }
    return true;
}

// A stop signal came before the task started.
void Runner::stop_before(const Task& t) {
    const std::string where = loaded_ == static_cast<long>(t.file)
                                  ? "before the run of " + run_name(t, t.seeds.first)
                                  : std::string("before reading ") + path(t);
    stop_at(where, std::string("Interrupted by ") + stop_signal_name() + " " + where);
}

void Runner::stop_at(const std::string& where, const std::string& report_line) {
    out_.stopped = where;
    report_.note(network_, report_line);
}

bool Runner::print_line(const Task& task, const RunRecord& r, const std::string& labels) {
    if (opt_.quiet) return true;
    if (opt_.experiment)
        std::printf("file=%s model=%s seed=%ld%s%s ", path(task),
                    r.complete ? "complete" : model_name(r.model), r.seed,
                    r.greedy ? " start=" : "", r.greedy ? start_name(StartKind(r.greedy)) : "");
    else if (opt_.name_files)
        std::printf("file=%s ", path(task));
    if (r.unsatisfiable || r.complete) {
        if (r.unsatisfiable)
            std::printf("solved=0 unsatisfiable=1");
        else
            std::printf("%ssolved=%d", r.time_limited ? "stopped=time-limit " : "", r.solved);
        if (r.complete) std::printf(" nodes=%llu seconds=%.4f", r.nodes, r.seconds);
        if (r.solved) std::printf(" labels=%s", labels.c_str());
        std::printf("\n");
        if (flushed(stdout)) return true;
        lost_output();
        return false;
    }
    if (opt_.restart.on())
        std::printf("restarts=%lu total_cycles=%lu ", r.restarts, r.total_cycles);
    if (r.time_limited) std::printf("stopped=time-limit ");
    std::printf("solved=%d cycles=%u flips=%u local_minima=%u energy=%d violated=%d "
                "seconds=%.4f labels=%s\n",
                r.solved, r.cycles, r.flips, r.local_minima, r.energy, r.violated, r.seconds,
                labels.c_str());
    if (flushed(stdout)) return true;
    lost_output();
    return false;
}

void Runner::lost_output() {
    std::fprintf(stderr, "vorix-batch: could not write the results to standard output: %s\n",
                 std::strerror(errno));
    finish_now(2);
}

bool Runner::emit(const Task& task, const RunOutcome& o, const std::string& records) {
    if (!o.messages.empty()) std::fputs(o.messages.c_str(), stderr);
    if (report_.on() && !report_.is_cut()) {
        std::string why;
        if (!o.scratch_error.empty())
            lost_records(task, o.scratch_error);
        else if (!records.empty() && !report_.append(network_, records, why))
            lost_records(task, why);
    }
    RunRecord r = o.record;
    r.file = path(task);
    r.model = task.model;
    r.index = task.index;
    if (r.interrupted) {
        stop_at("at cycle " + std::to_string(r.cycles) + " of " + run_name(task, r.seed),
                "Run interrupted at cycle " + std::to_string(r.cycles) + " by " +
                    stop_signal_name());
        return false;
    }
    if (!print_line(task, r, o.labels)) return false;
    ++out_.made;
    if (r.limit_hit) {
        // A single run stops the program; an experiment goes on with the next run.
        if (!opt_.experiment) {
            finish_now(1);
            return false;
        }
        if (out_.status == 0) out_.status = 1;
    }
    if (opt_.experiment) out_.runs.push_back(r);
    return true;
}

void Runner::run_here(const std::vector<Task>& tasks) {
    Progress progress(tasks.size(), opt_.experiment);
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        const Task& t = tasks[i];
        // Within a file a stop signal ends the next run at its first cycle, as it always did.
        if (loaded_ == static_cast<long>(t.file) && time_over()) {
            out_.time_up = true;
            return;
        }
        if (loaded_ != static_cast<long>(t.file) && !may_start(t)) return;
        if (!load(t.file)) {
            while (i + 1 < tasks.size() && tasks[i + 1].file == t.file)
                ++i;
            continue;
        }
        if (!start_report()) return;
        RunOutcome o = unsatisfiable_ ? unsatisfiable(t) : make_run(t);
        if (!emit(t, o, {})) return;
        progress.step();
    }
}

// The run a worker makes, and what it sends back. Called in the worker process.
std::string Runner::work(std::size_t index) {
    const Task& task = tasks_[index];
    std::string scratch_file = scratch_.of(index);
#ifdef VORIX_BATCH_CRASH_HOOK
    // Test builds only: the run of this seed crashes, as a fault in the engine would; or
    // hangs, deaf to every signal but SIGKILL; or keeps its records on a full disk.
    auto seed_named = [&task](const char* variable) {
        const char* seed = std::getenv(variable);
        return seed && std::atol(seed) == task.seeds.first;
    };
    if (seed_named("VORIX_BATCH_CRASH_SEED")) std::raise(SIGSEGV);
    if (seed_named("VORIX_BATCH_HANG_SEED")) {
        sigset_t all;
        sigfillset(&all);
        ::sigprocmask(SIG_BLOCK, &all, nullptr);
        for (;;)
            ::pause();
    }
    if (seed_named("VORIX_BATCH_FULL_SCRATCH_SEED")) scratch_file = "/dev/full";
#endif
    std::ostringstream messages;
    std::streambuf* const cerr = std::cerr.rdbuf(messages.rdbuf());
    RunOutcome o;
    const bool records = report_.on();
    // The report stream inherited from the parent is closed before anything is written.
    if (records && !ReportFile::worker_copy(network_, scratch_file))
        o.scratch_error = std::string("could not be written to the scratch directory ") +
                          scratch_.path() + ": " + std::strerror(errno);
    // A worker that made runs of another file reads this one itself.
    if (loaded_ != static_cast<long>(task.file) && !load(task.file)) ::_exit(6);
    const RunOutcome made = make_run(task);
    o.record = made.record;
    if (records) {
        network_.report.flush();
        if (!network_.report && o.scratch_error.empty()) {
            // The stream forgot why its write failed: one more byte tells.
            const int fd = ::open(scratch_file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            const bool written = fd >= 0 && ::write(fd, "\n", 1) == 1;
            const std::string reason = written ? "a write failed" : std::strerror(errno);
            if (fd >= 0) ::close(fd);
            o.scratch_error =
                "could not be written to the scratch directory " + scratch_.path() + ": " + reason;
        }
        network_.report.close();
    }
    o.labels = made.labels;
    o.messages = messages.str();
    std::cerr.rdbuf(cerr);
    return encode_outcome(o);
}

RunOutcome Runner::make_run(const Task& task) {
    RunOutcome o;
    if (task.complete) {
        o.record = run_complete(task);
    } else {
        StartPlan plan;
        plan.start = task.start;
        plan.prune = opt_.prune;
        use_start(network_, searched_, plan);
        o.record = run_chain(network_, task.model, task.seeds, max_cycles(), opt_.restart,
                             &stop_signal, &deadline_);
        o.record.greedy = static_cast<int>(task.start); // 0: the network's own start
    }
    o.labels = labels_text(network_);
    return o;
}

// The complete search over the loaded problem; a solution it finds is one the network accepts.
RunRecord Runner::run_complete(const Task& task) {
    RunRecord r;
    r.complete = 1;
    r.seed = task.seeds.first;
    CompleteSettings settings;
    settings.max_nodes = opt_.complete_nodes;
    settings.seed = task.seeds.first;
    settings.stop = &stop_signal;
    settings.give_up = [this] { return deadline_.passed(); };
    static const LabelSet every;
    const LabelSet& possible = opt_.prune ? searched_->possible() : every;
    CompleteSearch search(searched_->index(), possible, settings);
    const auto start = std::chrono::steady_clock::now();
    const CompleteOutcome outcome = search.solve();
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.nodes = search.stats().nodes;
    if (outcome == CompleteOutcome::Solved) {
        r.solved = network_accepts(network_, search.solution()) ? 1 : 0;
        if (!r.solved)
            std::cerr << "vorix-batch: the complete search's solution of " << path(task)
                      << " breaks a node of the network; it is not reported\n";
    } else if (outcome == CompleteOutcome::Unsatisfiable) {
        r.unsatisfiable = 1;
    } else if (stop_signal) {
        r.interrupted = 1;
    } else if (deadline_.passed()) {
        r.time_limited = 1;
    }
    r.energy = network_.network_energy();
    r.violated = network_.network_violated();
    return r;
}

RunOutcome Runner::unsatisfiable(const Task& task) const {
    RunOutcome o;
    o.record.seed = task.seeds.first;
    o.record.unsatisfiable = 1;
    return o;
}

// The records of a run that a worker made, to join the report (the worker's file, when the
// report is on).
std::string Runner::keep_records(const std::string& scratch_file) {
    return report_.on() ? scratch_file : std::string();
}

// A run's report records are lost: the command fails, and the report ends before them.
void Runner::lost_records(const Task& task, const std::string& why) {
    std::fprintf(stderr,
                 "vorix-batch: the report records of the run of %s %s; the report ends before "
                 "them\n",
                 run_name(task, task.seeds.first).c_str(), why.c_str());
    report_.cut(network_, why);
    out_.status = 2;
}

bool Runner::read_in_workers(std::size_t file) const {
    struct stat status;
    return ::stat(opt_.files[file], &status) == 0 && S_ISREG(status.st_mode) &&
           status.st_size <= READ_IN_WORKER_UP_TO;
}

bool Runner::give(WorkerPool& pool, std::size_t index, std::chrono::milliseconds own_core) {
    if (report_.on()) scratch_.will_make(index);
    network_.report.flush(); // else a new worker would write the buffer out again
    std::fflush(stdout);
    if (pool.give(index, own_core)) return true;
    std::fprintf(stderr, "vorix-batch: cannot start a worker process: %s\n", std::strerror(errno));
    return false;
}

// Decodes a worker's result; a worker that died is reported here, and false returned. In an
// experiment its run keeps a row (crashed), so that no run vanishes from CSV and summary.
bool Runner::finished(const WorkerPool::Finished& f, const Task& task, RunOutcome& o) {
    if (f.complete && decode_outcome(f.bytes, o)) return true;
    const char* label = signal_label(f.signal);
    const std::string name = run_name(task, task.seeds.first);
    if (f.killed) {
        std::fprintf(stderr,
                     "vorix-batch: the run of %s did not end within %lld s of %s (its worker "
                     "was stopped or stuck); it was killed\n",
                     name.c_str(), static_cast<long long>(WindDown::GRACE.count()),
                     stop_signal ? stop_signal_name() : "the time limit");
        if (stop_signal) return false; // the stop is said where the work ended
    } else {
        const std::string how =
            label      ? label
            : f.signal ? "signal " + std::to_string(f.signal)
                       : "exit status " + std::to_string(f.exit_status) + " before its result";
        std::fprintf(stderr, "vorix-batch: the run of %s ended with %s%s; the other runs go on\n",
                     name.c_str(), how.c_str(),
                     f.signal ? (std::string(" (") + strsignal(f.signal) + ")").c_str() : "");
    }
    if (!opt_.quiet) {
        if (opt_.experiment)
            std::printf("file=%s model=%s seed=%ld ", path(task), model_name(task.model),
                        task.seeds.first);
        else if (opt_.name_files)
            std::printf("file=%s ", path(task));
        std::printf("crashed=%s\n", f.killed ? "killed" : label ? label : "yes");
    }
    if (opt_.experiment && !opt_.race) {
        RunRecord r;
        r.file = path(task);
        r.model = task.model;
        r.seed = task.seeds.first;
        r.index = task.index;
        r.crashed = 1;
        out_.runs.push_back(r);
    }
    if (out_.status == 0) out_.status = 1;
    return false;
}

void Runner::run_on_workers(const std::vector<Task>& tasks) {
    WorkerPool pool(opt_.workers(), work_function());
    Progress progress(tasks.size(), opt_.experiment);
    std::map<std::size_t, WorkerPool::Finished> done;
    std::vector<bool> unread(tasks.size(), false);
    std::size_t next = 0, emitted = 0;
    bool stopping = false;
    WindDown wind_down;
    while (!ended_) {
        if (stop_signal && !stopping) {
            pool.signal_all(stop_signal);
            stopping = true;
        }
        const bool time_up = time_over();
        while (!stopping && !time_up && pool.has_room() && next < tasks.size()) {
            const Task& t = tasks[next];
            // Workers made from another file read a small one themselves; for a large one,
            // new workers share the parent's network.
            if (loaded_ != static_cast<long>(t.file) && !read_in_workers(t.file)) pool.retire_all();
            if (!load(t.file)) {
                for (; next < tasks.size() && tasks[next].file == t.file; ++next)
                    unread[next] = true;
                continue;
            }
            if (!start_report()) return;
            if (unsatisfiable_) { // nothing to run: its outcome is known
                WorkerPool::Finished known;
                known.task = next;
                known.complete = true;
                known.bytes = encode_outcome(unsatisfiable(t));
                done[next++] = std::move(known);
                continue;
            }
            if (!give(pool, next)) {
                out_.status = 2;
                stopping = true;
                break;
            }
            ++next;
        }
        for (; emitted < next; ++emitted) {
            if (unread[emitted]) continue;
            auto it = done.find(emitted);
            if (it == done.end()) break;
            RunOutcome o;
            const Task& t = tasks[emitted];
            if (!it->second.complete) scratch_.forget(emitted);
            if (finished(it->second, t, o)) {
                if (!emit(t, o, keep_records(scratch_.of(emitted)))) ended_ = true;
            } else if (it->second.killed && stop_signal) {
                stop_at("in the run of " + run_name(t, t.seeds.first) + ", which was killed",
                        std::string("Interrupted by ") + stop_signal_name());
                ended_ = true;
            }
            scratch_.forget(emitted);
            done.erase(it);
            progress.step();
            if (ended_) break;
        }
        if (ended_) break;
        if (emitted == next && (next == tasks.size() || stopping || time_up)) {
            if (next < tasks.size() && time_up && !stopping) out_.time_up = true;
            if (next < tasks.size() && stopping && stop_signal) stop_before(tasks[next]);
            break;
        }
        if (stopping || time_up) wind_down.step(pool);
        for (WorkerPool::Finished& f : pool.wait(20))
            done[f.task] = std::move(f);
    }
    pool.kill_all();
}

void Runner::race(const std::vector<Task>& tasks) {
    for (std::size_t first = 0; first < tasks.size() && !ended_;) {
        std::size_t end = first;
        while (end < tasks.size() && tasks[end].file == tasks[first].file)
            ++end;
        if (!may_start(tasks[first])) return;
        if (load(tasks[first].file)) {
            if (!start_report()) return;
            if (unsatisfiable_) {
                if (!emit(tasks[first], unsatisfiable(tasks[first]), {})) return;
            } else if (!race_file(first, end)) {
                return;
            }
        }
        first = end;
    }
}

// The runs first to end (of one file) race; false when the command ends here. Every model
// gets its turn: with fewer workers than models, a process per model of the seed under way
// and the cores shared in turns (a stopped run makes the same draws later).
bool Runner::race_file(std::size_t first, std::size_t end) {
    const unsigned cores = opt_.workers();
    const std::size_t members =
        opt_.models.size() * opt_.starts().size() + (opt_.complete_member() ? 1 : 0);
    const unsigned processes = static_cast<unsigned>(
        std::min<std::size_t>(end - first, std::max<std::size_t>(cores, members)));
    WorkerPool pool(processes, work_function());
    if (processes > cores) pool.set_turns(cores, RACE_TURN);
    const auto first_turn_end = std::chrono::steady_clock::now() + RACE_FIRST_TURN;
    // Seed by seed, each seed's models together: with fewer workers than runs, the first runs
    // to start are one of every model rather than several seeds of the first model.
    std::vector<std::size_t> order;
    for (std::size_t t = first; t < end; ++t)
        order.push_back(t);
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        return tasks_[a].seeds.first < tasks_[b].seeds.first;
    });
    std::size_t next = 0, winner = end;
    unsigned long made = 0;
    bool stopping = false, time_limited = false;
    RunOutcome won;
    WindDown wind_down;
    while (winner == end) {
        if (stop_signal && !stopping) {
            pool.signal_all(stop_signal);
            stopping = true;
        }
        const bool time_up = time_over();
        const bool first_turn = std::chrono::steady_clock::now() < first_turn_end;
        while (!stopping && !time_up && pool.has_room() && next < order.size() &&
               (!first_turn || pool.busy() < cores)) {
            const bool complete = tasks_[order[next]].complete;
            if (!give(pool, order[next],
                      complete ? RACE_COMPLETE_OWN_CORE : std::chrono::milliseconds{})) {
                out_.status = 2;
                stopping = true;
                break;
            }
            ++next;
        }
        if (pool.idle() && (next == order.size() || stopping || time_up)) {
            time_limited = time_limited || (time_up && next < order.size());
            break;
        }
        if (stopping || time_up) wind_down.step(pool);
        for (const WorkerPool::Finished& f : pool.wait(20)) {
            RunOutcome o;
            if (!finished(f, tasks_[f.task], o)) {
                time_limited = time_limited || (f.killed && time_up);
                continue;
            }
            if (!o.messages.empty()) std::fputs(o.messages.c_str(), stderr);
            if (o.record.interrupted) continue;
            ++made;
            time_limited = time_limited || o.record.time_limited;
            if (o.record.limit_hit && out_.status == 0) out_.status = 1;
            if ((o.record.solved || o.record.unsatisfiable) && winner == end) {
                winner = f.task;
                won = o;
            }
        }
        if (winner != end) pool.kill_all(); // the others stop at once
    }
    const char* file = path(tasks_[first]);
    if (stop_signal) {
        stop_at(std::string("in the race on ") + file,
                std::string("Interrupted by ") + stop_signal_name() + " in the race on " + file);
        return false;
    }
    if (winner != end) {
        won.messages.clear(); // written when the run ended
        if (!emit(tasks_[winner], won, keep_records(scratch_.of(winner)))) return false;
    } else if (!opt_.quiet) {
        std::printf("file=%s %ssolved=0 runs=%lu\n", file,
                    time_limited ? "stopped=time-limit " : "", made);
        if (!flushed(stdout)) {
            lost_output();
            return false;
        }
    }
    for (std::size_t t = first; t < end; ++t)
        scratch_.forget(t);
    return true;
}

} // namespace

BatchOutcome run_batch(const Options& options, ReportFile& report, const Deadline& deadline) {
    Runner runner(options, report, deadline);
    return runner.run();
}
