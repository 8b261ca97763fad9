// Writes a framebuffer or a picture to a PNG file (tests, vaurel-shots).
#pragma once

#include <cstdint>
#include <string>

namespace vaurel {

// pixels: 0xRRGGBB, top row first. Returns false when the file cannot be written.
bool write_png(const std::string& path, const std::uint32_t* pixels, int width, int height);

}  // namespace vaurel
