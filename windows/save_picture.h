// File > Save Picture...: one of the three views (the network, the progress chart, the
// constraint graph) drawn by its own drawing code into an off-screen pixmap of the view's
// size, read back and written as a PNG file.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>

#include "display/png_file.h"
#include "display/png_write_job.h"
#include "display/view_style.h"
#include "display/viewport.h"

class GraphWindow;
class ProgressWindow;
class VORIX;

namespace tk {
class Choice;
class Frame;
class Panel;
} // namespace tk

enum class PictureView { Network, Chart, Graph }; // in the order of the "View" choice

// "network", "chart" or "graph": the view's word in proposed file names.
const char* picture_view_name(PictureView view);

// "<problem>-<view>-cycle<N>.png" for the problem file at csp_path after `cycle` cycles.
std::string picture_file_name(const char* csp_path, PictureView view, unsigned cycle);

struct PictureSize {
    int width = 0;
    int height = 0;
};

// The largest pixmap a picture may take, and the X server's largest side.
constexpr std::uint64_t max_picture_bytes = 400ull << 20;
constexpr int max_picture_side = 32767;

// Whether a pixmap of that size, at that many bytes a pixel, may be made; false with the
// reason, which gives the figures.
bool picture_fits(int width, int height, int bytes_per_pixel, std::string& refusal);

// The pixels of a drawable (the default visual's colours) as 8-bit RGB; false with a reason.
bool read_back_rgb(Display* display, Drawable drawable, int width, int height, RgbImage& image,
                   std::string& error);

// The window "VORIX:Save Picture" and the picture it writes. It owns its widgets and the
// picture's writing job; it reads the network and the views it pictures, handed to it when it
// is made, and asks the rest of its host, the application.
class SavePictureDialog {
  public:
    // What the dialog asks of the application around it.
    class Host {
      public:
        // Notices of the main window: a first line and an optional second line of detail.
        virtual void show_error_notice(const char* first_line,
                                       const char* second_line = nullptr) = 0;
        virtual void show_save_chooser(const char* title, const std::string& proposed_name) = 0;
        // The network view's virtual size, and its drawing into any drawable.
        virtual CanvasView main_canvas_view() = 0;
        virtual void draw_main_canvas(Display* display, unsigned long drawable,
                                      const CanvasView& view) = 0;

      protected:
        ~Host() = default;
    };

    // Builds the window, hidden, owned by `owner`, whose footer tells what was saved.
    SavePictureDialog(tk::Frame* const& owner, VORIX* const& app_network, GC const& main_gc,
                      ProgressWindow& progress, GraphWindow& graph, const ViewStyle& style,
                      Host& app);
    SavePictureDialog(const SavePictureDialog&) = delete;
    SavePictureDialog& operator=(const SavePictureDialog&) = delete;

    // Widgets; the application releases them with its other windows.
    tk::Frame* pictureframe = nullptr;
    tk::Panel* picturepanel = nullptr;
    tk::Choice* pitemview = nullptr; // "View": Network, Chart, Graph

    void save_picture();                   // File > Save Picture...: shows "VORIX:Save Picture"
    void choose_picture_file();            // its "Save..." button: the chooser with a proposed name
    std::string picture_file_name() const; // "<problem>-<view>-cycle<N>.png"
    // The network view's whole picture and its size: the one place that knows which canvas
    // that is and how it is drawn.
    PictureSize network_picture_size();
    void render_network_picture(Drawable drawable, int width, int height);
    // Draws the picture, then starts its reading back and writing (picture_writing); false
    // after a notice that says why. The footer says "Saved ..." once the file is in place.
    bool write_picture(const char* path);
    bool start_picture_write(const char* path, unsigned long pixmap, PictureSize size);
    PngWriteJob picture_writing;                  // one picture at a time
    static void picture_write_poll(void* dialog); // the event loop's look at picture_writing
    void finish_picture_write();                  // waits for it: Quit leaves no picture half done

  private:
    tk::Frame* const& frame; // the main window; null once Quit released it
    VORIX* const& network;   // the application's network; null once Quit released it
    GC const& maingc;        // the network view's graphics context
    ProgressWindow& progress_window;
    GraphWindow& graph_window;
    const ViewStyle& view_style; // the application's drawing style
    Host& host;
};
