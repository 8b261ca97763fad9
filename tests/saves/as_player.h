// Runs part of a test as an ordinary player. Root ignores file modes, so under root the part runs
// in a child process that has become "nobody"; otherwise it runs as it is.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "../support/child_process.h"

namespace vaurel::testing {

struct Player {
  uid_t uid = 0;
  gid_t gid = 0;
};

inline bool running_as_root() { return ::geteuid() == 0; }

// Who the part runs as: "nobody" under root, else the user running the tests.
inline std::optional<Player> ordinary_player() {
  if (!running_as_root()) return Player{::geteuid(), ::getegid()};
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) return std::nullopt;
  return Player{nobody->pw_uid, nobody->pw_gid};
}

// Gives a file, folder or link made by the test to the player.
inline void hand_over(const std::filesystem::path& path, const Player& player) {
  if (running_as_root()) ::lchown(path.c_str(), player.uid, player.gid);
}

// What `part` returned, or nothing when the player could not be become (the reason in `why_not`).
inline std::optional<std::string> run_as_player(const Player& player,
                                                const std::function<std::string()>& part,
                                                std::string& why_not) {
  if (!running_as_root()) return part();
  const ChildReport report = run_in_child([&]() -> ChildReport {
    if (::setgroups(0, nullptr) != 0 || ::setresgid(player.gid, player.gid, player.gid) != 0 ||
        ::setresuid(player.uid, player.uid, player.uid) != 0) {
      return {3, "cannot become nobody (setresuid refused)"};
    }
    return {0, part()};
  });
  if (report.status != 0) {
    why_not = report.text.empty() ? "the player's process failed" : report.text;
    return std::nullopt;
  }
  return report.text;
}

}  // namespace vaurel::testing
