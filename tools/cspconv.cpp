// cspconv: converts problems between the CSP files of vorix and the formats people exchange
// (DIMACS graph colouring, XCSP3, MiniZinc), and reads solutions back in original names.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/convert_col.h"
#include "tools/convert_mzn.h"
#include "tools/convert_xcsp3.h"
#include "tools/csp_problem.h"
#include "tools/variable_map.h"
#include "vorix_version.h"

namespace {

const char* const USAGE =
    "usage: cspconv --from col --colours K IN.col -o OUT.csp\n"
    "       cspconv --from xcsp3 IN.xml -o OUT.csp\n"
    "       cspconv --to mzn IN.csp [-o OUT.mzn] [--solution \"LABELS\"]\n"
    "       cspconv --map-back OUT.csp.map --labels \"LABELS\"\n"
    "       cspconv --help | --version\n"
    "Converting to a CSP file also writes OUT.csp.map: per variable its index, its original\n"
    "name and its original values, so that --map-back can print a solution's labels\n"
    "(\"1 0 3 2\", as vorix-batch prints them) as original names and values.\n"
    "--to mzn writes a MiniZinc model of a CSP file; with --solution the labels are fixed,\n"
    "so another solver can check them.\n"
    "Exit status: 0 converted, 1 input refused, 2 usage error or unwritable output.\n";

struct Options {
    std::string from, to, input, output, solution, map_back, labels;
    unsigned long colours = 0;
    bool has_solution = false;
};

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
    bool have_labels = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (arg == "--version") return print_version("cspconv");
        if (arg.empty() || arg[0] != '-') {
            if (!opt.input.empty()) return usage_error("more than one input file");
            opt.input = arg;
            continue;
        }
        if (i + 1 >= argc) return usage_error(arg + " needs a value");
        const std::string value = argv[++i];
        if (arg == "--from") {
            opt.from = value;
        } else if (arg == "--to") {
            opt.to = value;
        } else if (arg == "-o" || arg == "--output") {
            opt.output = value;
        } else if (arg == "--colours" || arg == "--colors") {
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
    const int modes = !opt.from.empty() + !opt.to.empty() + !opt.map_back.empty();
    if (modes != 1) return usage_error("give exactly one of --from, --to and --map-back");
    if (!opt.map_back.empty() && !have_labels) return usage_error("--map-back needs --labels");
    if (opt.map_back.empty() && opt.input.empty()) return usage_error("no input file given");
    if (!opt.from.empty()) {
        if (opt.from != "col" && opt.from != "xcsp3")
            return usage_error("--from knows col and xcsp3, not " + opt.from);
        if (opt.output.empty()) return usage_error("--from needs -o OUT.csp");
        if (opt.from == "col" && !opt.colours) return usage_error("--from col needs --colours K");
    }
    if (!opt.to.empty() && opt.to != "mzn") return usage_error("--to knows mzn, not " + opt.to);
    return -1;
}

bool read_whole(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

// Writes text to path; false with the system's reason on stderr.
bool write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    if (out) out << text;
    if (out && out.flush()) return true;
    std::fprintf(stderr, "cspconv: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
}

int write_conversion(const Options& opt, const CspProblem& p, const VariableMap& map,
                     const std::vector<std::string>& notes) {
    for (const std::string& note : notes)
        std::fprintf(stderr, "cspconv: %s: %s\n", opt.input.c_str(), note.c_str());
    std::ostringstream csp, mapping;
    write_csp(csp, p);
    write_map(mapping, map);
    if (!write_file(opt.output, csp.str()) || !write_file(opt.output + ".map", mapping.str()))
        return 2;
    std::fprintf(stderr, "cspconv: wrote %s (%zu variables) and %s.map\n", opt.output.c_str(),
                 p.domains.size(), opt.output.c_str());
    return 0;
}

int from_col(const Options& opt) {
    std::ifstream in(opt.input);
    if (!in) return refuse("cannot open " + opt.input + ": " + std::strerror(errno));
    ColConversion c;
    std::string error;
    if (!convert_col(in, opt.input, static_cast<unsigned>(opt.colours), c, error))
        return refuse(error);
    return write_conversion(opt, c.problem, c.map, c.notes);
}

int from_xcsp3(const Options& opt) {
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
    if (opt.has_solution && !parse_solution(opt.solution, p, solution, error))
        return refuse("--solution: " + error);
    std::ostringstream model;
    write_minizinc(model, p, opt.input, opt.has_solution ? &solution : nullptr);
    if (opt.output.empty()) {
        std::cout << model.str();
        return std::cout.flush() ? 0 : 2;
    }
    return write_file(opt.output, model.str()) ? 0 : 2;
}

int map_back_labels(const Options& opt) {
    std::ifstream in(opt.map_back);
    if (!in) return refuse("cannot open " + opt.map_back + ": " + std::strerror(errno));
    VariableMap map;
    std::string error, text;
    if (!read_map(in, opt.map_back, map, error) || !map_back(map, opt.labels, text, error))
        return refuse(error);
    std::cout << text;
    return std::cout.flush() ? 0 : 2;
}

} // namespace

int main(int argc, char** argv) {
    Options opt;
    const int status = parse_options(argc, argv, opt);
    if (status >= 0) return status;
    if (!opt.map_back.empty()) return map_back_labels(opt);
    if (!opt.to.empty()) return to_minizinc(opt);
    return opt.from == "col" ? from_col(opt) : from_xcsp3(opt);
}
