// PNG pictures through libpng: an 8-bit RGB image encoded for a stream, and a PNG file read
// back into one. The reader bounds what it accepts, since its files come from outside.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels; // row after row, 3 bytes a pixel: red, green, blue
};

// Bytes of an RGB image of that size, as a 64-bit count so that no product overflows.
std::uint64_t rgb_bytes(int width, int height);

// Encodes the image as PNG onto `out`; false with the reason (libpng's or the stream's).
bool write_png(std::ostream& out, const RgbImage& image, std::string& error);

// Reads a PNG file of at most `max_bytes` decoded RGB bytes into `image`, converting any
// colour type to 8-bit RGB; false with "path: reason".
bool read_png(const std::string& path, RgbImage& image, std::string& error,
              std::uint64_t max_bytes = 400ull << 20);
