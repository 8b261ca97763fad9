// Where the game keeps its files when it is started from the desktop menu: the player's data
// folder, rather than the folder desktops start programs in (usually the top of the home folder).
#pragma once

#include <string>
#include <string_view>

namespace vaurel {

// The one command-line switch, given only by the desktop entry.
inline constexpr std::string_view data_folder_switch = "--dossier-donnees";

// $XDG_DATA_HOME/vaurel, or $HOME/.local/share/vaurel when XDG_DATA_HOME is unset, empty or
// relative (the desktop's rules say a relative one is to be ignored). Empty when HOME is not an
// absolute folder either. Either argument may be null (variable unset).
std::string player_data_folder(const char* xdg_data_home, const char* home);

// Creates the folder and those of its parents that are missing, readable by the player alone.
// True when it is a folder afterwards.
bool make_folder(const std::string& path);

}  // namespace vaurel
