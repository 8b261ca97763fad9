// The real window for players: SDL2 under the platform seam. Only its source knows SDL.
#pragma once

#include <memory>

#include "ui/platform.h"

namespace vaurel {

// Starts SDL's video; throws std::runtime_error when there is no display to open a window on.
// Closing the window removes it at once and makes every later event the quit.
std::unique_ptr<Platform> make_sdl_platform();

}  // namespace vaurel
