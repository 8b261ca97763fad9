#include "saves/saves_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <string_view>
#include <utility>
#include <vector>

#include "saves/saves_text.h"

namespace vaurel {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t chunk_size = 64 * 1024;
// Links followed before giving up, as the system does.
constexpr int most_links = 40;
constexpr int temporary_name_tries = 100;

// A file descriptor, closed with its owner.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int opened = -1) : fd(opened) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  bool open() const { return fd >= 0; }
  // Closes now, reporting whether the last writes went well.
  bool close() { return ::close(std::exchange(fd, -1)) == 0; }
};

// Opens without ever waiting (on a pipe, say) and without the file becoming a terminal of ours.
int open_file(const fs::path& path, int flags, mode_t mode = 0) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Reads up to `size` bytes at `offset`; fewer only at the end of the file. -1 on failure.
long long read_at(int fd, char* buffer, std::size_t size, off_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd, buffer + done, size - done, offset + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<long long>(done);
}

bool write_at(int fd, const char* bytes, std::size_t size, off_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t put = ::pwrite(fd, bytes + done, size - done, offset + static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

bool sync(int fd) {
  int result = 0;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

// Nothing when the file is anything but a regular file, cannot be read, or has a line too long
// among its first nine.
std::optional<FirstLines> read_first_lines(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  FirstLines first;
  std::vector<char> buffer(chunk_size);
  for (off_t offset = 0; !first_lines_done(first);) {
    const long long got = read_at(fd, buffer.data(), buffer.size(), offset);
    if (got < 0) return std::nullopt;
    if (got == 0) {
      end_of_bytes(first);
      break;
    }
    take_bytes(first, std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    offset += static_cast<off_t>(got);
  }
  if (first.too_long) return std::nullopt;
  return first;
}

// Whether a line after the ninth holds anything. What cannot be read is kept.
bool rest_of_file_holds_something(int fd, off_t from) {
  RestScan scan;
  std::vector<char> buffer(chunk_size);
  for (off_t offset = from;;) {
    const long long got = read_at(fd, buffer.data(), buffer.size(), offset);
    if (got < 0) return true;
    if (got == 0) return rest_holds_something(scan);
    if (scan_rest(scan, std::string_view(buffer.data(), static_cast<std::size_t>(got)))) return true;
    offset += static_cast<off_t>(got);
  }
}

// The file a path names once its symbolic links are followed; it need not exist. Nothing when
// the links cannot be followed (a loop, say).
std::optional<fs::path> followed(fs::path path) {
  for (int link = 0; link <= most_links; ++link) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
      if (errno == ENOENT) return path;
      return std::nullopt;
    }
    if (!S_ISLNK(status.st_mode)) return path;
    std::vector<char> target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1);
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return std::nullopt;
    const fs::path to(std::string(target.data(), static_cast<std::size_t>(length)));
    path = to.is_absolute() ? to : path.parent_path() / to;
  }
  return std::nullopt;
}

fs::path folder_of(const fs::path& file) {
  const fs::path folder = file.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

// Every copy of the game takes this lock on the folder of the file before it reads or changes the
// file. The folder stays the same while the file is replaced by a rename, and it is there before
// the file is. Where the folder cannot be opened or locked, the game goes on without the lock.
struct FolderLock {
  Descriptor folder;
  FolderLock(const fs::path& path, int operation) : folder(open_file(path, O_RDONLY | O_DIRECTORY)) {
    if (!folder.open()) return;
    while (::flock(folder.fd, operation) != 0 && errno == EINTR) {
    }
  }
};

// A new file beside the saves file, under a name of its own made exclusively (never through a
// link someone planted), removed unless it took the saves file's place.
struct TemporaryFile {
  fs::path path;
  Descriptor file;
  ~TemporaryFile() {
    if (!path.empty()) ::unlink(path.c_str());
  }
};

std::string temporary_tag(const SavesFile& file) {
  if (file.temporary_tag) return file.temporary_tag();
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  return std::to_string(::getpid()) + "-" + std::to_string(ticks);
}

bool make_temporary(TemporaryFile& temporary, const fs::path& target, const std::string& tag, mode_t mode) {
  for (int attempt = 0; attempt < temporary_name_tries; ++attempt) {
    fs::path path = target;
    path += "." + tag + "-" + std::to_string(attempt) + ".tmp";
    const int fd = open_file(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
    if (fd >= 0) {
      temporary.file.fd = fd;
      temporary.path = std::move(path);
      return true;
    }
    if (errno != EEXIST) return false;  // a stale file of that name is passed by
  }
  return false;
}

// Copies the bytes of `from` after `offset` to the end of `to`, a stream never held whole.
bool copy_rest(int from, off_t offset, int to, off_t to_offset) {
  std::vector<char> buffer(chunk_size);
  for (;;) {
    const long long got = read_at(from, buffer.data(), buffer.size(), offset);
    if (got < 0) return false;
    if (got == 0) return true;
    if (!write_at(to, buffer.data(), static_cast<std::size_t>(got), to_offset)) return false;
    offset += static_cast<off_t>(got);
    to_offset += static_cast<off_t>(got);
  }
}

// The saves file written where it stands, as when no other file can be made in its folder: its
// bytes after the first part move by the change of the first part's length, then the new first
// part goes in front. A failure part-way leaves the file changed, and is reported.
bool write_in_place(int fd, const std::string& first_part, off_t rest) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return false;
  const off_t size = status.st_size;
  const off_t shift = static_cast<off_t>(first_part.size()) - rest;
  std::vector<char> buffer(chunk_size);
  if (shift > 0) {  // from the end, so no byte is overwritten before it has moved
    for (off_t at = size; at > rest;) {
      const auto length =
          static_cast<std::size_t>(std::min<off_t>(at - rest, static_cast<off_t>(chunk_size)));
      at -= static_cast<off_t>(length);
      if (read_at(fd, buffer.data(), length, at) != static_cast<long long>(length) ||
          !write_at(fd, buffer.data(), length, at + shift)) {
        return false;
      }
    }
  } else if (shift < 0) {
    for (off_t at = rest; at < size;) {
      const auto length =
          static_cast<std::size_t>(std::min<off_t>(size - at, static_cast<off_t>(chunk_size)));
      if (read_at(fd, buffer.data(), length, at) != static_cast<long long>(length) ||
          !write_at(fd, buffer.data(), length, at + shift)) {
        return false;
      }
      at += static_cast<off_t>(length);
    }
    if (::ftruncate(fd, size + shift) != 0) return false;
  }
  return write_at(fd, first_part.data(), first_part.size(), 0) && sync(fd);
}

// Makes `target` hold `first_part` followed by the bytes of the old file (`old`, when there is
// one) from `rest` on: a new file beside it, with its permissions and owner, flushed to the disk
// and renamed over it, then the folder flushed. When no new file can be made there, or it cannot
// be given the old one's owner, the old file is written in place.
bool replace(const fs::path& target, const Descriptor& old, off_t rest, const std::string& first_part,
             const Descriptor& folder, const std::string& tag) {
  struct stat old_status {};
  if (old.open() && ::fstat(old.fd, &old_status) != 0) return false;
  TemporaryFile temporary;
  if (!make_temporary(temporary, target, tag, old.open() ? S_IRUSR | S_IWUSR : 0666)) {
    return old.open() && write_in_place(old.fd, first_part, rest);
  }
  if (old.open()) {
    struct stat status {};
    if (::fstat(temporary.file.fd, &status) != 0) return false;
    if (status.st_uid != old_status.st_uid || status.st_gid != old_status.st_gid) {
      const uid_t owner = status.st_uid != old_status.st_uid ? old_status.st_uid : static_cast<uid_t>(-1);
      const gid_t group = status.st_gid != old_status.st_gid ? old_status.st_gid : static_cast<gid_t>(-1);
      if (::fchown(temporary.file.fd, owner, group) != 0) return write_in_place(old.fd, first_part, rest);
    }
    // After the owner: a change of owner clears some of these bits.
    if (::fchmod(temporary.file.fd, old_status.st_mode & 07777) != 0) return false;
  }
  if (!write_at(temporary.file.fd, first_part.data(), first_part.size(), 0)) return false;
  if (old.open() && !copy_rest(old.fd, rest, temporary.file.fd, static_cast<off_t>(first_part.size()))) {
    return false;
  }
  // The rename must never publish a file whose bytes are still only in memory.
  if (!sync(temporary.file.fd) || !temporary.file.close()) return false;
  if (::rename(temporary.path.c_str(), target.c_str()) != 0) return false;
  temporary.path.clear();
  // So that the rename itself survives a power cut. The new file is in place whatever this says
  // (some file systems cannot flush a folder), so it decides nothing.
  if (folder.open()) sync(folder.fd);
  return true;
}

}  // namespace

fs::path saves_file_path(const SavesFile& file) { return file.folder / saves_file_name; }

SavesReading read_saved_games(SaveSlots& slots, const SavesFile& file) {
  for (auto& slot : slots) slot.reset();
  try {
    const std::optional<fs::path> target = followed(saves_file_path(file));
    if (!target) return SavesReading::unreadable;
    const FolderLock lock(folder_of(*target), LOCK_SH);
    const Descriptor saves(open_file(*target, O_RDONLY));
    // A link to nothing is no file either: the next save makes the file the link names.
    if (!saves.open()) return errno == ENOENT ? SavesReading::no_file : SavesReading::unreadable;
    const std::optional<FirstLines> first = read_first_lines(saves.fd);
    if (first && slots_from_lines(first->lines, slots)) return SavesReading::read;
  } catch (const std::exception&) {
  }
  return SavesReading::unreadable;
}

namespace {

bool change_file(SaveSlots& slots, const SavesFile& file, std::size_t k,
                 const std::optional<SavedGame>& game) {
  const std::optional<fs::path> target = followed(saves_file_path(file));
  if (!target) return false;
  const FolderLock lock(folder_of(*target), LOCK_EX);

  // Opened for writing from the start: a file the player may not write is never replaced.
  const Descriptor old(open_file(*target, O_RDWR));
  FirstLines first;  // a file that is gone is made afresh
  if (old.open()) {
    std::optional<FirstLines> read = read_first_lines(old.fd);
    if (!read) return false;
    first = std::move(*read);
  } else if (errno != ENOENT) {
    return false;
  }

  SlotChange change = change_slot(first.lines, slots, k, game);
  slots = change.found;
  if (change.outcome == SlotChange::taken) return false;
  if (change.outcome == SlotChange::already_done) return true;
  const auto rest = static_cast<off_t>(first.length);
  const bool file_goes =
      only_empty_slots(change.lines) && !(old.open() && rest_of_file_holds_something(old.fd, rest));
  bool done = false;
  if (file_goes) {
    done = !old.open() || ::unlink(target->c_str()) == 0;
    if (done && old.open() && lock.folder.open()) sync(lock.folder.fd);
  } else {
    done = replace(*target, old, rest, lines_text(change.lines), lock.folder, temporary_tag(file));
  }
  if (done) slots = std::move(change.changed);
  return done;
}

}  // namespace

bool write_saved_games(SaveSlots& slots, const SavesFile& file, int slot,
                       const std::optional<SavedGame>& game) {
  bool done = false;
  const bool taken = !file.folder_to_change || file.folder_to_change();
  if (taken && slot >= 1 && slot <= static_cast<int>(saves_file_lines)) {
    try {
      done = change_file(slots, file, static_cast<std::size_t>(slot), game);
    } catch (const std::exception&) {
      done = false;
    }
  }
  const bool stored = !file.folder_changed || file.folder_changed();
  return done && stored;
}

}  // namespace vaurel
