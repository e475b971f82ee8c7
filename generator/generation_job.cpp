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

namespace {

enum class Phase { Header, Binary, Illegal, AtMost, AtLeast, Footer, Over };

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
        if (binary_open)
            end_binary();
    }

    OutputFile file;
    Phase phase = Phase::Header;
    std::string failure; // set when a writer could not go on

    // Binary: the domain table lives from the first pair to the last
    bool binary_open = false;
    std::optional<BinaryPairWalk> walk;

    // Illegal: the current combination r[1..K] is the next one to draw for
    bool illegal_open = false;

    // Cardinality records written of the current kind, and the scratch of their choices
    int cardinality_done = 0;
    std::vector<char> taken;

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
    if (state_ != JobState::NotStarted)
        return state_ == JobState::Running;
    if (const char* refusal = check_parameters(parameters_)) {
        state_ = JobState::Refused;
        message_ = refusal;
        return false;
    }
    if (options_.window_name_limit && parameters_.filename.size() > window_filename_limit) {
        state_ = JobState::Refused;
        message_ = "File name too long (at most " + std::to_string(window_filename_limit) +
                   " characters): " + parameters_.filename;
        return false;
    }
    phases_ = std::make_unique<Phases>();
    if (!phases_->file.open(parameters_.filename)) {
        phases_.reset();
        state_ = JobState::Failed;
        message_ = "Could not open " + parameters_.filename;
        return false;
    }
    const GeneratorParameters& p = parameters_;
    Phases& ph = *phases_;
    ph.combinations_total = p.include_illegal ? illegal_combinations(p.variables) : 0;
    ph.total = 2 + ph.combinations_total;
    if (p.include_binary)
        ph.total += (p.variables - 1.0) * p.variables / 2;
    if (p.include_atmost)
        ph.total += p.atmost_count;
    if (p.include_atleast)
        ph.total += p.atleast_count;
    state_ = JobState::Running;
    return true;
}

bool GenerationJob::step(std::uint64_t budget) {
    if (state_ != JobState::Running)
        return false;
    FixedSeedGuard seed(options_.seeded, static_cast<long>(options_.seed));
    OutfileGuard writers(phases_->file.stream());
    try {
        if (!advance(budget == 0 ? 1 : budget))
            return finish();
    } catch (const std::bad_alloc&) {
        phases_->failure = "Out of memory while writing " + parameters_.filename;
    }
    if (!phases_->failure.empty()) {
        fail(phases_->failure);
        return false;
    }
    if (int error = phases_->file.write_error()) {
        fail("Could not write " + parameters_.filename + ": " + std::strerror(error));
        return false;
    }
    return true;
}

bool GenerationJob::run() {
    if (!start())
        return false;
    while (step(1u << 20)) {
    }
    return state_ == JobState::Done;
}

void GenerationJob::cancel() {
    if (state_ != JobState::Running)
        return;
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
// Work counts one per draw and one per number written, roughly.
bool GenerationJob::advance(std::uint64_t budget) {
    const GeneratorParameters& p = parameters_;
    Phases& ph = *phases_;
    std::uint64_t used = 0;
    while (used < budget) {
        switch (ph.phase) {
        case Phase::Header:
            write_header(p.variables, p.values);
            used += 2 * static_cast<std::uint64_t>(p.variables) * (p.values + 1u) + 1;
            ph.done = ph.phase_start = 1;
            ph.phase = Phase::Binary;
            break;

        case Phase::Binary: {
            if (!p.include_binary) {
                ph.phase = Phase::Illegal;
                break;
            }
            if (!ph.binary_open) {
                if (!begin_binary(p.variables, p.values,
                                  static_cast<float>(p.binary_density_fraction()),
                                  static_cast<float>(p.binary_compatible_fraction()))) {
                    ph.failure = "Fails to allocate space for " + std::to_string(p.variables);
                    return true;
                }
                ph.binary_open = true;
                ph.walk.emplace(par);
            }
            const std::uint64_t matrix = static_cast<std::uint64_t>(p.values) * p.values;
            bool more = true;
            while (more && used < budget) {
                int before = ph.walk->pairs_taken();
                more = ph.walk->step();
                used += 1 + (ph.walk->pairs_taken() != before ? matrix : 0);
                ph.done = ph.phase_start + static_cast<std::uint64_t>(ph.walk->pairs_visited());
            }
            records_.binary = static_cast<std::uint64_t>(ph.walk->pairs_taken());
            if (!more) {
                end_binary();
                ph.binary_open = false;
                ph.walk.reset();
                ph.done = ph.phase_start += static_cast<std::uint64_t>(p.variables - 1) *
                                             static_cast<std::uint64_t>(p.variables) / 2;
                ph.phase = Phase::Illegal;
            }
            break;
        }

        case Phase::Illegal: {
            if (!p.include_illegal) {
                ph.phase = Phase::AtMost;
                break;
            }
            if (!ph.illegal_open) {
                begin_illegal(p.variables, p.values, p.illegal_density_fraction(),
                              p.illegal_tightness);
                K = 3;
                first_combination();
                ph.illegal_open = true;
            }
            // The generator's inner loop: one draw per combination, records only when drawn.
            bool more = K <= NVar;
            std::uint64_t combinations = 0;
            while (more && used < budget) {
                int written = write_illegal();
                ++combinations;
                if (written > 0) {
                    records_.illegal += static_cast<std::uint64_t>(written);
                    used += static_cast<std::uint64_t>(written) * (K + 1u);
                }
                ++used;
                if (!next_combination()) {
                    ++K;
                    more = K <= NVar;
                    if (more)
                        first_combination();
                }
            }
            ph.combinations_done += combinations;
            ph.done += combinations;
            if (!more) {
                ph.illegal_open = false;
                ph.phase = Phase::AtMost;
            }
            break;
        }

        case Phase::AtMost:
        case Phase::AtLeast: {
            const bool atmost = ph.phase == Phase::AtMost;
            const bool included = atmost ? p.include_atmost : p.include_atleast;
            const int count = !included ? 0 : atmost ? p.atmost_count : p.atleast_count;
            const int arity = atmost ? p.atmost_arity : p.atleast_arity;
            const int tightness = atmost ? p.atmost_tightness : p.atleast_tightness;
            std::uint64_t& written = atmost ? records_.atmost : records_.atleast;
            while (ph.cardinality_done < count && used < budget) {
                write_at_record(atmost ? 9010 : 9020, p.variables, p.values, arity, tightness,
                                ph.taken);
                ++ph.cardinality_done;
                ++written;
                ++ph.done;
                used += 2u * static_cast<std::uint64_t>(arity) + p.variables + p.values;
            }
            if (ph.cardinality_done >= count) {
                ph.cardinality_done = 0;
                ph.phase = atmost ? Phase::AtLeast : Phase::Footer;
            }
            break;
        }

        case Phase::Footer:
            write_footer();
            ph.phase = Phase::Over;
            return false;

        case Phase::Over:
            return false;
        }
        if (!ph.failure.empty())
            return true;
    }
    return true;
}

// Puts the finished file in place.
bool GenerationJob::finish() {
    if (state_ != JobState::Running)
        return false;
    OutputFile& file = phases_->file;
    if (!file.commit()) {
        fail("Could not write " + parameters_.filename + ": " + file.error_text());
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
    } else if (state_ == JobState::Done) {
        progress.done = 1;
        progress.total = 1;
    }
    return progress;
}

std::uint64_t GenerationJob::bytes() const {
    if (state_ == JobState::Done)
        return bytes_written_;
    return phases_ ? phases_->file.bytes() : 0;
}
