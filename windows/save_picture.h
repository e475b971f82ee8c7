// File > Save Picture...: one of the three views (the network, the progress chart, the
// constraint graph) drawn by its own drawing code into an off-screen pixmap of the view's
// size, read back and written as a PNG file.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>

#include "display/png_file.h"

class VorixApp;

enum class PictureView { Network, Chart, Graph }; // in the order of the "View" choice

// "network", "chart" or "graph": the view's word in proposed file names.
const char* picture_view_name(PictureView view);

// "<problem>-<view>-cycle<N>.png" for the problem file at csp_path after `cycle` cycles.
std::string picture_file_name(const char* csp_path, PictureView view, unsigned cycle);

struct PictureSize {
    int width = 0;
    int height = 0;
};

// The network view's whole picture and its size: the one place that knows which canvas that
// is and how it is drawn.
PictureSize network_picture_size(VorixApp& app);
void render_network_picture(VorixApp& app, Drawable drawable, int width, int height);

// The largest pixmap a picture may take, and the X server's largest side.
constexpr std::uint64_t max_picture_bytes = 400ull << 20;
constexpr int max_picture_side = 32767;

// Whether a pixmap of that size, at that many bytes a pixel, may be made; false with the
// reason, which gives the figures.
bool picture_fits(int width, int height, int bytes_per_pixel, std::string& refusal);

// The pixels of a drawable (the default visual's colours) as 8-bit RGB; false with a reason.
bool read_back_rgb(Display* display, Drawable drawable, int width, int height, RgbImage& image,
                   std::string& error);
