// cspconv: converts problems between the CSP files of vorix and the formats people exchange
// (DIMACS graph colouring, XCSP3, MiniZinc), and reads solutions back in original names.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/output_file.h"
#include "tools/convert_col.h"
#include "tools/convert_mzn.h"
#include "xcsp3/convert_xcsp3.h"
#include "support/csp_problem.h"
#include "batch/tool_support.h"
#include "support/variable_map.h"
#include "engine/solver_limits.h"
#include "vorix_version.h"

namespace {

const char* const USAGE =
    "usage: cspconv --from col --colours K IN.col -o OUT.csp\n"
    "       cspconv --from xcsp3 IN.xml -o OUT.csp\n"
    "       cspconv --to mzn IN.csp [-o OUT.mzn] [--solution \"LABELS\"]\n"
    "       cspconv --map-back OUT.csp.map --labels \"LABELS\" [--instantiation]\n"
    "       cspconv --help | --version\n"
    "Converting to a CSP file also writes OUT.csp.map: per variable its index, its original\n"
    "name and its original values, so that --map-back can print a solution's labels\n"
    "(\"1 0 3 2\", as vorix-batch prints them) as original names and values; with\n"
    "--instantiation as an XCSP3 <instantiation>. Variables the converter made are marked\n"
    "\"(aux_N)\" in the map and left out there.\n"
    "--to mzn writes a MiniZinc model of a CSP file; with --solution the labels are fixed,\n"
    "so another solver can check them.\n"
    "The output files are written beside their targets and renamed into place only when\n"
    "complete (OUT.csp and OUT.csp.map together). A conversion that would need more than\n"
    "1 GiB of memory is refused before it is built, as are XCSP3 <block>s and <group>s nested\n"
    "over 32 deep or expanding to over a million constraints.\n"
    "Exit status: 0 converted, 1 input refused (or out of memory), 2 usage error or\n"
    "unwritable output.\n";

// Zero colours means that --colours was not given, as the parser refuses 0 as a value. A separate
// flag records --solution, so that an empty string still goes through parse_solution instead of
// passing for no solution.
struct Options {
    std::string from, to, input, output, solution, map_back, labels;
    unsigned long colours = 0;
    bool has_solution = false;
    bool instantiation = false; // --map-back writes an XCSP3 <instantiation>
};

// Returns the exit status so that a caller can report and leave in one statement. Status 2 is for
// the command line and for outputs, status 1 (refuse) for the input.
int usage_error(const std::string& what) {
    std::fprintf(stderr, "cspconv: %s\n%s", what.c_str(), USAGE);
    return 2;
}

int refuse(const std::string& why) {
    std::fprintf(stderr, "cspconv: %s\n", why.c_str());
    return 1;
}

// Returns -1 when the options are good, else the exit status.
int parse_options(int argc, char** argv, Options& opt) {
    // Kept apart from the text, so that --labels "" counts as given.
    bool have_labels = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (arg == "--version") return print_version("cspconv");
        // A lone "-" is not an input here: it starts with '-', so it goes on to the options.
        if (arg.empty() || arg[0] != '-') {
            if (!opt.input.empty()) return usage_error("more than one input file");
            opt.input = arg;
            continue;
        }
        // A switch has to be handled above the next test, which takes the following argument as
        // the option's value.
        if (arg == "--instantiation") {
            opt.instantiation = true;
            continue;
        }
        if (i + 1 >= argc) return usage_error(arg + " needs a value");
        // The value is taken whatever it looks like, even with a leading '-', and the extra step
        // of i keeps the loop from reading it again as an option.
        const std::string value = argv[++i];
        if (arg == "--from") {
            opt.from = value;
        } else if (arg == "--to") {
            opt.to = value;
        } else if (arg == "-o" || arg == "--output") {
            opt.output = value;
        } else if (arg == "--colours" || arg == "--colors") {
            // strtoul alone would let too much through: it stops quietly at the x of "3x" (caught
            // by *end), wraps a negative number round to a large one (caught by the '-' test) and
            // reports overflow only in errno, which must therefore be cleared first. An empty
            // string would read as 0.
            char* end = nullptr;
            errno = 0;
            opt.colours = std::strtoul(value.c_str(), &end, 10);
            if (errno || *end || value.empty() || value[0] == '-' || opt.colours == 0 ||
                opt.colours > 65536)
                return usage_error("--colours needs a number from 1 to 65536, not " + value);
        } else if (arg == "--solution") {
            opt.solution = value;
            opt.has_solution = true;
        } else if (arg == "--map-back") {
            opt.map_back = value;
        } else if (arg == "--labels") {
            opt.labels = value;
            have_labels = true;
        } else {
            return usage_error("unknown option " + arg);
        }
    }
    // Each test adds 0 or 1, so the sum is the number of modes chosen; a mode given an empty value
    // counts as not chosen.
    const int modes = !opt.from.empty() + !opt.to.empty() + !opt.map_back.empty();
    if (modes != 1) return usage_error("give exactly one of --from, --to and --map-back");
    if (!opt.map_back.empty() && !have_labels) return usage_error("--map-back needs --labels");
    if (opt.instantiation && opt.map_back.empty())
        return usage_error("--instantiation goes with --map-back");
    // --map-back names its own file to read, so only the other two modes need an input.
    if (opt.map_back.empty() && opt.input.empty()) return usage_error("no input file given");
    if (!opt.from.empty()) {
        if (opt.from != "col" && opt.from != "xcsp3")
            return usage_error("--from knows col and xcsp3, not " + opt.from);
        if (opt.output.empty()) return usage_error("--from needs -o OUT.csp");
        if (opt.from == "col" && !opt.colours) return usage_error("--from col needs --colours K");
    }
    if (!opt.to.empty() && opt.to != "mzn") return usage_error("--to knows mzn, not " + opt.to);
    // Not 0, because --help and --version return that when the program should end successfully.
    return -1;
}

// On failure the text is left alone and the callers take the reason from errno, so nothing that
// could change errno may come between.
bool read_whole(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

// An output file that is not an input; false after saying why.
bool is_not_input(const Options& opt, const std::string& output) {
    // The results of identify are compared, not the spelling of the paths. Callers must ask before
    // they open the output.
    if (opt.input.empty() || !(identify(output) == identify(opt.input))) return true;
    std::fprintf(stderr, "cspconv: %s is the input file %s; it was left as it is\n", output.c_str(),
                 opt.input.c_str());
    return false;
}

// The signals are caught before the file is opened, so that no temporary file exists while a
// signal would still end the program outright. On failure the message is already printed, and the
// caller only has to return 2.
bool open_output(const std::string& path, OutputFile& out) {
    catch_stop_signals();
    if (out.open(path)) return true;
    std::fprintf(stderr, "cspconv: cannot write %s: %s\n", path.c_str(), out.error_text().c_str());
    return false;
}

// Completes the temporary file without putting it in place; that is left to install or
// install_together, so a pair can be completed before either file is renamed.
bool finish_output(const std::string& path, OutputFile& out) {
    if (out.finish()) return true;
    std::fprintf(stderr, "cspconv: cannot write %s: %s\n", path.c_str(), out.error_text().c_str());
    return false;
}

// The largest domain of a problem.
unsigned long long largest_domain(const CspProblem& p) {
    // Stays 0 for a problem without variables.
    unsigned long long largest = 0;
    for (const auto size : p.domains)
        largest = std::max<unsigned long long>(largest, size);
    return largest;
}

// A path that names a regular file or nothing yet: an output with a map beside it.
bool is_regular_or_new(const std::string& path) {
    // Any failure of stat counts as "nothing yet", so a path that cannot be reached is left for
    // open_output to report. stat follows symbolic links, so a link to a regular file counts as
    // regular.
    struct stat status;
    return ::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode);
}

// Once outputs are open, SIGINT, SIGTERM and SIGHUP are caught so that their temporary files
// go with them (the OutputFiles abandon them); before that a signal simply ends the program,
// as nothing is written yet. True, after saying so, when one came.
bool stopped(const std::string& output) {
    // Nothing is interrupted by the signal itself: the writers ask here between steps, and on true
    // return stop_status(), which destroys their OutputFiles on the way out.
    if (!stop_signal) return false;
    std::fprintf(stderr, "cspconv: interrupted by %s; %s was left as it was\n", stop_signal_name(),
                 output.c_str());
    return true;
}

// The CSP file and its map, each through a temporary file; both are renamed into place only
// when both are complete, so a failure leaves the old pair (or nothing) as it was.
int write_conversion(const Options& opt, const CspProblem& p, const VariableMap& map,
                     const std::vector<std::string>& notes) {
    // The notes come first, so they are shown even when the problem is then refused.
    for (const std::string& note : notes)
        std::fprintf(stderr, "cspconv: %s: %s\n", opt.input.c_str(), note.c_str());
    // An empty string means that the sizes are accepted. Asking before any output is opened is
    // what makes "nothing written" true.
    const std::string too_large = solver_limits::refusal(p.domains.size(), largest_domain(p));
    if (!too_large.empty())
        return refuse(opt.input + ": the problem has " + too_large + "; nothing written");
    if (!is_not_input(opt, opt.output)) return 2;
    if (!is_regular_or_new(opt.output)) {
        // /dev/null, /dev/stdout, a pipe: the problem goes there, a map beside it has no place
        OutputFile csp;
        if (!open_output(opt.output, csp)) return 2;
        write_csp(csp.stream(), p);
        if (stopped(opt.output)) return stop_status();
        if (!finish_output(opt.output, csp) || !csp.install()) return 2;
        std::fprintf(stderr,
                     "cspconv: wrote %s (%zu variables); no map, as it is no regular file\n",
                     opt.output.c_str(), p.domains.size());
        return 0;
    }
    const std::string map_path = opt.output + ".map";
    // The map's name is derived, so it can hit the input even when the output does not: input
    // a.csp.map with -o a.csp would overwrite what was just read.
    if (!is_not_input(opt, map_path)) return 2;
    OutputFile csp, mapping;
    // Both files are opened before either is written, so an unwritable map is found before the
    // work of writing the problem.
    if (!open_output(opt.output, csp) || !open_output(map_path, mapping)) return 2;
    write_csp(csp.stream(), p);
    write_map(mapping.stream(), map);
    if (stopped(opt.output)) return stop_status();
    if (!finish_output(opt.output, csp) || !finish_output(map_path, mapping)) return 2;
    // Asked again because finishing takes time too; this is the last point at which a signal still
    // leaves the old pair in place.
    if (stopped(opt.output)) return stop_status();
    // The message takes its reason from whichever file has one, the CSP file first.
    if (!install_together(csp, mapping)) {
        std::fprintf(stderr, "cspconv: cannot put %s and %s in place: %s\n", opt.output.c_str(),
                     map_path.c_str(),
                     (!csp.error_text().empty() ? csp : mapping).error_text().c_str());
        return 2;
    }
    std::fprintf(stderr, "cspconv: wrote %s (%zu variables) and %s.map\n", opt.output.c_str(),
                 p.domains.size(), opt.output.c_str());
    return 0;
}

int written_to_stdout() {
    // Standard output is buffered, so a full disk may show only at the flush. An earlier failed
    // write stays in the stream's state and makes this test fail as well, so one check covers the
    // whole text. EIO stands in when errno holds no reason.
    if (std::cout.flush()) return 0;
    std::fprintf(stderr, "cspconv: could not write to standard output: %s\n",
                 std::strerror(errno ? errno : EIO));
    return 2;
}

int from_col(const Options& opt) {
    std::ifstream in(opt.input);
    if (!in) return refuse("cannot open " + opt.input + ": " + std::strerror(errno));
    ColConversion c;
    std::string error;
    // The cast loses nothing, as the parser holds the number of colours to 65536.
    if (!convert_col(in, opt.input, static_cast<unsigned>(opt.colours), c, error))
        return refuse(error);
    return write_conversion(opt, c.problem, c.map, c.notes);
}

int from_xcsp3(const Options& opt) {
    // The converter takes the document as one string, unlike convert_col, which reads its stream
    // line by line.
    std::string xml, error;
    if (!read_whole(opt.input, xml))
        return refuse("cannot open " + opt.input + ": " + std::strerror(errno));
    Xcsp3Conversion c;
    if (!convert_xcsp3(xml, opt.input, c, error)) return refuse(error);
    return write_conversion(opt, c.problem, c.map, c.notes);
}

int to_minizinc(const Options& opt) {
    std::ifstream in(opt.input);
    if (!in) return refuse("cannot open " + opt.input + ": " + std::strerror(errno));
    CspProblem p;
    std::string error;
    if (!read_csp_text(in, opt.input, p, error)) return refuse(error);
    std::vector<unsigned> solution;
    // The labels are checked against the problem just read, and before any output is opened, so a
    // wrong solution leaves an existing model file untouched.
    if (opt.has_solution && !parse_solution(opt.solution, p, solution, error))
        return refuse("--solution: " + error);
    // Without -o the model goes straight to standard output, with no temporary file and no signals
    // to catch.
    if (opt.output.empty()) {
        write_minizinc(std::cout, p, opt.input, opt.has_solution ? &solution : nullptr);
        return written_to_stdout();
    }
    if (!is_not_input(opt, opt.output)) return 2;
    OutputFile model;
    if (!open_output(opt.output, model)) return 2;
    write_minizinc(model.stream(), p, opt.input, opt.has_solution ? &solution : nullptr);
    if (stopped(opt.output)) return stop_status();
    // A single file has no partner to wait for, so commit takes the place of the separate finish
    // and install steps used for the pair.
    if (model.commit()) return 0;
    std::fprintf(stderr, "cspconv: cannot write %s: %s\n", opt.output.c_str(),
                 model.error_text().c_str());
    return 2;
}

// Names and values as they may be shown: a control character in a map (an escape sequence,
// a NUL) is written as \xHH, so that it cannot act on the terminal; line breaks stay.
std::string shown_on_terminal(const std::string& text) {
    std::string shown;
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass as below 0x20, so
        // the letters of a UTF-8 name would be escaped without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n') || byte == 0x7f) {
            // Room for the backslash, the x, two hex digits and the closing NUL: byte 27 becomes
            // \x1b.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    return shown;
}

int map_back_labels(const Options& opt) {
    std::ifstream in(opt.map_back);
    if (!in) return refuse("cannot open " + opt.map_back + ": " + std::strerror(errno));
    VariableMap map;
    std::string error, text;
    // The map must be read before it is applied, and || stops at the first failure, so error holds
    // the reason of the step that failed. The text is built whole before printing, so a refusal
    // puts nothing on standard output.
    if (!read_map(in, opt.map_back, map, error) ||
        !map_back(map, opt.labels, text, error, opt.instantiation))
        return refuse(error);
    std::cout << shown_on_terminal(text);
    return written_to_stdout();
}

// Relies on parse_options having let exactly one mode through: once --map-back and --to are ruled
// out, --from is set, and anything but "col" is "xcsp3".
int convert(const Options& opt) {
    std::string why;
    // The file tested is the one the mode will read: the map for --map-back, else the input.
    if (!regular_input(opt.map_back.empty() ? opt.input : opt.map_back, why)) return refuse(why);
    if (!opt.map_back.empty()) return map_back_labels(opt);
    if (!opt.to.empty()) return to_minizinc(opt);
    return opt.from == "col" ? from_col(opt) : from_xcsp3(opt);
}

} // namespace

int main(int argc, char** argv) {
    keep_standard_descriptors();
    Options opt;
    const int status = parse_options(argc, argv, opt);
    // Text printed by --help or --version may still be in the buffer, so success is reported only
    // once it has been flushed.
    if (status == 0) return flushed(stdout) ? 0 : 2;
    if (status >= 0) return status;
    // The limits keep a conversion within memory; should an allocation still fail, the
    // conversion is refused with a message (and no output file is left).
    try {
        // Both handlers are empty on purpose and fall through to the message below. length_error
        // belongs here because strings and vectors throw it for a size beyond their maximum. By
        // then the unwinding has destroyed the OutputFiles, while opt, declared outside the try,
        // can still name the file.
        return convert(opt);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    std::fprintf(stderr, "cspconv: %s: out of memory\n",
                 (opt.input.empty() ? opt.map_back : opt.input).c_str());
    return 1;
}
