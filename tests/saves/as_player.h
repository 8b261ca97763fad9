// Runs part of a test as an ordinary player. Root ignores file modes, so under root the part runs
// in a child process that has become "nobody"; otherwise it runs as it is.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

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
  int channel[2];
  if (::pipe(channel) != 0) {
    why_not = "no pipe";
    return std::nullopt;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    why_not = "no fork";
    return std::nullopt;
  }
  if (child == 0) {
    ::close(channel[0]);
    std::string out;
    int status = 0;
    if (::setgroups(0, nullptr) != 0 || ::setresgid(player.gid, player.gid, player.gid) != 0 ||
        ::setresuid(player.uid, player.uid, player.uid) != 0) {
      out = "cannot become nobody (setresuid refused)";
      status = 3;
    } else {
      try {
        out = part();
      } catch (const std::exception& e) {
        out = std::string("exception: ") + e.what();
      }
    }
    for (std::size_t done = 0; done < out.size();) {
      const ssize_t put = ::write(channel[1], out.data() + done, out.size() - done);
      if (put <= 0) break;
      done += static_cast<std::size_t>(put);
    }
    ::_exit(status);
  }
  ::close(channel[1]);
  std::string out;
  char buffer[4096];
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
    out.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    why_not = out.empty() ? "the player's process failed" : out;
    return std::nullopt;
  }
  return out;
}

}  // namespace vaurel::testing
