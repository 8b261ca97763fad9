// For the browser build, run by node while building: the game's icon as raw bytes (R, G, B a
// pixel, top row first), which web/png.mjs turns into the page's PNG icons (emscripten has no PNG
// library offline). Usage: icon_pixels SIZE maskable|plain OUTPUT
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "icon.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const int size = std::atoi(argv[1]);
  if (size < 16 || size > 1024) return 2;
  const std::vector<std::uint32_t> pixels = vaurel::draw_icon(size, std::strcmp(argv[2], "maskable") == 0);
  std::FILE* out = std::fopen(argv[3], "wb");
  if (out == nullptr) return 1;
  for (const std::uint32_t p : pixels) {
    const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16U), static_cast<unsigned char>(p >> 8U),
                                  static_cast<unsigned char>(p)};
    std::fwrite(rgb, 1, 3, out);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
