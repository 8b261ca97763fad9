/*
 * Turns raw bytes into at most nine lines, lines into slots, and one changed slot back into lines
 * and bytes. A reader passes chunks to take_bytes until first_lines_done, and calls end_of_bytes
 * if the bytes run out before that. What is still open between chunks lives in the caller's
 * FirstLines or RestScan, so a chunk may end anywhere, even between a CR and its LF.
 */
#include "saves/saves_text.h"

#include <algorithm>
#include <utility>

#include "model/lists.h"

namespace vaurel {

namespace {

bool holds_nothing(std::string_view line) { return line.empty() || line == "#"; }

}  // namespace

bool first_lines_done(const FirstLines& first) {
  return first.too_long || first.lines.size() == saves_file_lines;
}

void take_bytes(FirstLines& first, std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size() && !first_lines_done(first)) {
    const std::size_t end = bytes.find('\n', at);
    const std::size_t length = (end == std::string_view::npos ? bytes.size() : end) - at;
    // One byte more than the longest line: room for the CR of a CR LF. Checked before the bytes
    // are kept, so that a line of any length costs no more memory than the longest one.
    if (first.begun.size() + length > longest_read_line + 1) {
      first.too_long = true;
      return;
    }
    // Appended to what earlier chunks left, so a line split over several chunks is put together
    // here.
    first.begun.append(bytes.substr(at, length));
    at += length;
    if (end == std::string_view::npos) break;
    ++at;
    if (!first.begun.empty() && first.begun.back() == '\r') first.begun.pop_back();
    // The spare byte allowed above was meant for a CR; if the line is still over the limit without
    // one, it really is too long.
    if (first.begun.size() > longest_read_line) {
      first.too_long = true;
      return;
    }
    first.lines.push_back(std::move(first.begun));
    first.begun.clear();
  }
  // Stops just past the ninth LF even when the chunk goes on, so the length is the exact offset at
  // which the untouched rest begins.
  first.length += at;
}

void end_of_bytes(FirstLines& first) {
  if (first_lines_done(first)) return;
  // No LF came, so the spare byte cannot belong to a line end: a line one byte over the limit is
  // refused here.
  if (first.begun.size() > longest_read_line) {
    first.too_long = true;
  } else if (!first.begun.empty()) {
    first.lines.push_back(std::move(first.begun));
    first.begun.clear();
  }
}

FirstLines first_lines(std::string_view bytes) {
  FirstLines first;
  take_bytes(first, bytes);
  end_of_bytes(first);
  return first;
}

bool slots_from_lines(const std::vector<std::string>& lines, SaveSlots& slots) {
  for (auto& slot : slots) slot.reset();
  for (std::size_t k = 1; k <= saves_file_lines; ++k) {
    // With three lines, slots 1 to 3 stay filled and the answer is still false.
    if (k > lines.size()) return false;
    const std::string& line = lines[k - 1];
    if (line == "#") continue;
    std::vector<std::string> parts = split_fields('#', line);
    if (parts.size() < 2) return false;
    slots[k] = SavedGame{std::move(parts[0]), std::move(parts[1])};
  }
  return true;
}

SlotChange change_slot(const std::vector<std::string>& found_lines, const SaveSlots& shown, std::size_t slot,
                       const std::optional<SavedGame>& game) {
  SlotChange change;
  slots_from_lines(found_lines, change.found);
  // An empty slot, or one holding the very game last shown, may be changed. The slot must be 1 to
  // 9, since it also indexes the lines below.
  if (change.found[slot] && change.found[slot] != shown[slot]) {
    change.outcome = SlotChange::taken;
    return change;
  }
  if (!game && !change.found[slot]) {
    change.outcome = SlotChange::already_done;
    return change;
  }
  change.lines = found_lines;
  change.lines.resize(saves_file_lines, "#");
  change.lines[slot - 1] = game ? game->name + "#" + game->record : "#";
  // Read back from the lines rather than copied from the game, so the slots show what the next
  // reading will give.
  slots_from_lines(change.lines, change.changed);
  return change;
}

bool only_empty_slots(const std::vector<std::string>& lines) {
  return std::all_of(lines.begin(), lines.end(), [](const std::string& line) { return holds_nothing(line); });
}

std::string lines_text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += !line.empty() && line.back() == '\r' ? "\r\n" : "\n";
  }
  return text;
}

bool scan_rest(RestScan& scan, std::string_view bytes) {
  for (const char c : bytes) {
    if (scan.something) break;
    if (c == '\n') {
      // "#\r" before a LF becomes "#" and counts as empty, while "#\r\r" keeps one CR and counts
      // as something.
      if (!scan.line.empty() && scan.line.back() == '\r') scan.line.pop_back();
      scan.something = !holds_nothing(scan.line);
      scan.line.clear();
    } else if (scan.line.size() < 3) {
      scan.line += c;
    } else {
      scan.something = true;  // four bytes before a line end: more than "#\r"
    }
  }
  return scan.something;
}

bool rest_holds_something(const RestScan& scan) { return scan.something || !holds_nothing(scan.line); }

}  // namespace vaurel
