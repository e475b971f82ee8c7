// File > Save Picture...: the window "VORIX:Save Picture" that asks which view, the proposed
// file name, and the picture itself: the view's drawing code run on an off-screen pixmap of
// the view's size; then, on a thread of its own while the windows go on, the pixmap read back
// (XGetImage), encoded as PNG and written.
#include "windows/save_picture.h"

#include <FL/Enumerations.H>

#include <FL/Fl.H>
#include <FL/x.H>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "display/constraint_graph.h"
#include "display/surface.h"
#include "engine/vorix.h"
#include "support/output_file.h"
#include "windows/graph_window.h"
#include "windows/progress_window.h"
#include "windows/bitmaps/iconfile.h"
#include "windows/save_file.h"
#include "toolkit/toolkit.h"

namespace {

// How often the event loop looks whether a picture's thread is done.
constexpr double picture_poll_seconds = 0.05;

// One colour channel of a TrueColor pixel scaled to 0..255.
struct Channel {
    unsigned long mask;
    int shift = 0;     // bits below the mask
    unsigned long top; // the mask's largest value once shifted down

    explicit Channel(unsigned long m) : mask(m) {
        while (m && !(m & 1)) {
            m >>= 1;
            ++shift;
        }
        top = m ? m : 1;
    }
    unsigned char of(unsigned long pixel) const {
        const unsigned long value = (pixel & mask) >> shift;
        // An 8-bit channel is already 0..255; the division is left for the others.
        return static_cast<unsigned char>(top == 255 ? value : value * 255 / top);
    }
};

// Pixel x of a row of a 32-bit image as XGetPixel gives it (the image's byte order, the bits
// above its depth cleared), without a call a pixel: large pictures have tens of millions.
unsigned long word_pixel(const XImage& image, const unsigned char* row, int x) {
    const unsigned char* p = row + 4 * x;
    const unsigned long pixel =
        image.byte_order == LSBFirst
            ? p[0] | p[1] << 8 | p[2] << 16 | static_cast<unsigned long>(p[3]) << 24
            : p[3] | p[2] << 8 | p[1] << 16 | static_cast<unsigned long>(p[0]) << 24;
    return image.depth >= 32 ? pixel : pixel & ((1ul << image.depth) - 1);
}

// Bytes a pixel of the screen's depth takes in a pixmap.
int pixmap_bytes_per_pixel(Display* display, int depth) {
    int count = 0;
    int bits = depth > 16 ? 32 : depth > 8 ? 16 : 8;
    if (XPixmapFormatValues* formats = XListPixmapFormats(display, &count)) {
        for (int i = 0; i < count; ++i)
            if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
        XFree(formats);
    }
    return (bits + 7) / 8;
}

// A view's background, over which its drawing code paints as it does over a cleared window.
void fill(Display* display, Drawable drawable, GC gc, unsigned long pixel, int width, int height) {
    XSetForeground(display, gc, pixel);
    XFillRectangle(display, drawable, gc, 0, 0, static_cast<unsigned>(width),
                   static_cast<unsigned>(height));
}

} // namespace

const char* picture_view_name(PictureView view) {
    static const char* const names[] = {"network", "chart", "graph"};
    return names[static_cast<int>(view)];
}

std::string picture_file_name(const char* csp_path, PictureView view, unsigned cycle) {
    return problem_stem(csp_path) + "-" + picture_view_name(view) + "-cycle" +
           std::to_string(cycle) + ".png";
}

bool picture_fits(int width, int height, int bytes_per_pixel, std::string& refusal) {
    const std::string figure = std::to_string(width) + " x " + std::to_string(height);
    if (width <= 0 || height <= 0) {
        refusal = "the picture of " + figure + " pixels is empty";
        return false;
    }
    if (width > max_picture_side || height > max_picture_side) {
        refusal = "a picture of " + figure + " pixels is wider or taller than the " +
                  std::to_string(max_picture_side) + " pixels a pixmap can have";
        return false;
    }
    const std::uint64_t bytes = static_cast<std::uint64_t>(width) * height * bytes_per_pixel;
    if (bytes > max_picture_bytes) {
        refusal = "a picture of " + figure + " pixels needs " + std::to_string(bytes >> 20) +
                  " MB, more than the " + std::to_string(max_picture_bytes >> 20) + " MB allowed";
        return false;
    }
    return true;
}

// Read in bands of about 16 MB, so that no single reply of the X server grows with the picture.
bool read_back_rgb(Display* display, Drawable drawable, int width, int height, RgbImage& image,
                   std::string& error) {
    Visual* visual = DefaultVisual(display, DefaultScreen(display));
    const bool true_colour = visual->c_class == TrueColor || visual->c_class == DirectColor;
    const Channel red(visual->red_mask), green(visual->green_mask), blue(visual->blue_mask);
    const Colormap colormap = DefaultColormap(display, DefaultScreen(display));
    std::map<unsigned long, XColor> looked_up; // palette displays: one query per pixel value

    image.width = width;
    image.height = height;
    image.pixels.assign(rgb_bytes(width, height), 0);
    const int band = std::max(1, static_cast<int>((16 << 20) / (4 * static_cast<long>(width))));
    unsigned char* out = image.pixels.data();
    for (int top = 0; top < height; top += band) {
        const int rows = std::min(band, height - top);
        XImage* part = XGetImage(display, drawable, 0, top, static_cast<unsigned>(width),
                                 static_cast<unsigned>(rows), AllPlanes, ZPixmap);
        if (!part) {
            error = "the X server did not give back the picture";
            return false;
        }
        const bool words = part->bits_per_pixel == 32 && part->format == ZPixmap;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < width; ++x, out += 3) {
                const unsigned char* row =
                    reinterpret_cast<const unsigned char*>(part->data) + y * part->bytes_per_line;
                const unsigned long pixel =
                    words ? word_pixel(*part, row, x) : XGetPixel(part, x, y);
                if (true_colour) {
                    out[0] = red.of(pixel);
                    out[1] = green.of(pixel);
                    out[2] = blue.of(pixel);
                    continue;
                }
                auto known = looked_up.find(pixel);
                if (known == looked_up.end()) {
                    XColor colour{};
                    colour.pixel = pixel;
                    XQueryColor(display, colormap, &colour);
                    known = looked_up.emplace(pixel, colour).first;
                }
                out[0] = static_cast<unsigned char>(known->second.red >> 8);
                out[1] = static_cast<unsigned char>(known->second.green >> 8);
                out[2] = static_cast<unsigned char>(known->second.blue >> 8);
            }
        XDestroyImage(part);
    }
    return true;
}

SavePictureDialog::SavePictureDialog(tk::Frame* const& owner, VORIX* const& app_network,
                                     GC const& main_gc, ProgressWindow& progress,
                                     GraphWindow& graph, const ViewStyle& style, Host& app)
    : frame(owner), network(app_network), maingc(main_gc), progress_window(progress),
      graph_window(graph), view_style(style), host(app) {
    pictureframe = new tk::Frame(frame, "VORIX:Save Picture");
    picturepanel = new tk::Panel(*pictureframe);
    pitemview = new tk::Choice(*picturepanel, "View", {"Network", "Chart", "Graph"});
    pitemview->set_help("vorix:Save Picture");
    picturepanel->new_row();
    tk::Button* save = new tk::Button(*picturepanel, "Save...", [this] { choose_picture_file(); });
    save->set_help("vorix:Save Picture");
    tk::Button* cancel = new tk::Button(*picturepanel, "Cancel", [this] { pictureframe->hide(); });
    cancel->set_help("vorix:Save Picture");
    pictureframe->set_icon(iconfile_bits);
    pictureframe->close_on_escape(true);
    // Return is the default button, Save...
    pictureframe->on_key([this](int key, int) {
        if (key != FL_Enter && key != FL_KP_Enter) return false;
        choose_picture_file();
        return true;
    });
    picturepanel->fit();
    pictureframe->fit();
}

// The whole virtual canvas at the current zoom, not only the part scrolled into sight.
PictureSize SavePictureDialog::network_picture_size() {
    const CanvasView view = host.main_canvas_view();
    return {view.width, view.height};
}

void SavePictureDialog::render_network_picture(Drawable drawable, int width, int height) {
    fill(fl_display, drawable, maingc, view_style.colors[Colour::white], width, height);
    host.draw_main_canvas(fl_display, drawable, CanvasView::whole(width, height));
}

void SavePictureDialog::save_picture() {
    if (!network || !network->loaded) {
        host.show_error_notice("Save Picture: no problem is loaded");
        return;
    }
    if (picture_writing.busy()) { // one picture at a time
        host.show_error_notice(("Save Picture: still saving " + picture_writing.name()).c_str());
        return;
    }
    pictureframe->show();
}

void SavePictureDialog::choose_picture_file() {
    pictureframe->hide();
    host.show_save_chooser(picture_chooser_title, picture_file_name());
}

std::string SavePictureDialog::picture_file_name() const {
    return ::picture_file_name(network->csp_name, static_cast<PictureView>(pitemview->value()),
                               network->cycles);
}

bool SavePictureDialog::write_picture(const char* path) {
    const std::string first_line = std::string("could not save ") + path;
    const PictureView view = static_cast<PictureView>(pitemview->value());
    PictureSize size;
    switch (view) {
    case PictureView::Network:
        size = network_picture_size();
        break;
    case PictureView::Chart:
        size = {progress_window.chart->xychartcanvas->paint_width(),
                progress_window.chart->xychartcanvas->paint_height()};
        break;
    case PictureView::Graph:
        size = {graph_window.graph_canvas_view().width, graph_window.graph_canvas_view().height};
        break;
    }
    Display* display = tk::open_display();
    const int screen = DefaultScreen(display);
    const int depth = DefaultDepth(display, screen);
    std::string refusal;
    if (!picture_fits(size.width, size.height, pixmap_bytes_per_pixel(display, depth), refusal)) {
        host.show_error_notice(first_line.c_str(), refusal.c_str());
        return false;
    }

    const Pixmap pixmap =
        XCreatePixmap(display, RootWindow(display, screen), static_cast<unsigned>(size.width),
                      static_cast<unsigned>(size.height), static_cast<unsigned>(depth));
    switch (view) {
    case PictureView::Network:
        render_network_picture(pixmap, size.width, size.height);
        break;
    case PictureView::Chart:
        fill(display, pixmap, progress_window.chart->xygc,
             progress_window.chart->xycolors[Colour::white], size.width, size.height);
        progress_window.chart->ChartXY(display, pixmap, progress_window.chart->xygc, "Cycle",
                                       "Energy");
        break;
    case PictureView::Graph:
        fill(display, pixmap, graph_window.graphgc, view_style.graph_colors[Colour::white],
             size.width, size.height);
        draw_constraint_graph_picture(*network,
                                      Surface::whole(display, pixmap, graph_window.graphgc,
                                                     size.width, size.height, view_style));
        break;
    }
    // The drawing is complete at the server before the thread's own connection reads it.
    XSync(display, False);
    return start_picture_write(path, pixmap, size);
}

// The reading back, the encoding and the file go to a thread of their own; the event loop looks
// in on it, so that the windows keep drawing meanwhile. A timeout rather than a wake-up from the
// thread: it is withdrawn when the application goes, where a queued wake-up could not be.
void SavePictureDialog::picture_write_poll(void* dialog) {
    SavePictureDialog& self = *static_cast<SavePictureDialog*>(dialog);
    if (!self.picture_writing.finished()) {
        Fl::repeat_timeout(picture_poll_seconds, picture_write_poll, dialog);
        return;
    }
    const std::string name = self.picture_writing.name();
    std::string error;
    if (self.picture_writing.collect(error)) {
        self.frame->set_footer_left("Saved " + name);
        return;
    }
    // As a file that cannot be opened: told with the reason, and the chooser back with its name.
    self.frame->set_footer_left("");
    self.host.show_error_notice(("could not save " + name).c_str(), error.c_str());
    const std::size_t slash = name.rfind('/');
    self.host.show_save_chooser(picture_chooser_title,
                                slash == std::string::npos ? name : name.substr(slash + 1));
}

// The thread reads the pixmap back through a connection of its own (the event loop's is not
// to be shared) and encodes it; the pixmap is freed once the thread is done with it.
bool SavePictureDialog::start_picture_write(const char* path, unsigned long pixmap,
                                            PictureSize size) {
    Display* display = fl_display;
    const auto free_pixmap = [display, pixmap] { XFreePixmap(display, pixmap); };
    auto file = std::make_unique<OutputFile>();
    const std::string first_line = std::string("could not save ") + path;
    if (!file->open(path)) {
        free_pixmap();
        host.show_error_notice(first_line.c_str(), file->error_text().c_str());
        return false;
    }
    const std::string display_name = DisplayString(display);
    const auto read_back = [display_name, pixmap, size](RgbImage& image, std::string& error) {
        Display* own = XOpenDisplay(display_name.c_str());
        if (!own) {
            error = "the X display " + display_name + " did not take a second connection";
            return false;
        }
        const bool read = read_back_rgb(own, pixmap, size.width, size.height, image, error);
        XCloseDisplay(own);
        return read;
    };
    if (!picture_writing.start(read_back, std::move(file), path, free_pixmap)) {
        free_pixmap();
        host.show_error_notice(first_line.c_str(),
                               ("still saving " + picture_writing.name()).c_str());
        return false;
    }
    Fl::add_timeout(picture_poll_seconds, picture_write_poll, this);
    return true;
}

// Quitting waits for a picture being written, so that it is whole or not there at all; that
// takes the seconds of its reading back and encoding at most.
void SavePictureDialog::finish_picture_write() {
    Fl::remove_timeout(picture_write_poll, this);
    std::string ignored;
    if (picture_writing.busy()) picture_writing.collect(ignored);
}
