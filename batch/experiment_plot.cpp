/*
 * Builds a whole SVG picture as text from the run records. plot_svg groups the runs into curves by
 * file and model, derives the axis range from the longest runs, then writes title, axes, curves,
 * limit line and legend in that order, so later shapes lie over earlier ones. Curves and legend
 * entries find their dash through the place of a file in one shared list, which keeps them
 * matching. Runs cut short do not enter the shares or the axis range; the legend only counts them.
 */
#include "batch/experiment_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "batch/experiment_stats.h"

namespace {

// Page geometry in SVG units: the plot area, with room for the tick labels and the legend.
constexpr double WIDTH = 860, HEIGHT = 480;
constexpr double LEFT = 70, TOP = 50, PLOT_W = 500, PLOT_H = 360;
constexpr double LEGEND_ENTRY = 44; // height of a legend entry

// Indexed by the value of Model, as MODEL_DASHES is, so a further model needs an entry in both.
const char* const MODEL_COLOURS[3] = {"#1f77b4", "#d62728", "#2ca02c"};
// With one file the models differ in dash too, so that a curve drawn over an identical one
// (the evolutionary model often repeats the stable one run for run) still shows both.
const char* const MODEL_DASHES[3] = {"", "", "7 5"};
const char* const FILE_DASHES[4] = {"", "8 4", "2 3", "10 3 2 3"};

struct Curve {
    std::string file;
    Model model = Model::Stable;
    std::size_t runs = 0;                // runs made to their end
    std::vector<unsigned> solved_cycles; // sorted
    std::size_t cut_short = 0;           // runs cut by the time limit or lost: not drawn
};

// Curves come in the order their file and model first appear in runs, which is also the order of
// the legend. A group whose runs were all cut short still gets a curve, with runs 0 and nothing
// solved.
std::vector<Curve> curves_of(const std::vector<RunRecord>& runs) {
    std::vector<Curve> curves;
    for (const RunRecord& r : runs) {
        std::size_t k = 0;
        while (k < curves.size() && !(curves[k].file == r.file && curves[k].model == r.model))
            ++k;
        if (k == curves.size()) curves.push_back(Curve{r.file, r.model, 0, {}, 0});
        if (cut_short(r)) {
            ++curves[k].cut_short;
            continue;
        }
        ++curves[k].runs;
        if (r.solved) curves[k].solved_cycles.push_back(static_cast<unsigned>(cycles_in_all(r)));
    }
    // draw_curve turns a run's place in the list into a share and plot_svg takes back() as the
    // longest, so both need the sorted order.
    for (Curve& c : curves)
        std::sort(c.solved_cycles.begin(), c.solved_cycles.end());
    return curves;
}

// With several files the dash tells the file and only the colour tells the model. The patterns
// repeat after four files: number 4 is drawn like number 0.
const char* dash_of(Model model, std::size_t file_no, std::size_t files) {
    return files > 1 ? FILE_DASHES[file_no % 4] : MODEL_DASHES[static_cast<int>(model)];
}

std::string base_name(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string fmt(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

// The cycles axis runs from 1 to the power of ten above the longest solved run.
struct Axis {
    int decades = 1;
    // Cycles below 1 are drawn at 1, as the logarithm of 0 is infinite. With 3 decades, 100 cycles
    // lie at 70 + 500 * 2 / 3 = 403.3.
    double x(double cycles) const {
        return LEFT + PLOT_W * std::log10(std::max(cycles, 1.0)) / decades;
    }
    // SVG counts y downwards, so share 0 lies at 410 and share 1 at 50.
    static double y(double share) { return TOP + PLOT_H * (1 - share); }
};

void draw_axes(std::ostringstream& svg, const Axis& axis) {
    svg << "<rect x='" << LEFT << "' y='" << TOP << "' width='" << PLOT_W << "' height='" << PLOT_H
        << "' fill='white' stroke='black'/>\n";
    for (int d = 0; d <= axis.decades; ++d) {
        const double x = axis.x(std::pow(10.0, d));
        svg << "<line x1='" << fmt(x) << "' y1='" << TOP << "' x2='" << fmt(x) << "' y2='"
            << TOP + PLOT_H << "' stroke='#ccc'/>\n";
        // Adding 0.5 before the cast rounds, so a power that comes out just below a whole number
        // is not cut to one less.
        svg << "<text x='" << fmt(x) << "' y='" << TOP + PLOT_H + 18 << "' text-anchor='middle'>"
            << static_cast<long long>(std::pow(10.0, d) + 0.5) << "</text>\n";
        for (int m = 2; m <= 9 && d < axis.decades; ++m) {
            const double xm = axis.x(m * std::pow(10.0, d));
            svg << "<line x1='" << fmt(xm) << "' y1='" << TOP + PLOT_H << "' x2='" << fmt(xm)
                << "' y2='" << TOP + PLOT_H - 5 << "' stroke='black'/>\n";
        }
    }
    for (int q = 0; q <= 4; ++q) {
        const double y = Axis::y(q / 4.0);
        svg << "<line x1='" << LEFT << "' y1='" << fmt(y) << "' x2='" << LEFT + PLOT_W << "' y2='"
            << fmt(y) << "' stroke='#ccc'/>\n";
        svg << "<text x='" << LEFT - 8 << "' y='" << fmt(y + 4) << "' text-anchor='end'>" << q * 25
            << " %</text>\n";
    }
    svg << "<text x='" << LEFT + PLOT_W / 2 << "' y='" << HEIGHT - 15
        << "' text-anchor='middle'>cycles (logarithmic scale)</text>\n";
    svg << "<text transform='translate(18," << TOP + PLOT_H / 2
        << ") rotate(-90)' text-anchor='middle'>share of runs solved</text>\n";
}

// A curve ends where its runs stopped: at the cycle limit when some runs gave up there.
void draw_curve(std::ostringstream& svg, const Axis& axis, const Curve& c, const char* dash,
                double end_x) {
    svg << "<path fill='none' stroke-width='2' stroke='" << MODEL_COLOURS[static_cast<int>(c.model)]
        << "'";
    if (*dash) svg << " stroke-dasharray='" << dash << "'";
    svg << " d='M" << fmt(axis.x(1)) << ',' << fmt(Axis::y(0));
    // Once run i of the sorted list is solved, i + 1 of all runs are. With 4 runs and solved
    // cycles 10, 10, 50 the curve steps to 0.5 at 10 and to 0.75 at 50. Without solved runs the
    // loop does nothing, so a curve with runs 0 is never divided by it.
    for (std::size_t i = 0; i < c.solved_cycles.size(); ++i) {
        if (i + 1 < c.solved_cycles.size() && c.solved_cycles[i + 1] == c.solved_cycles[i])
            continue; // one step for all runs of the same length
        const double x = axis.x(c.solved_cycles[i]);
        const double share = static_cast<double>(i + 1) / static_cast<double>(c.runs);
        svg << " H" << fmt(x) << " V" << fmt(Axis::y(share));
    }
    svg << " H" << fmt(end_x) << "'/>\n";
}

void draw_legend(std::ostringstream& svg, const std::vector<Curve>& curves,
                 const std::vector<std::string>& files, bool name_files) {
    const double x = LEFT + PLOT_W + 20;
    double y = TOP + 10;
    for (const Curve& c : curves) {
        // Entries stop at the foot of the picture; the rest are counted in one line.
        const std::size_t left = curves.size() - static_cast<std::size_t>(&c - curves.data());
        // The line stands for two or more curves; a single last one is drawn instead. y starts at
        // 60, so with plain entries of 44 the ninth, at 412, no longer passes (412 + 88 > 480).
        if (left > 1 && y + 2 * LEGEND_ENTRY > HEIGHT) {
            svg << "<text x='" << x << "' y='" << fmt(y + 4) << "' font-size='12'>and " << left
                << " more curves (--summary lists them all)</text>\n";
            break;
        }
        const std::size_t file_no =
            static_cast<std::size_t>(std::find(files.begin(), files.end(), c.file) - files.begin());
        svg << "<line x1='" << x << "' y1='" << fmt(y) << "' x2='" << x + 30 << "' y2='" << fmt(y)
            << "' stroke-width='2' stroke='" << MODEL_COLOURS[static_cast<int>(c.model)] << "'";
        const char* dash = dash_of(c.model, file_no, files.size());
        if (*dash) svg << " stroke-dasharray='" << dash << "'";
        svg << "/>\n";
        std::string name = model_name(c.model);
        if (name_files) name = base_name(c.file) + ": " + name;
        std::vector<double> cycles(c.solved_cycles.begin(), c.solved_cycles.end());
        // Unsolved runs fill up the list as infinitely long: solved cycles 10 and 20 out of 3 runs
        // have the median 20, out of 4 runs inf. With no runs quantile returns NaN, shown as "-".
        cycles.resize(c.runs, HUGE_VAL);
        const double median = quantile(cycles, 0.5);
        svg << "<text x='" << x + 38 << "' y='" << fmt(y + 4) << "'>" << xml_escape(name)
            << "</text>\n";
        svg << "<text x='" << x + 38 << "' y='" << fmt(y + 20) << "' font-size='12'>"
            << c.solved_cycles.size() << '/' << c.runs << " solved, median "
            << (std::isinf(median)   ? std::string("inf")
                : std::isnan(median) ? std::string("-")
                                     : fmt(median))
            << "</text>\n";
        if (c.cut_short) {
            svg << "<text x='" << x + 38 << "' y='" << fmt(y + 35) << "' font-size='12'>"
                << "(" << c.cut_short << " more cut short, not counted)</text>\n";
            // Makes room for the note below and the next entry, which would else be written over
            // this line.
            y += 15;
        }
        for (const Curve& earlier : curves) {
            if (&earlier == &c) break;
            // The number of runs must match too, as it divides the shares. Only curves of the same
            // file are compared, since the note names just the model.
            if (earlier.file == c.file && earlier.runs == c.runs &&
                earlier.solved_cycles == c.solved_cycles) {
                svg << "<text x='" << x + 38 << "' y='" << fmt(y + 35) << "' font-size='12'>"
                    << "(same curve as " << model_name(earlier.model) << ")</text>\n";
                y += 15;
                break;
            }
        }
        y += LEGEND_ENTRY;
    }
}

} // namespace

// Each character of the input is looked at once, so the & of an entity just written is not escaped
// again.
std::string xml_escape(const std::string& text) {
    std::string out;
    for (char ch : text) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += ch;
        }
    }
    return out;
}

// The title's text element is left open here; plot_svg adds the rest of the title and closes it.
// The string is built on the first call and kept, so the reference stays valid. Changing the page
// size, fonts or wording here also changes the beginning by which existing pictures are
// recognised.
const std::string& plot_svg_beginning() {
    static const std::string beginning = [] {
        std::ostringstream svg;
        svg << "<?xml version='1.0' encoding='UTF-8'?>\n"
            << "<svg xmlns='http://www.w3.org/2000/svg' width='" << WIDTH << "' height='" << HEIGHT
            << "' viewBox='0 0 " << WIDTH << ' ' << HEIGHT
            << "' font-family='sans-serif' font-size='14'>\n"
            << "<rect width='100%' height='100%' fill='white'/>\n"
            << "<text x='" << LEFT + PLOT_W / 2 << "' y='" << TOP - 18
            << "' text-anchor='middle' font-size='16'>Run-time distribution";
        return svg.str();
    }();
    return beginning;
}

std::string plot_svg(const std::vector<RunRecord>& runs) {
    const std::vector<Curve> curves = curves_of(runs);
    std::vector<std::string> files;
    // limit stays 0 when every run that went to its end was solved; then no limit line is drawn
    // and the curves go on to the right edge.
    unsigned longest = 1, limit = 0; // longest solved run, longest unsolved run
    for (const RunRecord& r : runs)
        if (!r.solved && !cut_short(r)) limit = std::max(limit, r.cycles);
    std::size_t most_runs = 0;
    for (const Curve& c : curves) {
        if (std::find(files.begin(), files.end(), c.file) == files.end()) files.push_back(c.file);
        if (!c.solved_cycles.empty()) longest = std::max(longest, c.solved_cycles.back());
        most_runs = std::max(most_runs, c.runs);
    }
    longest = std::max(longest, limit);
    Axis axis;
    // 1000 gives 3 decades and 1001 gives 4. Taking off 1e-9 keeps a logarithm rounded just above
    // a whole number from adding an empty decade. The least is 1, because a longest run of 1 has
    // logarithm 0 and Axis::x divides by decades.
    axis.decades =
        std::max(1, static_cast<int>(std::ceil(std::log10(static_cast<double>(longest)) - 1e-9)));

    std::ostringstream svg;
    std::string title;
    if (files.size() == 1) title += ": " + base_name(files[0]);
    title += " (" + std::to_string(most_runs) + " runs per curve)";
    svg << plot_svg_beginning() << xml_escape(title) << "</text>\n";
    draw_axes(svg, axis);
    for (const Curve& c : curves) {
        const std::size_t file_no =
            static_cast<std::size_t>(std::find(files.begin(), files.end(), c.file) - files.begin());
        draw_curve(svg, axis, c, dash_of(c.model, file_no, files.size()),
                   limit ? axis.x(limit) : LEFT + PLOT_W);
    }
    if (limit) {
        // The limit line, explained at the foot of the legend column.
        const double x = axis.x(limit), lx = LEFT + PLOT_W + 20, ly = TOP + PLOT_H - 20;
        svg << "<line x1='" << fmt(x) << "' y1='" << TOP << "' x2='" << fmt(x) << "' y2='"
            << TOP + PLOT_H << "' stroke='black' stroke-dasharray='2 3'/>\n"
            << "<line x1='" << lx << "' y1='" << ly << "' x2='" << lx + 30 << "' y2='" << ly
            << "' stroke='black' stroke-dasharray='2 3'/>\n"
            << "<text x='" << lx + 38 << "' y='" << ly + 4
            << "' font-size='12'>unsolved runs stopped</text>\n"
            << "<text x='" << lx + 38 << "' y='" << ly + 20 << "' font-size='12'>at " << limit
            << " cycles</text>\n";
    }
    draw_legend(svg, curves, files, files.size() > 1);
    svg << "</svg>\n";
    return svg.str();
}
