// The real window for players: SDL2 under the platform seam. Only its source knows SDL.
#pragma once

#include <memory>

#include "ui/platform.h"

namespace vaurel {

// Starts SDL's video; throws std::runtime_error when there is no display to open a window on.
// Closing the window ends the program with exit status 0, whatever it is doing.
std::unique_ptr<Platform> make_sdl_platform();

}  // namespace vaurel
