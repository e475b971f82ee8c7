#pragma once
// GoogleTest before the X headers: Xlib's macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <sstream>
#include <string>
#include <vector>

#include "constraints/constraint.h"
#include "display/canvas_hooks.h"
#include "display/surface.h"
#include "display/view_layout.h"
#include "engine/variable.h"
#include "engine/vorix.h"
#include "xlib_recorder.h"

// A network loaded from CSP text, labels set by hand, drawn through the recorder onto a
// canvas of a chosen size (840 by 600 unless a test says otherwise).
class DisplayTest : public ::testing::Test {
  protected:
    static constexpr unsigned long WINDOW = 11;   // the paint window: only its size is read
    static constexpr unsigned long DRAWABLE = 12; // where the calls draw
    static int canvas_width;
    static int canvas_height;

    VORIX net;
    ViewStyle style; // the view's style: names off unless a test turns them on
    Display* const display = nullptr;
    GC const gc = reinterpret_cast<GC>(&fake_gc);

    void SetUp() override {
        xlib_recorder::reset();
        canvas_width = 840;
        canvas_height = 600;
        picks = RecordedPicks{};
        style = xlib_recorder::recognisable_style();
    }

    // The whole canvas of canvas_width by canvas_height, drawn on DRAWABLE: what the view
    // draws on unzoomed.
    Surface surface() const {
        return Surface{display, DRAWABLE, gc, CanvasView::whole(canvas_width, canvas_height),
                       style};
    }

    // What picking reported, in order.
    struct RecordedPicks : PickReporter {
        std::vector<std::string> footer_lines;
        std::vector<std::string> explanations;
        void show_footer_line(const char* line) override { footer_lines.emplace_back(line); }
        void show_explanation(const char* text) override { explanations.emplace_back(text); }
    };
    RecordedPicks picks;

    // n variables of d values each, then the given constraint sections.
    static std::string csp(unsigned n, unsigned d, const std::string& sections) {
        std::ostringstream text;
        text << n << ' ' << d << '\n';
        for (unsigned v = 0; v < n; ++v) {
            text << d;
            for (unsigned a = 0; a < d; ++a)
                text << ' ' << a;
            text << '\n';
        }
        for (unsigned i = 0; i < n * d + n; ++i)
            text << "0\n";
        text << sections << "\n9999\n";
        return text.str();
    }

    // Binary records forbidding (0, 0) with (1, 0), count times.
    static std::string many_binaries(unsigned count) {
        std::string records;
        for (unsigned i = 0; i < count; ++i)
            records += "9000 0 0 1 0\n";
        return records;
    }

    void load(const std::string& text) {
        std::istringstream in(text);
        ASSERT_EQ(net.read_csp(in, "test"), 1) << net.load_error;
    }

    // Puts every variable on the given value (old_value too) and starts every node from it.
    void set_values(const std::vector<unsigned>& values) {
        for (unsigned v = 0; v < net.num_variables; ++v) {
            net.variables[v]->value = values.at(v);
            net.variables[v]->old_value = values.at(v);
        }
        for (Constraint* node : nodes()) {
            node->init_state(net.variables);
            node->prev_state() = node->state();
        }
        net.live.reset(net);
    }

    // The constraint nodes in list order (position k in the grid).
    std::vector<Constraint*> nodes() {
        std::vector<Constraint*> list;
        Islist_iter<Constraint> next(net.constraints);
        for (Constraint* c = next(); c; c = next())
            list.push_back(c);
        return list;
    }

  private:
    static inline char fake_gc = 0;
};

inline int DisplayTest::canvas_width = 840;
inline int DisplayTest::canvas_height = 600;
