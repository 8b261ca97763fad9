// Draws the desktop icon of the game (or, with --maskable, the one a phone cuts to its own
// shape). Usage: vaurel-icon [--maskable] OUTPUT.png [SIZE]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "icon.h"
#include "ui/png_export.h"

int main(int argc, char** argv) {
  const bool maskable = argc > 1 && std::strcmp(argv[1], "--maskable") == 0;
  if (maskable) {
    --argc;
    ++argv;
  }
  if (argc < 2) {
    std::fputs("usage: vaurel-icon [--maskable] OUTPUT.png [SIZE]\n", stderr);
    return 2;
  }
  const int size = argc > 2 ? std::atoi(argv[2]) : 128;
  if (size < 16 || size > 1024) {
    std::fputs("vaurel-icon: SIZE must be between 16 and 1024\n", stderr);
    return 2;
  }
  const std::vector<std::uint32_t> pixels = vaurel::draw_icon(size, maskable);
  if (!vaurel::write_png(argv[1], pixels.data(), size, size)) {
    std::fprintf(stderr, "vaurel-icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
