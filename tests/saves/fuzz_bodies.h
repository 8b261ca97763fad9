// What the fuzz targets check, shared by the libFuzzer programs and the randomized test in
// vaurel_tests. Each body returns an empty text when all is well, else what went wrong.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "ui/surface.h"

namespace vaurel::testing {

// A record either fails and leaves the game as it was, or gives a playable game whose own
// record decodes to the very same game.
std::string check_game_record(std::string_view text);

// The bytes as the saved-games file in `folder`: reading never fails towards the caller, the slot
// lists can be drawn on `s` (an open headless window), every record can be tried, and a change of
// one slot rewrites that line alone, keeps every other byte and shows the slots the file then gives.
std::string check_saves_file(std::string_view bytes, const std::filesystem::path& folder, Surface& s);

}  // namespace vaurel::testing
