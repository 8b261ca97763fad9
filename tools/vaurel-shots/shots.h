// vaurel-shots: every source file of this folder may add shots (PNG pictures of what the game
// shows) by registering a function; `vaurel-shots OUT_DIR [NAME...]` runs them all, or those named.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/board.h"
#include "ui/pictures.h"
#include "ui/surface.h"

namespace vaurel {

// What every shot is given: the folder to write into, the map and the built-in pictures.
struct ShotContext {
  std::string out_dir;
  const BoardGraph& board;
  const Pictures& pictures;
};

// Writes its PNGs through save_shot; returns false when one could not be written.
using ShotFunction = bool (*)(const ShotContext&);

struct Shot {
  const char* name;
  ShotFunction run;
};

// Shots register themselves at start-up, from any file of the tool:
//   const ShotRegistration my_shot{"game_screen", &shoot_game_screen};
struct ShotRegistration {
  ShotRegistration(const char* name, ShotFunction run);
};

std::vector<Shot>& registered_shots();

// Writes OUT_DIR/file_name (a PNG) and prints its path; false on failure.
bool save_shot(const ShotContext& context, const std::string& file_name, const std::uint32_t* pixels,
               int width, int height);
bool save_shot(const ShotContext& context, const std::string& file_name, const Picture& picture);
// The surface's framebuffer, whole.
bool save_shot(const ShotContext& context, const std::string& file_name, const Surface& surface);

}  // namespace vaurel
