// Shows every kind of panel item and a canvas that a timer animates. Run it by hand to try the
// toolkit; `--quit-after SECONDS` ends it by itself (the smoke test does that under Xvfb).
#include "toolkit/toolkit.h"

#include <FL/Fl.H>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// One bit per pixel, so 48 pixels take 6 bytes a row and 288 bytes in all. Static storage starts
// at zero, which lets make_pictures() set only the dark pixels.
unsigned char arrow_bits[48 * 48 / 8]; // a right-pointing triangle, made at start
unsigned char icon_bits[64 * 64 / 8];  // a frame, made at start
unsigned char glyph_bits[16 * 16 / 8]; // a small box

void make_pictures() {
    // Rows grow by two pixels up to the middle and shrink again: row 8 is empty, row 24 runs from
    // x = 12 to 43, and row 39 has two pixels. The lowest bit of a byte is its leftmost pixel, so
    // x = 12 is bit 4 of byte 1.
    for (int y = 8; y < 40; y++)
        for (int x = 12; x < 12 + (y < 24 ? y - 8 : 40 - y) * 2; x++)
            arrow_bits[y * 6 + x / 8] |= 1 << (x % 8);
    for (int i = 0; i < 64; i++) {
        icon_bits[i * 8] |= 1;
        icon_bits[i * 8 + 7] |= 0x80;
        icon_bits[i] = icon_bits[63 * 8 + i % 8] = 0xff;
    }
    // 0xf8 sets columns 3 to 7 and 0x1f columns 8 to 12, which makes a filled square of 10 by 10
    // pixels.
    for (int y = 3; y < 13; y++)
        glyph_bits[y * 2] = 0xf8, glyph_bits[y * 2 + 1] = 0x1f;
}

// Hiding a window takes it off FLTK's list of shown windows, so first_window() gives the next one
// until none is left. The unused argument lets this serve as a timeout handler.
void quit_after(void*) {
    while (Fl::first_window())
        Fl::first_window()->hide();
}

} // namespace

int main(int argc, char** argv) {
    // This has to come before the first window, as opening a missing display would end the process
    // without this message.
    if (!tk::display_available()) {
        std::fprintf(stderr, "wintk_demo: DISPLAY is not set\n");
        return 1;
    }
    make_pictures();
    tk::Frame frame(nullptr, "Toolkit demo", 640, 520);
    frame.set_icon(icon_bits);
    frame.show_footer(true);
    frame.on_close([] {
        tk::Notice question;
        question.lines = {"Do you really want to quit?"};
        question.first_button = "Yes";
        question.second_button = "No";
        // The value 1 stands for the first button, here Yes; any other answer keeps the program
        // running.
        if (tk::notice_prompt(question) == 1) quit_after(nullptr);
    });

    tk::Panel* panel = new tk::Panel(frame);
    new tk::MenuButton(*panel, "File", {"Open...", "Close", "Quit"},
                       [&](const std::string& entry) { frame.set_footer_left("menu: " + entry); });
    tk::Choice* model = new tk::Choice(*panel, "Model", {"Stable", "Sideways", "Evolutionary"});
    model->set_help("vorix:Models");
    new tk::CheckBoxes(*panel, "Show", {"Names", "Lines"}, [&](int box, bool on) {
        frame.set_footer_right("box " + std::to_string(box) + (on ? " on" : " off"));
    });
    panel->new_row();
    tk::NumericField* count = new tk::NumericField(*panel, "Circles:", 3);
    count->set_int_value(12);
    new tk::TextField(*panel, "Filename:", 20);
    tk::Slider* speed = new tk::Slider(*panel, "Speed", 0, 100, 80, 150, 10);
    panel->new_row();
    tk::ScrollList* list =
        new tk::ScrollList(*panel, "files:", 4, 200, [&](const std::string& text, bool selected) {
            if (selected) frame.set_footer_left(text);
        });
    for (const char* name : {"../", "CSPFiles/", "a.csp", "notes.txt"}) {
        // Writing at index count() appends a row, after which count() - 1 is the index of that new
        // row.
        list->set_row(list->count(), name);
        list->set_glyph(list->count() - 1, glyph_bits);
    }
    new tk::Button(*panel, arrow_bits, FL_BLUE, [] { tk::help_show("vorix:Run Button"); });
    new tk::Message(*panel, "Press F1 over an item for help");
    panel->fit_height();

    // The canvas uses these by index: 0 for the background, 1 and 2 for the circles in turn, 3 for
    // the text.
    tk::ColorMap colors({{220, 220, 220}, {255, 0, 0}, {0, 0, 255}, {0, 0, 0}});
    XFontStruct* font = tk::font_or_fallback(tk::FontFamily::roman, tk::FontStyle::bold, 14);
    tk::Canvas* canvas = new tk::Canvas(frame);
    canvas->set_background(colors.color(0));
    int phase = 0;
    // The closures hold references to locals of main, which works because main stays in the event
    // loop while they can be called.
    auto draw = [&](Display* display, Window window, int w, int h) {
        GC gc = XCreateGC(display, window, 0, nullptr);
        XClearWindow(display, window);
        XSetFont(display, gc, font->fid);
        XSetForeground(display, gc, colors.pixel(3));
        XDrawString(display, window, gc, 10, 20, "Canvas drawn with Xlib", 22);
        // An empty or zero count still draws one circle, and the division by n below never meets a
        // zero.
        int n = count->int_value() > 0 ? count->int_value() : 1;
        for (int i = 0; i < n; i++) {
            // The circles share a full turn evenly, 30 degrees apart for 12 of them, and each
            // phase step turns them all by 0.05 radians, about 126 steps a round.
            double angle = 6.2831854 * i / n + phase * 0.05;
            int x = w / 2 + static_cast<int>(w / 3 * std::cos(angle));
            int y = h / 2 + static_cast<int>(h / 3 * std::sin(angle));
            XSetForeground(display, gc, colors.pixel(i % 2 ? 1 : 2));
            // The box starts 8 pixels up and left so that the circle is centred on the point; Xlib
            // counts angles in 64ths of a degree.
            XFillArc(display, window, gc, x - 8, y - 8, 16, 16, 0, 360 * 64);
        }
        XFreeGC(display, gc);
    };
    canvas->on_repaint(draw);
    canvas->on_event([&](const tk::CanvasEvent& event) {
        if (event.kind == tk::CanvasEvent::press)
            frame.set_footer_left("press at " + std::to_string(event.x) + ", " +
                                  std::to_string(event.y));
    });
    // With the slider still at 80, the first tick compares 50000 with (101 - 80) * 1000 = 21000
    // and starts the timer anew with that period.
    tk::timer_start(&frame, 50000, [&] {
        phase++;
        canvas->repaint_now();
        if (tk::timer_period(&frame) != (101 - speed->value()) * 1000L)
            tk::timer_start(&frame, (101 - speed->value()) * 1000L, [&] {
                phase++;
                canvas->repaint_now();
            });
    });

    // Text that is not a number reads as 0 and ends the demo at once.
    if (argc == 3 && std::strcmp(argv[1], "--quit-after") == 0)
        Fl::add_timeout(std::atof(argv[2]), quit_after);
    tk::run_main_loop(frame);
    // The timer's functions refer to the canvas, the slider and phase, so it is stopped before
    // main's locals go.
    tk::timer_stop(&frame);
    return 0;
}
