/*
 * Converts between RgbImage and PNG data with libpng's simplified interface. Writing encodes the
 * whole picture in memory before the output stream receives a byte, so an encoding failure leaves
 * the stream untouched. Reading takes the dimensions first, checks the decoded size against the
 * limit, and only then allocates and decodes. Both directions use tightly packed RGB rows and
 * report failure through a false result and an error text.
 */
#include "display/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

png_image rgb_header(int width, int height) {
    png_image header;
    // libpng requires the structure to be zeroed and its version set before it is used.
    std::memset(&header, 0, sizeof header);
    header.version = PNG_IMAGE_VERSION;
    header.width = static_cast<png_uint_32>(width);
    header.height = static_cast<png_uint_32>(height);
    header.format = PNG_FORMAT_RGB;
    return header;
}

} // namespace

std::uint64_t rgb_bytes(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    // Widening comes before multiplying: 40000 x 40000 x 3 is 4,800,000,000, too large for 32
    // bits.
    return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 3;
}

// The simplified libpng interface reports errors as return values (no longjmp through our
// frames). It encodes once into a growing memory stream, which then goes to `out`.
bool write_png(std::ostream& out, const RgbImage& image, std::string& error) {
    // libpng gets only a pointer to the pixels, so a vector shorter than the dimensions imply
    // would be read past its end.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != rgb_bytes(image.width, image.height)) {
        error = "the picture has no pixels";
        return false;
    }
    char* encoded = nullptr;
    std::size_t size = 0;
    FILE* memory = open_memstream(&encoded, &size);
    if (!memory) {
        error = std::strerror(errno);
        return false;
    }
    png_image header = rgb_header(image.width, image.height);
    const bool written =
        png_image_write_to_stdio(&header, memory, 0, image.pixels.data(), 0, nullptr) != 0;
    // The stream must be closed before the buffer is used: growth may move it, and closing brings
    // `encoded` and `size` up to date. The pointer is therefore taken over only afterwards, to be
    // released with free on each path.
    const bool closed = std::fclose(memory) == 0;
    std::unique_ptr<char, decltype(&std::free)> bytes(encoded, &std::free);
    if (!written || !closed) {
        error = written ? "out of memory" : std::string("libpng: ") + header.message;
        png_image_free(&header);
        return false;
    }
    out.write(bytes.get(), static_cast<std::streamsize>(size));
    if (!out) {
        error = "the file could not be written";
        return false;
    }
    return true;
}

bool read_png(const std::string& path, RgbImage& image, std::string& error,
              std::uint64_t max_bytes) {
    png_image header;
    std::memset(&header, 0, sizeof header);
    header.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&header, path.c_str())) {
        error = path + ": " + header.message;
        png_image_free(&header);
        return false;
    }
    // Set after the header is read, because that call fills in the file's own format; the decoder
    // then converts to this one.
    header.format = PNG_FORMAT_RGB;
    const std::uint64_t bytes = static_cast<std::uint64_t>(header.width) * header.height * 3;
    if (bytes == 0 || bytes > max_bytes) {
        error = path + ": a picture of " + std::to_string(header.width) + " x " +
                std::to_string(header.height) + " pixels needs " + std::to_string(bytes) +
                " bytes, more than the " + std::to_string(max_bytes) + " allowed";
        png_image_free(&header);
        return false;
    }
    image.width = static_cast<int>(header.width);
    image.height = static_cast<int>(header.height);
    // The zeros matter: with no background given, libpng blends transparent pixels onto the
    // buffer's contents, here black. From this point a decoding failure leaves `image` changed.
    image.pixels.assign(bytes, 0);
    if (!png_image_finish_read(&header, nullptr, image.pixels.data(), 0, nullptr)) {
        error = path + ": " + header.message;
        png_image_free(&header);
        return false;
    }
    return true;
}
