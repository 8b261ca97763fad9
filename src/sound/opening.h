// The opening: strokes drawn one by one on a blue card, each followed by a note (or a pause when muted).
#pragma once

#include <string_view>

#include "ui/surface.h"

namespace vaurel {

inline constexpr const char* no_sound_file_name = "nosound.txt";

// The program's own name as it was started: without directory and without extension.
std::string_view program_base_name(std::string_view started_as);

// True when "nosound.txt" exists in the working directory (its content does not matter; the
// program's name is then not looked at), or when the name the program was started under ends in
// "muet" (lower case, after the directory and the extension are removed).
bool opening_muted(std::string_view started_as);

// Plays the opening, clears the surface and shows the text in blue, centred. Does not wait for a
// click. The current point comes back to where it was and the line width is 1.
void play_opening(Surface& s, std::string_view started_as, std::string_view text);

}  // namespace vaurel
