/*
 * Encodes a block of pixels as an 8-bit RGB PNG through libpng, one row at a time. Errors inside
 * libpng jump back to the setjmp below, and success and failure alike then pass through the same
 * release and close.
 */
#include "ui/png_export.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace vaurel {

bool write_png(const std::string& path, const std::uint32_t* pixels, int width, int height) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool ok = png != nullptr && info != nullptr;
  // Built before setjmp, so an error jump does not skip its destructor.
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::uint32_t c = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                       static_cast<std::size_t>(x)];
        // Shifts give R, G, B order on any byte order: 0xC42626 is stored as C4, 26, 26.
        row[static_cast<std::size_t>(x) * 3] = static_cast<png_byte>((c >> 16U) & 0xFFU);
        row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>((c >> 8U) & 0xFFU);
        row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(c & 0xFFU);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  } else {
    ok = false;
  }
  png_destroy_write_struct(&png, &info);
  // fclose stands first so that the file is closed even when ok is false; it also reports buffered
  // data that could not be written.
  return std::fclose(file) == 0 && ok;
}

}  // namespace vaurel
