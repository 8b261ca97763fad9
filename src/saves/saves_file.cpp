#include "saves/saves_file.h"

#include <cstdio>
#include <string_view>
#include <system_error>
#include <vector>

#include "model/lists.h"
#include "ui/latin1.h"

#if __has_include(<unistd.h>)
#include <unistd.h>
#define VAUREL_HAVE_FSYNC 1
#endif

namespace vaurel {

namespace fs = std::filesystem;

namespace {

constexpr int slot_count = 9;
constexpr std::string_view no_file_message = "Aucun fichier de sauvegarde détecté."_l1;
constexpr std::string_view loaded_message = "Vos sauvegardes ont été chargées avec succès."_l1;
constexpr std::string_view failed_message =
    "Un fichier de sauvegarde a été détecté mais n'a pas pu être chargé. Il est peut-être corrompu."_l1;

// The whole file as bytes, or nothing when it cannot be opened or read.
std::optional<std::string> read_all(const fs::path& path) {
  std::error_code ec;
  // Anything but a regular file (a directory, a pipe that would block) cannot be a saves file.
  if (!fs::is_regular_file(path, ec) || ec) return std::nullopt;
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return std::nullopt;
  std::string content;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) content.append(buffer, got);
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) return std::nullopt;
  return content;
}

// Lines without their line end; a CR just before the LF is no part of the line. A last
// line without a line end still counts.
std::vector<std::string> cut_lines(std::string_view content) {
  std::vector<std::string> lines;
  while (!content.empty()) {
    const std::size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    content.remove_prefix(end + 1);
  }
  return lines;
}

bool write_all(const fs::path& path, const std::string& content) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  bool ok = std::fwrite(content.data(), 1, content.size(), out) == content.size();
  ok = std::fflush(out) == 0 && ok;
#ifdef VAUREL_HAVE_FSYNC
  // The rename must never publish a file whose bytes are still only in memory.
  ok = ::fsync(::fileno(out)) == 0 && ok;
#endif
  ok = std::fclose(out) == 0 && ok;
  if (!ok) {
    std::error_code ignored;
    fs::remove(path, ignored);
  }
  return ok;
}

}  // namespace

fs::path saves_file_path(const SavesFile& file) { return file.folder / saves_file_name; }

std::string read_saved_games(SaveSlots& slots, SavesFile& file) {
  for (auto& slot : slots) slot.reset();
  for (auto& line : file.kept_lines) line.reset();
  file.unreadable = false;

  const fs::path path = saves_file_path(file);
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  if (status.type() == fs::file_type::not_found) return std::string(no_file_message);

  const std::string failure(failed_message);
  const std::optional<std::string> content = ec ? std::nullopt : read_all(path);
  if (!content) {
    file.unreadable = true;
    return failure;
  }

  const std::vector<std::string> lines = cut_lines(*content);
  for (int k = 1; k <= slot_count; ++k) {
    const auto index = static_cast<std::size_t>(k);
    if (index > lines.size()) return failure;
    const std::string& line = lines[index - 1];
    if (line == "#") continue;
    std::vector<std::string> parts = split_fields('#', line);
    if (parts.size() < 2) {
      for (std::size_t rest = index; rest <= static_cast<std::size_t>(slot_count) && rest <= lines.size();
           ++rest) {
        // An empty slot's "#" holds nothing to keep, and keeping it would make a table with
        // no game left write a file of "#" lines instead of removing the file.
        if (lines[rest - 1] != "#") file.kept_lines[rest] = lines[rest - 1];
      }
      return failure;
    }
    slots[index] = SavedGame{std::move(parts[0]), std::move(parts[1])};
  }
  return std::string(loaded_message);
}

bool write_saved_games(const SaveSlots& slots, SavesFile& file) {
  if (file.unreadable) return false;
  const fs::path path = saves_file_path(file);

  std::string content;
  bool anything = false;
  for (int k = 1; k <= slot_count; ++k) {
    const auto index = static_cast<std::size_t>(k);
    if (slots[index]) {
      content += slots[index]->name + "#" + slots[index]->record;
      anything = true;
    } else if (file.kept_lines[index]) {
      content += *file.kept_lines[index];
      anything = true;
    } else {
      content += "#";
    }
    content += "\n";
  }

  std::error_code ec;
  if (!anything) {
    fs::remove(path, ec);
    return !ec;
  }

  fs::path temporary = path;
  temporary += ".tmp";
  if (!write_all(temporary, content)) return false;
  fs::rename(temporary, path, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return false;
  }
  // The player has replaced these lines with games of his own.
  for (int k = 1; k <= slot_count; ++k) {
    const auto index = static_cast<std::size_t>(k);
    if (slots[index]) file.kept_lines[index].reset();
  }
  return true;
}

}  // namespace vaurel
