#include "generator/generation_job.h"

#include <cstring>
#include <dirent.h>
#include <new>
#include <optional>
#include <vector>

#include "generator/checks.h"
#include "generator/gen_binary.h"
#include "generator/gen_general.h"
#include "generator/output_file.h"
#include "generator/seed_clock.h"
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

// Work done in a slice against its budget: about one unit per draw and per number written.
struct Work {
    std::uint64_t used;
    std::uint64_t budget;
    bool left() const { return used < budget; }
};

// Points the writers at the job's stream for the length of one slice.
class OutfileGuard {
  public:
    explicit OutfileGuard(std::ostream& stream) : saved_(outfile) { outfile = &stream; }
    ~OutfileGuard() { outfile = saved_; }
    OutfileGuard(const OutfileGuard&) = delete;
    OutfileGuard& operator=(const OutfileGuard&) = delete;

  private:
    std::ostream* saved_;
};

} // namespace

struct GenerationJob::Phases {
    ~Phases() {
        if (binary_open) end_binary();
    }

    // One slice of each writer; each moves `phase` on when its part of the file is written
    void write_header(const GeneratorParameters& p, Work& work);
    void write_binary(const GeneratorParameters& p, RecordCounts& records, Work& work);
    void write_illegal(const GeneratorParameters& p, RecordCounts& records, Work& work);
    void write_cardinality(const GeneratorParameters& p, RecordCounts& records, Work& work);

    OutputFile file;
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

    // Cardinality records written of the current kind, and the scratch of their choices
    int cardinality_done = 0;
    std::vector<int> taken;

    // Progress, in units: the header, each pair of variables, each combination, each
    // cardinality record, and the end
    std::uint64_t done = 0;
    double total = 0;
    std::uint64_t phase_start = 0;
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
    phases_ = std::make_unique<Phases>();
    if (!phases_->file.open(parameters_.filename)) {
        reason_ = phases_->file.error_text();
        phases_.reset();
        state_ = JobState::Failed;
        message_ = "Could not open " + parameters_.filename;
        return false;
    }
    const GeneratorParameters& p = parameters_;
    Phases& ph = *phases_;
    ph.combinations_total = p.include_illegal ? illegal_combinations(p.variables) : 0;
    ph.total = 2 + ph.combinations_total;
    if (p.include_binary) ph.total += (p.variables - 1.0) * p.variables / 2;
    if (p.include_atmost) ph.total += p.atmost_count;
    if (p.include_atleast) ph.total += p.atleast_count;
    state_ = JobState::Running;
    return true;
}

bool GenerationJob::step(std::uint64_t budget) {
    if (state_ != JobState::Running) return false;
    FixedSeedGuard seed(options_.seeded, static_cast<long>(options_.seed));
    OutfileGuard writers(phases_->file.stream());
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
            write_footer();
            ph.phase = Phase::Over;
            return false;
        case Phase::Over:
            return false;
        }
    }
    return true;
}

void GenerationJob::Phases::write_header(const GeneratorParameters& p, Work& work) {
    if (!header) header.emplace(p.variables, p.values);
    if (!header->write(work.used, work.budget)) return;
    header.reset();
    done = phase_start = 1;
    phase = Phase::Binary;
}

void GenerationJob::Phases::write_binary(const GeneratorParameters& p, RecordCounts& records,
                                         Work& work) {
    if (!p.include_binary) {
        phase = Phase::Illegal;
        return;
    }
    if (!binary_open) {
        if (!begin_binary(p.variables, p.values, static_cast<float>(p.binary_density_fraction()),
                          static_cast<float>(p.binary_compatible_fraction()))) {
            failure = "Fails to allocate space for " + std::to_string(p.variables);
            return;
        }
        binary_open = true;
        walk.emplace(par);
    }
    const bool more = walk->write(work.used, work.budget);
    done = phase_start + static_cast<std::uint64_t>(walk->pairs_visited());
    records.binary = static_cast<std::uint64_t>(walk->pairs_taken());
    if (!more) {
        end_binary();
        binary_open = false;
        walk.reset();
        // The walk may end early, once it has all its pairs; the rest count as done.
        done = phase_start += static_cast<std::uint64_t>(p.variables - 1) *
                              static_cast<std::uint64_t>(p.variables) / 2;
        phase = Phase::Illegal;
    }
}

void GenerationJob::Phases::write_illegal(const GeneratorParameters& p, RecordCounts& records,
                                          Work& work) {
    if (!p.include_illegal) {
        phase = Phase::AtMost;
        return;
    }
    if (!illegal_open) {
        begin_illegal(p.variables, p.values, p.illegal_density_fraction(), p.illegal_tightness);
        K = 3;
        first_combination();
        illegal_open = true;
    }
    // The generator's inner loop: one draw per combination, records only when drawn. A
    // combination counts as visited once its records are written.
    bool more = K <= NVar;
    std::uint64_t visited = 0;
    while (more && work.left()) {
        if (!illegal_records) {
            ++work.used;
            if (draw_illegal()) illegal_records.emplace();
        }
        if (illegal_records) {
            if (!illegal_records->write(work.used, work.budget)) break;
            illegal_records.reset();
            if (Tightness > 0) records.illegal += static_cast<std::uint64_t>(Tightness);
        }
        ++visited;
        if (!next_combination()) {
            ++K;
            more = K <= NVar;
            if (more) first_combination();
        }
    }
    combinations_done += visited;
    done += visited;
    if (!more) {
        illegal_open = false;
        phase = Phase::AtMost;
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
    // A record is a few hundred numbers at most (the arity is below 200); its choices cost
    // arity^2 steps.
    const std::uint64_t record_units =
        4 + 2u * static_cast<std::uint64_t>(arity) * (1 + static_cast<std::uint64_t>(arity));
    while (cardinality_done < count && work.left()) {
        write_at_record(atmost ? 9010 : 9020, p.variables, p.values, arity, tightness, taken);
        ++cardinality_done;
        ++written;
        ++done;
        work.used += record_units;
    }
    if (cardinality_done >= count) {
        cardinality_done = 0;
        phase = atmost ? Phase::AtLeast : Phase::Footer;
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
    ++phases_->done;
    phases_->phase = Phase::Over;
    state_ = JobState::Done;
    message_ = "CSP file generated successfully";
    return false;
}

GenerationProgress GenerationJob::progress() const {
    GenerationProgress progress;
    if (phases_) {
        progress.done = phases_->done;
        progress.total = phases_->total;
        progress.combinations_done = phases_->combinations_done;
        progress.combinations_total = phases_->combinations_total;
    }
    return progress;
}

std::uint64_t GenerationJob::bytes() const {
    if (state_ == JobState::Done) return bytes_written_;
    return phases_ ? phases_->file.bytes() : 0;
}
