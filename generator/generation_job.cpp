#include "generator/generation_job.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <new>
#include <optional>
#include <vector>

#include "generator/checks.h"
#include "generator/gen_binary.h"
#include "generator/gen_general.h"
#include "support/output_file.h"
#include "generator/work_estimate.h"

std::string default_output_name() {
    if (DIR* dir = ::opendir("CSPFiles")) {
        ::closedir(dir);
        return "CSPFiles/temp.csp";
    }
    return "temp.csp";
}

std::string window_filename_refusal(const std::string& filename) {
    if (filename.size() <= window_filename_limit) return "";
    return "File name too long (at most " + std::to_string(window_filename_limit) +
           " characters): " + filename;
}

namespace {

enum class Phase { Header, Binary, Illegal, AtMost, AtLeast, Footer, Over };
constexpr int phase_count = static_cast<int>(Phase::Over);

// Work done in a slice against its budget: about one unit per draw and per number written.
struct Work {
    std::uint64_t used;
    std::uint64_t budget;
    bool left() const { return used < budget; }
};

// Units of a cardinality record: a few hundred numbers at most (the arity is below 200), and
// choices that cost arity^2 steps.
std::uint64_t cardinality_record_units(int arity) {
    const auto a = static_cast<std::uint64_t>(arity);
    return 4 + 2 * a * (1 + a);
}

// The illegal generator's work, weighed per combination: its draw, and the lines of its
// records times the chance that it receives any. A taken combination of size k writes
// tightness x (k + 1) lines.
class IllegalWork {
  public:
    IllegalWork(int variables, double density, int tightness)
        : variables_(variables), records_per_combination_(density * tightness),
          tightness_(tightness) {}

    double weight(int k) const { return 1 + records_per_combination_ * (k + 1); }
    double lines(int k) const { return static_cast<double>(tightness_) * (k + 1); }

    // Combinations of size k, for k from 3 on, in turn (C(n, k), in floating point).
    double first_size() const {
        const double n = variables_;
        return n * (n - 1) * (n - 2) / 6;
    }
    double next_size(double of_size, int k) const { return of_size * (variables_ - k) / (k + 1); }

    double total() const {
        double sum = 0;
        double of_size = first_size();
        for (int k = 3; k <= variables_; ++k) {
            sum += of_size * weight(k);
            of_size = next_size(of_size, k);
        }
        return sum;
    }

  private:
    int variables_;
    double records_per_combination_; // expected records of one combination
    int tightness_;
};

} // namespace

struct GenerationJob::Phases {
    explicit Phases(const GeneratorParameters& p)
        : illegal_work(p.variables, p.illegal_density_fraction(), p.illegal_tightness) {}

    // One slice of each writer; each moves `phase` on when its part of the file is written
    void write_header(const GeneratorParameters& p, Work& work);
    void write_binary(const GeneratorParameters& p, RecordCounts& records, Work& work);
    void write_illegal(const GeneratorParameters& p, RecordCounts& records, Work& work);
    void write_cardinality(const GeneratorParameters& p, RecordCounts& records, Work& work);
    void enter(Phase next);

    // Progress
    void plan_work(const GeneratorParameters& p);
    double work_done() const;
    double illegal_done() const;

    OutputFile file;
    std::optional<GeneratorState> writers; // the writers' state, on `file` once it is open
    Phase phase = Phase::Header;
    std::string failure; // set when a writer could not go on

    // Header: written in slices too (199 x 2^31 numbers at most)
    std::optional<HeaderCursor> header;

    // Binary: the domain table lives from the first pair to the last
    bool binary_open = false;
    std::optional<BinaryPairWalk> walk;

    // Illegal: the current combination r[1..K] is the next one to draw for, unless its records
    // are being written
    bool illegal_open = false;
    std::optional<IllegalRecordsCursor> illegal_records;
    IllegalWork illegal_work;
    double illegal_sizes_done = 0;          // work of the sizes below K
    double combinations_of_size = 0;        // combinations of size K
    std::uint64_t combinations_in_size = 0; // of them visited

    // Cardinality records written of the current kind, and the scratch of their choices
    int cardinality_done = 0;
    std::vector<int> taken;

    // Progress, in units of work, inside the pieces of the file too: the phases' work, that of
    // those before the current one, and the units the current one has used
    double phase_work[phase_count] = {};
    double total = 0;
    double phase_start = 0;
    std::uint64_t phase_used = 0;
    std::uint64_t combinations_done = 0;
    double combinations_total = 0;
};

GenerationJob::GenerationJob(GeneratorParameters parameters, GenerationOptions options)
    : parameters_(std::move(parameters)), options_(options) {}

GenerationJob::~GenerationJob() = default;

bool GenerationJob::start() {
    if (state_ != JobState::NotStarted) return state_ == JobState::Running;
    if (const char* refusal = check_parameters(parameters_)) {
        state_ = JobState::Refused;
        message_ = refusal;
        return false;
    }
    if (options_.window_name_limit) {
        message_ = window_filename_refusal(parameters_.filename);
        if (!message_.empty()) {
            state_ = JobState::Refused;
            return false;
        }
    }
    phases_ = std::make_unique<Phases>(parameters_);
    if (!phases_->file.open(parameters_.filename)) {
        reason_ = phases_->file.error_text();
        phases_.reset();
        state_ = JobState::Failed;
        message_ = "Could not open " + parameters_.filename;
        return false;
    }
    const SeedClock seeds =
        options_.seeded ? SeedClock::fixed(static_cast<long>(options_.seed)) : SeedClock();
    phases_->writers.emplace(phases_->file.stream(), seeds);
    phases_->plan_work(parameters_);
    state_ = JobState::Running;
    return true;
}

bool GenerationJob::step(std::uint64_t budget) {
    if (state_ != JobState::Running) return false;
    try {
        if (!advance(budget == 0 ? 1 : budget)) return finish();
    } catch (const std::bad_alloc&) {
        phases_->failure = "Out of memory while writing " + parameters_.filename;
    }
    if (!phases_->failure.empty()) {
        fail(phases_->failure);
        return false;
    }
    if (int error = phases_->file.write_error()) {
        reason_ = std::strerror(error);
        fail("Could not write " + parameters_.filename + ": " + reason_);
        return false;
    }
    return true;
}

bool GenerationJob::run() {
    if (!start()) return false;
    while (step(1u << 20)) {
    }
    return state_ == JobState::Done;
}

void GenerationJob::cancel() {
    if (state_ != JobState::Running) return;
    phases_.reset();
    state_ = JobState::Cancelled;
    message_ = "Generation stopped: " + parameters_.filename + " was not written";
}

void GenerationJob::fail(std::string text) {
    phases_.reset();
    state_ = JobState::Failed;
    message_ = std::move(text);
}

// Runs the writers from where the last slice stopped; false once the end record is written.
bool GenerationJob::advance(std::uint64_t budget) {
    Phases& ph = *phases_;
    Work work{0, budget};
    while (work.left() && ph.failure.empty()) {
        const Phase phase = ph.phase;
        const std::uint64_t used_before = work.used;
        switch (ph.phase) {
        case Phase::Header:
            ph.write_header(parameters_, work);
            break;
        case Phase::Binary:
            ph.write_binary(parameters_, records_, work);
            break;
        case Phase::Illegal:
            ph.write_illegal(parameters_, records_, work);
            break;
        case Phase::AtMost:
        case Phase::AtLeast:
            ph.write_cardinality(parameters_, records_, work);
            break;
        case Phase::Footer:
            write_footer(*ph.writers);
            ph.enter(Phase::Over);
            return false;
        case Phase::Over:
            return false;
        }
        if (ph.phase == phase) ph.phase_used += work.used - used_before;
    }
    return true;
}

// The work of each phase, in the units the writers count: exact, but for the illegal records,
// whose number is drawn (see IllegalWork).
void GenerationJob::Phases::plan_work(const GeneratorParameters& p) {
    phase_work[static_cast<int>(Phase::Header)] = HeaderCursor::units(p.variables, p.values);
    if (p.include_binary) {
        const PARAMETERS binary{p.variables, p.values,
                                static_cast<float>(p.binary_density_fraction()),
                                static_cast<float>(p.binary_compatible_fraction())};
        const double pairs = (p.variables - 1.0) * p.variables / 2;
        const double matrices = BinaryPairWalk(binary).pairs_wanted();
        const double entries = static_cast<double>(p.values) * p.values;
        phase_work[static_cast<int>(Phase::Binary)] = pairs + matrices * entries;
    }
    if (p.include_illegal) {
        phase_work[static_cast<int>(Phase::Illegal)] = illegal_work.total();
        combinations_total = illegal_combinations(p.variables);
    }
    if (p.include_atmost)
        phase_work[static_cast<int>(Phase::AtMost)] =
            p.atmost_count * static_cast<double>(cardinality_record_units(p.atmost_arity));
    if (p.include_atleast)
        phase_work[static_cast<int>(Phase::AtLeast)] =
            p.atleast_count * static_cast<double>(cardinality_record_units(p.atleast_arity));
    phase_work[static_cast<int>(Phase::Footer)] = 1;
    total = 0;
    for (double w : phase_work)
        total += w;
}

void GenerationJob::Phases::enter(Phase next) {
    phase_start += phase_work[static_cast<int>(phase)];
    phase_used = 0;
    phase = next;
}

double GenerationJob::Phases::work_done() const {
    if (phase == Phase::Over) return total;
    const double within =
        phase == Phase::Illegal ? illegal_done() : static_cast<double>(phase_used);
    return phase_start + std::min(within, phase_work[static_cast<int>(phase)]);
}

// The sizes below K, the combinations of size K visited, and the share of the records of the
// current one that are written.
double GenerationJob::Phases::illegal_done() const {
    if (!illegal_open) return 0;
    const int K = writers->K;
    double done =
        illegal_sizes_done + static_cast<double>(combinations_in_size) * illegal_work.weight(K);
    if (illegal_records)
        done += illegal_work.weight(K) * static_cast<double>(illegal_records->lines_written(K)) /
                illegal_work.lines(K);
    return done;
}

void GenerationJob::Phases::write_header(const GeneratorParameters& p, Work& work) {
    if (!header) header.emplace(p.variables, p.values);
    if (!header->write(*writers, work.used, work.budget)) return;
    header.reset();
    enter(Phase::Binary);
}

void GenerationJob::Phases::write_binary(const GeneratorParameters& p, RecordCounts& records,
                                         Work& work) {
    if (!p.include_binary) {
        enter(Phase::Illegal);
        return;
    }
    GeneratorState& state = *writers;
    if (!binary_open) {
        if (!begin_binary(state, p.variables, p.values,
                          static_cast<float>(p.binary_density_fraction()),
                          static_cast<float>(p.binary_compatible_fraction()))) {
            failure = "Fails to allocate space for " + std::to_string(p.variables);
            return;
        }
        binary_open = true;
        walk.emplace(state.par);
    }
    const bool more = walk->write(state, work.used, work.budget);
    records.binary = static_cast<std::uint64_t>(walk->pairs_taken());
    if (!more) {
        end_binary(state);
        binary_open = false;
        walk.reset();
        // The walk may end early, once it has all its pairs; the rest count as done.
        enter(Phase::Illegal);
    }
}

void GenerationJob::Phases::write_illegal(const GeneratorParameters& p, RecordCounts& records,
                                          Work& work) {
    if (!p.include_illegal) {
        enter(Phase::AtMost);
        return;
    }
    GeneratorState& state = *writers;
    if (!illegal_open) {
        begin_illegal(state, p.variables, p.values, p.illegal_density_fraction(),
                      p.illegal_tightness);
        state.K = 3;
        first_combination(state);
        combinations_of_size = illegal_work.first_size();
        illegal_open = true;
    }
    // The generator's inner loop: one draw per combination, records only when drawn. A
    // combination counts as visited once its records are written.
    bool more = state.K <= state.NVar;
    std::uint64_t visited = 0;
    std::uint64_t in_size = combinations_in_size; // kept in a register through the loop
    while (more && work.left()) {
        if (!illegal_records) {
            ++work.used;
            if (draw_illegal(state)) illegal_records.emplace();
        }
        if (illegal_records) {
            if (!illegal_records->write(state, work.used, work.budget)) break;
            illegal_records.reset();
            if (state.Tightness > 0) records.illegal += static_cast<std::uint64_t>(state.Tightness);
        }
        ++visited;
        ++in_size;
        if (!next_combination(state)) {
            illegal_sizes_done += combinations_of_size * illegal_work.weight(state.K);
            combinations_of_size = illegal_work.next_size(combinations_of_size, state.K);
            in_size = 0;
            ++state.K;
            more = state.K <= state.NVar;
            if (more) first_combination(state);
        }
    }
    combinations_done += visited;
    combinations_in_size = in_size;
    if (!more) {
        illegal_open = false;
        enter(Phase::AtMost);
    }
}

void GenerationJob::Phases::write_cardinality(const GeneratorParameters& p, RecordCounts& records,
                                              Work& work) {
    const bool atmost = phase == Phase::AtMost;
    const bool included = atmost ? p.include_atmost : p.include_atleast;
    const int count = !included ? 0 : atmost ? p.atmost_count : p.atleast_count;
    const int arity = atmost ? p.atmost_arity : p.atleast_arity;
    const int tightness = atmost ? p.atmost_tightness : p.atleast_tightness;
    std::uint64_t& written = atmost ? records.atmost : records.atleast;
    const std::uint64_t record_units = cardinality_record_units(arity);
    while (cardinality_done < count && work.left()) {
        write_at_record(*writers, atmost ? 9010 : 9020, p.variables, p.values, arity, tightness,
                        taken);
        ++cardinality_done;
        ++written;
        work.used += record_units;
    }
    if (cardinality_done >= count) {
        cardinality_done = 0;
        enter(atmost ? Phase::AtLeast : Phase::Footer);
    }
}

// Puts the finished file in place.
bool GenerationJob::finish() {
    if (state_ != JobState::Running) return false;
    OutputFile& file = phases_->file;
    if (!file.commit()) {
        reason_ = file.error_text();
        fail("Could not write " + parameters_.filename + ": " + reason_);
        return false;
    }
    bytes_written_ = file.bytes();
    state_ = JobState::Done;
    message_ = "CSP file generated successfully";
    return false;
}

GenerationProgress GenerationJob::progress() const {
    GenerationProgress progress;
    if (phases_) {
        progress.done = phases_->work_done();
        progress.total = phases_->total;
        progress.combinations_done = phases_->combinations_done;
        progress.combinations_total = phases_->combinations_total;
    }
    return progress;
}

double GenerationProgress::share() const {
    if (!(total > 0)) return 0;
    const double share = done / total;
    return share < 0 ? 0 : share > 1 ? 1 : share;
}

std::uint64_t GenerationJob::bytes() const {
    if (state_ == JobState::Done) return bytes_written_;
    return phases_ ? phases_->file.bytes() : 0;
}
