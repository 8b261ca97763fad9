/*
 * Picks the player's data folder from two environment values and creates folders level by level.
 */
#include "flow/data_folder.h"

#include <sys/stat.h>

#include <cerrno>

namespace vaurel {

namespace {

bool absolute(const char* path) { return path != nullptr && path[0] == '/'; }

}  // namespace

std::string player_data_folder(const char* xdg_data_home, const char* home) {
  if (absolute(xdg_data_home)) return std::string(xdg_data_home) + "/vaurel";
  if (absolute(home)) return std::string(home) + "/.local/share/vaurel";
  return {};
}

bool make_folder(const std::string& path) {
  if (path.empty()) return false;
  // The search starts at 1 to skip the root slash: /a/b makes /a, then /a/b. EEXIST also covers a
  // plain file, hence the stat at the end.
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string part = path.substr(0, end);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (end == std::string::npos) break;
  }
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace vaurel
